#pragma once

#include "platform/bitmap32/Bitmap32.h"

#include <QPoint>

namespace imaging {

// Every pixel's alpha becomes trunc(alpha * factor), kept within 0..255;
// colours are untouched.
void ScaleAlpha(platform::Bitmap32& bitmap, double factor);

// The margin a drop shadow of `radius` adds on each side: trunc(radius) - 2,
// plus 1 when the radius has a fractional part (radius 13 or 12.5: 11); never
// less than the larger offset, so the picture always stays inside.
int ShadowMargin(int dx, int dy, double radius);

// The size of a width x height picture with its shadow margins on all sides.
void GetShadowedSize(int dx, int dy, bool blur, double radius, int width, int height, int& outWidth,
                     int& outHeight);

// The picture size that, with its shadow margins, fills as much of a
// boxWidth x boxHeight box as the picture's proportions allow: the shadowed
// size is fitted into the box (halves to even) and the margins are taken off
// again. Never below 1 x 1.
void GetShadowedFitSize(int dx, int dy, bool blur, double radius, int width, int height,
                        int boxWidth, int boxHeight, int& outWidth, int& outHeight);

// Gives `bitmap` a drop shadow: the bitmap grows by the shadow margin s on
// every side, its picture sits at (s - dx, s - dy) over a shadow cast by its
// alpha (black where the picture is opaque, of `opacity` out of 255) at
// (s, s), blurred with `radius` when `blur` is on, on a background of
// fillColor. A fully transparent picture casts no shadow. Returns the
// picture's new top-left corner, or (-1, -1) when no bitmap is given.
// Throws std::bad_alloc when memory runs out; the bitmap is then unchanged.
QPoint DropShadow(platform::Bitmap32* bitmap, int dx, int dy, bool blur, double radius, int opacity,
                  platform::Color32 fillColor);

} // namespace imaging
