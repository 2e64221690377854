// The media back end on FFmpeg's libraries (libavformat, libavcodec,
// libswscale, libswresample): video files and audio decoding for recorded
// runs. The only code that includes FFmpeg headers. This header includes
// none.
#pragma once

#include "record/media_backend.h"

namespace orv {

// The process-wide FFmpeg back end (never null, never freed).
MediaBackend* ffmpegMediaBackend();

}  // namespace orv
