#pragma once

#include "Bitmap32.h"

namespace platform {

// Composites `fore` over `back` (Porter-Duff "over" on straight alpha), with
// the foreground's alpha first scaled by masterAlpha / 255. A transparent
// background takes the foreground's colour; an opaque one stays opaque.
Color32 blendOver(Color32 fore, Color32 back, int masterAlpha = 255);

// dst[i] = blendOver(src[i], dst[i], masterAlpha) for i < n.
void blendRow(Color32* dst, const Color32* src, int n, int masterAlpha);

// Writes n pixels of `src` into `dst` as a bitmap with `mode` draws them:
// a copy for DrawMode::Opaque, blendRow for DrawMode::Blend.
void transferRow(Color32* dst, const Color32* src, int n, DrawMode mode, int masterAlpha);

// Draws `src` unscaled with its top-left corner at (x, y) of `dst`, the way
// `mode` and `masterAlpha` say (whatever src's own drawing properties are),
// clipped to `dst`. Nothing happens when both are the same bitmap.
void blockTransfer(Bitmap32& dst, int x, int y, const Bitmap32& src, DrawMode mode,
                   int masterAlpha);

} // namespace platform
