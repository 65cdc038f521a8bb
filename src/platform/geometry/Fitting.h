#pragma once

#include <QRect>
#include <QSize>

namespace platform {

// How the sides of a fitted picture come out of the scale
// s = min(box width / source width, box height / source height).
enum class FitRounding
{
    // s as an exact fraction: the limiting side fills the box and the other
    // is truncated, so no floating-point error leaves a seam.
    Exact,
    // s in double precision, each side s times the source side truncated.
    Truncate,
    // s in double precision, each side rounded to the nearest whole number,
    // halves to even.
    HalfEven,
};

// Where the fitted picture's top-left corner goes.
enum class FitCentring
{
    // (box side - fitted side) / 2 in whole pixels.
    WholePixels,
    // (box side - source side * s) / 2 truncated, from the unrounded size.
    FromScale,
    // The near edge as FromScale, the far edge the near one plus source
    // side * s, truncated: the size follows from the two edges.
    EdgesFromScale,
};

struct FitRules
{
    FitRounding rounding = FitRounding::Exact;
    FitCentring centring = FitCentring::WholePixels;
    // When false, a source smaller than the box in both directions keeps
    // its own size.
    bool enlarge = true;
    // The least a side is given (1 keeps a hairline picture from vanishing).
    int minimumSide = 0;
};

// The rectangle a picture of size `source` takes when fitted into `box`
// keeping its proportions, centred by `rules`. An empty rectangle at 0, 0
// when the source or the box is empty. The centrings from the scale apply to
// the two roundings in double precision; Exact always centres in whole
// pixels.
QRect fitRect(QSize source, QSize box, const FitRules& rules);

} // namespace platform
