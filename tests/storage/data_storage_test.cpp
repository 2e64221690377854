// DataStorage: finding archives, merging directories, loading and raw
// access, and damaged archives.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "storage/archive_writer.h"
#include "storage/byte_order.h"
#include "storage/codec_registry.h"
#include "storage/data_storage.h"
#include "storage/memory_file.h"
#include "temp_dir.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;
using test::bytesOf;
using test::readBytes;
using test::TempDir;
using test::writeBytes;

std::string load(const DataStorage& storage, const char* name) {
    uint32_t size = 0xDEAD;
    auto data = storage.loadFile(name, &size);
    if (!data) return "<none:" + std::to_string(size) + ">";
    return std::string(reinterpret_cast<const char*>(data.get()), size);
}

// Names in list order from the head, which tests use to check how mounting merges directories.
std::vector<std::string> listed(const DataStorage& storage) {
    std::vector<std::string> names;
    for (const StorageEntry* e = storage.firstEntry(); e; e = e->next.get()) names.push_back(e->name);
    return names;
}

// One entry for each way of storing: ZLIB, None, and ZLIB chained with Delta16. The wave has seven
// bytes, so Delta16 also gets an odd last byte. Several tests patch the built bytes by position:
// the directory offset is at 4, the directory size at 8, and the trailer takes the last 8 bytes.
Bytes sampleArchive() {
    ArchiveWriter writer;
    EXPECT_EQ(writer.add("font.pcx", bytesOf("font bytes, font bytes, font bytes"), kCodecZlib), 0);
    EXPECT_EQ(writer.add("sky.jpg", bytesOf("jpeg stored as is"), kCodecNone), 0);
    EXPECT_EQ(writer.add("wave.wav", bytesOf("\x01\x02\x03\x04\x05\x06\x07"), 0x00020001), 0);
    return writer.build();
}

TEST(NameHash, MatchesKnownValues) {
    struct Row {
        const char* name;
        uint32_t hash;
    } rows[] = {{"", 0}, {"abc", 0x0C418463}, {"font.pcx", 0x47F11C74}};
    // The cast makes the comparison one of bit patterns, so hashes with the top bit set could be
    // listed as plain hex too.
    for (const Row& row : rows) EXPECT_EQ(static_cast<uint32_t>(nameHash(row.name)), row.hash) << row.name;
}

TEST(DataStorage, MountsAWholeFileAndLoadsEveryCodec) {
    TempDir dir;
    writeBytes(dir.file("a.dat"), sampleArchive());
    DataStorage storage;
    // mountArchive answers 1 for success and 0 for failure.
    ASSERT_EQ(storage.mountArchive(dir.file("a.dat").c_str()), 1);
    EXPECT_EQ(load(storage, "font.pcx"), "font bytes, font bytes, font bytes");
    EXPECT_EQ(load(storage, "sky.jpg"), "jpeg stored as is");
    EXPECT_EQ(load(storage, "wave.wav"), "\x01\x02\x03\x04\x05\x06\x07");
    EXPECT_EQ(storage.fileSize("sky.jpg"), 17u);
    EXPECT_EQ(storage.containsFile("font.pcx"), 1);
    // Default writer order: directory lists blocks in reverse, and each new
    // entry goes to the head of the list.
    EXPECT_EQ(listed(storage), (std::vector<std::string>{"font.pcx", "sky.jpg", "wave.wav"}));
}

TEST(DataStorage, LookupsAreExactAndCaseSensitive) {
    TempDir dir;
    writeBytes(dir.file("a.dat"), sampleArchive());
    DataStorage storage;
    ASSERT_EQ(storage.mountArchive(dir.file("a.dat").c_str()), 1);
    // Near misses on purpose: another case, a cut name, a trailing space and the empty name, then
    // an unrelated one. Each query has its own answer for a missing file: null, 0, or a load that
    // also sets the size to 0.
    for (const char* absent : {"Font.pcx", "font.pc", "font.pcx ", "", "nothing"}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(storage.findEntry(absent), nullptr);
        EXPECT_EQ(storage.containsFile(absent), 0);
        EXPECT_EQ(storage.fileSize(absent), 0u);
        EXPECT_EQ(load(storage, absent), "<none:0>");
        EXPECT_EQ(storage.openRawFile(absent), nullptr);
    }
}

TEST(DataStorage, FindsAnAppendedArchiveByTrailerOrByOffset) {
    TempDir dir;
    const Bytes archive = sampleArchive();
    Bytes program(3000, 0x90);
    // The first byte only has to differ from the archive magic, so the mount cannot succeed at
    // offset 0 and has to follow the trailer at the end of the file.
    program[0] = 0x7F;
    writeBytes(dir.file("prog"), program);
    ArchiveWriter writer;
    ASSERT_EQ(writer.add("font.pcx", bytesOf("font bytes, font bytes, font bytes"), kCodecZlib), 0);
    ASSERT_EQ(writer.appendTo(dir.file("prog").c_str()), 0);

    DataStorage byTrailer;
    ASSERT_EQ(byTrailer.mountArchive(dir.file("prog").c_str()), 1);
    // The archive begins right after the 3000 program bytes. The offsets inside it count from its
    // own start, so reading an entry depends on this base.
    EXPECT_EQ(byTrailer.firstEntry()->archive->baseOffset, 3000u);
    EXPECT_EQ(load(byTrailer, "font.pcx"), "font bytes, font bytes, font bytes");

    DataStorage byOffset;
    // The caller gives the base here, so the magic is looked for at 3000 directly.
    ASSERT_EQ(byOffset.mountArchiveAt(dir.file("prog").c_str(), 3000), 1);
    EXPECT_EQ(load(byOffset, "font.pcx"), "font bytes, font bytes, font bytes");

    // The magic at the offset wins even without any trailer.
    Bytes noTrailer(archive.begin(), archive.end() - 8);
    // The 8-byte trailer is already cut off; 100 zero bytes now stand before the magic.
    noTrailer.insert(noTrailer.begin(), 100, 0);
    writeBytes(dir.file("bare"), noTrailer);
    DataStorage atOffset;
    ASSERT_EQ(atOffset.mountArchiveAt(dir.file("bare").c_str(), 100), 1);
    EXPECT_EQ(load(atOffset, "sky.jpg"), "jpeg stored as is");
    // The same file without the offset cannot mount: offset 0 holds zeros and no trailer leads to
    // the archive.
    EXPECT_EQ(atOffset.mountArchive(dir.file("bare").c_str()), 0);
}

TEST(DataStorage, ZeroFileArchiveMountsEmpty) {
    TempDir dir;
    ArchiveWriter writer;
    // With None the empty directory takes no bytes of its own. ZLIB would still store a size field
    // and an empty stream, and the size below would not add up.
    writer.setDirectoryCodec(kCodecNone);
    const Bytes bytes = writer.build();
    // 12 bytes of header, 8 for the directory's codec id and block length, and 8 of trailer.
    ASSERT_EQ(bytes.size(), 12u + 8u + 8u);
    EXPECT_EQ(readU32(bytes.data() + 8), 0u);  // directorySize
    writeBytes(dir.file("empty.dat"), bytes);
    DataStorage storage;
    // An archive without files is still a successful mount, so an empty list does not mean
    // failure.
    EXPECT_EQ(storage.mountArchive(dir.file("empty.dat").c_str()), 1);
    EXPECT_EQ(storage.firstEntry(), nullptr);
}

TEST(DataStorage, LaterRecordsAndLaterMountsWinButKeepTheirPlace) {
    TempDir dir;
    ArchiveWriter first;
    // Makes the directory list records in the order they were added. Otherwise it runs in reverse,
    // "first a" would be read last, and it would win.
    first.setDirectoryInBlockOrder(true);
    ASSERT_EQ(first.add("a", bytesOf("first a"), kCodecNone), 0);
    ASSERT_EQ(first.add("b", bytesOf("only b"), kCodecNone), 0);
    ASSERT_EQ(first.add("a", bytesOf("second a"), kCodecZlib), 0);
    ASSERT_EQ(first.writeTo(dir.file("one.dat").c_str()), 0);

    DataStorage storage;
    ASSERT_EQ(storage.mountArchive(dir.file("one.dat").c_str()), 1);
    EXPECT_EQ(load(storage, "a"), "second a");
    EXPECT_EQ(storage.findEntry("a")->codecId, kCodecZlib);
    // New names go to the head, so "a" then "b" gives b, a. The second "a" replaces the data of
    // the existing entry without moving it.
    EXPECT_EQ(listed(storage), (std::vector<std::string>{"b", "a"}));

    ArchiveWriter second;
    ASSERT_EQ(second.add("b", bytesOf("b from the second mount"), 0x00010001), 0);
    ASSERT_EQ(second.add("c", bytesOf("new c"), kCodecNone), 0);
    ASSERT_EQ(second.writeTo(dir.file("two.dat").c_str()), 0);
    ASSERT_EQ(storage.mountArchive(dir.file("two.dat").c_str()), 1);
    EXPECT_EQ(load(storage, "b"), "b from the second mount");
    EXPECT_EQ(storage.findEntry("b")->codecId, 0x00010001u);
    // A replaced entry has to take over the new archive as well as the offset, or its block would
    // be read from the wrong file.
    EXPECT_EQ(storage.findEntry("b")->archive->path, dir.file("two.dat"));
    EXPECT_EQ(load(storage, "a"), "second a");
    // Only "c" is new and goes to the head; "b" was replaced where it stood.
    EXPECT_EQ(listed(storage), (std::vector<std::string>{"c", "b", "a"}));

    storage.unmountAll();
    // Both ways to an entry must be empty afterwards: the list and the lookup by name.
    EXPECT_EQ(storage.firstEntry(), nullptr);
    EXPECT_EQ(storage.containsFile("a"), 0);
}

TEST(DataStorage, RawFilesStartAtTheStoredBytes) {
    TempDir dir;
    writeBytes(dir.file("a.dat"), sampleArchive());
    DataStorage storage;
    ASSERT_EQ(storage.mountArchive(dir.file("a.dat").c_str()), 1);
    // This entry is stored with None, so its stored bytes are the plain text. The stream must
    // already stand past the block's length field.
    FILE* raw = storage.openRawFile("sky.jpg");
    ASSERT_NE(raw, nullptr);
    // One byte longer than the text and zeroed, so the string comparison finds a terminator after
    // the 17 bytes read.
    char text[18] = {};
    ASSERT_EQ(std::fread(text, 1, 17, raw), 17u);
    EXPECT_STREQ(text, "jpeg stored as is");
    storage.releaseRawFile(raw);  // closes it: leak checks in the sanitizer build see it
}

// Mounting is finished before the first thread starts; from then on the threads only look up and
// read. The test says nothing about mounting while loads run.
TEST(DataStorage, LoadsRunConcurrentlyOnceMounted) {
    TempDir dir;
    ArchiveWriter writer;
    // Large enough that loads in different threads have a good chance to overlap.
    std::vector<uint8_t> big(200000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7 / 5);
    ASSERT_EQ(writer.add("music.mp3", big, kCodecZlib), 0);
    ASSERT_EQ(writer.add("sky.jpg", bytesOf("raw picture bytes"), kCodecNone), 0);
    ASSERT_EQ(writer.writeTo(dir.file("a.dat").c_str()), 0);
    DataStorage storage;
    ASSERT_EQ(storage.mountArchive(dir.file("a.dat").c_str()), 1);

    // Threads only count failures here, and the test checks the total after joining them.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                uint32_t size = 0;
                auto data = storage.loadFile("music.mp3", &size);
                if (!data || size != big.size() || std::memcmp(data.get(), big.data(), size) != 0) ++mismatches;
                // Each call needs a stream with its own position. If threads shared one, a read
                // could start where another had stopped and not find "raw".
                FILE* raw = storage.openRawFile("sky.jpg");
                char text[3] = {};
                if (!raw || std::fread(text, 1, 3, raw) != 3 || std::memcmp(text, "raw", 3) != 0) ++mismatches;
                storage.releaseRawFile(raw);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// Damaged archives: every one either refuses to mount (storage unchanged) or
// mounts with the bad entry failing alone.
TEST(DataStorage, DamagedArchivesNeverMountHalfway) {
    const Bytes good = sampleArchive();
    const uint32_t directoryOffset = readU32(good.data() + 4);

    // Returns a changed copy, so each row carries exactly one fault and `good` stays whole.
    auto withU32 = [&](size_t at, uint32_t v) {
        Bytes b = good;
        writeU32(b.data() + at, v);
        return b;
    };
    Bytes truncated(good.begin(), good.begin() + good.size() / 2);
    // Trailer faults only matter when the archive is not at offset 0.
    auto appended = [](Bytes archive) {
        archive.insert(archive.begin(), 10, 0x90);
        return archive;
    };
    Bytes badTrailer = appended(good);
    badTrailer.back() = 'X';
    // The trailer states the archive's size with itself included. The file has good.size() + 10
    // bytes, so good.size() + 11 would put the start one byte before the file.
    Bytes trailerTooBig = appended(withU32(good.size() - 8, static_cast<uint32_t>(good.size() + 11)));
    Bytes noMagicAtStart = appended(good);
    // Index 10 is the first byte of the archive's own magic, after the ten added ones. The trailer
    // is whole and leads to the right place, but the magic there is wrong.
    noMagicAtStart[10] = 'X';
    // Eight bytes is the trailer alone, with no room for a header.
    Bytes trailerTooSmall = appended(withU32(good.size() - 8, 8));

    // A directory whose stated size outruns it, or whose last name does.
    ArchiveWriter plainDir;
    // An uncompressed directory lets single record fields be changed in place.
    plainDir.setDirectoryCodec(kCodecNone);
    ASSERT_EQ(plainDir.add("name", bytesOf("data"), kCodecNone), 0);
    const Bytes plain = plainDir.build();
    const uint32_t plainDirOffset = readU32(plain.data() + 4);
    Bytes sizeTooBig = plain;
    // One byte more than the directory block really yields.
    writeU32(sizeTooBig.data() + 8, readU32(plain.data() + 8) + 1);
    Bytes nameRunsPast = plain;
    // The first 8 bytes are the directory block's codec id and length; 12 bytes into the record is
    // the 16-bit name length. "name" needs 4, so 200 reaches past the directory.
    writeU16(nameRunsPast.data() + plainDirOffset + 8 + 12, 200);

    struct Row {
        const char* what;
        Bytes bytes;
    } rows[] = {
        {"empty file", {}},
        {"not an archive", Bytes(64, 'x')},
        {"truncated", truncated},
        {"broken trailer magic", badTrailer},
        {"trailer size past the file start", trailerTooBig},
        {"trailer not leading to a magic", noMagicAtStart},
        {"trailer size smaller than an archive", trailerTooSmall},
        {"directory offset past the file", withU32(4, 0xFFFFFFF0u)},
        {"directory codec unknown", withU32(directoryOffset, 0x7F000000u)},
        {"directory block length past the file", withU32(directoryOffset + 4, 0x7FFFFFFFu)},
        {"directory size larger than decoded", sizeTooBig},
        {"record name past the directory", nameRunsPast},
    };
    TempDir dir;
    writeBytes(dir.file("good.dat"), good);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeBytes(dir.file("bad.dat"), row.bytes);
        DataStorage storage;
        // A good archive is mounted first, so a refused one has entries it could disturb. The list
        // must be the same afterwards and the old files must still load.
        ASSERT_EQ(storage.mountArchive(dir.file("good.dat").c_str()), 1);
        const std::vector<std::string> before = listed(storage);
        EXPECT_EQ(storage.mountArchive(dir.file("bad.dat").c_str()), 0);
        EXPECT_EQ(listed(storage), before);
        EXPECT_EQ(load(storage, "sky.jpg"), "jpeg stored as is");
    }
    DataStorage storage;
    EXPECT_EQ(storage.mountArchive(dir.file("missing.dat").c_str()), 0);
}

TEST(DataStorage, ABadEntryFailsAlone) {
    const Bytes text = bytesOf(std::string(4000, 'q') + "tail");
    uint32_t zlibLength = 0;
    // The checksum is left off, so that cutting three bytes below reaches the deflate data. With a
    // checksum, the cut would only shorten the sum.
    auto zlib = encodeBlock(text.data(), static_cast<uint32_t>(text.size()), kCodecZlib, false, &zlibLength);
    const Bytes stream(zlib.get(), zlib.get() + zlibLength);
    Bytes cutStream(stream.begin(), stream.end() - 3);  // ends inside the deflate data

    ArchiveWriter writer;
    ASSERT_EQ(writer.add("good", bytesOf("fine"), kCodecNone), 0);
    // The directory promises more than the block holds or decodes to.
    ASSERT_EQ(writer.addStored("short-none", bytesOf("abc"), 10, kCodecNone), 0);
    ASSERT_EQ(writer.addStored("short-zlib", cutStream, static_cast<uint32_t>(text.size()), kCodecZlib), 0);
    // The block is whole and inflates to 4004 bytes, which the codec accepts, but the directory
    // promises 4005. The storage has to compare the two and refuse.
    ASSERT_EQ(writer.addStored("overpromised", stream, static_cast<uint32_t>(text.size()) + 1, kCodecZlib), 0);
    ASSERT_EQ(writer.addStored("unknown-codec", bytesOf("abc"), 3, 0x00000202), 0);
    // The control for the row above: the same stream with the true size must load, which ties that
    // failure to the size alone.
    ASSERT_EQ(writer.addStored("exact-zlib", stream, static_cast<uint32_t>(text.size()), kCodecZlib), 0);
    Bytes archive = writer.build();

    // Point one more record's block past the end of the file by rewriting
    // the plain directory: easier to build it by hand here.
    ArchiveWriter offsets;
    offsets.setDirectoryCodec(kCodecNone);
    ASSERT_EQ(offsets.add("past-end", bytesOf("abcd"), kCodecNone), 0);
    Bytes pastEnd = offsets.build();
    // Skips the directory block's 8-byte head and the record's first 4-byte field.
    writeU32(pastEnd.data() + readU32(pastEnd.data() + 4) + 8 + 4, 0x7FFFFFF0u);  // blockOffset

    TempDir dir;
    writeBytes(dir.file("a.dat"), archive);
    writeBytes(dir.file("b.dat"), pastEnd);
    DataStorage storage;
    ASSERT_EQ(storage.mountArchive(dir.file("a.dat").c_str()), 1);
    // This mount succeeds although its only block lies far past the end of the file: block offsets
    // are not a reason to refuse an archive, and the fault shows when the entry is loaded.
    ASSERT_EQ(storage.mountArchive(dir.file("b.dat").c_str()), 1);
    EXPECT_EQ(load(storage, "good"), "fine");
    EXPECT_EQ(load(storage, "exact-zlib"), std::string(text.begin(), text.end()));
    // A bad entry stays in the directory, so containsFile answers 1 even though nothing can be
    // loaded. Callers have to check the result of the load itself.
    for (const char* bad : {"short-none", "short-zlib", "overpromised", "unknown-codec", "past-end"}) {
        EXPECT_EQ(load(storage, bad), "<none:0>") << bad;
        EXPECT_EQ(storage.containsFile(bad), 1) << bad;
        EXPECT_EQ(openMemoryFile(storage, bad), nullptr) << bad;
    }
}

}  // namespace
}  // namespace orv
