/*
 * Converts decoded RGBA rows, 8 or 16 bits per channel, into the program's 8-bit pixels through
 * LittleCMS. convertToSrgb first asks isSrgbLike whether the colours already match closely enough.
 * If they do not, sourceProfile builds a profile from the embedded ICC data, or from
 * chromaticities and a tone curve, and a transform to sRGB writes the output. Any case without a
 * usable RGB profile or transform falls back to copyAsIs, which only reorders channels and narrows
 * 16-bit values.
 */
#include "SrgbConversion.h"

#include <cstdint>
#include <lcms2.h>
#include <memory>

namespace imaging::formats {

namespace {

struct ProfileCloser
{
    void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter
{
    void operator()(void* p) const { cmsDeleteTransform(p); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

struct CurveFreer
{
    void operator()(cmsToneCurve* c) const { cmsFreeToneCurve(c); }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveFreer>;

// The transfer codes that isSrgbLike lets through unconverted; they are the two parametric groups
// in curveOf.
bool srgbCurve(int transfer)
{
    return transfer == 2 || transfer == 13 || transfer == 1 || transfer == 6 || transfer == 14 ||
           transfer == 15;
}

// The chromaticities of the coded primaries this program converts from.
bool primariesOf(const SourceColour& colour, cmsCIExyYTRIPLE& rgb, cmsCIExyY& white)
{
    // Explicit chromaticities take precedence over the primaries code. Each y must be above zero,
    // because turning xyY into XYZ divides by it.
    if (colour.haveChromaticities) {
        rgb = {{colour.red[0], colour.red[1], 1},
               {colour.green[0], colour.green[1], 1},
               {colour.blue[0], colour.blue[1], 1}};
        white = {colour.white[0], colour.white[1], 1};
        return colour.white[1] > 0 && colour.red[1] > 0 && colour.green[1] > 0 &&
               colour.blue[1] > 0;
    }
    // All coded primaries share one white point. An unknown code gives false, so no profile is
    // built.
    white = {0.3127, 0.3290, 1};
    switch (colour.primaries) {
    case 1:
    case 2:
        rgb = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
        return true;
    case 9:
        rgb = {{0.708, 0.292, 1}, {0.170, 0.797, 1}, {0.131, 0.046, 1}};
        return true;
    case 11:
    case 12:
        rgb = {{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}};
        return true;
    default:
        return false;
    }
}

Curve curveOf(int transfer)
{
    switch (transfer) {
    case 2:
    case 13: {
        // Parametric type 4 is Y = (aX + b)^g for X at or above d, and Y = cX below it, with p
        // holding g, a, b, c and d. Example: X = 0.5 gives (0.474 + 0.052)^2.4, about 0.214.
        const double p[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
        return Curve(cmsBuildParametricToneCurve(nullptr, 4, p));
    }
    case 1:
    case 6:
    case 14:
    case 15: {
        const double p[5] = {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081};
        return Curve(cmsBuildParametricToneCurve(nullptr, 4, p));
    }
    case 8:
        return Curve(cmsBuildGamma(nullptr, 1.0));
    case 4:
        return Curve(cmsBuildGamma(nullptr, 2.2));
    case 5:
        return Curve(cmsBuildGamma(nullptr, 2.8));
    default:
        return nullptr;
    }
}

Profile sourceProfile(const SourceColour& colour)
{
    // Embedded ICC data always wins. Otherwise both the primaries and the curve must be known, and
    // the same curve serves all three channels.
    if (!colour.icc.isEmpty())
        return Profile(
            cmsOpenProfileFromMem(colour.icc.constData(), cmsUInt32Number(colour.icc.size())));
    cmsCIExyYTRIPLE rgb;
    cmsCIExyY white;
    if (!primariesOf(colour, rgb, white))
        return nullptr;
    Curve curve = curveOf(colour.transfer);
    if (!curve)
        return nullptr;
    cmsToneCurve* curves[3] = {curve.get(), curve.get(), curve.get()};
    return Profile(cmsCreateRGBProfile(&white, &rgb, curves));
}

void copyAsIs(const void* source, std::size_t stride, bool sixteenBits, platform::PixelBuffer& out)
{
    const int width = out.width();
    for (int y = 0; y < out.height(); ++y) {
        platform::Color32* to = out.data() + std::size_t(y) * std::size_t(width);
        const auto* row = static_cast<const unsigned char*>(source) + std::size_t(y) * stride;
        if (sixteenBits) {
            const auto* from = reinterpret_cast<const std::uint16_t*>(row);
            // Rounds to the nearest 8-bit value: 65535 gives 255, and 257 gives 1.
            const auto eight = [](std::uint16_t v) {
                return std::uint32_t((v * 255u + 32767u) / 65535u);
            };
            for (int x = 0; x < width; ++x, from += 4)
                to[x] = eight(from[3]) << 24 | eight(from[0]) << 16 | eight(from[1]) << 8 |
                        eight(from[2]);
        } else {
            const unsigned char* from = row;
            for (int x = 0; x < width; ++x, from += 4)
                to[x] = std::uint32_t(from[3]) << 24 | std::uint32_t(from[0]) << 16 |
                        std::uint32_t(from[1]) << 8 | from[2];
        }
    }
}

} // namespace

bool isSrgbLike(const SourceColour& colour)
{
    if (!colour.icc.isEmpty())
        return false;
    if (colour.haveChromaticities) {
        // A coordinate within 0.002 of each listed value counts as a match; the white point is not
        // compared.
        const auto near = [](double a, double b) { return a > b - 0.002 && a < b + 0.002; };
        return near(colour.red[0], 0.64) && near(colour.red[1], 0.33) &&
               near(colour.green[0], 0.30) && near(colour.green[1], 0.60) &&
               near(colour.blue[0], 0.15) && near(colour.blue[1], 0.06) &&
               srgbCurve(colour.transfer);
    }
    return (colour.primaries == 1 || colour.primaries == 2) && srgbCurve(colour.transfer);
}

void convertToSrgb(const void* source, std::size_t stride, bool sixteenBits,
                   const SourceColour& colour, platform::PixelBuffer& out)
{
    if (!isSrgbLike(colour)) {
        Profile from = sourceProfile(colour);
        // Only RGB profiles are used; a grey or other profile falls through to the plain copy.
        if (from && cmsGetColorSpace(from.get()) == cmsSigRgbData) {
            Profile to(cmsCreate_sRGBProfile());
            // Alpha is copied through. Rows are read at the source stride and written packed at
            // width times 4 bytes.
            Transform transform(
                cmsCreateTransform(from.get(), sixteenBits ? TYPE_RGBA_16 : TYPE_RGBA_8, to.get(),
                                   TYPE_BGRA_8, INTENT_PERCEPTUAL, cmsFLAGS_COPY_ALPHA));
            if (transform) {
                const std::size_t outStride = std::size_t(out.width()) * 4;
                cmsDoTransformLineStride(transform.get(), source, out.data(),
                                         cmsUInt32Number(out.width()),
                                         cmsUInt32Number(out.height()), cmsUInt32Number(stride),
                                         cmsUInt32Number(outStride), 0, 0);
                return;
            }
        }
    }
    copyAsIs(source, stride, sixteenBits, out);
}

} // namespace imaging::formats
