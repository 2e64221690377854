// The start-up sequence and its failure table on the doubles: FakePlatform,
// FakeSoundLibrary, RecordingBackend, and real archives written to a
// scratch directory that is also the current directory.
#include "driver/demo_startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "gfx/recording_device.h"
#include "platform/fake_platform.h"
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

    void writeArchive(const std::string& path) {
        ArchiveWriter writer;
        std::vector<uint8_t> bytes(64, 7);
        ASSERT_EQ(writer.add("music.mp3", bytes, 1), 0);
        ASSERT_EQ(writer.writeTo(path.c_str()), 0);
    }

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

TEST_F(StartupFixture, CaptureWritesTheRequestedFrames) {
    writeArchive("orvantika.dat");
    fs::create_directories("shots");
    EXPECT_EQ(runDemo("w --capture=shots --frames=10-12", systems), 0);
    EXPECT_TRUE(fs::exists("shots/frame_00010.png"));
    EXPECT_TRUE(fs::exists("shots/frame_00012.png"));
    EXPECT_FALSE(fs::exists("shots/frame_00009.png"));
    EXPECT_FALSE(fs::exists("shots/frame_00013.png"));
}

}  // namespace
}  // namespace orv
