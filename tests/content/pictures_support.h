// Shared by the picture checks: the archive the build made, mounted once as
// the process storage, and decoding of its pictures with the engine's own
// readers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/jpeg_reader.h"
#include "storage/data_storage.h"

namespace orv::test {

inline std::string binaryDir() {
    const char* dir = std::getenv("ORV_BINARY_DIR");
    return dir ? dir : ".";
}
inline std::string archivePath() { return binaryDir() + "/orvantika.dat"; }
inline std::string programPath() { return binaryDir() + "/orvantika"; }

// The generated archive as the process storage; null if it does not mount.
inline DataStorage* contentStorage() {
    static DataStorage* storage = [] {
        auto* s = new DataStorage;
        if (!s->mountArchive(archivePath().c_str())) {
            delete s;
            return static_cast<DataStorage*>(nullptr);
        }
        setProcessStorage(s);
        return s;
    }();
    return storage;
}

// A picture decoded by the engine's JPEG reader, as RGB bytes.
struct Decoded {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool padByteAlwaysZero = true;
    int at(int x, int y, int channel) const { return rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(channel)]; }
};

inline Decoded decodeJpeg(const std::string& name) {
    Decoded out;
    Image image;
    readJpeg(name.c_str(), &image);
    if (!image.pixels) return out;
    out.width = image.width;
    out.height = image.height;
    out.rgb.resize(size_t(out.width) * size_t(out.height) * 3);
    for (size_t i = 0; i < size_t(out.width) * size_t(out.height); ++i) {
        const uint8_t* p = &image.pixels[i * 4];
        out.rgb[i * 3 + 0] = p[2];
        out.rgb[i * 3 + 1] = p[1];
        out.rgb[i * 3 + 2] = p[0];
        if (p[3] != 0) out.padByteAlwaysZero = false;
    }
    return out;
}

inline bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace orv::test
