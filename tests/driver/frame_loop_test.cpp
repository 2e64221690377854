/*
 * Steps the demo's main loop by hand and checks which scene, frame, camera and phase it asks for.
 * A test calls startFrameLoop, sets the clock source, then calls runFrameLoopIteration, which
 * returns false once the timeline's end or a quit message is reached. Started at part 0 the loop
 * follows the music position; started at part 4 or 15 it follows tick counts, so a test has to
 * move the matching field. Results are read from the recording host, the loop's fields and the
 * shared currentTime and currentFrame.
 */
#include "driver/frame_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/timeline.h"
#include "platform/fake_platform.h"
#include "support/alloc_counter.h"

namespace orv {
namespace {

struct StepSource : ClockSource {
    int32_t music = 0;
    uint32_t ticks = 0;
    int32_t musicTimeMs() override { return music; }
    uint32_t tickCountMs() override { return ticks; }
};

struct Drawn {
    int scene;
    int32_t frame, camera;
    float phase;
};

// Records what the loop asks for. Vectors are reserved up front so the
// allocation test sees only the loop's own allocations.
struct RecordingHost : FrameLoopHost {
    RecordingHost() {
        drawn.reserve(8000);
        texts.reserve(64);
    }
    // Indexed by scene. Each count is exactly as far as the timeline reaches, so no part wraps
    // unless a test lowers one: scene 3 plays from frame 200 for 182 frames, ending at 382.
    int32_t frames[kSceneCount] = {650, 590, 364, 382, 554, 235, 187, 189, 748, 353};
    int32_t cameras[kSceneCount] = {1, 1, 3, 4, 1, 2, 1, 1, 2, 1};
    int32_t seekedTo = -1;
    int begins = 0, ends = 0, cues = 0;
    std::vector<Drawn> drawn;
    std::vector<std::string> texts;
    bool recordTexts = false;

    int32_t frameCount(int s) override { return frames[s]; }
    int32_t cameraCount(int s) override { return cameras[s]; }
    void seekMusic(int32_t ms) override { seekedTo = ms; }
    void beginFrame() override { ++begins; }
    void renderFrame(int s, int32_t f, int32_t c, float phase) override {
        drawn.push_back({s, f, c, phase});
    }
    double clockFractionMs() override { return fraction; }
    // Added to the whole milliseconds: a music reading of 39 with 0.5 here is 39.5 ms.
    double fraction = 0.0;
    void drawnCounts(int, int32_t* p, int32_t* v, int32_t* o) override {
        *p = 1200;
        *v = 3400;
        *o = 12;
    }
    void drawDebugText(float x, float y, uint32_t colour, const char* text) override {
        // Returns before a string is built, because that could allocate and be counted by the
        // allocation test.
        if (!recordTexts) return;
        char buf[200];
        std::snprintf(buf, sizeof buf, "%g,%g,%06X,%s", x, y, colour, text);
        texts.push_back(buf);
    }
    void endFrame() override { ++ends; }
    void runSoundCues() override { ++cues; }
};

// The member order matters: the clock is built from the source, and the loop from the host, clock
// and platform. Only the address of windowToken is used, as a recognisable window handle.
struct LoopFixture : ::testing::Test {
    StepSource source;
    DemoClock clock{source};
    FakePlatform platform;
    RecordingHost host;
    int windowToken = 0;
    FrameLoop loop{host, clock, platform, &windowToken, false};
};

// Each iteration moves the music on by one 40 ms frame, so an index into host.drawn is also the
// demo frame number. The iteration at 196400 ms returns false without drawing, which leaves 196400
// / 40 = 4910 frames.
TEST_F(LoopFixture, PlaysAllPartsAndEndsAt196400WithoutDrawingTheEnd) {
    startFrameLoop(loop, 0);
    int iterations = 0;
    while (true) {
        source.music = iterations * kFrameMs;
        if (!runFrameLoopIteration(loop)) break;
        ++iterations;
    }
    EXPECT_EQ(iterations, 4910);
    EXPECT_EQ(currentTime, 196400);
    EXPECT_EQ(host.drawn.size(), 4910u);
    EXPECT_EQ(host.cues, 4910);
    EXPECT_EQ(host.seekedTo, -1);
    EXPECT_TRUE(clock.useMusicTime);
    // Part 4 starts at demo frame 1964 on car frame 170 through camera 3.
    EXPECT_EQ(host.drawn[1964].scene, 3);
    EXPECT_EQ(host.drawn[1964].frame, 170);
    EXPECT_EQ(host.drawn[1964].camera, 3);
    // Part 14 shows lamppu from frame 191 through camera 1.
    EXPECT_EQ(host.drawn[4000].frame, 191);
    EXPECT_EQ(host.drawn[4000].camera, 1);
}

// Time is the part's start plus the ticks elapsed, whatever the counter stood at. Part 15 lasts
// 196400 - 182280 = 14120 ms, so after 14119 ticks it still plays and one more ends it.
TEST_F(LoopFixture, StartPart15SeeksAndRunsOnTicks) {
    source.ticks = 500000;
    startFrameLoop(loop, 15);
    EXPECT_EQ(host.seekedTo, 182280);
    EXPECT_FALSE(clock.useMusicTime);
    ASSERT_TRUE(runFrameLoopIteration(loop));
    EXPECT_EQ(currentTime, 182280);
    EXPECT_EQ(host.drawn.back().scene, 9);
    EXPECT_EQ(host.drawn.back().frame, 0);
    EXPECT_EQ(host.drawn.back().camera, 0);
    source.ticks += 14119;
    EXPECT_TRUE(runFrameLoopIteration(loop));
    source.ticks += 1;
    EXPECT_FALSE(runFrameLoopIteration(loop));
}

TEST_F(LoopFixture, WrapsFramesAndCamerasModuloTheScene) {
    host.frames[3] = 200;   // part 4 starts at 170, so it wraps after 30 frames
    host.cameras[3] = 2;    // camera 3 -> 1
    source.ticks = 0;
    startFrameLoop(loop, 4);
    source.ticks = 35 * kFrameMs;
    runFrameLoopIteration(loop);
    // The part asks for frame 170 + 35 = 205, and 205 % 200 = 5.
    EXPECT_EQ(host.drawn.back().frame, 5);
    EXPECT_EQ(host.drawn.back().camera, 1);
}

// At 50000 ms part 2, which begins at 49600, is already due, but an iteration moves on by one part
// at most, and a part entered late shows frame 0. The last iteration changes no part, so its frame
// comes from the clock: 400 / 40 = 10.
TEST_F(LoopFixture, LongIterationAdvancesOnePartThenCatchesUp) {
    startFrameLoop(loop, 0);
    source.music = 10;
    runFrameLoopIteration(loop);
    source.music = 26000 + 23600 + 400;  // past part 1 into part 2
    runFrameLoopIteration(loop);
    EXPECT_EQ(loop.partIndex, 1);
    EXPECT_EQ(host.drawn.back().scene, 1);
    EXPECT_EQ(host.drawn.back().frame, 0);
    runFrameLoopIteration(loop);
    EXPECT_EQ(loop.partIndex, 2);
    EXPECT_EQ(host.drawn.back().scene, 2);
    EXPECT_EQ(host.drawn.back().frame, 0);  // the new part's first frame
    runFrameLoopIteration(loop);
    EXPECT_EQ(host.drawn.back().frame, 10);  // caught up: 400 ms into part 2
}

TEST_F(LoopFixture, SmoothMotionPosesAtTheClocksFractionOfAFrame) {
    // Clock readings (ms, sub-ms fraction) -> the frame and its phase;
    // schedules keep the integer frame. Part 1 (kuja) begins at 26000.
    struct Row {
        int32_t music;
        double fraction;
        int32_t frame;
        float phase;
    };
    // The phase is what is left of the division by 40 ms: 39.5 / 40 = 0.9875. The rows run in
    // order on one loop, so the repeated 49700 first enters part 2 at frame 0, then reads 100 ms
    // as frame 2, phase 0.5.
    const Row rows[] = {
        {0, 0.0, 0, 0.0f},
        {20, 0.0, 0, 0.5f},
        {39, 0.5, 0, 0.9875f},
        {26010, 0.0, 0, 0.25f},           // a new part entered within its first frame
        {26000 + 40 * 100 + 30, 0.0, 100, 0.75f},
        {49600 + 100, 0.0, 0, 0.0f},      // part 2 entered late: its first frame exactly
        {49600 + 100, 0.0, 2, 0.5f},      // the next iteration catches up
    };
    loop.smoothMotion = true;
    startFrameLoop(loop, 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.music);
        source.music = r.music;
        host.fraction = r.fraction;
        ASSERT_TRUE(runFrameLoopIteration(loop));
        EXPECT_EQ(host.drawn.back().frame, r.frame);
        EXPECT_FLOAT_EQ(host.drawn.back().phase, r.phase);
        EXPECT_EQ(currentFrame, r.music / kFrameMs);
    }
    // Stepping as baked: never a phase.
    loop.smoothMotion = false;
    source.music = 49600 + 120;
    ASSERT_TRUE(runFrameLoopIteration(loop));
    EXPECT_EQ(host.drawn.back().frame, 3);
    EXPECT_EQ(host.drawn.back().phase, 0.0f);
}

TEST_F(LoopFixture, UnusableSceneIsNotDrawnButTheLoopGoesOn) {
    // With no frames there is nothing to wrap the frame number by, so renderFrame is skipped while
    // beginFrame and endFrame stay paired.
    host.frames[0] = 0;
    startFrameLoop(loop, 0);
    EXPECT_TRUE(runFrameLoopIteration(loop));
    EXPECT_TRUE(host.drawn.empty());
    EXPECT_EQ(host.begins, 1);
    EXPECT_EQ(host.ends, 1);
}

TEST_F(LoopFixture, Messages) {
    startFrameLoop(loop, 0);
    platform.queue = {
        MSG{nullptr, WM_KEYDOWN, 'A', 0},
        MSG{nullptr, WM_KEYDOWN, VK_F12, 0},
    };
    EXPECT_TRUE(runFrameLoopIteration(loop));  // other key: nothing
    // The fake queue keeps messages already read, so the close posted for F12 lands at index 2.
    // Each iteration here handles one message.
    EXPECT_EQ(platform.queue.size(), 2u);
    EXPECT_TRUE(runFrameLoopIteration(loop));  // F12 posts a close
    ASSERT_EQ(platform.queue.size(), 3u);
    EXPECT_EQ(platform.queue[2].message, WM_CLOSE);
    EXPECT_EQ(platform.queue[2].hwnd, &windowToken);
    EXPECT_TRUE(runFrameLoopIteration(loop));  // the close goes to the default handling
    ASSERT_EQ(platform.defWindowProcCalls.size(), 1u);
    EXPECT_EQ(platform.defWindowProcCalls[0], WM_CLOSE);
    EXPECT_TRUE(platform.windowDestroyed);
}

TEST_F(LoopFixture, QuitEndsTheLoopWithItsWParam) {
    startFrameLoop(loop, 0);
    platform.queue = {MSG{nullptr, WM_KEYDOWN, VK_ESCAPE, 0}, MSG{nullptr, WM_QUIT, 7, 0}};
    EXPECT_TRUE(runFrameLoopIteration(loop));
    EXPECT_FALSE(runFrameLoopIteration(loop));
    EXPECT_EQ(loop.resultCode, 7);
}

TEST_F(LoopFixture, DebugLines) {
    loop.debugInfo = true;
    host.recordTexts = true;
    startFrameLoop(loop, 0);
    // One frame in 1999 ms is 0.500 fps, and 1999 / 40 rounds down to frame 49. Each of the three
    // lines is drawn twice, black first and then white two pixels up and left, which makes six
    // texts.
    source.music = 1999;
    runFrameLoopIteration(loop);
    ASSERT_EQ(host.texts.size(), 6u);
    EXPECT_EQ(host.texts[0], "4,4,000000,fps:0.500 polys:1200 verts:3400 objects:12");
    EXPECT_EQ(host.texts[1], "2,2,FFFFFF,fps:0.500 polys:1200 verts:3400 objects:12");
    EXPECT_EQ(host.texts[2], "4,20,000000,currentTime:1999 currentFrame:49");
    EXPECT_EQ(host.texts[3], "2,18,FFFFFF,currentTime:1999 currentFrame:49");
    EXPECT_EQ(host.texts[4], "4,40,000000,scene:0 part:0 camera:0 frame:49");
    EXPECT_EQ(host.texts[5], "2,38,FFFFFF,scene:0 part:0 camera:0 frame:49");
    EXPECT_EQ(loop.fpsFrames, 0);  // reset after more than a second
    EXPECT_EQ(loop.fpsResetTime, 1999);
}

TEST_F(LoopFixture, IterationsAllocateNothing) {
    loop.debugInfo = true;
    platform.queue.reserve(4096);
    startFrameLoop(loop, 0);
    // Ten iterations run before counting starts, which keeps first-use allocations out of the
    // total.
    for (int i = 0; i < 10; ++i) {
        source.music = i * kFrameMs;
        runFrameLoopIteration(loop);
    }
    test::AllocationScope scope;
    for (int i = 10; i < 400; ++i) {
        source.music = i * kFrameMs;
        if (i % 50 == 0) platform.postMessage(nullptr, WM_KEYDOWN, 'Q', 0);
        runFrameLoopIteration(loop);
    }
    EXPECT_EQ(scope.count(), 0u);
}

}  // namespace
}  // namespace orv
