// Start-up time of the whole program beside its floor, measured in one run.
//
// The floor is what no start can avoid: decoding every entry of the archive
// once (zlib for packed entries, libjpeg for the JPEG pictures), here in this
// process, plus a fresh process that only brings up SDL video, a window and
// the OpenGL context (process start, driver load, context creation). Launch
// to first frame is the program itself, windowed and headless, from fork to
// its first presented frame (stamped by a preloaded probe).
//
// Processes are timed in wall time (minimum over the repetitions: the machine
// may be shared) and their CPU time (user + system, all threads) is reported
// beside it. After the benchmarks a summary line gives the floor, the launch
// figure and their ratio. Not a test: nothing here passes or fails.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "gfx/gl/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "image/jpeg_reader.h"
#include "platform/fake_platform.h"
#include "storage/data_storage.h"

namespace {

namespace fs = std::filesystem;

const std::string kBinaryDir = ORV_BINARY_DIR;
constexpr const char* kContextChildFlag = "--gl-context-child";

double gBestDecodeMs = std::numeric_limits<double>::infinity();
double gBestContextMs = std::numeric_limits<double>::infinity();
double gBestLaunchMs = std::numeric_limits<double>::infinity();
// The same minima in CPU time (user + system, all threads), which a busy
// machine disturbs less than wall time.
double gBestDecodeCpuMs = std::numeric_limits<double>::infinity();
double gBestContextCpuMs = std::numeric_limits<double>::infinity();
double gBestLaunchCpuMs = std::numeric_limits<double>::infinity();
std::string gSelf;

double nowMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The child of the context floor: SDL video, a hidden OpenGL window with the
// program's attributes, the context, one finished GL call; then it leaves at
// once, without tearing anything down.
int runContextChild() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 2;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("floor", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return 3;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return 4;
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    std::_Exit(0);
}

struct ChildTimes {
    double wallMs = -1.0;  // fork to exit
    double cpuMs = -1.0;   // user + system of the child and its threads
};

// Runs argv (argv[0] a path) in `dir` with headless video and audio and
// the extra environment; the wall time from fork to exit and the child's CPU
// time, or negative values when it could not run or failed.
ChildTimes runChild(const std::vector<std::string>& args, const std::string& dir,
                    const std::vector<std::pair<std::string, std::string>>& env = {}) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const double start = nowMs(CLOCK_MONOTONIC);
    const pid_t pid = fork();
    if (pid < 0) return {};
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) std::_Exit(126);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
        execv(argv[0], argv.data());
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return {};
    ChildTimes times;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return times;
    times.wallMs = nowMs(CLOCK_MONOTONIC) - start;
    times.cpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                  double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
    return times;
}

// Every entry of the program's archive decoded once: JPEG pictures through
// the reader (libjpeg from the raw handle), everything else through the
// storage (zlib).
void DecodeEveryEntry(benchmark::State& state) {
    orv::DataStorage storage;
    if (!storage.mountArchive((kBinaryDir + "/orvantika.dat").c_str())) {
        state.SkipWithError("no orvantika.dat in the build directory");
        return;
    }
    orv::FakePlatform platform;
    orv::setPlatform(&platform);
    orv::setProcessStorage(&storage);
    int64_t bytes = 0;
    for (auto _ : state) {
        const double start = nowMs(CLOCK_MONOTONIC);
        const double startCpu = nowMs(CLOCK_PROCESS_CPUTIME_ID);
        for (const orv::StorageEntry* e = storage.firstEntry(); e; e = e->next.get()) {
            const bool jpeg = e->codecId == 0 && e->name.size() > 4 &&
                              e->name.compare(e->name.size() - 4, 4, ".jpg") == 0;
            if (jpeg) {
                orv::Image image;
                orv::readJpeg(e->name.c_str(), &image);
                benchmark::DoNotOptimize(image.pixels.get());
            } else {
                uint32_t size = 0;
                auto data = storage.loadFile(e->name.c_str(), &size);
                benchmark::DoNotOptimize(data.get());
            }
            bytes += e->unpackedSize;
        }
        const double ms = nowMs(CLOCK_MONOTONIC) - start;
        gBestDecodeMs = std::min(gBestDecodeMs, ms);
        gBestDecodeCpuMs = std::min(gBestDecodeCpuMs, nowMs(CLOCK_PROCESS_CPUTIME_ID) - startCpu);
        state.SetIterationTime(ms / 1e3);
    }
    state.SetBytesProcessed(bytes);
    orv::setProcessStorage(nullptr);
    orv::setPlatform(nullptr);
}

void GlContextProcess(benchmark::State& state) {
    double bestCpu = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        const ChildTimes t = runChild({gSelf, kContextChildFlag}, "/tmp");
        if (t.wallMs < 0) {
            state.SkipWithError("the context child failed");
            return;
        }
        gBestContextMs = std::min(gBestContextMs, t.wallMs);
        bestCpu = std::min(bestCpu, t.cpuMs);
        state.SetIterationTime(t.wallMs / 1e3);
    }
    state.counters["best_cpu_ms"] = bestCpu;
    gBestContextCpuMs = std::min(gBestContextCpuMs, bestCpu);
}

// The program as a user starts it (windowed, from part 0), with the probe
// preloaded: its first presented frame stamps the real-time clock (the
// clock of the launch stamp) and ends it there, so shutdown does not count.
void LaunchToFirstFrame(benchmark::State& state) {
    const std::string program = kBinaryDir + "/orvantika";
    const fs::path dir = fs::temp_directory_path() / ("orv-bench-startup-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string stampPath = (dir / "first-frame").string();
    double bestCpu = std::numeric_limits<double>::infinity();
    for (auto _ : state) {
        std::remove(stampPath.c_str());
        const double launched = nowMs(CLOCK_REALTIME);
        const ChildTimes t = runChild({program, "w"}, dir.string(),
                                      {{"LD_PRELOAD", ORV_FIRST_FRAME_PROBE},
                                       {"ORV_FIRST_FRAME_STAMP", stampPath}});
        double stamped = 0.0;
        FILE* f = std::fopen(stampPath.c_str(), "r");
        const bool read = f && std::fscanf(f, "%lf", &stamped) == 1;
        if (f) std::fclose(f);
        if (t.wallMs < 0 || !read) {
            state.SkipWithError("the program did not present its first frame");
            break;
        }
        const double ms = std::max(0.0, stamped - launched);
        gBestLaunchMs = std::min(gBestLaunchMs, ms);
        bestCpu = std::min(bestCpu, t.cpuMs);
        state.SetIterationTime(ms / 1e3);
    }
    state.counters["best_cpu_ms"] = bestCpu;
    gBestLaunchCpuMs = std::min(gBestLaunchCpuMs, bestCpu);
    fs::remove_all(dir);
}

BENCHMARK(DecodeEveryEntry)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(GlContextProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LaunchToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], kContextChildFlag) == 0) return runContextChild();
    gSelf = fs::canonical("/proc/self/exe").string();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (std::isfinite(gBestDecodeMs) && std::isfinite(gBestContextMs) && std::isfinite(gBestLaunchMs)) {
        const double floor = gBestDecodeMs + gBestContextMs;
        const double floorCpu = gBestDecodeCpuMs + gBestContextCpuMs;
        std::printf("wall: floor %.0f ms (decode every entry %.0f + context process %.0f); "
                    "launch to first frame %.0f ms = %.2f x floor\n",
                    floor, gBestDecodeMs, gBestContextMs, gBestLaunchMs, gBestLaunchMs / floor);
        std::printf("cpu:  floor %.0f ms (decode every entry %.0f + context process %.0f); "
                    "launch to first frame %.0f ms = %.2f x floor\n",
                    floorCpu, gBestDecodeCpuMs, gBestContextCpuMs, gBestLaunchCpuMs,
                    gBestLaunchCpuMs / floorCpu);
    }
    return 0;
}
