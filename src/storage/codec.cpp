// Shared pieces of every codec: the ignored control slot and the
// non-throwing buffer allocation.
#include "storage/codec.h"

#include <new>

namespace orv {

void Codec::control(uint32_t) {}

std::unique_ptr<uint8_t[]> allocateBytes(uint32_t length) {
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[length]);
}

}  // namespace orv
