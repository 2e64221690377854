// FrameRing: a fixed ring of preallocated frame buffers between the drawing
// thread (which fills them) and one writer thread (which empties them), in
// order. When every buffer is full the drawing thread waits (back-pressure):
// no frame is ever dropped. Buffers are allocated once, in the constructor;
// acquiring, publishing, taking and releasing allocate nothing.
//
// Threads: acquire/publish from one producer thread, take/release from one
// consumer thread; close from the producer.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace orv {

class FrameRing {
public:
    FrameRing(int slots, size_t frameBytes);

    int slotCount() const { return static_cast<int>(tags_.size()); }
    size_t frameBytes() const { return frameBytes_; }
    uint8_t* pixels(int slot) { return storage_.data() + static_cast<size_t>(slot) * frameBytes_; }

    // Producer: the next buffer to fill, waiting while all are in use; -1
    // once the ring is closed (nothing more will be taken).
    int acquire();
    // Producer: hands the filled buffer (the one acquire gave) to the
    // consumer with its demo frame number and output index.
    void publish(int slot, int32_t demoFrame, int64_t outputIndex);
    // Producer: no more frames; take returns -1 once the ring is empty.
    void close();

    // Consumer: the oldest published buffer (waits for one), or -1 when the
    // ring is closed and empty.
    int take(int32_t* demoFrame, int64_t* outputIndex);
    // Consumer: the buffer taken last may be reused.
    void release(int slot);

    // How many acquires had to wait for the consumer (producer thread).
    int64_t waits() const { return waits_; }

private:
    struct Tag {
        int32_t demoFrame = 0;
        int64_t outputIndex = 0;
    };
    size_t frameBytes_;
    std::vector<uint8_t> storage_;
    std::vector<Tag> tags_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int64_t acquired_ = 0;   // guarded by mutex_
    int64_t published_ = 0;
    int64_t taken_ = 0;
    int64_t released_ = 0;
    bool closed_ = false;
    int64_t waits_ = 0;      // producer only
};

}  // namespace orv
