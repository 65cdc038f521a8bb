/*
 * Draws drop shadows behind bitmaps and works out the sizes they need. DropShadow builds a mask
 * from the picture's alpha and scales it by the opacity with ScaleAlpha. It places the mask on a
 * fill grown by ShadowMargin on every side, optionally blurs it, blends the picture over it offset
 * by -dx, -dy, and swaps the result into the bitmap. Shadows of fully opaque pictures are kept in
 * a small, mutex-guarded, most-recently-used list shared by all threads. GetShadowedSize and
 * GetShadowedFitSize use the same ShadowMargin, so their sizes match what DropShadow makes.
 */
#include "GR32_Shadow.h"

#include "GR32_MemoryBackendNoInit.h"
#include "GR32_Resampler.h"
#include "platform/bitmap32/Blend.h"
#include "platform/bitmap32/Blur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <list>
#include <memory>
#include <mutex>

namespace imaging {

namespace {

// The shadow of a fully opaque picture depends on nothing but its size and
// the shadow's parameters, and a folder of photographs has few sizes: the
// blurred background of the last few is kept, so that a thumbnail made from
// a small picture (one kept by the desktop's thumbnail cache) does not spend
// most of its time blurring the same rectangle again.
struct OpaqueShadowKey
{
    // Every parameter that changes the shadow is part of the key, the fill colour included, since
    // the mask is drawn over it.
    int width, height, dx, dy, opacity;
    bool blur;
    double radius;
    platform::Color32 fillColor;
    bool operator==(const OpaqueShadowKey&) const = default;
};

class OpaqueShadows
{
public:
    std::shared_ptr<const platform::Bitmap32> find(const OpaqueShadowKey& key)
    {
        const std::lock_guard guard(m_mutex);
        for (auto it = m_kept.begin(); it != m_kept.end(); ++it)
            if (it->first == key) {
                // A hit is moved to the front, so the least recently used entry sits at the back;
                // splice moves the node without invalidating the iterator.
                m_kept.splice(m_kept.begin(), m_kept, it);
                return it->second;
            }
        return nullptr;
    }
    void keep(const OpaqueShadowKey& key, std::shared_ptr<const platform::Bitmap32> shadow)
    {
        const std::lock_guard guard(m_mutex);
        m_kept.emplace_front(key, std::move(shadow));
        // The list holds at most kKept (8) entries, and the one dropped is the least recently
        // found or kept.
        if (m_kept.size() > kKept)
            m_kept.pop_back();
    }

private:
    static constexpr std::size_t kKept = 8;
    std::mutex m_mutex;
    std::list<std::pair<OpaqueShadowKey, std::shared_ptr<const platform::Bitmap32>>> m_kept;
};

OpaqueShadows& opaqueShadows()
{
    // The function-local static is created on first use, and C++ makes that initialisation
    // thread-safe.
    static OpaqueShadows shadows;
    return shadows;
}

bool isOpaque(const platform::Bitmap32& bitmap)
{
    const platform::Color32* p = bitmap.bits();
    const std::size_t n = std::size_t(bitmap.width()) * std::size_t(bitmap.height());
    // ANDing every pixel leaves the alpha bits at FF only when each pixel has alpha 255. An empty
    // bitmap counts as not opaque.
    platform::Color32 all = 0xFF000000u;
    for (std::size_t i = 0; i < n; ++i)
        all &= p[i];
    return n > 0 && (all & 0xFF000000u) == 0xFF000000u;
}

} // namespace

void ScaleAlpha(platform::Bitmap32& bitmap, double factor)
{
    if (bitmap.empty())
        return;
    // Each alpha maps to its scaled value already shifted into the top byte, so the pixel loop
    // only masks and ORs. Factor 0.5 maps 255 to 127 (truncated). A non-finite factor gives alpha
    // 0, and results are clamped to 0..255.
    std::array<platform::Color32, 256> alpha{};
    for (int a = 0; a < 256; ++a) {
        const double scaled = std::isfinite(factor) ? std::trunc(a * factor) : 0.0;
        alpha[std::size_t(a)] = platform::Color32(std::clamp(scaled, 0.0, 255.0)) << 24;
    }
    const std::lock_guard guard(bitmap);
    platform::Color32* p = bitmap.bits();
    const std::size_t n = std::size_t(bitmap.width()) * std::size_t(bitmap.height());
    for (std::size_t i = 0; i < n; ++i)
        p[i] = (p[i] & 0x00FFFFFFu) | alpha[p[i] >> 24];
}

int ShadowMargin(int dx, int dy, double radius)
{
    int s = 0;
    if (std::isfinite(radius) && radius > 0) {
        // The cap at 1e6 keeps the int conversion in range. The margin is the whole part minus 2,
        // plus 1 when there is a fraction: radius 4 gives 2, radius 4.5 gives 3. A larger offset
        // wins, and the margin is never negative.
        const double whole = std::trunc(std::min(radius, 1e6));
        s = int(whole) - 2 + (radius != whole ? 1 : 0);
    }
    return std::max({s, std::abs(dx), std::abs(dy), 0});
}

void GetShadowedSize(int dx, int dy, bool /*blur*/, double radius, int width, int height,
                     int& outWidth, int& outHeight)
{
    const int s = ShadowMargin(dx, dy, radius);
    outWidth = width + 2 * s;
    outHeight = height + 2 * s;
}

void GetShadowedFitSize(int dx, int dy, bool blur, double radius, int width, int height,
                        int boxWidth, int boxHeight, int& outWidth, int& outHeight)
{
    int sw = 0;
    int sh = 0;
    GetShadowedSize(dx, dy, blur, radius, width, height, sw, sh);
    int bw = boxWidth;
    int bh = boxHeight;
    // The shadowed size is fitted into the box and the whole margins are taken back off, at least
    // 1 each. Example: a margin of 2 on 100 x 50 gives 104 x 54; fitted into 52 x 52 that is 52 x
    // 27, so the result is 48 x 23.
    FitSizeKeepAspect(sw, sh, false, bw, bh);
    outWidth = std::max(1, bw - (sw - width));
    outHeight = std::max(1, bh - (sh - height));
}

QPoint DropShadow(platform::Bitmap32* bitmap, int dx, int dy, bool blur, double radius, int opacity,
                  platform::Color32 fillColor)
{
    if (!bitmap)
        return {-1, -1};
    // The bitmap stays locked through the whole build and the final swap.
    const std::lock_guard guard(*bitmap);
    const int w = bitmap->width();
    const int h = bitmap->height();
    const int s = ShadowMargin(dx, dy, radius);

    platform::Bitmap32 result(std::make_unique<TMemoryBackendNoInit>());
    const OpaqueShadowKey key{w, h, dx, dy, opacity, blur, radius, fillColor};
    const bool opaque = isOpaque(*bitmap);
    // Only opaque pictures use the kept shadows: their mask is uniformly black at full alpha, so
    // it depends only on size.
    if (const auto kept = opaque ? opaqueShadows().find(key) : nullptr) {
        // The kept shadow is copied, because the picture is drawn onto result next and the kept
        // one must stay unchanged.
        result.assign(*kept);
    } else {
        // The shadow mask: the picture's alpha as alpha, 255 - alpha as
        // grey, so opaque parts cast black.
        platform::Bitmap32 mask(std::make_unique<TMemoryBackendNoInit>());
        mask.setSize(w, h);
        for (int y = 0; y < h; ++y) {
            const platform::Color32* in = bitmap->scanLine(y);
            platform::Color32* out = mask.scanLine(y);
            for (int x = 0; x < w; ++x) {
                const int a = platform::alphaOf(in[x]);
                out[x] = platform::color32(255 - a, 255 - a, 255 - a, a);
            }
        }
        // The opacity, clamped to 0..255, becomes the factor; 128 gives roughly half alpha.
        ScaleAlpha(mask, std::clamp(opacity, 0, 255) / 255.0);

        result.setSize(w + 2 * s, h + 2 * s);
        result.clear(fillColor);
        // The mask sits s pixels in from each edge, leaving room for the blur to spread.
        platform::blockTransfer(result, s, s, mask, platform::DrawMode::Blend, 255);
        if (blur)
            platform::gaussianBlur(result, radius);
        // The kept copy is taken before the picture is drawn onto result, so it holds the shadow
        // alone.
        if (opaque) {
            auto shadow = std::make_shared<platform::Bitmap32>();
            shadow->assign(result);
            opaqueShadows().keep(key, std::move(shadow));
        }
    }
    // The picture goes at (s - dx, s - dy), so its shadow appears dx, dy away from it. Example: s
    // 4 with dx and dy 3 puts the picture at (1, 1) and the shadow at (4, 4).
    const QPoint at(s - dx, s - dy);
    platform::blockTransfer(result, at.x(), at.y(), *bitmap, platform::DrawMode::Blend, 255);

    // The bitmap's own backend adopts the larger surface, and the caller gets the picture's
    // position within it.
    bitmap->backend().adoptSurface(result.backend().takeSurface());
    return at;
}

} // namespace imaging
