// VideoWriter on FFmpeg: ".mp4" is H.264 (libx264, yuv420p, constant rate
// factor 18, preset "veryfast" for two cores) with AAC at 192 kbit/s;
// ".mkv" is lossless FFV1 in 8-bit BGR0 (the picture's exact RGB) with
// FLAC. Constant frame rate: picture i has timestamp i; sound is timed by
// its sample count. Written to "<path>.part" and renamed on success.
#pragma once

#include <memory>

#include "record/media_backend.h"

namespace orv::ffmpeg {

std::unique_ptr<VideoWriter> createVideoWriter();

}  // namespace orv::ffmpeg
