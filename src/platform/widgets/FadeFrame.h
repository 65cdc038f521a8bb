#pragma once

#include "platform/bitmap32/Color32.h"

#include <cstddef>

namespace platform {

// The weight an opaque picture drawn with QPainter at opacity alpha / 255
// gets over what lies below it: the raster engine rounds the opacity to
// 1/256 steps (down) and blends with that step scaled back to 0..255.
int fadeWeight(int alpha);

// One row of a fade frame: dst[i] = layer[i] blended over base[i] with
// `weight` (0..255, from fadeWeight), rounded as the raster engine rounds,
// every result opaque. The alpha bytes of `base` are ignored. Returns the
// AND of the layer's pixels, so that the caller learns whether the layer
// was opaque (alpha 0xFF) without a pass of its own; the result is only
// right for an opaque layer. `dst` may be `base`.
Color32 blendFadeRow(Color32* dst, const Color32* base, const Color32* layer, std::size_t n,
                     int weight);

// The same over a black base: dst[i] = layer[i] scaled by `weight`.
Color32 blendFadeRowOverBlack(Color32* dst, const Color32* layer, std::size_t n, int weight);

// The same with the layer missing over the base: dst[i] = base[i], opaque.
void copyOpaqueRow(Color32* dst, const Color32* base, std::size_t n);

} // namespace platform
