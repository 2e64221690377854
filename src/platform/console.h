// The console of a program built as a windowed (GUI-subsystem) Windows
// program: Windows gives such a program no console, so --help, refusals
// and progress lines would vanish when it is started from a command prompt.
// Elsewhere a program always keeps the terminal it was started from, and
// nothing here does anything.
#pragma once

namespace orv {

// Windows: when standard output or standard error leads nowhere (neither a
// console, nor a file or pipe the starter handed over), attaches to the
// console of the process that started this one, if it has one, and sends
// the stream there. Streams already redirected are left alone. Call first
// thing in main, before anything is written.
void attachStarterConsole();

}  // namespace orv
