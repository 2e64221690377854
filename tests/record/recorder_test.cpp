// The Recorder on the OpenGL back end (a hidden window): frames go through
// the read-back slots and the ring to the writer, the drawing thread
// allocates nothing per frame, and a folder that cannot be made fails
// before anything is written.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "gfx/d3dx.h"
#include "gfx/graphics_backend.h"
#include "gfx/gl/gl_backend.h"
#include "gfx/renderer.h"
#include "gl_test_fixture.h"
#include "record/recorder.h"
#include "support/alloc_counter.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
        window = test::createGlTestWindow("recorder test");
        ASSERT_NE(window, nullptr);
        setGraphicsBackend(glGraphicsBackend());
        ASSERT_EQ(D3DXInitialize(), D3D_OK);
        ASSERT_EQ(createRenderer(false, window, false), 0);
        dir = fs::temp_directory_path() / ("orv_recorder_" + std::to_string(getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override {
        freeRenderer();
        setGraphicsBackend(nullptr);
        if (window) SDL_DestroyWindow(window);
        fs::remove_all(dir);
    }
    SDL_Window* window = nullptr;
    fs::path dir;
};

TEST_F(RecorderTest, EveryFrameIsWrittenAndTheDrawingThreadAllocatesNothing) {
    Recorder recorder(nullptr);  // pictures only
    RecordingPlan plan;
    plan.captureDir = (dir / "a" / "b").string();
    plan.firstFrame = 100;
    plan.lastFrame = 199;
    ASSERT_EQ(recorder.prepare(plan), 0);
    EXPECT_TRUE(fs::is_directory(plan.captureDir));
    EXPECT_EQ(recorder.plannedFrames(), 100);
    ASSERT_EQ(recorder.start(), 0);
    ASSERT_GT(frameReadbackSlots(), 0);
    for (int32_t frame = 100; frame < 110; ++frame) {  // warm-up
        beginFrame();
        recorder.frameDrawn(frame);
        endFrame();
    }
    {
        test::AllocationScope scope;
        for (int32_t frame = 110; frame < 200; ++frame) {
            beginFrame();
            recorder.frameDrawn(frame);
            endFrame();
        }
        EXPECT_EQ(scope.count(), 0u);
    }
    ASSERT_EQ(recorder.finish(), 0) << recorder.error();
    EXPECT_EQ(recorder.totals().frames, 100);
    for (int frame : {100, 150, 199}) {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%05d.png", frame);
        EXPECT_TRUE(fs::exists(fs::path(plan.captureDir) / name)) << name;
    }
    EXPECT_FALSE(fs::exists(fs::path(plan.captureDir) / "frame_00200.png"));
    EXPECT_FALSE(fs::exists(fs::path(plan.captureDir) / "soundtrack.wav"));  // no media back end
}

TEST_F(RecorderTest, AFolderThatCannotBeMadeFailsBeforeAnythingIsWritten) {
    fs::create_directories(dir);
    std::FILE* file = std::fopen((dir / "plain").c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    Recorder recorder(nullptr);
    RecordingPlan plan;
    plan.captureDir = (dir / "plain" / "shots").string();  // under a file
    EXPECT_EQ(recorder.prepare(plan), -1);
    EXPECT_NE(std::string(recorder.error()).find("cannot create the folder"), std::string::npos);
}

}  // namespace
}  // namespace orv
