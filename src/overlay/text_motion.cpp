// The two text motions. All integer steps truncate toward zero as the C
// operators do; each displacement term is computed in double precision and
// only then added to the single-precision quad values.
#include "overlay/text_motion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace orv {

void CreditsMotion::begin(int32_t currentTime) { t = currentTime; }

void CreditsMotion::apply(int index, char /*character*/, float& x, float& y, float& size) {
    // 64-bit so that no index of a long string can overflow the products.
    const int64_t a = index;
    const int64_t t = this->t;
    int64_t c = std::abs(300 - ((t / 5 + 400 - 5 * a) % 600));
    c = std::min<int64_t>(c, 200);
    const double d = static_cast<double>(200 - c);
    const double angle = (t + 100 * a) * 0.00423;
    x += 0.25 * d * std::sin((t - 120 * a) * 0.000323) * std::sin(angle);
    y += 0.25 * d * std::sin((t + 90 * a) * 0.000523) * std::cos(angle);
    size += 0.25 * 0.25 * d * std::sin((t + 105 * a) * 0.00543) * std::sin((95 * a - t) * 0.000432);
}

void GreetingsMotion::begin(int32_t currentTime) {
    t = currentTime;
    phase = static_cast<int32_t>((int64_t{currentTime} - kGreetingsSlotOrigin) % kGreetingsSlotLength);
}

void GreetingsMotion::apply(int index, char /*character*/, float& x, float& y, float& size) {
    const int64_t a = index;
    const int64_t t = this->t;
    int64_t c = std::abs(300 - ((t / 50 + 400 - 5 * a) % 600));
    c = std::min<int64_t>(c, 200) / 5;
    const double amp = static_cast<double>(30 - c);
    x += amp * std::sin((t - 120 * a) * 0.000323) * std::sin((t + 100 * a) * 0.00423);
    y += amp * std::sin((t + 90 * a) * 0.000523) * std::cos((t + 100 * a) * 0.00423);
    size += 0.25 * (40 - c) * std::sin((t + 105 * a) * 0.00543) * std::sin((95 * a - t) * 0.000432);
    // pi / 1040 in single precision: the sine peaks (at 1) at mid-slot.
    const float slotAngle = static_cast<float>(phase) * 0.0030207622f;
    y += 100.0 - 100.0 * std::sin(static_cast<double>(slotAngle));
}

}  // namespace orv
