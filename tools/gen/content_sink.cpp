// Output of generated files; see content_sink.h.
#include "content_sink.h"

#include <cstdio>

#include "image_out/png_writer.h"

namespace orv::gen {

namespace {

// A PNG preview of a generated picture (orvgen --preview DIR); false if the
// file cannot be written.
bool writePreviewPng(const std::string& path, const Picture& picture) {
    const std::vector<unsigned char> rgb = toRgb8(picture);
    return writeRgbPng(path.c_str(), rgb.data(), picture.width, picture.height) == 0;
}

}  // namespace

bool ContentSink::writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = outDir_ + "/" + name;
    // Written under a temporary name and renamed, so a reader never sees a
    // half-written file and a failed run leaves the old file in place.
    const std::string temp = path + ".tmp";
    FILE* f = std::fopen(temp.c_str(), "wb");
    bool ok = f != nullptr;
    if (ok && !bytes.empty()) ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (ok && bytes.empty()) ok = false;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(temp.c_str());
        std::fprintf(stderr, "orvgen: cannot write %s\n", path.c_str());
        failed_ = true;
        return false;
    }
    written_.push_back(name);
    return true;
}

bool ContentSink::writeJpeg(const std::string& name, const Picture& picture, const JpegOptions& options) {
    preview(name, picture);
    return writeFile(name, encodeJpeg(picture, options));
}

void ContentSink::preview(const std::string& name, const Picture& picture) {
    if (previewDir_.empty()) return;
    if (!writePreviewPng(previewDir_ + "/" + name + ".png", picture))
        std::fprintf(stderr, "orvgen: cannot write preview of %s\n", name.c_str());
    const int tw = std::min(128, picture.width), th = std::min(128, picture.height);
    thumbnails_.push_back(resample(picture, tw, th));
}

void ContentSink::writeContactSheet() {
    if (previewDir_.empty() || thumbnails_.empty()) return;
    constexpr int kColumns = 8, kCell = 130;
    const int rows = int((thumbnails_.size() + kColumns - 1) / kColumns);
    Picture sheet(kColumns * kCell, rows * kCell, rgb8(40, 40, 40));
    for (size_t i = 0; i < thumbnails_.size(); ++i) {
        const Picture& t = thumbnails_[i];
        const int ox = int(i % kColumns) * kCell + 1, oy = int(i / kColumns) * kCell + 1;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) sheet.at(ox + x, oy + y) = t.at(x, y);
    }
    if (!writePreviewPng(previewDir_ + "/sheet.png", sheet))
        std::fprintf(stderr, "orvgen: cannot write the preview sheet\n");
}

}  // namespace orv::gen
