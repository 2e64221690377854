// Where the generators put their results: one finished file per name in the
// output directory, plus an optional PNG preview of every picture. Keeps the
// list of names written so the caller can report them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jpeg_out.h"
#include "raster.h"

namespace orv::gen {

class ContentSink {
public:
    ContentSink(std::string outDir, std::string previewDir)
        : outDir_(std::move(outDir)), previewDir_(std::move(previewDir)) {}

    // Writes the bytes as OUTDIR/name; false (and an error on stderr) if
    // the file cannot be written completely.
    [[nodiscard]] bool writeFile(const std::string& name, const std::vector<uint8_t>& bytes);
    // Encodes and writes a JPEG, and its preview when previews are on.
    [[nodiscard]] bool writeJpeg(const std::string& name, const Picture& picture, const JpegOptions& options);
    // A preview only (for pictures stored in another format).
    void preview(const std::string& name, const Picture& picture);

    // With previews on: one PNG with a thumbnail of every picture.
    void writeContactSheet();

    const std::vector<std::string>& written() const { return written_; }
    bool failed() const { return failed_; }

private:
    std::string outDir_, previewDir_;
    std::vector<std::string> written_;
    std::vector<Picture> thumbnails_;
    bool failed_ = false;
};

}  // namespace orv::gen
