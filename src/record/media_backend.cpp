// The video file type of a path, shared by the recorder and the back ends.
#include "record/media_backend.h"

#include <strings.h>

#include <cstring>

namespace orv {

VideoFileType videoFileType(const char* path) {
    if (!path) return kUnknownVideo;
    const char* dot = std::strrchr(path, '.');
    const char* slash = std::strrchr(path, '/');
    if (!dot || (slash && dot < slash) || dot == path || (slash && dot == slash + 1)) return kUnknownVideo;
    if (strcasecmp(dot, ".mp4") == 0) return kMp4Video;
    if (strcasecmp(dot, ".mkv") == 0) return kMkvVideo;
    return kUnknownVideo;
}

}  // namespace orv
