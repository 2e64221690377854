// loadFile of a music-sized ZLIB entry beside a bare zlib uncompress of the
// same stream from memory: the difference is what the storage adds (open,
// bounds checks, block read, buffer hand-over).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "storage/archive_writer.h"
#include "storage/byte_order.h"
#include "storage/codec.h"
#include "storage/data_storage.h"

namespace {

// Both benchmarks report throughput over this unpacked size, not the packed one, so their figures
// compare directly.
constexpr uint32_t kSize = 2'400'000;

// Compresses about as well as MP3 frames do: mostly noise, some repeats.
std::vector<uint8_t> musicLike() {
    std::mt19937 rng(2001);
    std::vector<uint8_t> bytes(kSize);
    // Each 417-byte stretch has 40 predictable bytes and 377 random ones, so about a tenth of the
    // data gives deflate something to shorten.
    for (uint32_t i = 0; i < kSize; ++i) bytes[i] = (i % 417 < 40) ? static_cast<uint8_t>(i % 7) : rng() & 0xFF;
    return bytes;
}

struct Fixture {
    std::string path;
    std::vector<uint8_t> block;  // ZlibBlock as stored
    orv::DataStorage storage;

    Fixture() {
        path = std::string("/tmp/orv-bench-storage-") + std::to_string(::getpid()) + ".dat";
        orv::ArchiveWriter writer;
        if (writer.add("music.mp3", musicLike(), orv::kCodecZlib) != 0 || writer.writeTo(path.c_str()) != 0) std::abort();
        if (!storage.mountArchive(path.c_str())) std::abort();
        // The block is read back from the finished archive, so both benchmarks inflate the very
        // same stream.
        const orv::StorageEntry* entry = storage.findEntry("music.mp3");
        FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, entry->blockOffset, SEEK_SET);
        // The block's stored length comes first as four bytes, and the block itself follows
        // directly.
        uint8_t field[4];
        if (std::fread(field, 1, 4, f) != 4) std::abort();
        block.resize(orv::readU32(field));
        if (std::fread(block.data(), 1, block.size(), f) != block.size()) std::abort();
        std::fclose(f);
    }
    ~Fixture() { std::remove(path.c_str()); }
};

// Built on first use, before either timed loop starts, so writing and mounting the archive is not
// measured.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_BareUncompress(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        // Allocated anew on each pass because loadFile also hands over a fresh buffer each time.
        std::unique_ptr<uint8_t[]> out(new uint8_t[kSize]);
        // uncompress reads this as the capacity and overwrites it with the result length, so it is
        // set again on each pass.
        uLongf length = kSize;
        // The first four bytes are the block's unpacked size; the zlib stream starts after them.
        const int r = uncompress(out.get(), &length, f.block.data() + 4, f.block.size() - 4);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

void BM_LoadFile(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        uint32_t size = 0;
        auto data = f.storage.loadFile("music.mp3", &size);
        if (!data || size != kSize) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(data.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

BENCHMARK(BM_BareUncompress)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
