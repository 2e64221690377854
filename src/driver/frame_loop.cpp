/*
 * Turns clock readings into a part, a scene frame and a camera, then takes the host through
 * drawing, sound cues and at most one window message per iteration. startFrameLoop must run first,
 * because it sets the offset that each iteration subtracts from the clock to get demo time. The
 * part index and its start time live in FrameLoop and advance together, while currentTime and
 * currentFrame are globals rewritten before the host draws. An iteration that returns false ends
 * the run; resultCode changes only when a quit or destroy message supplies a code.
 */
#include "driver/frame_loop.h"

#include <cstdio>

#include "base/timeline.h"

namespace orv {

int32_t currentTime = 0;
int32_t currentFrame = 0;

namespace {

// Shadowed debug text: dark offset by (+2, +2) first, then light.
struct DebugLinePosition {
    float x, y;
};
constexpr DebugLinePosition kDebugLineAt[3] = {{2, 2}, {2, 18}, {2, 38}};

void drawShadowed(FrameLoopHost& host, int line, const char* text) {
    host.drawDebugText(kDebugLineAt[line].x + 2, kDebugLineAt[line].y + 2, 0x000000, text);
    host.drawDebugText(kDebugLineAt[line].x, kDebugLineAt[line].y, 0xFFFFFF, text);
}

}  // namespace

void formatDebugLines(DebugLines& out, double fps, int32_t polygons, int32_t vertices,
                      int32_t objects, int32_t time, int32_t frame, int32_t scene, int32_t part,
                      int32_t camera, int32_t sceneFrame) {
    std::snprintf(out.line1, sizeof out.line1, "fps:%3.3f polys:%d verts:%d objects:%d", fps,
                  polygons, vertices, objects);
    std::snprintf(out.line2, sizeof out.line2, "currentTime:%d currentFrame:%d", time, frame);
    std::snprintf(out.line3, sizeof out.line3, "scene:%d part:%d camera:%d frame:%d", scene, part,
                  camera, sceneFrame);
}

void startFrameLoop(FrameLoop& loop, int startPart) {
    const int32_t startTime = partStartTime(startPart);
    if (startPart >= 1) {
        loop.host.seekMusic(startTime);
        // Must come before now() is read below, so that the offset is taken from the same time
        // source the iterations will use.
        loop.clock.useMusicTime = false;
    }
    loop.partIndex = startPart;
    loop.partStartTime = startTime;
    // Makes demo time begin at the part's own start: with the clock at 5000 and a part starting at
    // 2000 the offset is 3000, and a later reading of 5040 gives 2040.
    loop.offset = loop.clock.now() - startTime;
}

bool runFrameLoopIteration(FrameLoop& loop) {
    // Also stops a start part past the end of the table before the table is indexed or anything is
    // drawn.
    if (loop.partIndex >= kTimelinePartCount) return false;

    currentTime = loop.clock.now() - loop.offset;
    currentFrame = currentTime / kFrameMs;

    const TimelinePart* row = &kTimeline[loop.partIndex];
    int32_t partFrame = (currentTime - loop.partStartTime) / kFrameMs;
    if (partFrame >= row->length) {
        // At most one part per iteration: a late iteration shows the next
        // part's first frame and the following one catches up.
        loop.partStartTime += row->length * kFrameMs;
        ++loop.partIndex;
        if (loop.partIndex >= kTimelinePartCount) return false;
        row = &kTimeline[loop.partIndex];
        partFrame = 0;
    }
    // How far into its 40 ms the shown frame is. A part entered late shows
    // its first frame exactly, as stepping would.
    float phase = 0.0f;
    const int32_t intoFrame = currentTime - loop.partStartTime - partFrame * kFrameMs;
    if (loop.smoothMotion && intoFrame >= 0 && intoFrame < kFrameMs) {
        phase = static_cast<float>((intoFrame + loop.host.clockFractionMs()) / kFrameMs);
        // A sum just under 40 ms can round up to 1.0f in the conversion to float, which would
        // break the host's phase < 1 rule; the negated test also catches a NaN.
        if (!(phase < 1.0f)) phase = 0.0f;
    }

    const int32_t frames = loop.host.frameCount(row->scene);
    const int32_t cameras = loop.host.cameraCount(row->scene);
    // Guards the two modulo operations against a zero divisor. An undrawable scene still gets
    // beginFrame and endFrame.
    const bool drawable = frames > 0 && cameras > 0;
    loop.shownScene = row->scene;
    // Wraps within the scene: start frame 90 plus part frame 15 in a scene of 100 frames shows
    // frame 5.
    loop.shownFrame = drawable ? (row->startFrame + partFrame) % frames : 0;
    loop.shownCamera = drawable ? row->camera % cameras : 0;
    loop.shownPhase = phase;

    loop.host.beginFrame();
    if (drawable) loop.host.renderFrame(row->scene, loop.shownFrame, loop.shownCamera, phase);

    if (loop.debugInfo) {
        ++loop.fpsFrames;
        // The added 1 keeps the divisor from being zero when the counter was reset at this same
        // millisecond.
        const int32_t elapsed = currentTime - loop.fpsResetTime + 1;
        const double fps = loop.fpsFrames * 1000.0 / elapsed;
        int32_t polygons = 0, vertices = 0, objects = 0;
        loop.host.drawnCounts(row->scene, &polygons, &vertices, &objects);
        if (elapsed > 1000) {
            loop.fpsFrames = 0;
            loop.fpsResetTime = currentTime;
        }
        DebugLines lines;
        formatDebugLines(lines, fps, polygons, vertices, objects, currentTime, currentFrame,
                         row->scene, loop.partIndex, loop.shownCamera, loop.shownFrame);
        drawShadowed(loop.host, 0, lines.line1);
        drawShadowed(loop.host, 1, lines.line2);
        drawShadowed(loop.host, 2, lines.line3);
    }

    loop.host.endFrame();
    loop.host.runSoundCues();

    MSG msg;
    if (!loop.platform.peekMessage(&msg)) return true;
    switch (msg.message) {
        case WM_DESTROY:
        case WM_QUIT:
            loop.resultCode = static_cast<int32_t>(msg.wParam);
            return false;
        case WM_KEYDOWN:
            // Only asks the window to close; the loop goes on until a destroy or quit message
            // arrives or the timeline ends.
            if (msg.wParam == VK_ESCAPE || msg.wParam == VK_F12)
                loop.platform.postMessage(loop.window, WM_CLOSE, 0, 0);
            return true;
        default:
            loop.platform.defWindowProc(loop.window, msg.message, msg.wParam, msg.lParam);
            return true;
    }
}

int32_t runFrameLoop(FrameLoop& loop, int startPart) {
    startFrameLoop(loop, startPart);
    while (runFrameLoopIteration(loop)) {
    }
    return loop.resultCode;
}

}  // namespace orv
