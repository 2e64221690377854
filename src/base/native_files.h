// Files by UTF-8 name, the same on every system: opening, creating a new
// file exclusively, replacing one file by another in one step, removing,
// flushing to the disk, and the name as a path of the C++ library. On
// Windows names become the wide names its file functions take (the narrow
// ones read the ANSI code page, not UTF-8) and a rename may replace an
// existing file; elsewhere names pass through to the C and POSIX calls. The
// only code under src/ that calls the operating system's file functions. It
// does not read or write contents.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace orv {

// std::fopen by UTF-8 name; null on failure.
std::FILE* openFile(const char* path, const char* mode);
// A new file opened for binary writing; null if `path` exists or cannot be
// made. Made with the permissions new files get by default.
std::FILE* createNewFile(const char* path);
// Renames `from` to `to`, replacing an existing `to` in one step. False on
// failure, with both files as they were.
bool replaceFile(const char* from, const char* to);
// False when the file cannot be removed (or does not exist).
bool removeFile(const char* path);
// Flushes the stream and asks the system to put the file's bytes on the
// disk. False on failure.
bool syncFile(std::FILE* file);
// The size in bytes of a file, or -1 if it cannot be read. Allocates
// nothing.
int64_t fileSize(const char* path);
// True when the stream writes to a terminal (a console window on Windows).
bool isTerminal(std::FILE* stream);
// The UTF-8 name as a path of the C++ library.
std::filesystem::path filePath(const char* path);

}  // namespace orv
