// The ring's counters only grow; slot = counter modulo the slot count.
#include "record/frame_ring.h"

namespace orv {

// Buffers go round through acquire, publish, take and release, with one mutex and one condition
// variable for both threads. Calls in that order keep released_ <= taken_ <= published_ <=
// acquired_. A slot count below one becomes one.
FrameRing::FrameRing(int slots, size_t frameBytes)
    : frameBytes_(frameBytes),
      storage_(static_cast<size_t>(slots > 0 ? slots : 1) * frameBytes),
      tags_(static_cast<size_t>(slots > 0 ? slots : 1)) {}

int FrameRing::acquire() {
    std::unique_lock lock(mutex_);
    const int64_t n = slotCount();
    // With 3 slots, 5 acquired and 2 released the ring is full; one release lets acquire return
    // slot 5 % 3 = 2.
    if (acquired_ - released_ >= n && !closed_) {
        ++waits_;
        changed_.wait(lock, [&] { return acquired_ - released_ < n || closed_; });
    }
    if (closed_) return -1;
    return static_cast<int>(acquired_++ % n);
}

void FrameRing::publish(int slot, int32_t demoFrame, int64_t outputIndex) {
    {
        std::lock_guard lock(mutex_);
        tags_[static_cast<size_t>(slot)] = Tag{demoFrame, outputIndex};
        ++published_;
    }
    changed_.notify_all();
}

void FrameRing::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    changed_.notify_all();
}

int FrameRing::take(int32_t* demoFrame, int64_t* outputIndex) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return taken_ < published_ || closed_; });
    // Closing also ends the wait, so the counters decide: frames published before the close are
    // still handed out.
    if (taken_ >= published_) return -1;
    const int slot = static_cast<int>(taken_++ % slotCount());
    if (demoFrame) *demoFrame = tags_[static_cast<size_t>(slot)].demoFrame;
    if (outputIndex) *outputIndex = tags_[static_cast<size_t>(slot)].outputIndex;
    return slot;
}

void FrameRing::release(int /*slot*/) {
    {
        std::lock_guard lock(mutex_);
        ++released_;
    }
    changed_.notify_all();
}

}  // namespace orv
