/*
 * Mirrors and turns a Bitmap32 in place. Flips and the half turn reverse rows or the whole pixel
 * run. Quarter turns take the old pixel buffer out of the bitmap, give the bitmap a new surface
 * with width and height swapped, and copy the pixels tile by tile. applyExifOrientation maps the
 * EXIF orientation values 2 to 8 onto these operations, pairing a horizontal flip with a quarter
 * turn for values 5 and 7.
 */
#include "Transforms.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// Quarter turns copy in square tiles so that both the rows read and the
// rows written stay in cache.
constexpr int kTile = 64;

enum class Turn
{
    Clockwise,
    CounterClockwise
};

void quarterTurn(Bitmap32& bitmap, Turn turn)
{
    if (bitmap.empty())
        return;
    const int w = bitmap.width();
    const int h = bitmap.height();
    // The old pixels are taken out first so they stay readable as the source while the bitmap gets
    // its new h-by-w surface. If initialisation throws, they are put back, so the bitmap is left
    // as it was.
    PixelBuffer old = bitmap.backend().takeSurface();
    try {
        bitmap.backend().initializeSurface(h, w, false);
    } catch (...) {
        bitmap.backend().adoptSurface(std::move(old));
        throw;
    }
    const Color32* src = old.data();
    Color32* dst = bitmap.bits();
    // The turned picture is h wide and w high.
    for (int ty = 0; ty < h; ty += kTile) {
        for (int tx = 0; tx < w; tx += kTile) {
            // Edge tiles are cut short, e.g. w = 100 gives column tiles 0–63 and 64–99.
            const int yEnd = std::min(h, ty + kTile);
            const int xEnd = std::min(w, tx + kTile);
            for (int y = ty; y < yEnd; ++y) {
                const Color32* line = src + std::ptrdiff_t(y) * w;
                for (int x = tx; x < xEnd; ++x) {
                    // Clockwise: source (x, y) lands at (h - 1 - y, x).
                    // Counter-clockwise: at (y, w - 1 - x).
                    if (turn == Turn::Clockwise)
                        dst[std::ptrdiff_t(x) * h + (h - 1 - y)] = line[x];
                    else
                        dst[std::ptrdiff_t(w - 1 - x) * h + y] = line[x];
                }
            }
        }
    }
}

} // namespace

void flipHorizontal(Bitmap32& bitmap)
{
    for (int y = 0; y < bitmap.height(); ++y) {
        Color32* line = bitmap.scanLine(y);
        std::reverse(line, line + bitmap.width());
    }
}

void flipVertical(Bitmap32& bitmap)
{
    // Swaps pairs of rows from both ends inward. The middle row of an odd height stays put, and a
    // height of 0 or 1 does nothing.
    for (int top = 0, bottom = bitmap.height() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(bitmap.scanLine(top), bitmap.scanLine(top) + bitmap.width(),
                         bitmap.scanLine(bottom));
}

void rotate90(Bitmap32& bitmap)
{
    quarterTurn(bitmap, Turn::Clockwise);
}

void rotate180(Bitmap32& bitmap)
{
    if (bitmap.empty())
        return;
    Color32* p = bitmap.bits();
    // Reversing the whole pixel run reverses both the row order and each row, which is a half
    // turn.
    std::reverse(p, p + std::ptrdiff_t(bitmap.width()) * bitmap.height());
}

void rotate270(Bitmap32& bitmap)
{
    quarterTurn(bitmap, Turn::CounterClockwise);
}

void applyExifOrientation(Bitmap32& bitmap, int orientation)
{
    switch (orientation) {
    case 2:
        flipHorizontal(bitmap);
        break;
    case 3:
        rotate180(bitmap);
        break;
    case 4:
        flipVertical(bitmap);
        break;
    case 5:
        flipHorizontal(bitmap);
        rotate270(bitmap);
        break;
    case 6:
        rotate90(bitmap);
        break;
    case 7:
        flipHorizontal(bitmap);
        rotate90(bitmap);
        break;
    case 8:
        rotate270(bitmap);
        break;
    default:
        break;
    }
}

} // namespace platform
