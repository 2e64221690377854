// SceneTexture ownership: the record owns its device texture and releases
// it when destroyed; moving hands the texture over.
#include "scene/scene.h"

#include <utility>

#include "gfx/device.h"

namespace orv {

namespace {

void releaseTexture(IDirectDrawSurface7*& texture) {
    if (texture != nullptr) texture->Release();
    texture = nullptr;
}

}  // namespace

SceneTexture::~SceneTexture() { releaseTexture(texture); }

SceneTexture::SceneTexture(SceneTexture&& other) noexcept
    : id(other.id), fileName(std::move(other.fileName)), texture(other.texture) {
    other.texture = nullptr;
}

SceneTexture& SceneTexture::operator=(SceneTexture&& other) noexcept {
    if (this != &other) {
        releaseTexture(texture);
        id = other.id;
        fileName = std::move(other.fileName);
        texture = other.texture;
        other.texture = nullptr;
    }
    return *this;
}

}  // namespace orv
