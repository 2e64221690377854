// The archive tool end to end: pack, list, verify, extract and append, and
// its refusals, run as a separate process the way the build uses it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/archive_writer.h"
#include "storage/codec.h"
#include "storage/data_storage.h"
#include "temp_dir.h"

// Runs the archive tool as a child process and checks its exit status, its output and the files it
// leaves. orvpack() starts it with both output streams sent to files in the test's TempDir, waits
// for it and returns a ToolRun. Inputs come from pattern() or from an ArchiveWriter in this
// process, and results are read back as plain files or through DataStorage, so tool and library
// are checked against each other. Each run in a folder overwrites the streams captured by the one
// before. The child inherits this process's environment through environ.
extern char** environ;

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;
using test::bytesOf;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

// A status of -1 means the tool could not be started or did not exit normally, for instance
// because a signal ended it.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

ToolRun orvpack(const TempDir& dir, std::vector<std::string> args) {
    // The path serves both as argv[0] and as the program to start. args is a copy, so the caller's
    // list stays as it was.
    args.insert(args.begin(), ORVPACK_PATH);
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must therefore not change until the
    // spawn is done. The null pushed after the loop ends the array, as posix_spawn requires.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outPath = dir.file(".stdout"), errPath = dir.file(".stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The files are opened in the child as descriptors 1 and 2, so this process keeps its own
    // output streams.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ToolRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    const Bytes out = readBytes(outPath), err = readBytes(errPath);
    run.out.assign(out.begin(), out.end());
    run.err.assign(err.begin(), err.end());
    return run;
}

// Gives the same bytes for the same length and seed, so a test can rebuild the expected data
// instead of keeping it. With seed 1, x becomes 1103527590, x >> 16 is 16838, and 16838 % 23 makes
// the first byte 2. Only 23 values occur, which leaves a codec something to compress.
Bytes pattern(size_t n, unsigned seed) {
    Bytes b(n);
    unsigned x = seed;
    for (auto& c : b) {
        x = x * 1103515245u + 12345u;
        c = static_cast<uint8_t>((x >> 16) % 23);
    }
    return b;
}

TEST(Orvpack, PackListVerifyExtractRoundTrip) {
    TempDir dir;
    std::filesystem::create_directory(dir.path() / "in");
    struct Row {
        std::string name;
        std::string codecArg;  // empty: the default for the name
        Bytes bytes;
        const char* listedCodec;
    } rows[] = {
        {"sky.jpg", "", pattern(3000, 1), "0x00000000"},
        {"Logo.JPEG", "", pattern(10, 2), "0x00000000"},
        {"scene.sol", "", pattern(20000, 3), "0x00000001"},
        {"wave.wav", "=0x00020001", pattern(4097, 4), "0x00020001"},
        {"delta.bin", "=0x00010000", pattern(5, 5), "0x00010000"},
        {"ints.bin", "=0x00030001", pattern(4003, 6), "0x00030001"},
        {"empty.txt", "", {}, "0x00000001"},
    };
    std::vector<std::string> args{"pack", dir.file("out.dat")};
    for (const Row& row : rows) {
        writeBytes(dir.file("in/" + row.name), row.bytes);
        // A row with a codec yields an argument such as in/wave.wav=0x00020001; an empty codecArg
        // leaves the choice to the tool.
        args.push_back(dir.file("in/" + row.name) + row.codecArg);
    }
    // Both rounds pack to the same out.dat, so the second also shows that an existing archive is
    // replaced.
    for (bool checksum : {false, true}) {
        SCOPED_TRACE(checksum ? "with checksums" : "without checksums");
        std::vector<std::string> packArgs = args;
        if (checksum) packArgs.push_back("--checksum");
        ASSERT_EQ(orvpack(dir, packArgs).status, 0);

        const ToolRun list = orvpack(dir, {"list", dir.file("out.dat")});
        ASSERT_EQ(list.status, 0) << list.err;
        // Listed in reverse order of the blocks, one tab-separated line each.
        std::string expected;
        for (auto it = std::rbegin(rows); it != std::rend(rows); ++it)
            expected += it->name + "\t" + std::to_string(it->bytes.size()) + "\t" + it->listedCodec + "\t";
        std::string got;
        for (size_t start = 0; start < list.out.size();) {
            const size_t end = list.out.find('\n', start);
            const std::string line = list.out.substr(start, end - start);
            // Cuts the line after its last tab, which drops the fourth column from the comparison.
            // That column is checked below for sky.jpg alone, the first file packed.
            got += line.substr(0, line.rfind('\t') + 1);
            start = end + 1;
        }
        EXPECT_EQ(got, expected);
        EXPECT_NE(list.out.find("sky.jpg\t3000\t0x00000000\t12\n"), std::string::npos);

        EXPECT_EQ(orvpack(dir, {"verify", dir.file("out.dat")}).status, 0);

        // Without this, files from the first round could hide a failed extraction in the second.
        std::filesystem::remove_all(dir.path() / "x");
        ASSERT_EQ(orvpack(dir, {"extract", dir.file("out.dat"), dir.file("x")}).status, 0);
        for (const Row& row : rows) EXPECT_EQ(readBytes(dir.file("x/" + row.name)), row.bytes) << row.name;
    }

    std::filesystem::remove_all(dir.path() / "y");
    ASSERT_EQ(orvpack(dir, {"extract", dir.file("out.dat"), dir.file("y"), "wave.wav"}).status, 0);
    EXPECT_EQ(readBytes(dir.file("y/wave.wav")), rows[3].bytes);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "y" / "sky.jpg"));
}

TEST(Orvpack, AppendKeepsTheProgramAndItsModeAndFindsTheArchive) {
    TempDir dir;
    const Bytes program = pattern(7000, 9);
    writeBytes(dir.file("prog"), program);
    ::chmod(dir.file("prog").c_str(), 0750);
    ArchiveWriter writer;
    ASSERT_EQ(writer.add("music.mp3", pattern(9000, 10), kCodecZlib), 0);
    ASSERT_EQ(writer.writeTo(dir.file("a.dat").c_str()), 0);

    ASSERT_EQ(orvpack(dir, {"append", dir.file("prog"), dir.file("a.dat")}).status, 0);
    const Bytes joined = readBytes(dir.file("prog"));
    ASSERT_EQ(joined.size(), program.size() + readBytes(dir.file("a.dat")).size());
    EXPECT_TRUE(std::equal(program.begin(), program.end(), joined.begin()));
    struct stat st;
    ASSERT_EQ(::stat(dir.file("prog").c_str(), &st), 0);
    // The mask drops the file type bits. The execute bits of 0750 would be lost if the joined file
    // were simply created anew with ordinary permissions.
    EXPECT_EQ(st.st_mode & 0777, 0750u);

    DataStorage storage;
    // No offset is given, so the mount has to find the archive behind the 7000 program bytes by
    // itself. The list call below names that start explicitly.
    ASSERT_EQ(storage.mountArchive(dir.file("prog").c_str()), 1);
    uint32_t size = 0;
    auto data = storage.loadFile("music.mp3", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Bytes(data.get(), data.get() + size), pattern(9000, 10));
    EXPECT_EQ(orvpack(dir, {"verify", dir.file("prog")}).status, 0);
    EXPECT_EQ(orvpack(dir, {"list", dir.file("prog"), "--offset", "7000"}).status, 0);

    // Not an archive: the program stays as it was, and no temporary is left.
    const ToolRun bad = orvpack(dir, {"append", dir.file("prog"), dir.file(".stdout")});
    // The file offered as an archive is the tool's own .stdout, which the spawn truncates before
    // the tool starts.
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(readBytes(dir.file("prog")), joined);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 4u);  // prog, a.dat and the two captured streams
}

TEST(Orvpack, ExtractRefusesNamesThatAreNotPlainFileNames) {
    // The explicit length 3 keeps the zero byte inside the name; built from the literal alone, the
    // string would end at "a" and be acceptable.
    const std::string unsafe[] = {"../escape", "a/b", "", "..hidden", "..", ".", std::string("a\0b", 3), "c\\d"};
    for (const std::string& name : unsafe) {
        SCOPED_TRACE(name);
        TempDir dir;
        ArchiveWriter writer;
        ASSERT_EQ(writer.add("fine.txt", bytesOf("fine"), kCodecNone), 0);
        ASSERT_EQ(writer.add(name, bytesOf("evil"), kCodecNone), 0);
        ASSERT_EQ(writer.writeTo(dir.file("a.dat").c_str()), 0);
        std::filesystem::create_directory(dir.path() / "out");
        const ToolRun run = orvpack(dir, {"extract", dir.file("a.dat"), dir.file("out")});
        EXPECT_EQ(run.status, 1);
        // rfind with position 0 can match only at the very start, so this tests for a prefix.
        EXPECT_EQ(run.err.rfind("orvpack: ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
        // Nothing written at all, not even the safe file.
        EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "out"));
        // From inside out, "../escape" would land here, beside a.dat.
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape"));
    }
}

TEST(Orvpack, FailuresAndUsageErrorsHaveTheirExitStatus) {
    TempDir dir;
    ArchiveWriter writer;
    ASSERT_EQ(writer.add("ok", bytesOf("ok"), kCodecNone), 0);
    // Stores three bytes under a promised length of 99. The entry can still be listed, but loading
    // it fails, which is why list gives 0 and verify gives 1 for the same archive.
    ASSERT_EQ(writer.addStored("liar", bytesOf("abc"), 99, kCodecNone), 0);
    ASSERT_EQ(writer.writeTo(dir.file("bad.dat").c_str()), 0);
    writeBytes(dir.file("plain.txt"), bytesOf("not an archive"));

    // Status 2 is for a command line the tool cannot make sense of, 1 for a valid command that
    // fails, and 0 for success, including a request for help. Packing plain.txt twice belongs to
    // the second kind, since both would get the same entry name.
    struct Row {
        std::vector<std::string> args;
        int status;
    } rows[] = {
        {{"--help"}, 0},
        {{"list", "--help"}, 0},
        {{}, 2},
        {{"frobnicate"}, 2},
        {{"list"}, 2},
        {{"list", dir.file("bad.dat"), "--offset"}, 2},
        {{"list", dir.file("bad.dat"), "--offset", "-1"}, 2},
        {{"list", dir.file("bad.dat"), "--bogus"}, 2},
        {{"pack", dir.file("o.dat"), dir.file("plain.txt=0xZZ")}, 2},
        {{"list", dir.file("bad.dat")}, 0},
        {{"verify", dir.file("bad.dat")}, 1},
        {{"list", dir.file("plain.txt")}, 1},
        {{"list", dir.file("missing.dat")}, 1},
        {{"extract", dir.file("bad.dat"), dir.file("out"), "absent"}, 1},
        {{"extract", dir.file("bad.dat"), dir.file("out"), "liar"}, 1},
        {{"extract", dir.file("bad.dat"), dir.file("out")}, 1},  // "ok" is not written either
        {{"pack", dir.file("o.dat"), dir.file("missing.txt")}, 1},
        {{"pack", dir.file("o.dat"), dir.file("plain.txt=0x00000202")}, 1},
        {{"pack", dir.file("o.dat"), dir.file("plain.txt"), dir.file("plain.txt")}, 1},
    };
    for (const Row& row : rows) {
        std::string joined;
        for (const std::string& a : row.args) joined += a + " ";
        SCOPED_TRACE(joined);
        const ToolRun run = orvpack(dir, row.args);
        EXPECT_EQ(run.status, row.status) << run.err;
        // The message prefix is checked only for failed commands; for usage errors the status
        // alone counts.
        if (row.status == 1) {
            EXPECT_EQ(run.err.rfind("orvpack: ", 0), 0u) << run.err;
        }
    }
    // Looked at after all rows, so none of the failing pack commands may have left a partial
    // archive behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "o.dat"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out" / "ok"));
}

}  // namespace
}  // namespace orv
