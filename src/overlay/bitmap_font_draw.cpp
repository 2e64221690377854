// drawText: one screen-space quad per character, laid out from the unmoved
// pen and size so that a motion displaces quads without changing the layout.
// Quads crossing the ClipRect are cut there with their texture coordinates
// cut in the same proportion; quads wholly outside cost no draw call.
#include <cstdint>

#include "gfx/d3d_types.h"
#include "overlay/bitmap_font.h"
#include "overlay/text_motion.h"

namespace orv {

void BitmapFont::drawText(float x, float y, float size, const char* text) {
    if (motion) motion->begin(time);
    if (!text || !*text || !device) return;
    float penX = x;
    float lineY = y;
    const float left = static_cast<float>(clipLeft), right = static_cast<float>(clipRight);
    const float top = static_cast<float>(clipTop), bottom = static_cast<float>(clipBottom);
    int index = 0;
    for (const char* p = text; *p; ++p, ++index) {
        const signed char c = static_cast<signed char>(*p);
        if (c == 32) {
            penX += size * 0.5f;
            continue;
        }
        if (c == 10) {
            penX = x;
            lineY += size;
            continue;
        }
        if (c < kFirstGlyphCode || c - kFirstGlyphCode >= glyphCount) continue;
        const Glyph& g = glyphs[c - kFirstGlyphCode];
        const float base = penX + size * g.offsetX;
        penX = base + size * g.advance;
        // A cell without ink (or ink one pixel thin, all of it dropped) has
        // nothing to show.
        if (g.width <= 0 || g.height <= 0) continue;

        float qx = base;
        float qy = lineY + size * g.offsetY;
        float s = size;
        if (motion) motion->apply(index, static_cast<char>(c), qx, qy, s);
        const float qx2 = qx + s * g.width;
        const float qy2 = qy + s * g.height;
        if (!(qx2 > left && qy2 > top && qx < right && qy < bottom)) continue;

        D3DTLVERTEX v[4];
        const float xs[4] = {qx, qx2, qx, qx2};
        const float ys[4] = {qy, qy, qy2, qy2};
        const float us[4] = {g.uLeft, g.uRight, g.uLeft, g.uRight};
        const float vs[4] = {g.vTop, g.vTop, g.vBottom, g.vBottom};
        for (int i = 0; i < 4; ++i) v[i] = D3DTLVERTEX{xs[i], ys[i], 0.0f, 1.0f, 0xFFFFFFFFu, 0u, us[i], vs[i]};

        const float qw = qx2 - qx, qh = qy2 - qy;
        const float du = g.uRight - g.uLeft, dv = g.vBottom - g.vTop;
        if (qx < left) {
            const float k = 1.0f - (qx2 - left) / qw;
            v[0].sx = v[2].sx = qx + k * qw;
            v[0].tu = v[2].tu = g.uLeft + k * du;
        }
        if (qy < top) {
            const float k = 1.0f - (qy2 - top) / qh;
            v[0].sy = v[1].sy = qy + k * qh;
            v[0].tv = v[1].tv = g.vTop + k * dv;
        }
        if (qx2 > right) {
            const float k = (qx2 - right) / qw;
            v[1].sx = v[3].sx = qx2 - k * qw;
            v[1].tu = v[3].tu = g.uRight - k * du;
        }
        if (qy2 > bottom) {
            const float k = (qy2 - bottom) / qh;
            v[2].sy = v[3].sy = qy2 - k * qh;
            v[2].tv = v[3].tv = g.vBottom - k * dv;
        }
        IDirectDrawSurface7* texture =
            g.page >= 0 && g.page < pageCount ? pages[g.page] : nullptr;
        device->SetTexture(0, texture);
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX, v, 4, 0);
    }
}

}  // namespace orv
