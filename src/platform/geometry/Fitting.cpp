/*
 * Computes where a picture lands when it is scaled into a box with its proportions kept. fitRect
 * picks the size by one of three rounding rules and raises each side to the minimum. It then
 * places the corner either in whole pixels or from the unrounded scaled size.
 */
#include "Fitting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// Nearest whole number, halves to even, kept within int.
int roundHalfEven(double v)
{
    return int(std::clamp(std::nearbyint(v), 0.0, 2147483647.0));
}

} // namespace

QRect fitRect(QSize source, QSize box, const FitRules& rules)
{
    if (source.isEmpty() || box.isEmpty())
        return {};
    const int sw = source.width();
    const int sh = source.height();
    int w = 0;
    int h = 0;
    double scale = 1;
    if (!rules.enlarge && sw < box.width() && sh < box.height()) {
        w = sw;
        h = sh;
    } else if (rules.rounding == FitRounding::Exact) {
        // The smaller of the two ratios by comparing cross products; the
        // other side is the exact quotient, truncated.
        const std::int64_t w64 = sw;
        const std::int64_t h64 = sh;
        w = box.width();
        h = box.height();
        // box.w * sh <= box.h * sw means the width ratio is the smaller one, so the width fills
        // the box; 300x200 into 100x100 gives 20000 <= 30000, a size of 100x66, placed at 0, 17.
        if (std::int64_t(box.width()) * h64 <= std::int64_t(box.height()) * w64)
            h = int(h64 * box.width() / w64);
        else
            w = int(w64 * box.height() / h64);
    } else {
        scale = std::min(double(box.width()) / sw, double(box.height()) / sh);
        if (rules.rounding == FitRounding::HalfEven) {
            w = roundHalfEven(scale * sw);
            h = roundHalfEven(scale * sh);
        } else {
            w = int(sw * scale);
            h = int(sh * scale);
        }
    }
    w = std::max(w, rules.minimumSide);
    h = std::max(h, rules.minimumSide);
    if (rules.rounding == FitRounding::Exact || rules.centring == FitCentring::WholePixels)
        return {(box.width() - w) / 2, (box.height() - h) / 2, w, h};
    const int left = int((box.width() - sw * scale) / 2);
    const int top = int((box.height() - sh * scale) / 2);
    if (rules.centring == FitCentring::EdgesFromScale) {
        // Both edges are truncated and the size is their difference: 3x2 into 100x100 gives a
        // scale of 33.33, top 16 and height int(82.67) - 16 = 66, whatever the rounding rule.
        w = std::max(int(left + sw * scale) - left, rules.minimumSide);
        h = std::max(int(top + sh * scale) - top, rules.minimumSide);
    }
    return {left, top, w, h};
}

} // namespace platform
