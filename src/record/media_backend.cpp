// Extension test shared by the command line and the back ends.
#include "record/media_backend.h"

#include <strings.h>

#include <cstring>

namespace orv {

bool knownVideoExtension(const char* path) {
    if (!path) return false;
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    if (!dot || (slash && dot < slash) || dot == path || (slash && dot == slash + 1)) return false;
    return strcasecmp(dot, ".mp4") == 0 || strcasecmp(dot, ".mkv") == 0;
}

}  // namespace orv
