#include "platform/console.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstdio>
#endif

namespace orv {

#if defined(_WIN32)

namespace {

// A handle the starter gave us that leads somewhere: a console, file or pipe.
bool leadsSomewhere(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void attachStarterConsole() {
    const bool output = leadsSomewhere(STD_OUTPUT_HANDLE), error = leadsSomewhere(STD_ERROR_HANDLE);
    if ((output && error) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
    if (!output && std::freopen("CONOUT$", "w", stdout)) std::setvbuf(stdout, nullptr, _IONBF, 0);
    if (!error && std::freopen("CONOUT$", "w", stderr)) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

#else

void attachStarterConsole() {}

#endif

}  // namespace orv
