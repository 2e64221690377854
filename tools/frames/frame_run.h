// A headless run of the demo for the frame tools: the demo on its virtual
// clock over a stretch of frames, as a recorded run does (no sound card, no
// soundtrack, nothing written), each 640 x 480 frame handed over in memory
// as it is drawn. Not a capture: nothing is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace orv {
class Platform;
class SoundLibrary;
}  // namespace orv

namespace orv::frames {

inline constexpr int kRunWidth = 640, kRunHeight = 480;

class HeadlessDemo {
public:
    // Called for every frame of a run, in order, on the recorder's writer
    // thread: the demo frame number and its RGBA pixels (kRunWidth x
    // kRunHeight, rows top down), valid during the call only.
    using FrameVisitor = std::function<void(int32_t frame, const uint8_t* rgba)>;

    HeadlessDemo();
    ~HeadlessDemo();
    // Runs frames first..last (demo frame numbers) from a fresh start of the
    // program; false when the run failed (its reason is on stderr). Run
    // from the folder holding "orvantika.dat".
    bool run(int first, int last, const FrameVisitor& visit);

private:
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<SoundLibrary> sound_;
};

}  // namespace orv::frames
