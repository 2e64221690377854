// The Recorder on the OpenGL back end (a hidden window): frames go through
// the read-back slots and the ring to the writer, the drawing thread
// allocates nothing per frame, and a folder that cannot be made fails
// before anything is written. Through the recording double, whose frames
// carry their number: every picture file and every video picture holds
// the right frame in the right place, whichever read-backs are refused; an
// unreadable frame fails the recording; the files take the source's size.
#include <SDL.h>
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gfx/d3dx.h"
#include "gfx/graphics_backend.h"
#include "gfx/gl/gl_backend.h"
#include "gfx/recording_device.h"
#include "gfx/renderer.h"
#include "gl_test_fixture.h"
#include "record/fake_media.h"
#include "record/recorder.h"
#include "sound_fixtures.h"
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
    ASSERT_EQ(recorder.start(frameSource()), 0);
    ASSERT_GT(frameSource()->slots(), 0);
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
    std::FILE* file = std::fopen((dir / "plain").string().c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    Recorder recorder(nullptr);
    RecordingPlan plan;
    plan.captureDir = (dir / "plain" / "shots").string();  // under a file
    EXPECT_EQ(recorder.prepare(plan), -1);
    EXPECT_NE(std::string(recorder.error()).find("cannot create the folder"), std::string::npos);
}

#if defined(_WIN32)
bool foldersCanBeLocked() { return false; }
#else
bool foldersCanBeLocked() { return geteuid() != 0; }  // root may enter any folder
#endif

// Folders whose status cannot be read (a symlink loop, a name component
// longer than file systems take, a folder the user may not enter) fail like
// any other bad folder, without an exception; a recording that never
// started takes away the folders it made, and only those.
TEST(RecorderFolders, BadFoldersFailCleanlyAndAnUnstartedRecordingLeavesNothing) {
    const fs::path base = fs::temp_directory_path() / ("orv_folders_" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "kept");
    fs::create_directories(base / "locked");
    // Windows has neither symlink loops a plain user may make nor folders
    // locked by mode bits: there only the long name is checked.
    std::error_code noLoop, noLock;
    fs::create_directory_symlink(base / "loop", base / "loop", noLoop);
    fs::permissions(base / "locked", fs::perms::none, noLock);
    const bool permissionsHold = !noLock && foldersCanBeLocked();
    struct Row {
        fs::path dir;
        bool checked;
    };
    const Row rows[] = {
        {base / "loop" / "shots", !noLoop},
        {base / "kept" / std::string(300, 'x') / "shots", true},
        {base / "locked" / "shots", permissionsHold},
    };
    for (const Row& r : rows) {
        if (!r.checked) continue;
        SCOPED_TRACE(r.dir.string());
        Recorder recorder(nullptr);
        RecordingPlan plan;
        plan.captureDir = r.dir.string();
        int result = 0;
        EXPECT_NO_THROW(result = recorder.prepare(plan));
        EXPECT_EQ(result, -1);
        EXPECT_NE(std::string(recorder.error()).find("cannot create the folder"), std::string::npos) << recorder.error();
    }
    fs::permissions(base / "locked", fs::perms::owner_all, noLock);
    {
        Recorder recorder(nullptr);
        RecordingPlan plan;
        plan.captureDir = (base / "kept" / "a" / "b" / "").string();
        ASSERT_EQ(recorder.prepare(plan), 0);
        EXPECT_TRUE(fs::is_directory(base / "kept" / "a" / "b"));
    }  // its start-up failed: it never started
    EXPECT_TRUE(fs::is_directory(base / "kept"));
    EXPECT_FALSE(fs::exists(base / "kept" / "a"));
    fs::remove_all(base);
}

// A recording of frames 100.. through the recording double, into pictures
// and a video, with a soundtrack of silence.
class StampedRecordingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orv_stamped_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fresh();
        plan.captureDir = (dir / "shots").string();
        plan.videoPath = (dir / "clip.mkv").string();
        plan.firstFrame = kFirst;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A new device double and media double, and no files.
    void fresh() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        context = std::make_unique<RecordingContext>(&log, 640, 480);
        media = std::make_unique<FakeMediaBackend>();
        media->addDecoding(kMusic, std::vector<int16_t>(2 * 44100, 0));
    }

    // Draws `frames` frames (the double numbers them 1, 2, ...), each handed
    // to the recorder; the recorder's finish result.
    int record(int frames) {
        plan.lastFrame = kFirst + frames - 1;
        Recorder recorder(media.get());
        EXPECT_EQ(recorder.prepare(plan), 0) << recorder.error();
        EXPECT_EQ(recorder.start(context.get()), 0) << recorder.error();
        for (int k = 0; k < frames; ++k) {
            context->device().BeginScene();
            recorder.frameDrawn(kFirst + k);
            context->device().EndScene();
        }
        const int result = recorder.finish();
        error = recorder.error();
        return result;
    }

    // The one colour of a picture file (as FakeMediaBackend::Picture has
    // it), 0 when it has more than one or cannot be read; *width and
    // *height receive its size.
    uint32_t pictureColour(int frame, uint32_t* width = nullptr, uint32_t* height = nullptr) const {
        char name[32];
        std::snprintf(name, sizeof name, "frame_%05d.png", frame);
        const std::string path = (fs::path(plan.captureDir) / name).string();
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str())) return 0;
        image.format = PNG_FORMAT_RGBA;
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0;
        if (width) *width = image.width;
        if (height) *height = image.height;
        for (size_t i = 4; i < pixels.size(); ++i)
            if (pixels[i] != pixels[i % 4]) return 0;
        return uint32_t(pixels[0]) | uint32_t(pixels[1]) << 8 | uint32_t(pixels[2]) << 16 |
               uint32_t(pixels[3]) << 24;
    }

    static constexpr int kFirst = 100;
    const std::vector<uint8_t> kMusic{1, 2, 3, 4};
    test::TestArchive archive{{{"music.mp3", kMusic}}};
    CallLog log;
    std::unique_ptr<RecordingContext> context;
    std::unique_ptr<FakeMediaBackend> media;
    RecordingPlan plan;
    fs::path dir;
    std::string error;
};

TEST_F(StampedRecordingTest, EveryPictureHoldsItsFrameInOrderWhateverReadBacksAreRefused) {
    ASSERT_TRUE(archive.mounted());
    // The double's frame numbers whose asynchronous read-back is refused
    // (they are read at once instead).
    const std::vector<std::vector<int>> refusals = {{}, {5}, {5, 6}, {1}, {10}, {2, 4, 6, 8}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    for (const std::vector<int>& refused : refusals) {
        std::string label = "refused frames ";
        for (int n : refused) label += std::to_string(n) + ",";
        SCOPED_TRACE(label);
        fresh();
        context->refuseBeginFrames = refused;
        ASSERT_EQ(record(10), 0) << error;
        std::vector<FakeMediaBackend::Picture> expected;
        for (int k = 0; k < 10; ++k) {
            expected.push_back({k, RecordingContext::frameStamp(k + 1)});
            EXPECT_EQ(pictureColour(kFirst + k), RecordingContext::frameStamp(k + 1)) << "picture file of frame " << kFirst + k;
        }
        EXPECT_EQ(media->pictures(), expected);
    }
}

// A recording with only a frame sink writes nothing and hands it every
// frame, in order, with the source's layout; a sink that refuses a frame
// ends the recording.
TEST_F(StampedRecordingTest, AFrameSinkTakesEveryFrameInOrder) {
    struct Sink : FrameSink {
        int takeFrame(const uint8_t* pixels, const FrameFormat& format, int32_t pictureNumber) override {
            uint32_t colour = 0;
            std::memcpy(&colour, pixels + format.bytes() - 4, 4);  // the last pixel
            taken.push_back({pictureNumber, colour});
            formats.push_back(format);
            return pictureNumber == refuse ? -1 : 0;
        }
        const char* error() const override { return "the sink had enough"; }
        std::vector<FakeMediaBackend::Picture> taken;
        std::vector<FrameFormat> formats;
        int refuse = -1;
    } sink;
    plan.captureDir.clear();
    plan.videoPath.clear();
    plan.sink = &sink;
    context->refuseBeginFrames = {5};
    ASSERT_EQ(record(10), 0) << error;
    std::vector<FakeMediaBackend::Picture> expected;
    for (int k = 0; k < 10; ++k) expected.push_back({kFirst + k, RecordingContext::frameStamp(k + 1)});
    EXPECT_EQ(sink.taken, expected);
    EXPECT_EQ(sink.formats.back(), (FrameFormat{640, 480, 640 * 4, kFrameRgbaTopDown}));
    EXPECT_TRUE(fs::is_empty(dir));

    fresh();
    sink.refuse = kFirst + 2;
    EXPECT_EQ(record(10), -1);
    EXPECT_EQ(error, "the sink had enough");
}

TEST_F(StampedRecordingTest, AFrameThatCannotBeReadFailsTheRecording) {
    ASSERT_TRUE(archive.mounted());
    // Refused, then unreadable at once.
    context->refuseBeginFrames = {5};
    context->failRead = true;
    EXPECT_EQ(record(10), -1);
    EXPECT_NE(error.find("frame 104 could not be read"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(plan.videoPath));
    EXPECT_FALSE(fs::exists(fs::path(plan.captureDir) / "frame_00104.png"));  // no black picture

    // A read-back that cannot be collected.
    fresh();
    context->failFinish = true;
    EXPECT_EQ(record(10), -1);
    EXPECT_NE(error.find("frame 100 could not be read"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(plan.videoPath));
}

TEST_F(StampedRecordingTest, TheFilesTakeTheSizeTheDeviceDraws) {
    ASSERT_TRUE(archive.mounted());
    // Asked for 1280 x 960; the device's target stops at 1000 x 750.
    plan.width = 1280;
    plan.height = 960;
    context->targetWidth = 1000;
    context->targetHeight = 750;
    ASSERT_EQ(record(3), 0) << error;
    const std::vector<std::string> calls = media->calls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "open " + plan.videoPath + " 1280x960 1000/40");
    EXPECT_EQ(calls[1], "discard");
    EXPECT_EQ(calls[2], "open " + plan.videoPath + " 1000x750 1000/40");
    ASSERT_EQ(media->pictures().size(), 3u);
    EXPECT_EQ(media->pictures()[2].colour, RecordingContext::frameStamp(3));  // whole pictures, one colour
    uint32_t width = 0, height = 0;
    EXPECT_EQ(pictureColour(kFirst + 2, &width, &height), RecordingContext::frameStamp(3));
    EXPECT_EQ(width, 1000u);
    EXPECT_EQ(height, 750u);
    EXPECT_TRUE(fs::exists(plan.videoPath));
}

TEST_F(StampedRecordingTest, APictureThatChangesSizeFailsTheRecording) {
    ASSERT_TRUE(archive.mounted());
    plan.lastFrame = kFirst + 9;
    Recorder recorder(media.get());
    ASSERT_EQ(recorder.prepare(plan), 0);
    ASSERT_EQ(recorder.start(context.get()), 0);
    for (int k = 0; k < 10; ++k) {
        if (k == 4) context->targetWidth = 800, context->targetHeight = 600;
        context->device().BeginScene();
        recorder.frameDrawn(kFirst + k);
        context->device().EndScene();
    }
    EXPECT_TRUE(recorder.failed());
    EXPECT_EQ(recorder.finish(), -1);
    EXPECT_NE(std::string(recorder.error()).find("changed size"), std::string::npos);
}

}  // namespace
}  // namespace orv
