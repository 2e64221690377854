// The five file callbacks handed to the sound library, so that every file it
// opens by name ("music.mp3", "speech.wav", "kimble.wav") is read from the
// process-wide DataStorage rather than from disk. The handle is the
// MemoryFile pointer as an unsigned integer; 0 means no file.
//
// Each call touches only the MemoryFile it is given (and the read-only
// storage directory on open), so the library may call them from its audio
// thread without locks. They do not check that a handle came from
// soundFileOpen: a handle must be used by one file of the library only.
#pragma once

#include <cstdint>

namespace orv {

// The named file from the process storage, unpacked whole, position 0. 0 if
// there is no storage or no such file (nothing is allocated then). The
// handle is owned by the caller until soundFileClose.
uintptr_t soundFileOpen(const char* name);
// Frees the file and its data. 0, or -1 for a null handle.
int soundFileClose(uintptr_t handle);
// Copies min(size, bytes left) into buffer and advances. The number of bytes
// copied; 0 for a null handle or a size <= 0.
int soundFileRead(void* buffer, int size, uintptr_t handle);
// mode 0 from the start, 1 from the current position, 2 from the end. The
// position is clamped into 0..size (the file's error becomes -1 then). 0, or
// 1 for a null handle.
int soundFileSeek(uintptr_t handle, int position, signed char mode);
// The current position, or -1 for a null handle.
int soundFileTell(uintptr_t handle);

}  // namespace orv
