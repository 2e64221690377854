// A preloaded probe for the start-up benchmark: the program's first
// SDL_GL_SwapWindow (its first frame presented) writes the real-time clock
// in ms to the file named by ORV_FIRST_FRAME_STAMP and ends the process at
// once. Never linked into the program; only loaded with LD_PRELOAD.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

extern "C" void SDL_GL_SwapWindow(void* /*window*/) {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);
    if (const char* path = std::getenv("ORV_FIRST_FRAME_STAMP")) {
        char text[64];
        const int n = std::snprintf(text, sizeof text, "%.3f\n",
                                    double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6);
        const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            if (n > 0) (void)!write(fd, text, static_cast<size_t>(n));
            close(fd);
        }
    }
    _exit(0);
}
