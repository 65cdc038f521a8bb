/*
 * Fade frames are blended row by row here: an opaque layer goes over an opaque base picture, or
 * over black, with the same rounding QPainter's raster engine uses, so a frame written directly
 * matches one a painter would produce. fadeWeight turns a 0..255 alpha into the weight the engine
 * blends with. blendFadeRow and blendFadeRowOverBlack share one templated loop. It takes four
 * pixels per step with SSE2 when available, finishes with the scalar interpolation, forces each
 * output alpha to 0xFF, and ANDs the layer pixels so the caller can tell whether the layer was
 * opaque. copyOpaqueRow fills spans that only the picture covers.
 */
#include "FadeFrame.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

constexpr Color32 kOpaque = 0xFF000000u;

// (s * a + d * b) / 255 on the two channels of each 0x00ff00ff half, with
// the raster engine's rounding.
inline Color32 interpolate255(Color32 s, int a, Color32 d, int b)
{
    // Blue and red sit 16 bits apart; with a + b at most 255 each sum stays below 65536, so
    // neither channel spills into the other.
    Color32 t = (s & 0xff00ffu) * Color32(a) + (d & 0xff00ffu) * Color32(b);
    // Divides by 255 with rounding as (x + x/256 + 128) / 256: for x = 65025 (255 × 255), 65025 +
    // 254 + 128 = 65407, and 65407 >> 8 = 255.
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    Color32 u = ((s >> 8) & 0xff00ffu) * Color32(a) + ((d >> 8) & 0xff00ffu) * Color32(b);
    // Green and alpha keep their quotient in the upper byte of each 16-bit half, so masking with
    // 0xff00ff00 replaces the shift down and back.
    u = (u + ((u >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return t | u;
}

#if defined(__SSE2__)
// Four pixels at once, the same arithmetic in 16-bit lanes.
inline __m128i interpolate255x4(__m128i s, __m128i a, __m128i d, __m128i b)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi16(0x80);
    // Widens two pixels' bytes to 16-bit lanes; the products fit because a + b never exceeds 255.
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), a),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), b));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), a),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), b));
    // Applies the scalar path's divide per lane, so the vector and scalar paths yield identical
    // bytes.
    lo = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), half), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), half), 8);
    // Every lane is already at most 255, so the saturating pack clips nothing.
    return _mm_packus_epi16(lo, hi);
}
#endif

} // namespace

// Example: alpha 128 gives 128 / 255 × 256 = 128.5, truncated to 128, then 128 × 255 >> 8 = 127;
// alpha 255 gives 256, then 255; out-of-range alphas are clamped first.
int fadeWeight(int alpha)
{
    const int opacity256 = int(std::clamp(alpha, 0, 255) / 255.0 * 256.0);
    return (opacity256 * 255) >> 8;
}

namespace {

// The rows of a fade frame, over `base` or, without one, over black: the
// same loop either way, so that both round alike.
template <bool OverBlack>
Color32 blendRow(Color32* dst, const Color32* base, const Color32* layer, std::size_t n, int weight)
{
    const int a = weight;
    // Over black the base term gets weight 0 but passes through the same rounding, so both
    // variants round alike.
    const int b = OverBlack ? 0 : 255 - weight;
    // Starts as all ones, so an empty row returns 0xFFFFFFFF, which reads as opaque.
    Color32 all = 0xFFFFFFFFu;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi16(short(a));
    const __m128i vb = _mm_set1_epi16(short(b));
    const __m128i opaque = _mm_set1_epi32(int(kOpaque));
    __m128i vall = _mm_set1_epi32(-1);
    // Each group of four is loaded before it is stored, which is what lets dst be the same buffer
    // as base.
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(layer + i));
        const __m128i d = OverBlack ? _mm_setzero_si128()
                                    : _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
        // Only the layer's own pixels are ANDed, since every output is forced opaque.
        vall = _mm_and_si128(vall, s);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_or_si128(interpolate255x4(s, va, d, vb), opaque));
    }
    // Folds the four lanes of the vector AND into the scalar result.
    alignas(16) Color32 lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), vall);
    all &= lanes[0] & lanes[1] & lanes[2] & lanes[3];
#endif
    // Handles the last 0 to 3 pixels, or the whole row without SSE2.
    for (; i < n; ++i) {
        all &= layer[i];
        dst[i] = interpolate255(layer[i], a, OverBlack ? 0 : base[i], b) | kOpaque;
    }
    return all;
}

} // namespace

Color32 blendFadeRow(Color32* dst, const Color32* base, const Color32* layer, std::size_t n,
                     int weight)
{
    return blendRow<false>(dst, base, layer, n, weight);
}

Color32 blendFadeRowOverBlack(Color32* dst, const Color32* layer, std::size_t n, int weight)
{
    return blendRow<true>(dst, nullptr, layer, n, weight);
}

// The base's alpha byte is overwritten with 0xFF, matching the blended spans.
void copyOpaqueRow(Color32* dst, const Color32* base, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        dst[i] = base[i] | kOpaque;
}

} // namespace platform
