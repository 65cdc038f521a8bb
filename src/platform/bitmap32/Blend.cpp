/*
 * Pixel compositing for bitmaps. blendOver applies straight-alpha "over" to one pixel in integer
 * arithmetic, and blendRow applies it along a row. transferRow chooses between a copy and a blend
 * by draw mode. blockTransfer clips an unscaled placement of the source to the destination and
 * hands each visible row to transferRow.
 */
#include "Blend.h"

#include <cstring>

namespace platform {

Color32 blendOver(Color32 fore, Color32 back, int masterAlpha)
{
    // The master alpha scales the foreground alpha with rounding. For example, alpha 200 at master
    // 128 gives (25600 + 127) / 255 = 100.
    const int fa = (alphaOf(fore) * masterAlpha + 127) / 255;
    if (fa == 0)
        return back;
    if (fa == 255)
        return fore | 0xFF000000u;
    const int ba = alphaOf(back);
    const int rest = 255 - fa;
    // Result alpha times 255, exactly: fa * 255 + ba * (255 - fa).
    const int d = fa * 255 + ba * rest;
    const auto channel = [&](int fc, int bc) {
        // Each channel is an alpha-weighted average divided by d and rounded by d / 2. d is
        // positive here because fa is at least 1.
        return (fc * fa * 255 + bc * ba * rest + d / 2) / d;
    };
    return color32(channel(redOf(fore), redOf(back)), channel(greenOf(fore), greenOf(back)),
                   channel(blueOf(fore), blueOf(back)), (d + 127) / 255);
}

void blendRow(Color32* dst, const Color32* src, int n, int masterAlpha)
{
    for (int i = 0; i < n; ++i)
        dst[i] = blendOver(src[i], dst[i], masterAlpha);
}

void transferRow(Color32* dst, const Color32* src, int n, DrawMode mode, int masterAlpha)
{
    if (n <= 0)
        return;
    if (mode == DrawMode::Opaque)
        std::memmove(dst, src, std::size_t(n) * sizeof(Color32));
    else
        blendRow(dst, src, n, masterAlpha);
}

void blockTransfer(Bitmap32& dst, int x, int y, const Bitmap32& src, DrawMode mode, int masterAlpha)
{
    if (&dst == &src || src.empty())
        return;
    const QRect visible = QRect(x, y, src.width(), src.height()).intersected(dst.boundsRect());
    if (visible.isEmpty())
        return;
    for (int row = visible.top(); row <= visible.bottom(); ++row)
        transferRow(dst.scanLine(row) + visible.left(),
                    src.scanLine(row - y) + (visible.left() - x), visible.width(), mode,
                    masterAlpha);
}

} // namespace platform
