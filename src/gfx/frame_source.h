// FrameSource: where a recording takes the pictures the device drew, read
// back either asynchronously through a few slots (begin queues the copy of
// the frame just drawn, finish collects it later) or at once (read). It
// states the size and layout of what it delivers, and its users size their
// buffers and encoders from that, never from the size they asked the
// device for: a device may draw smaller than asked (the largest target the
// driver offers). It does not decide which frames are read or when, and
// keeps no frame beyond its slots. Drawing thread, with the device current.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orv {

// How the bytes of a delivered frame are laid out.
enum FramePixelLayout : uint32_t {
    // 4 bytes a pixel, R G B A with alpha 255, top row first.
    kFrameRgbaTopDown = 1,
};

struct FrameFormat {
    uint32_t width = 0, height = 0;
    uint32_t stride = 0;  // bytes from the start of one row to the next
    FramePixelLayout layout = kFrameRgbaTopDown;

    size_t bytes() const { return size_t(stride) * height; }
    bool operator==(const FrameFormat&) const = default;
};

class FrameSource {
public:
    virtual ~FrameSource() = default;

    // The frames delivered from now on; it changes only when the device's
    // target does (a resized window).
    virtual FrameFormat format() const = 0;
    // How many copies may be in flight (0: read only).
    virtual int slots() const = 0;
    // Queues the copy of the frame just drawn into `slot` (0 .. slots() - 1)
    // and returns at once. 0, or -1 when refused (bad slot, device error):
    // the frame is still there to read().
    virtual int begin(int slot) = 0;
    // Waits for slot's copy and writes it to pixels (format().bytes()). 0,
    // or -1 when the slot holds no copy or it cannot be collected.
    virtual int finish(int slot, uint8_t* pixels) = 0;
    // Writes the frame just drawn to pixels at once. 0, or -1.
    virtual int read(uint8_t* pixels) = 0;
};

}  // namespace orv
