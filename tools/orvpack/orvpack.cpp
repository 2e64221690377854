// orvpack: the archive tool. Packs files into an archive, lists, verifies
// and extracts one, and appends an archive to a program file. It reads
// through the same storage code as the demo, so what it accepts is what the
// demo can load. Entry names are data: extraction writes only plain file
// names inside the target folder.
//
// Exit status: 0 success, 1 failure (one line per problem on stderr:
// "orvpack: <file>: <reason>"), 2 usage error.
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "storage/archive_reader.h"
#include "storage/archive_writer.h"
#include "storage/byte_order.h"
#include "storage/codec.h"
#include "storage/codec_registry.h"
#include "storage/data_storage.h"

namespace {

constexpr const char* kUsage =
    "usage: orvpack list ARCHIVE [--offset N]\n"
    "       orvpack extract ARCHIVE DIR [NAME...] [--offset N]\n"
    "       orvpack pack ARCHIVE FILE[=CODEC]... [--checksum]\n"
    "       orvpack append PROGRAM ARCHIVE\n"
    "       orvpack verify ARCHIVE [--offset N]\n"
    "\n"
    "  list     one line per directory record: name, unpacked size, codec id, block offset\n"
    "           (tab-separated; control bytes and backslashes in names shown as \\xNN)\n"
    "  extract  writes the decoded files (all, or the named ones) into DIR\n"
    "  pack     packs the files under their base names; CODEC is a hex id such as\n"
    "           0x00010001 (default 0x0 for .jpg/.jpeg, 0x1 otherwise); ZLIB streams\n"
    "           are written without their Adler-32 unless --checksum is given\n"
    "  append   appends ARCHIVE to PROGRAM (through a temporary file and a rename)\n"
    "  verify   decodes every record and checks its length against its unpacked size\n"
    "  --offset N  look for the archive at file offset N first (default 0), then\n"
    "              through the trailer at the end of the file\n";

constexpr int kFailure = 1;
constexpr int kUsageError = 2;

// Returns the exit status, so a command can report and leave in one statement.
int usageError(const char* message) {
    std::fprintf(stderr, "orvpack: %s\n%s", message, kUsage);
    return kUsageError;
}

// Prints one problem line and returns the failure status. cmdVerify ignores the result because it
// goes on to the next record.
int fail(const std::string& file, const std::string& reason) {
    std::fprintf(stderr, "orvpack: %s: %s\n", file.c_str(), reason.c_str());
    return kFailure;
}

// Escaping control bytes keeps a tab or newline in a name from breaking the columns of list, and
// escaping the backslash keeps the output unambiguous. A name with a tab between a and b prints as
// a\x09b. Bytes from 0x80 up pass unchanged.
std::string printable(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '\\') {
            // Five bytes hold the backslash, the x, two hex digits and the terminating null.
            char buf[5];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string hexId(uint32_t id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", id);
    return buf;
}

std::string quoted(const std::string& name) {
    std::string out(1, '"');
    out += printable(name);
    out += '"';
    return out;
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Returns true with the whole content in out. On false, reason holds text ready for fail().
bool readWholeFile(const std::string& path, std::vector<uint8_t>* out, std::string* reason) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        *reason = std::strerror(errno);
        return false;
    }
    struct stat st;
    // Asking the open handle rather than the path ties the size to the file that is read.
    // Directories and pipes are refused because their st_size doesn't give a length to read.
    if (::fstat(::fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
        *reason = "not a regular file";
        return false;
    }
    // 4294967295 bytes is the largest size accepted; one more no longer fits in 32 bits.
    if (static_cast<uint64_t>(st.st_size) > UINT32_MAX) {
        *reason = "larger than 4 GiB";
        return false;
    }
    out->resize(static_cast<size_t>(st.st_size));
    // An empty file is a success. It skips fread because data() of an empty vector may be null.
    if (!out->empty() && std::fread(out->data(), 1, out->size(), file.get()) != out->size()) {
        *reason = "read failed";
        return false;
    }
    return true;
}

// Parses an unsigned 32-bit number (decimal, or hex with 0x).
bool parseU32(const char* text, uint32_t* value) {
    // strtoull would accept an empty string as 0 and a sign as part of the number, so both are
    // turned away first.
    if (!*text || *text == '-' || *text == '+') return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 takes the radix from the prefix: 16 and 0x10 both give 16.
    const unsigned long long v = std::strtoull(text, &end, 0);
    // Three separate failures: errno catches values beyond 64 bits, the end pointer catches
    // trailing text as in 12k, and the comparison catches 4294967296 and up.
    if (errno != 0 || *end != '\0' || v > UINT32_MAX) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

// A directory as stored, read with the storage's reader, with the reason
// when it can't be.
struct OpenedArchive {
    orv::LocatedArchive located;
    std::vector<orv::DirectoryRecord> records;
};

// Locates the archive, decodes its directory, then splits that into records; each step needs the
// result of the one before. The file is closed on return, so callers that decode entries go back
// through the path. After a failure out may be partly filled and must not be used.
bool openArchive(const std::string& path, uint32_t offset, OpenedArchive* out, std::string* reason) {
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        *reason = std::strerror(errno);
        return false;
    }
    if (orv::locateArchive(file.get(), offset, &out->located) != 0) {
        *reason = "no archive found";
        return false;
    }
    uint32_t decodedLength = 0;
    auto directory = orv::readDirectory(file.get(), out->located, &decodedLength);
    if (!directory) {
        *reason = "directory cannot be read or decoded";
        return false;
    }
    if (orv::parseDirectory(directory.get(), decodedLength, out->located.directorySize, &out->records) != 0) {
        *reason = "directory records run past the decoded directory";
        return false;
    }
    return true;
}

// Entry names are written as file names only: nothing that could leave the
// target folder or name a special entry.
bool isPlainFileName(const std::string& name) {
    // The prefix test refuses any name that begins with two dots, so ..notes is turned down along
    // with .. itself, while .profile passes.
    if (name.empty() || name == "." || name.compare(0, 2, "..") == 0) return false;
    // The explicit length 3 keeps the null byte in the set. A name with a null inside would be cut
    // short by c_str(), and the file written would not have the name that was checked.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

struct Options {
    std::vector<std::string> positional;
    uint32_t offset = 0;
    // Tells an explicit --offset 0 from the default, so that pack and append can refuse the option
    // even when its value changes nothing.
    bool offsetGiven = false;
    bool checksum = false;
};

int cmdList(const Options& o) {
    if (o.positional.size() != 1) return usageError("list takes one ARCHIVE");
    const std::string& path = o.positional[0];
    OpenedArchive archive;
    std::string reason;
    if (!openArchive(path, o.offset, &archive, &reason)) return fail(path, reason);
    // Records print in stored order, and a name stored twice gives two lines.
    for (const orv::DirectoryRecord& r : archive.records) {
        std::printf("%s\t%u\t0x%08X\t%u\n", printable(r.name).c_str(), r.unpackedSize, r.codecId, r.blockOffset);
    }
    return 0;
}

int cmdVerify(const Options& o) {
    if (o.positional.size() != 1) return usageError("verify takes one ARCHIVE");
    const std::string& path = o.positional[0];
    OpenedArchive archive;
    std::string reason;
    if (!openArchive(path, o.offset, &archive, &reason)) return fail(path, reason);

    // Every record is decoded, shadowed duplicates included.
    orv::DataStorage storage;
    // Built by hand instead of mounted, because lookup by name would reach only one of several
    // records with the same name. The entries below point at this object, so it must outlive the
    // loop.
    orv::StorageArchive mounted;
    mounted.path = path;
    // The start that was actually found, which can differ from --offset when the archive was
    // located through the trailer.
    mounted.baseOffset = archive.located.archiveStart;
    int failures = 0;
    for (const orv::DirectoryRecord& r : archive.records) {
        orv::StorageEntry entry;
        entry.name = r.name;
        entry.codecId = r.codecId;
        entry.unpackedSize = r.unpackedSize;
        entry.blockOffset = r.blockOffset;
        entry.archive = &mounted;
        uint32_t decodedLength = 0;
        auto data = storage.decodeEntry(entry, &decodedLength);
        if (!data) {
            fail(path, quoted(r.name) + ": block cannot be read or decoded with codec " + hexId(r.codecId));
            ++failures;
        } else if (decodedLength != r.unpackedSize) {
            // Decoding can succeed and still give the wrong length, so this is reported separately
            // from a block that fails to decode.
            fail(path, quoted(r.name) + ": decodes to " + std::to_string(decodedLength) + " bytes, directory says " +
                           std::to_string(r.unpackedSize));
            ++failures;
        }
    }
    // One bad record doesn't stop the loop; the status is decided here, after each record has had
    // its own line.
    if (failures > 0) return kFailure;
    std::printf("%zu entries verified\n", archive.records.size());
    return 0;
}

// The archive is opened twice for two purposes: openArchive supplies the record list, and the
// mounted storage looks names up and loads them. All checks and decoding come before the first
// file is written.
int cmdExtract(const Options& o) {
    if (o.positional.size() < 2) return usageError("extract takes ARCHIVE DIR [NAME...]");
    const std::string& path = o.positional[0];
    const std::string& dir = o.positional[1];
    OpenedArchive archive;
    std::string reason;
    if (!openArchive(path, o.offset, &archive, &reason)) return fail(path, reason);
    orv::DataStorage storage;
    if (!storage.mountArchiveAt(path.c_str(), o.offset)) return fail(path, "archive cannot be mounted");

    std::vector<std::string> names;
    if (o.positional.size() > 2) {
        std::set<std::string> seen;
        for (size_t i = 2; i < o.positional.size(); ++i) {
            const std::string& name = o.positional[i];
            if (!storage.containsFile(name.c_str())) return fail(path, quoted(name) + ": not in the archive");
            // A name given twice is kept once: a a b becomes a, b.
            if (seen.insert(name).second) names.push_back(name);
        }
    } else {
        // Directory order, each name once (the later record is the one read).
        std::set<std::string> seen;
        for (const orv::DirectoryRecord& r : archive.records) {
            // Records a, b, a give the names a, b.
            if (seen.insert(r.name).second) names.push_back(r.name);
        }
    }
    // Check every name before writing anything.
    for (const std::string& name : names) {
        // This also runs before the folder is created, so a refused name leaves no empty DIR
        // behind.
        if (!isPlainFileName(name))
            return fail(path, quoted(name) + ": refused, not a plain file name");
    }
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) {
        // Any stat failure leads here, and the errno of mkdir is what gets reported. Only the last
        // path level is created, so a missing parent is an error.
        if (::mkdir(dir.c_str(), 0777) != 0) return fail(dir, std::strerror(errno));
    } else if (!S_ISDIR(st.st_mode)) {
        return fail(dir, "not a directory");
    }
    // Decode everything before writing, so a bad entry leaves no partial
    // extraction behind.
    struct Loaded {
        std::unique_ptr<uint8_t[]> data;
        uint32_t size = 0;
    };
    // All selected files are held in memory together, so peak use is at least the sum of their
    // unpacked sizes.
    std::vector<Loaded> loaded(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        loaded[i].data = storage.loadFile(names[i].c_str(), &loaded[i].size);
        if (!loaded[i].data) return fail(path, quoted(names[i]) + ": cannot be read or decoded");
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string target = dir + "/" + names[i];
        // Each file is replaced on its own. If the third write fails, the first two stay in place.
        if (orv::replaceFileAtomically(target.c_str(), loaded[i].data.get(), loaded[i].size, false) != 0)
            return fail(target, std::strerror(errno));
    }
    return 0;
}

// Only s is folded to lower case, so suffix must be given in lower case. The folding covers A to Z
// and doesn't depend on the locale.
bool endsWithNoCase(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

int cmdPack(const Options& o) {
    if (o.positional.size() < 2) return usageError("pack takes ARCHIVE FILE[=CODEC]...");
    if (o.offsetGiven) return usageError("--offset does not apply to pack");
    const std::string& out = o.positional[0];
    orv::ArchiveWriter writer;
    // Set before the first add so that the choice holds for every file.
    writer.setKeepChecksum(o.checksum);
    std::set<std::string> names;
    for (size_t i = 1; i < o.positional.size(); ++i) {
        std::string file = o.positional[i];
        const size_t eq = file.rfind('=');
        bool haveCodec = false;
        uint32_t codec = 0;
        // Only an equals sign followed by 0x starts a codec, so a=b.txt remains a plain file name
        // while logo.png=0x1 splits into logo.png and codec 1. Once 0x is there, a bad number is a
        // usage error and not part of the name.
        if (eq != std::string::npos && file.compare(eq + 1, 2, "0x") == 0) {
            if (!parseU32(file.c_str() + eq + 1, &codec)) return usageError(("bad codec id in " + file).c_str());
            haveCodec = true;
            file.resize(eq);
        }
        const size_t slash = file.rfind('/');
        const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
        if (!haveCodec) codec = (endsWithNoCase(name, ".jpg") || endsWithNoCase(name, ".jpeg")) ? 0 : 1;
        // A path that ends in a slash has no base name.
        if (name.empty()) return fail(file, "no file name");
        // Folders are dropped from the stored name, so a/x.png and b/x.png collide here instead of
        // one hiding the other.
        if (!names.insert(name).second) return fail(file, "another file has the name " + quoted(name));
        std::vector<uint8_t> bytes;
        std::string reason;
        if (!readWholeFile(file, &bytes, &reason)) return fail(file, reason);
        if (writer.add(name, bytes, codec) != 0) {
            return fail(file, "cannot be encoded with codec " + hexId(codec));
        }
    }
    // The archive is written only after every input has been read and encoded, so an earlier
    // failure leaves an existing ARCHIVE as it was.
    if (writer.writeTo(out.c_str()) != 0) return fail(out, "cannot be written");
    return 0;
}

int cmdAppend(const Options& o) {
    if (o.positional.size() != 2) return usageError("append takes PROGRAM ARCHIVE");
    if (o.offsetGiven || o.checksum) return usageError("append takes no options");
    const std::string& program = o.positional[0];
    const std::string& archivePath = o.positional[1];
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!readWholeFile(archivePath, &bytes, &reason)) return fail(archivePath, reason);
    // Appended, the archive is found through its trailer alone: it must be a
    // whole archive from its first byte to its trailer.
    OpenedArchive archive;
    if (!openArchive(archivePath, 0, &archive, &reason)) return fail(archivePath, reason);
    // The size test must precede the reads from the end, since size() - 8 would wrap on a very
    // short file. The stored length has to equal the file size: in a 5000-byte archive, 5000
    // stands at offset 4992 and the magic at 4996.
    if (archive.located.archiveStart != 0 || bytes.size() < orv::kArchiveTrailerSize ||
        orv::readU32(bytes.data() + bytes.size() - 8) != bytes.size() ||
        std::memcmp(bytes.data() + bytes.size() - 4, orv::kTrailerMagic, 4) != 0)
        return fail(archivePath, "not a whole archive (its trailer must cover the file)");
    // Here the last argument is true, unlike in cmdExtract, and only the archive's bytes are
    // passed: they go after the program's existing content.
    if (orv::replaceFileAtomically(program.c_str(), bytes.data(), bytes.size(), true) != 0)
        return fail(program, "cannot append (not a regular file, too large, or not writable)");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usageError("no command");
    Options o;
    // Scanning starts at 2 because argv[1] is the command, so options must follow it.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--offset") {
            // The bounds test comes first so that a trailing --offset is reported rather than read
            // past. When the option is repeated, the last value counts.
            if (i + 1 >= argc || !parseU32(argv[i + 1], &o.offset)) return usageError("--offset needs a number");
            o.offsetGiven = true;
            // Skips the number, which would otherwise be taken as a positional argument.
            ++i;
        } else if (arg == "--checksum") {
            o.checksum = true;
        } else if (arg.size() > 1 && arg[0] == '-' && arg[1] == '-') {
            return usageError(("unknown option " + arg).c_str());
        } else {
            o.positional.push_back(arg);
        }
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Checked once here for all other commands, whereas --offset is refused inside the commands
    // that can't use it.
    if (command != "pack" && o.checksum) return usageError("--checksum applies to pack only");
    if (command == "list") return cmdList(o);
    if (command == "extract") return cmdExtract(o);
    if (command == "pack") return cmdPack(o);
    if (command == "append") return cmdAppend(o);
    if (command == "verify") return cmdVerify(o);
    return usageError(("unknown command " + command).c_str());
}
