/*
 * Supplies the whole command-line help as one string built into the program. The function takes no
 * input and keeps no state, so it can be called at any time, even before the options are parsed.
 */
#include "driver/usage_text.h"

namespace orv {

// The pointer refers to a string literal, which lives as long as the program: callers must not
// free it or write to it.
const char* usageText() {
    // Adjacent literals join into one string, so each must carry its own newline or two help lines
    // run together. The numbers are typed in, not computed: part 15 is the last index of the
    // sixteen timeline parts, and 4909 is the last demo frame because the part lengths add up to
    // 4910 (196400 ms at 40 ms a frame). A change to the timeline table has to be repeated here by
    // hand.
    return "usage: orvantika [m] [w] [debug] [classic] [nosound] [PART] [--capture=DIR]\n"
           "                 [--video=FILE] [--bench] [--frames=FIRST-LAST] [--size=WxH]\n"
           "                 [--msaa=N] [--fps=N] [--frame-times] [--help]\n"
           "  m                  choose the graphics device\n"
           "  w                  run in a 640 x 480 window instead of fullscreen\n"
           "  debug              show frame rate, counters, time, part, camera and frame\n"
           "  classic            step the animation at 25 frames a second, as it was baked\n"
           "  nosound            play on a silent sound device (for a machine without one;\n"
           "                     the same as SDL_AUDIODRIVER=dummy)\n"
           "  PART               start at timeline part 1..15\n"
           "  --capture=DIR      write every frame as DIR/frame_NNNNN.png and the sound as\n"
           "                     DIR/soundtrack.wav, on a 40 ms virtual clock (DIR is created)\n"
           "  --video=FILE       write the frames and the sound as one video file:\n"
           "                     .mp4 (H.264 + AAC) or .mkv (lossless FFV1 + FLAC)\n"
           "  --bench            draw on the virtual clock, write nothing, print frame rate\n"
           "                     and frame-time percentiles\n"
           "  --frames=A-B       with --capture, --video or --bench: only demo frames A..B\n"
           "                     (0..4909; from a start part, frames from that part on)\n"
           "  --size=WxH         draw at this 4:3 size, the width a multiple of 8 (capture,\n"
           "                     video, bench: 640x480 by default; on screen the window's\n"
           "                     size, or 640x480 on a software rasteriser)\n"
           "  --size=native      on screen: the window's size even on a software rasteriser\n"
           "  --msaa=N           samples a pixel: 0 (none), 2, 4, 8 (default: 4 where offered;\n"
           "                     none on a software rasteriser or at the default capture size)\n"
           "  --frame-times      on screen: print frame-time statistics every 10 s on stderr\n"
           "  --fps=N            output frames a second of --capture, --video and --bench\n"
           "                     (default 25; in between, motion is interpolated; PNGs are\n"
           "                     numbered by output frame, --frames still names demo frames)\n"
           "Options starting with -- are taken whole, so DIR and FILE may hold spaces.\n"
           "Escape or F12 ends the demo. Without a display, run headless with\n"
           "SDL_VIDEODRIVER=offscreen (recording and --bench work the same).\n";
}

}  // namespace orv
