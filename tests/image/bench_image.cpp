// Decoding cost of readJpeg (raw handle into the archive, bounded stdio
// stream, libjpeg, BGRX conversion) beside libjpeg-turbo decoding the same
// stored files from memory with the same conversion, in one run.
//   bench_image [archive]   (else $ORV_BENCH_ARCHIVE, else a built archive
//                            of baseline and progressive 512/256/128 pictures)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "image/image_fixtures.h"
#include "image/jpeg_reader.h"
#include "storage/data_storage.h"

namespace {

using namespace orv;

// The pictures both benchmarks decode. names and stored run in parallel, one entry per picture,
// and pixels is the total of one pass over either. storage is used only when a given archive
// mounts; otherwise built holds the generated one.
struct Corpus {
    DataStorage storage;
    std::unique_ptr<test::MountedArchive> built;
    std::vector<std::string> names;
    std::vector<test::Bytes> stored;
    size_t pixels = 0;
};

// Made by loadCorpus and kept for the whole run, since the process storage can point into it.
Corpus* corpus = nullptr;

bool isJpegEntry(const StorageEntry* e) {
    const size_t n = e->name.size();
    // The length test comes first so that n - 4 cannot wrap, and it also turns down a bare ".jpg".
    return e->codecId == 0 && n > 4 &&
           (e->name.compare(n - 4, 4, ".jpg") == 0 || e->name.compare(n - 4, 4, ".JPG") == 0);
}

void loadCorpus(const char* path) {
    corpus = new Corpus;
    // A null or empty path and a failed mount all lead to the generated archive.
    if (path && *path && corpus->storage.mountArchive(path) == 1) {
        setProcessStorage(&corpus->storage);
    } else {
        std::vector<test::ArchiveFile> files;
        const int sizes[] = {512, 256, 256, 128, 128, 64};
        for (int i = 0; i < 6; ++i) {
            const test::RgbPicture p = test::makePattern(sizes[i], sizes[i], uint32_t(i));
            // Odd indices set the encoder flag, so sizes 256 and 128 each occur once with it and
            // once without.
            files.push_back({"pic" + std::to_string(i) + ".jpg", test::encodeJpeg(p, i % 2 == 1, 85)});
        }
        corpus->built = std::make_unique<test::MountedArchive>(files);
    }
    DataStorage* storage = processStorage();
    for (const StorageEntry* e = storage->firstEntry(); e; e = e->next.get()) {
        if (!isJpegEntry(e)) continue;
        uint32_t size = 0;
        std::unique_ptr<uint8_t[]> bytes = storage->loadFile(e->name.c_str(), &size);
        if (!bytes) continue;
        int w = 0, h = 0;
        // A trial decode drops pictures libjpeg cannot read, so both benchmarks work on the same
        // set, and it supplies the dimensions for the pixel total.
        if (test::decodeJpegFromMemory(bytes.get(), size, &w, &h).empty()) continue;
        corpus->names.push_back(e->name);
        corpus->stored.emplace_back(bytes.get(), bytes.get() + size);
        corpus->pixels += size_t(w) * size_t(h);
    }
}

void BM_ReadJpegFromArchive(benchmark::State& state) {
    for (auto _ : state) {
        for (const std::string& name : corpus->names) {
            // A fresh Image for each picture keeps the cost of its pixel buffer in the
            // measurement.
            Image image;
            readJpeg(name.c_str(), &image);
            benchmark::DoNotOptimize(image.pixels.get());
        }
    }
    state.counters["pictures"] = double(corpus->names.size());
    // The counter takes the pixels of one iteration, and the library scales them by iterations
    // over time. The generated set has 430080 pixels, so 10 ms per iteration would show about 43
    // Mpixel/s.
    state.counters["Mpixel/s"] = benchmark::Counter(double(corpus->pixels) * 1e-6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LibjpegFromMemory(benchmark::State& state) {
    for (auto _ : state) {
        for (const test::Bytes& bytes : corpus->stored) {
            int w = 0, h = 0;
            test::Bytes pixels = test::decodeJpegFromMemory(bytes.data(), bytes.size(), &w, &h);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    state.counters["pictures"] = double(corpus->stored.size());
    state.counters["Mpixel/s"] = benchmark::Counter(double(corpus->pixels) * 1e-6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_ReadJpegFromArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegFromMemory)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Initialize removes the library's own flags from argv, so what is left at argv[1] is the
    // archive path.
    benchmark::Initialize(&argc, argv);
    const char* path = argc > 1 ? argv[1] : std::getenv("ORV_BENCH_ARCHIVE");
    loadCorpus(path);
    // Checked before the run, as empty loops would report meaningless times.
    if (corpus->names.empty()) {
        std::fprintf(stderr, "bench_image: no JPEG pictures to decode\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
