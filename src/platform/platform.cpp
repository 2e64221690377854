// The process-wide platform pointer. Set once at start-up before any other
// subsystem runs; tests install a FakePlatform.
#include "platform/platform.h"

namespace orv {

namespace {
Platform* gPlatform = nullptr;
}

Platform* platform() { return gPlatform; }
void setPlatform(Platform* p) { gPlatform = p; }

}  // namespace orv
