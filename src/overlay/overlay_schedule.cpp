// The overlay schedule and its drawing: see overlay_schedule.h.
#include "overlay/overlay_schedule.h"

#include <cmath>

#include "base/timeline.h"
#include "gfx/device.h"
#include "gfx/renderer.h"

namespace orv {

// Pictures: 0 demologo, 1 niiplogo, 2 blankwhite, 3 noise128, 4 grfilmsm,
// 5 blankblack.
const OverlayRow kOverlaySchedule[kOverlayRowCount] = {
    // first  last  from   to  picture  flags
    {525, 649, 0, 255, 0, 0},
    {650, 699, 255, 0, 0, 0},
    {1234, 1239, 0, 255, 3, OverlayJitter},
    {1240, 1299, 255, 0, 3, OverlayJitter},
    {1600, 1649, 160, 0, 3, OverlayJitter},
    {1958, 1963, 0, 255, 2, 0},
    {1964, 2009, 255, 0, 2, 0},
    {2028, 2047, 0, 128, 2, 0},
    {2048, 2068, 128, 0, 2, 0},
    {2146, 2166, 160, 0, 2, 0},
    {2333, 2353, 160, 0, 2, 0},
    {2475, 2514, 0, 255, 1, 0},
    {2515, 2534, 255, 0, 1, 0},
    {2685, 2701, 0, 255, 4, OverlayScroll},
    {2702, 2740, 255, 0, 4, OverlayScroll},
    {3206, 3255, 0, 255, 2, 0},
    {3256, 3299, 255, 0, 2, 0},
    {3440, 3460, 160, 0, 2, 0},
    {3615, 3624, 0, 255, 3, OverlayJitter},
    {3625, 3645, 255, 0, 2, 0},
    {3800, 3808, 0, 255, 3, OverlayJitter},
    {3809, 3825, 255, 0, 3, OverlayJitter},
    {4000, 4010, 255, 0, 2, 0},
    {4527, 4556, 0, 255, 2, 0},
    {4557, 4570, 255, 0, 2, 0},
    {4738, 4790, 192, 0, 3, OverlayJitter},
    {4800, 4885, 0, 255, 5, 0},
    {4886, 4920, 255, 255, 5, 0},  // holds black past the last frame
};

// The unsigned seed wraps modulo 2^32, which the generator needs; signed arithmetic would
// overflow. From seed 1 the state becomes 1103527590, and its bits 16 to 30 give 16838 as the
// first value.
int32_t OverlayNoise::next() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 16) & 0x7FFFu);
}

const OverlayRow* dueOverlayRow(int32_t* cursor, int32_t frame) {
    // The upper bound check keeps a finished cursor, equal to kOverlayRowCount, from indexing past
    // the table on later calls.
    if (!cursor || *cursor < 0 || *cursor >= kOverlayRowCount) return nullptr;
    // Skipped frames are caught up here in one call. From cursor 0, frame 1300 passes the rows
    // ending at 649, 699, 1239 and 1299 and stops at the row starting at 1600, which is still
    // ahead, so the result is null. If frame goes backwards the cursor stays put, and passed rows
    // do not return.
    while (kOverlaySchedule[*cursor].lastFrame < frame) {
        if (++*cursor == kOverlayRowCount) return nullptr;
    }
    const OverlayRow& row = kOverlaySchedule[*cursor];
    return frame < row.firstFrame ? nullptr : &row;
}

int32_t overlayAlpha(const OverlayRow& row, int32_t currentTime) {
    const int32_t start = row.firstFrame * kFrameMs;
    const float t = static_cast<float>(currentTime - start);
    // The span runs to the end of lastFrame, hence the + 1, so a fade-in meets the fade-out that
    // follows it without a jump. Row 0 starts at 525 x 40 = 21000 ms and spans 125 x 40 = 5000 ms;
    // at 23500 ms its alpha is 127.5, cut to 127.
    const float span = static_cast<float>((row.lastFrame + 1) * kFrameMs - start);
    const float alpha =
        t / span * static_cast<float>(row.alphaTo - row.alphaFrom) + static_cast<float>(row.alphaFrom);
    // Written as a negated comparison so that a NaN also gives 0 instead of reaching the integer
    // cast.
    if (!(alpha > 0.0f)) return 0;
    if (alpha >= 255.0f) return 255;
    return static_cast<int32_t>(alpha);
}

void buildOverlayQuad(D3DTLVERTEX out[4], const OverlayRow& row, int32_t currentTime,
                      float jitter) {
    // Alpha fills the top byte over white, so the fade is carried by the vertices. This relies on
    // stage 0 taking its alpha from the diffuse colour, as runSceneEffects sets it.
    const uint32_t colour =
        (static_cast<uint32_t>(overlayAlpha(row, currentTime)) << 24) | 0xFFFFFFu;
    const float w = static_cast<float>(kFrameWidth);
    const float h = static_cast<float>(kFrameHeight);
    // Each row holds x, y, u, v. The order top left, top right, bottom left, bottom right is what
    // the four-vertex triangle strip needs to cover the rectangle.
    const float corners[4][4] = {
        {0.0f, 0.0f, 0.0f, 0.0f},
        {w, 0.0f, 1.0f, 0.0f},
        {0.0f, h, 0.0f, 1.0f},
        {w, h, 1.0f, 1.0f},
    };
    float du = 0.0f, dv = 0.0f;
    const int32_t flags = row.flags & 0xFF;
    if (flags & OverlayJitter) {
        du += jitter;
        dv += jitter;
    }
    if (flags & OverlayScroll) {
        const float s = static_cast<float>(currentTime) * 0.0015625f;
        // Keeping just the fraction leaves the offset below one picture width: 1000 ms gives
        // 1.5625, so 0.5625. Shifted coordinates can still pass 1, so the picture needs wrapping
        // texture addressing to fill the frame.
        du += s - std::trunc(s);
    }
    for (int i = 0; i < 4; ++i) {
        out[i] = D3DTLVERTEX{corners[i][0], corners[i][1], 0.0f, 1.0f, colour, 0u,
                             corners[i][2] + du, corners[i][3] + dv};
    }
}

void drawScreenOverlay(IDirect3DDevice7* device, IDirectDrawSurface7* const* pictures,
                       int32_t* cursor, OverlayNoise& noise, int32_t currentTime, int32_t frame) {
    // Returning before dueOverlayRow leaves the cursor where it was; the next successful call
    // catches up.
    if (!device || !pictures) return;
    const OverlayRow* row = dueOverlayRow(cursor, frame);
    if (!row) return;

    // One noise value per drawn jitter frame, as the picture shifts once a frame.
    float jitter = 0.0f;
    // Noise is drawn after the row is known, so frames without a jittered row leave the sequence
    // untouched. Dividing by 32767, the largest value, maps the result onto 0 to 1.
    if (row->flags & OverlayJitter) jitter = static_cast<float>(noise.next()) * (1.0f / 32767.0f);
    D3DTLVERTEX quad[4];
    buildOverlayQuad(quad, *row, currentTime, jitter);

    IDirectDrawSurface7* picture =
        row->picture >= 0 && row->picture < kOverlayPictureCount ? pictures[row->picture] : nullptr;
    device->SetTexture(0, picture);
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 0);
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, 0);
    device->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, quad, 4, 0);
    // Lighting and depth testing are switched on outright, not put back to saved values, while the
    // two blend factors stay as set here.
    device->SetRenderState(D3DRENDERSTATE_LIGHTING, 1);
    device->SetRenderState(D3DRENDERSTATE_ZENABLE, 1);
    device->SetTexture(0, nullptr);
}

}  // namespace orv
