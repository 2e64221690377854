// The start-up sequence and its failure table on the doubles: FakePlatform,
// FakeSoundLibrary, RecordingBackend, and real archives written to a
// scratch directory that is also the current directory.
#include "driver/demo_startup.h"
#include "driver/frame_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/recording_device.h"
#include "platform/fake_platform.h"
#include "scene/scene.h"
#include "scene/scene_writer.h"
#include "record/fake_media.h"
#include "record/frame_sink.h"
#include "sound/fake_sound_library.h"
#include "sound/sound_library.h"
#include "storage/archive_writer.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

int gExitCode = -1;
void recordExit(int code) { gExitCode = code; }

struct StartupFixture : ::testing::Test {
    fs::path dir;
    fs::path oldCwd;
    FakePlatform platform;
    FakeSoundLibrary sound;
    RecordingBackend graphics;
    FakeMediaBackend media;
    DemoSystems systems;

    void SetUp() override {
        oldCwd = fs::current_path();
        dir = fs::temp_directory_path() /
              ("orv_startup_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
        // The program file: a plain file with no archive in it.
        platform.moduleFile = (dir / "program").string();
        std::ofstream(platform.moduleFile) << "not an archive, just a program";
        platform.ticksPerRead = 997;  // let a run on the tick count end quickly
        systems.platform = &platform;
        systems.sound = &sound;
        systems.graphics = &graphics;
        systems.exitProcess = recordExit;
        gExitCode = -1;
    }
    void TearDown() override {
        fs::current_path(oldCwd);
        fs::remove_all(dir);
    }

    static std::vector<uint8_t> musicBytes() { return std::vector<uint8_t>(64, 7); }

    void writeArchive(const std::string& path) {
        ArchiveWriter writer;
        ASSERT_EQ(writer.add("music.mp3", musicBytes(), 1), 0);
        ASSERT_EQ(writer.writeTo(path.c_str()), 0);
    }

    // The media double decodes the archive's "music.mp3" bytes to 10 s of quiet.
    void decodeMusicToQuiet() { media.addDecoding(musicBytes(), std::vector<int16_t>(2 * 441000, 100)); }

    bool called(const std::string& prefix) const {
        return std::any_of(sound.calls.begin(), sound.calls.end(),
                           [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }
};

TEST_F(StartupFixture, StartPartAbove15EndsSilentlyWithCode1) {
    EXPECT_EQ(runDemo("w 16", systems), 1);
    EXPECT_TRUE(platform.messageBoxes.empty());
    EXPECT_TRUE(sound.calls.empty());
}

TEST_F(StartupFixture, NoArchiveAnywhere) {
    EXPECT_EQ(runDemo("w", systems), 1);
    ASSERT_EQ(platform.messageBoxes.size(), 1u);
    EXPECT_EQ(platform.messageBoxes[0].text, "Unable to mount data storage!");
    EXPECT_EQ(platform.messageBoxes[0].caption, "Demo Problem Report");
    EXPECT_EQ(platform.messageBoxes[0].type, MB_OK);
    EXPECT_FALSE(called("FSOUND_Init"));
}

struct Doubles {
    FakePlatform platform;
    FakeSoundLibrary sound;
    RecordingBackend graphics;
};

struct FailureCase {
    const char* name;
    void (*arrange)(Doubles&);
    int exitCode;
    const char* text;     // null: no box
    const char* caption;
    bool soundClosed;
};

const FailureCase kFailures[] = {
    {"init", [](Doubles& d) { d.sound.initError = FMOD_ERR_INIT; }, 1,
     "Error initializing output device.", "DEMO - FMOD error", false},
    {"music missing", [](Doubles& d) { d.sound.missingNames.insert("music.mp3"); }, 1,
     "File not found", "DEMO - FMOD LOAD error", false},
    {"music undecodable", [](Doubles& d) { d.sound.undecodableNames.insert("music.mp3"); }, 1,
     "Unknown file format", "DEMO - FMOD LOAD error", false},
    {"d3dx", [](Doubles& d) { d.graphics.failInitialize = true; }, 0, nullptr, nullptr, false},
    {"window", [](Doubles& d) { d.platform.failCreateWindow = true; }, 1,
     "Unable to create window!", "Demo Problem Report", false},
    {"renderer", [](Doubles& d) { d.graphics.failContextAttempts = 6; }, 1, nullptr, nullptr, false},
    {"play", [](Doubles& d) { d.sound.playError = FMOD_ERR_PLAY; }, 1,
     "Playing the sound failed.", "DEMO - FMOD LOAD error", true},
};

TEST_F(StartupFixture, FailureTable) {
    writeArchive("orvantika.dat");
    for (const FailureCase& c : kFailures) {
        SCOPED_TRACE(c.name);
        Doubles d;
        d.platform.moduleFile = (dir / "program").string();
        c.arrange(d);
        DemoSystems s{&d.platform, &d.sound, &d.graphics, recordExit};
        EXPECT_EQ(runDemo("w", s), c.exitCode);
        // The test archive holds no pictures, so a run that gets as far as
        // loading them also shows their "Picture not found:" boxes first.
        if (c.text) {
            ASSERT_FALSE(d.platform.messageBoxes.empty());
            EXPECT_EQ(d.platform.messageBoxes.back().text, c.text);
            EXPECT_EQ(d.platform.messageBoxes.back().caption, c.caption);
            EXPECT_EQ(d.platform.messageBoxes.back().type, MB_ICONERROR);
        } else {
            for (const RecordedMessageBox& box : d.platform.messageBoxes)
                EXPECT_EQ(box.caption, "Picture not found:");
        }
        // Only the play failure closes the sound library before leaving.
        EXPECT_EQ(std::count(d.sound.calls.begin(), d.sound.calls.end(), "FSOUND_Close()"),
                  c.soundClosed ? 1 : 0);
    }
}

TEST_F(StartupFixture, WrongVersionWarnsThenRunsToTheEnd) {
    writeArchive("orvantika.dat");
    sound.version = 3.40f;
    EXPECT_EQ(runDemo("w 15", systems), 0);
    ASSERT_GE(platform.messageBoxes.size(), 1u);
    EXPECT_EQ(platform.messageBoxes[0].text, "You are using wrong version of FMOD.DLL!");
    EXPECT_EQ(platform.messageBoxes[0].caption, "Warning!");
    EXPECT_EQ(platform.messageBoxes[0].type, MB_OK);
    EXPECT_EQ(platform.windowTitle, "ORVANTIKA - nIIp 2001");
    EXPECT_EQ(platform.windowWidth, 640);
    EXPECT_EQ(platform.windowHeight, 480);
    EXPECT_TRUE(called("FSOUND_Stream_SetTime(stream#1, 182280)"));
    // Orderly shutdown: stream closed before the library, windowed keeps the cursor.
    auto at = [&](const std::string& prefix) {
        return std::find_if(sound.calls.begin(), sound.calls.end(),
                            [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    };
    EXPECT_LT(at("FSOUND_Stream_Close"), at("FSOUND_Close"));
    EXPECT_TRUE(platform.cursorCalls.empty());
}

// Music that stops advancing: after two seconds the demo goes on by the
// system clock to its end, and says so once.
TEST_F(StartupFixture, StalledMusicGoesOnByTheSystemClockWithOneNote) {
    writeArchive("orvantika.dat");
    sound.streamTimeMs = 1234;  // never moves
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(runDemo("w", systems), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    size_t notes = 0;
    for (size_t at = err.find("music stalled"); at != std::string::npos;
         at = err.find("music stalled", at + 1))
        ++notes;
    EXPECT_EQ(notes, 1u) << err;
}

TEST_F(StartupFixture, ArchiveInTheProgramFileWinsAndFullscreenHidesTheCursor) {
    std::vector<uint8_t> program(1000, 0x90);
    {
        std::ofstream out(platform.moduleFile, std::ios::binary);
        out.write(reinterpret_cast<const char*>(program.data()), program.size());
    }
    ArchiveWriter writer;
    ASSERT_EQ(writer.add("music.mp3", std::vector<uint8_t>(16, 1), 0), 0);
    ASSERT_EQ(writer.appendTo(platform.moduleFile.c_str()), 0);
    // A fallback archive without music: if it were opened, the stream would fail.
    ArchiveWriter empty;
    ASSERT_EQ(empty.writeTo("orvantika.dat"), 0);
    sound.missingNames.clear();
    EXPECT_EQ(runDemo("15", systems), 0);
    EXPECT_TRUE(platform.windowFullscreen);
    EXPECT_EQ(platform.cursorCalls, (std::vector<bool>{false, true}));
}

TEST_F(StartupFixture, EscapeDestroysTheWindowAndEndsWithCode0) {
    writeArchive("orvantika.dat");
    platform.queue.push_back(MSG{nullptr, WM_KEYDOWN, VK_ESCAPE, 0});
    runDemo("w 15", systems);
    EXPECT_TRUE(platform.windowDestroyed);
    EXPECT_EQ(gExitCode, 0);
}

TEST_F(StartupFixture, CaptureCreatesItsFolderAndWritesTheRequestedFrames) {
    writeArchive("orvantika.dat");
    EXPECT_EQ(runDemo("w --capture=out/shots --frames=10-12", systems), 0);
    EXPECT_TRUE(fs::exists("out/shots/frame_00010.png"));
    EXPECT_TRUE(fs::exists("out/shots/frame_00012.png"));
    EXPECT_FALSE(fs::exists("out/shots/frame_00009.png"));
    EXPECT_FALSE(fs::exists("out/shots/frame_00013.png"));
    // Each frame was read back asynchronously, before it was presented.
    const std::string& log = graphics.log();
    const size_t begin = log.find("BeginFrameReadback(0)");
    ASSERT_NE(begin, std::string::npos);
    EXPECT_LT(begin, log.find("UpdateFrame(0)", begin));
    EXPECT_NE(log.find("FinishFrameReadback(2)"), std::string::npos);

    // Pictures are named by output frame from demo time 0, the same whether
    // the run began at a part or not (at 60 a second part 9 starts between
    // two output frames), with six digits at a rate whose whole run passes
    // 99 999 frames.
    const auto names = [](const char* folder) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    EXPECT_EQ(runDemo("w --capture=whole --fps=60 --frames=2702-2702", systems), 0);
    EXPECT_EQ(runDemo("w --capture=part --fps=60 9 --frames=2702-2702", systems), 0);
    const std::vector<std::string> part9 = {"frame_06485.png", "frame_06486.png", "frame_06487.png"};
    EXPECT_EQ(names("whole"), part9);
    EXPECT_EQ(names("part"), part9);
    EXPECT_EQ(runDemo("w --capture=fast --fps=1000 --frames=0-0", systems), 0);
    EXPECT_TRUE(fs::exists("fast/frame_000000.png"));
    EXPECT_TRUE(fs::exists("fast/frame_000039.png"));
    EXPECT_FALSE(fs::exists("fast/frame_000040.png"));
}

// A tool's run hands the frames of --frames to its sink, at the picture's
// size, and writes nothing.
TEST_F(StartupFixture, AFrameSinkRunHandsOverItsFramesAndWritesNothing) {
    writeArchive("orvantika.dat");
    struct Sink : FrameSink {
        int takeFrame(const uint8_t*, const FrameFormat& format, int32_t pictureNumber) override {
            numbers.push_back(pictureNumber);
            sizes.push_back(format.width * 10000 + format.height);
            return 0;
        }
        std::vector<int32_t> numbers;
        std::vector<uint32_t> sizes;
    } sink;
    LaunchOptions options = parseCommandLine("w --frames=10-12");
    options.toFrameSink = true;
    EXPECT_EQ(runDemo(options, systems), 2);  // no sink given
    systems.frameSink = &sink;
    const auto before = std::distance(fs::directory_iterator("."), fs::directory_iterator());
    testing::internal::CaptureStderr();
    EXPECT_EQ(runDemo(options, systems), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(sink.numbers, (std::vector<int32_t>{10, 11, 12}));
    EXPECT_EQ(sink.sizes, (std::vector<uint32_t>(3, 6400480)));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), before);
}

TEST_F(StartupFixture, VideoWithSoundtrackFromTheMediaBackend) {
    writeArchive("orvantika.dat");
    decodeMusicToQuiet();
    systems.media = &media;
    EXPECT_EQ(runDemo("w --video=clip.mkv --frames=10-12", systems), 0);
    EXPECT_TRUE(fs::exists("clip.mkv"));
    EXPECT_FALSE(fs::exists("clip.mkv.part"));
    const std::vector<std::string> expected = {"open clip.mkv 640x480 1000/40", "picture 0", "sound 1764",
                                               "picture 1", "sound 1764", "picture 2", "sound 1764", "finish"};
    EXPECT_EQ(media.calls(), expected);
    // The soundtrack came from the media back end; the stream was never played.
    EXPECT_FALSE(called("FSOUND_Stream_Play"));

    // From a start part: the run begins at part 15, the video with its first frame.
    fs::remove("clip.mkv");
    EXPECT_EQ(runDemo("w --video=clip.mkv 15 --frames=0-4558", systems), 0);
    const std::vector<std::string> calls = media.calls();
    ASSERT_GE(calls.size(), 6u);
    const std::vector<std::string> fromPart15(calls.end() - 6, calls.end());
    const std::vector<std::string> expected15 = {"open clip.mkv 640x480 1000/40", "picture 0", "sound 1764",
                                                 "picture 1", "sound 1764", "finish"};
    EXPECT_EQ(fromPart15, expected15);
    EXPECT_TRUE(fs::exists("clip.mkv"));
}

TEST_F(StartupFixture, RecordingErrorsExitWith2AndLeaveNothing) {
    writeArchive("orvantika.dat");
    decodeMusicToQuiet();
    struct Case {
        const char* commandLine;
        bool withMedia;
        const char* leftOver;  // must not exist afterwards
    };
    const Case cases[] = {
        {"w --video=clip.avi", true, "clip.avi"},               // unknown extension
        {"w --video=no/such/dir/clip.mp4", true, "no"},         // unwritable path
        {"w --video=clip.mp4", false, "clip.mp4"},              // no media back end
        {"w --video=clip.mp4 --frames=0-9 14", true, "clip.mp4"},  // frames before the start part
        {"w --bench --capture=shots", true, "shots"},
    };
    for (const Case& c : cases) {
        systems.media = c.withMedia ? &media : nullptr;
        testing::internal::CaptureStderr();
        EXPECT_EQ(runDemo(c.commandLine, systems), 2) << c.commandLine;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("orvantika: ", 0), 0u) << c.commandLine << ": " << err;
        EXPECT_FALSE(fs::exists(c.leftOver)) << c.commandLine;
        EXPECT_FALSE(called("FSOUND_Init")) << c.commandLine << ": failed before start-up";
        sound.calls.clear();
    }
}

// How runs that cannot start, are cut short or ask for frames they do not
// play end: a live run keeps its start-up table's code; a run on the
// virtual clock (capture, video, bench) ends with 2 and a line saying why,
// so a script never takes it for a finished one.
TEST_F(StartupFixture, ExitCodesOfFailedAndInterruptedRuns) {
    writeArchive("orvantika.dat");
    decodeMusicToQuiet();
    using Arrange = void (*)(Doubles&);
    const Arrange nothing = [](Doubles&) {};
    const Arrange noGraphics = [](Doubles& d) { d.graphics.failInitialize = true; };
    const Arrange noWindow = [](Doubles& d) { d.platform.failCreateWindow = true; };
    const Arrange noRenderer = [](Doubles& d) { d.graphics.failContextAttempts = 6; };
    const Arrange noSound = [](Doubles& d) { d.sound.initError = FMOD_ERR_INIT; };
    const Arrange escape = [](Doubles& d) { d.platform.queue.push_back(MSG{nullptr, WM_KEYDOWN, VK_ESCAPE, 0}); };
    struct Row {
        const char* commandLine;
        Arrange arrange;
        int code;          // returned, or handed to exitProcess
        const char* line;  // expected on stderr; null: nothing asked for (a box goes to the platform)
    };
    const Row rows[] = {
        {"w", noGraphics, 0, nullptr},
        {"w --bench --frames=0-9", noGraphics, 2, "orvantika: the graphics device could not start"},
        {"w --video=clip.mp4 --frames=0-9", noGraphics, 2, "orvantika: the graphics device could not start"},
        {"w", noWindow, 1, nullptr},
        {"w --capture=shots --frames=0-9", noWindow, 2, nullptr},
        {"w --capture=shots --frames=0-9", noSound, 2, nullptr},
        {"w", noRenderer, 1, nullptr},
        {"w --bench --frames=0-9", noRenderer, 2, "orvantika: the graphics device could not start"},
        {"w", noSound, 1, nullptr},
        {"w --bench --frames=0-9", noSound, 2, nullptr},
        {"w 15", escape, 0, nullptr},
        {"w --bench --frames=0-100", escape, 2, "orvantika: bench stopped before its end"},
        {"w --video=clip.mp4 --frames=0-100", escape, 2, "orvantika: recording stopped before its end"},
        {"w --bench --frames=5000-6000", nothing, 2, "whose frames are 0-4909"},
        {"w --video=clip.mp4 --frames=5000-6000", nothing, 2, "whose frames are 0-4909"},
        {"w 14 --bench --frames=0-9", nothing, 2, "plays demo frames 4000-4909 (part 14 itself is 4000-4556)"},
        {"w --frames=0-9", nothing, 2, "orvantika: --frames chooses the frames of --capture, --video and --bench"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.commandLine);
        Doubles d;
        d.platform.moduleFile = (dir / "program").string();
        d.platform.ticksPerRead = 997;
        r.arrange(d);
        DemoSystems s{&d.platform, &d.sound, &d.graphics, recordExit, &media};
        gExitCode = -1;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int returned = runDemo(r.commandLine, s);
        const std::string err = testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(gExitCode != -1 ? gExitCode : returned, r.code);
        if (r.line) {
            EXPECT_NE(err.find(r.line), std::string::npos) << err;
        }
        EXPECT_FALSE(fs::exists("clip.mp4"));
        EXPECT_FALSE(fs::exists("clip.mp4.part"));
        EXPECT_FALSE(fs::exists("shots")) << "a run that never started leaves no folder";
        fs::remove_all("shots");
    }
}

TEST_F(StartupFixture, EncoderFailureStopsTheRunAndRemovesTheFile) {
    writeArchive("orvantika.dat");
    decodeMusicToQuiet();
    media.failPictureAt = 1;
    systems.media = &media;
    testing::internal::CaptureStderr();
    EXPECT_EQ(runDemo("w --video=clip.mp4 --frames=10-200", systems), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("orvantika: encoder failed"), std::string::npos);
    EXPECT_FALSE(fs::exists("clip.mp4"));
    EXPECT_FALSE(fs::exists("clip.mp4.part"));
    EXPECT_LT(media.calls().size(), 20u);  // it stopped soon after the failure
}

TEST_F(StartupFixture, EscapeDuringARecordingLeavesNoPartialVideo) {
    writeArchive("orvantika.dat");
    decodeMusicToQuiet();
    systems.media = &media;
    platform.queue.push_back(MSG{nullptr, WM_KEYDOWN, VK_ESCAPE, 0});
    testing::internal::CaptureStderr();
    runDemo("w --video=clip.mp4 --frames=0-100", systems);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(gExitCode, 2);
    EXPECT_NE(err.find("orvantika: recording stopped before its end"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists("clip.mp4"));
    EXPECT_FALSE(fs::exists("clip.mp4.part"));
    EXPECT_EQ(media.calls().back(), "discard");
}

TEST_F(StartupFixture, BenchPrintsFrameRateAndPercentiles) {
    writeArchive("orvantika.dat");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(runDemo("w --bench --frames=20-29", systems), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(out.rfind("bench: 10 frames in ", 0), 0u) << out;
    EXPECT_NE(out.find("p50"), std::string::npos);
    EXPECT_NE(out.find("p99"), std::string::npos);
    EXPECT_NE(graphics.log().find("FinishFrame()"), std::string::npos);
    EXPECT_EQ(graphics.log().find("Readback"), std::string::npos);  // nothing is read back
    EXPECT_FALSE(called("FSOUND_Stream_Play"));  // nor is the music decoded
}

// The start-up order and its arguments as one golden log: the sound
// library's and the platform's calls written into the graphics back end's
// log between its own lines.
class TimelineSound final : public SoundLibrary {
public:
    TimelineSound(FakeSoundLibrary& fake, CallLog& log) : fake_(fake), log_(log) {}
    float FSOUND_GetVersion() override { return note(fake_.FSOUND_GetVersion()); }
    signed char FSOUND_Init(int rate, int channels, unsigned int flags) override {
        return note(fake_.FSOUND_Init(rate, channels, flags));
    }
    int FSOUND_GetError() override { return note(fake_.FSOUND_GetError()); }
    void FSOUND_File_SetCallbacks(FSOUND_OPENCALLBACK open, FSOUND_CLOSECALLBACK close, FSOUND_READCALLBACK read,
                                  FSOUND_SEEKCALLBACK seek, FSOUND_TELLCALLBACK tell) override {
        fake_.FSOUND_File_SetCallbacks(open, close, read, seek, tell);
        note(0);
    }
    FSOUND_STREAM* FSOUND_Stream_OpenFile(const char* name, unsigned int mode, int length) override {
        return note(fake_.FSOUND_Stream_OpenFile(name, mode, length));
    }
    int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) override {
        return note(fake_.FSOUND_Stream_Play(channel, stream));
    }
    signed char FSOUND_Stream_SetTime(FSOUND_STREAM* stream, int ms) override {
        return note(fake_.FSOUND_Stream_SetTime(stream, ms));
    }
    int FSOUND_Stream_GetTime(FSOUND_STREAM* stream) override { return fake_.FSOUND_Stream_GetTime(stream); }
    signed char FSOUND_Stream_Close(FSOUND_STREAM* stream) override { return note(fake_.FSOUND_Stream_Close(stream)); }
    FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* name, unsigned int mode, int length) override {
        return note(fake_.FSOUND_Sample_Load(index, name, mode, length));
    }
    int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample) override {
        return note(fake_.FSOUND_PlaySound(channel, sample));
    }
    void FSOUND_Sample_Free(FSOUND_SAMPLE* sample) override {
        fake_.FSOUND_Sample_Free(sample);
        note(0);
    }
    void FSOUND_Close() override {
        fake_.FSOUND_Close();
        note(0);
    }

private:
    // Copies the fake's newest lines into the shared log; passes the result on.
    template <typename T>
    T note(T result) {
        for (; copied_ < fake_.calls.size(); ++copied_) log_.add("%s", fake_.calls[copied_].c_str());
        return result;
    }
    FakeSoundLibrary& fake_;
    CallLog& log_;
    size_t copied_ = 0;
};

class TimelinePlatform final : public FakePlatform {
public:
    explicit TimelinePlatform(CallLog& log) : log_(log) {}
    HWND createWindow(const char* title, int width, int height, bool fullscreen, WindowProc procedure) override {
        log_.add("createWindow(\"%s\", %d, %d, %s)", title, width, height, fullscreen ? "fullscreen" : "windowed");
        return FakePlatform::createWindow(title, width, height, fullscreen, procedure);
    }
    int messageBox(HWND owner, const char* text, const char* caption, uint32_t type) override {
        log_.add("messageBox(\"%s\", \"%s\", 0x%X)", text, caption, type);
        return FakePlatform::messageBox(owner, text, caption, type);
    }
    void showCursor(bool show) override {
        log_.add("showCursor(%d)", show ? 1 : 0);
        FakePlatform::showCursor(show);
    }

private:
    CallLog& log_;
};

// The music and one scene (the first part's), whose texture is missing.
void writeOneSceneArchive() {
    Scene kimble;
    kimble.frameCount = 1;
    SceneCamera camera;
    camera.id = 1;
    kimble.cameras.push_back(camera);
    SceneTexture board;
    board.fileName = "board.jpg";
    kimble.textures.push_back(std::move(board));
    ArchiveWriter writer;
    ASSERT_EQ(writer.add("music.mp3", StartupFixture::musicBytes(), 1), 0);
    ASSERT_EQ(writer.add("kimble.sol", writeScene(kimble), 1), 0);
    ASSERT_EQ(writer.writeTo("orvantika.dat"), 0);
}

TEST_F(StartupFixture, GoldenStartUpAndShutdown) {
    // Start-up shows where each step falls by what it asks for.
    writeOneSceneArchive();
    TimelinePlatform timelinePlatform(*graphics.callLog());
    timelinePlatform.moduleFile = platform.moduleFile;
    timelinePlatform.ticksPerRead = platform.ticksPerRead;
    TimelineSound timelineSound(sound, *graphics.callLog());
    DemoSystems s{&timelinePlatform, &timelineSound, &graphics, recordExit};
    EXPECT_EQ(runDemo("15", s), 0);

    std::string startUp =
        // Version check; storage (silent); sound library, its file access, the music.
        "FSOUND_GetVersion()\n"
        "FSOUND_Init(44100, 32, 0)\n"
        "FSOUND_File_SetCallbacks(set)\n"
        "FSOUND_Stream_OpenFile(\"music.mp3\", 0x29, 0)\n"
        // Graphics library, window, renderer with its initial states and buffers.
        "D3DXInitialize()\n"
        "createWindow(\"ORVANTIKA - nIIp 2001\", 640, 480, fullscreen)\n"
        "createContext(device=0xFFFFFFFB, flags=1, colour=32, backBuffers=2, 640x480) -> ok\n"
        "SetRenderState(22, 3)\n"
        "SetRenderState(26, 1)\n"
        "SetRenderState(7, 1)\n"
        "SetRenderState(136, 1)\n"
        "SetRenderState(137, 1)\n";
    for (int stage = 0; stage < 2; ++stage)
        for (int state = 16; state <= 18; ++state)
            startUp += "SetTextureStageState(" + std::to_string(stage) + ", " + std::to_string(state) + ", 2)\n";
    startUp +=
        "CreateVertexBuffer(16, 0x800, 0x212, 50000, 0) -> vb#0\n"
        "CreateVertexBuffer(16, 0x800, 0x1E2, 192, 0) -> vb#1\n"
        // Scenes (the one present asks for its texture), then the overlay
        // and flare pictures, then the two sky boxes: the first five
        // missing pictures get a box each, the rest are counted on stderr.
        "messageBox(\"board.jpg\", \"Picture not found:\", 0x0)\n";
    for (const char* picture : {"demologo", "niiplogo", "blankwhite", "noise128"})
        startUp += std::string("messageBox(\"") + picture + ".jpg\", \"Picture not found:\", 0x0)\n";
    startUp +=
        // The font (silent), the samples, the cursor, the music; the start part.
        "FSOUND_Sample_Load(-1, \"speech.wav\", 0x2000, 0)\n"
        "FSOUND_Sample_Load(-1, \"kimble.wav\", 0x2000, 0)\n"
        "showCursor(0)\n"
        "FSOUND_Stream_Play(-1, stream#1)\n"
        "FSOUND_Stream_SetTime(stream#1, 182280)\n";
    const std::string shutdown =
        "showCursor(1)\n"
        "FSOUND_Sample_Free(null)\n"  // the speech sample only; closing the library frees the other
        "FSOUND_Stream_Close(stream#1)\n"
        "FSOUND_Close()\n"
        "Release(vb#0)\n"
        "Release(vb#1)\n";
    const std::string& log = graphics.log();
    ASSERT_GT(log.size(), startUp.size() + shutdown.size());
    EXPECT_EQ(log.substr(0, startUp.size()), startUp);
    EXPECT_EQ(log.substr(log.size() - shutdown.size()), shutdown);
    // In between, frames only (this archive has no scene for the last part).
    const std::string frames = log.substr(startUp.size(), log.size() - startUp.size() - shutdown.size());
    const std::string frame = "BeginScene()\nEndScene()\nUpdateFrame(0)\n";
    ASSERT_EQ(frames.size() % frame.size(), 0u) << frames;
    for (size_t at = 0; at < frames.size(); at += frame.size()) EXPECT_EQ(frames.substr(at, frame.size()), frame);
}

// A host that takes the start-up a step at a time (a browser): each step is
// counted, `m`'s device question is announced just before the renderer asks
// it, and the warm-up draws the one part that has its scene once, before
// the music starts; the run then plays as runDemo's does.
TEST_F(StartupFixture, StagedRunWarmsUpBeforeTheMusicStarts) {
    writeOneSceneArchive();
    systems.warmUp = true;
    DemoRun run(parseCommandLine("w m 15"), systems);
    int steps = 0;
    int announced = 0;
    for (int result = 1; result > 0;) {
        if (run.nextStepAsksDevice()) {
            ++announced;
            EXPECT_EQ(graphics.log().find("createContext"), std::string::npos);
            EXPECT_TRUE(platform.messageBoxes.empty());
        }
        result = run.loadStep();
        EXPECT_GE(result, 0);
        EXPECT_EQ(run.stepsDone(), ++steps);
    }
    EXPECT_EQ(steps, run.stepCount());
    EXPECT_EQ(announced, 1);
    ASSERT_FALSE(platform.messageBoxes.empty());
    EXPECT_EQ(platform.messageBoxes[0].caption, "Use this device?");
    EXPECT_FALSE(called("FSOUND_Stream_Play"));
    const std::string& log = graphics.log();
    size_t presented = 0;
    for (size_t at = log.find("UpdateFrame"); at != std::string::npos; at = log.find("UpdateFrame", at + 1)) ++presented;
    EXPECT_EQ(presented, 1u) << log;

    ASSERT_EQ(run.start(), 0);
    EXPECT_TRUE(called("FSOUND_Stream_Play"));
    EXPECT_EQ(run.finish(runFrameLoop(run.loop(), 15)), 0);
    EXPECT_EQ(run.exitCode(), 0);
}

}  // namespace
}  // namespace orv
