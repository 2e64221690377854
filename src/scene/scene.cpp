// Lookups over a loaded scene: linear scans in array order, first match
// wins, no allocation.
#include "scene/scene.h"

namespace orv {

namespace {

char asciiLower(char c) {
    // Bytes outside A to Z pass through unchanged whatever the locale; 'Q' (81) becomes 81 - 65 +
    // 97 = 113, 'q'.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Walks `name` by its stored length and `wanted` by its terminator; `wanted` must not be null,
// which findObjectByName checks.
bool equalsIgnoringAsciiCase(const std::string& name, const char* wanted) {
    size_t i = 0;
    for (; i < name.size(); ++i) {
        // The terminator test keeps i from running past the end of `wanted`: "Box1" against "box"
        // stops at i = 3.
        if (wanted[i] == '\0' || asciiLower(name[i]) != asciiLower(wanted[i])) return false;
    }
    // Rejects a name that is only a prefix: "Box" against "box1" leaves '1' unread.
    return wanted[i] == '\0';
}

}  // namespace

SceneObject* findObjectByName(Scene* scene, const char* name) {
    if (scene == nullptr || name == nullptr) return nullptr;
    for (SceneObject& object : scene->objects) {
        if (equalsIgnoringAsciiCase(object.name, name)) return &object;
    }
    return nullptr;
}

SceneObject* findObjectById(Scene* scene, uint32_t id) {
    if (scene == nullptr) return nullptr;
    for (SceneObject& object : scene->objects) {
        if (object.id == id) return &object;
    }
    return nullptr;
}

// Returns the node's own transform, so writing through it moves the node.
TransformSample* findNodeTransform(Scene* scene, uint32_t id) {
    if (scene == nullptr) return nullptr;
    for (SceneObject& object : scene->objects) {
        if (object.id == id) return &object.transform;
    }
    for (SceneCamera& camera : scene->cameras) {
        if (camera.id == id) return &camera.transform;
    }
    for (SceneLight& light : scene->lights) {
        if (light.id == id) return &light.transform;
    }
    return nullptr;
}

SceneTexture* findTexture(Scene* scene, uint32_t id) {
    if (scene == nullptr) return nullptr;
    for (SceneTexture& texture : scene->textures) {
        // kNoId is not special here: it gives null only while no texture has that id.
        if (texture.id == id) return &texture;
    }
    return nullptr;
}

SceneMaterial* findMaterial(Scene* scene, uint32_t id) {
    if (scene == nullptr) return nullptr;
    for (SceneMaterial& material : scene->materials) {
        if (material.id == id) return &material;
    }
    return nullptr;
}

}  // namespace orv
