// Loads arbitrary bytes as a scene file (pictures resolved against an empty
// storage), then checks that writing the result and reading it again gives
// the same shape: the loader must never read past the data, allocate beyond
// it or build a scene its own writer cannot reproduce.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gfx/recording_device.h"
#include "scene/scene_loader.h"
#include "scene/scene_writer.h"
#include "storage/data_storage.h"
#include "storage/memory_file.h"

namespace {

std::unique_ptr<orv::Scene> loadFromBytes(orv::IDirect3DDevice7* device, const uint8_t* data, size_t size,
                                          int32_t threshold) {
    orv::MemoryFile file;
    file.data = std::make_unique<uint8_t[]>(size + 1);
    if (size > 0) std::memcpy(file.data.get(), data, size);
    file.size = static_cast<int32_t>(size);
    return orv::loadSceneFromFile(device, &file, threshold);
}

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static orv::DataStorage emptyStorage;
    static orv::RecordingDevice device;
    orv::setProcessStorage(&emptyStorage);
    device.clearLog();
    if (size > (1u << 24)) return 0;

    const int32_t threshold = (size & 1) ? 4 : 100;
    std::unique_ptr<orv::Scene> scene = loadFromBytes(&device, data, size, threshold);
    if (!scene) {
        check(size < 44);
        return 0;
    }
    const std::vector<uint8_t> bytes = orv::writeScene(*scene);
    check(bytes.size() <= size);
    std::unique_ptr<orv::Scene> again = loadFromBytes(&device, bytes.data(), bytes.size(), threshold);
    check(again != nullptr);
    check(again->objectCount == scene->objectCount && again->cameraCount == scene->cameraCount &&
          again->lightCount == scene->lightCount && again->materialCount == scene->materialCount &&
          again->textureCount == scene->textureCount && again->trackCount == scene->trackCount &&
          again->frameCount == scene->frameCount);
    for (int32_t i = 0; i < scene->objectCount; ++i) {
        check(again->objects[i].vertexCount == scene->objects[i].vertexCount);
        check(again->objects[i].groupCount == scene->objects[i].groupCount);
        check(again->objects[i].name == scene->objects[i].name);
    }
    return 0;
}
