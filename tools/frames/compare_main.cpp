// orvframecompare: checks between captures for the end-to-end tests.
//   orvframecompare near A.png B.png TOLERANCE
//     the larger picture box-filtered down to the smaller one's size (a
//     whole-number factor) shows the same picture: the mean absolute
//     difference per channel is at most TOLERANCE. Exit 0 when it is.
//   orvframecompare repeats A.png B.png ...
//     prints, for each consecutive pair, "same" or "differs" (pixels, not
//     file bytes), one per line.
// Exit 2 for unreadable pictures or bad arguments.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frame_picture.h"

using orv::frames::RgbPicture;

namespace {

int near(const char* a, const char* b, double tolerance) {
    RgbPicture pa, pb;
    if (!orv::frames::readPng(a, pa) || !orv::frames::readPng(b, pb)) return 2;
    const RgbPicture& big = pa.width >= pb.width ? pa : pb;
    const RgbPicture& small = pa.width >= pb.width ? pb : pa;
    if (small.width == 0 || big.width % small.width != 0 || big.height % small.height != 0 ||
        big.width / small.width != big.height / small.height) {
        std::fprintf(stderr, "sizes %dx%d and %dx%d are not a whole-number scale\n", big.width,
                     big.height, small.width, small.height);
        return 2;
    }
    const int f = big.width / small.width;
    double total = 0;
    for (int y = 0; y < small.height; ++y)
        for (int x = 0; x < small.width; ++x)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < f; ++dy)
                    for (int dx = 0; dx < f; ++dx) sum += big.at(x * f + dx, y * f + dy)[c];
                total += std::abs(double(sum) / (f * f) - small.at(x, y)[c]);
            }
    const double mean = total / (double(small.width) * small.height * 3);
    std::printf("mean absolute difference %.3f (tolerance %.3f)\n", mean, tolerance);
    return mean <= tolerance ? 0 : 1;
}

int repeats(int count, char** paths) {
    RgbPicture previous;
    for (int i = 0; i < count; ++i) {
        RgbPicture p;
        if (!orv::frames::readPng(paths[i], p)) return 2;
        if (i > 0) std::printf("%s\n", p.width == previous.width && p.rgb == previous.rgb ? "same" : "differs");
        previous = std::move(p);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "near") == 0) return near(argv[2], argv[3], std::atof(argv[4]));
    if (argc >= 3 && std::strcmp(argv[1], "repeats") == 0) return repeats(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: orvframecompare near A.png B.png TOLERANCE | repeats A.png B.png...\n");
    return 2;
}
