/*
 * Tests `stretchTransfer`, which resizes a source bitmap into a destination rectangle with an
 * optional resampling kernel. The parameterised suite runs every kernel numbered 1 to 14 through
 * one set of checks. A flat picture must stay flat and the channel means must be kept. Values must
 * be clipped to their range, reduction must not alias, and transparent colour must not bleed.
 * Further tests check kernel numbering, that threading leaves the result unchanged, clipping,
 * nearest-pixel sampling without a kernel, and blending.
 */
#include "platform/bitmap32/Resample.h"

#include "platform/bitmap32/Bitmap32.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace platform;

namespace {

struct Scale
{
    int sw, sh, dw, dh;
};

// Enlargements, reductions (mild and strong) and one that reduces one way
// and enlarges the other.
const Scale kScales[] = {
    {64, 48, 160, 120}, {64, 48, 91, 67}, {160, 120, 64, 48}, {199, 149, 23, 17}, {50, 40, 17, 131},
};

// Resizes `src` to fill a new w×h bitmap in opaque mode at full master alpha. A null kernel passes
// a null filter, which selects nearest-pixel sampling.
Bitmap32 resized(const Bitmap32& src, int w, int h, const Kernel* kernel, int threads = 1)
{
    Bitmap32 dst(w, h);
    const ResampleFilter filter = kernel ? ResampleFilter::fromKernel(*kernel) : ResampleFilter{};
    stretchTransfer(dst, dst.boundsRect(), src, kernel ? &filter : nullptr, DrawMode::Opaque, 255,
                    threads);
    return dst;
}

// Fills a bitmap with opaque pixels of seeded random colour, so every run gets the same picture.
Bitmap32 noise(int w, int h, unsigned seed)
{
    Bitmap32 b(w, h);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.setPixel(x, y, color32(byte(rng), byte(rng), byte(rng)));
    return b;
}

// Mean of the channel at bit `shift` over all pixels: 0 is blue, 8 green, 16 red and 24 alpha, as
// in the byte order test of `Bitmap32`.
double channelMean(const Bitmap32& b, int shift)
{
    double sum = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            sum += (b.pixel(x, y) >> shift) & 0xFF;
    return sum / (double(b.width()) * b.height());
}

class KernelInvariants : public ::testing::TestWithParam<int>
{
protected:
    const Kernel* kernel() const { return kernelByNumber(GetParam()); }
};

TEST_P(KernelInvariants, FlatPictureStaysFlat)
{
    // One opaque and one half-transparent colour, so flat alpha must survive too.
    for (const Color32 colour : {color32(200, 100, 30), color32(10, 250, 128, 128)}) {
        for (const Scale& s : kScales) {
            SCOPED_TRACE(testing::Message() << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh
                                            << " colour " << std::hex << colour);
            Bitmap32 src(s.sw, s.sh);
            src.clear(colour);
            const Bitmap32 out = resized(src, s.dw, s.dh, kernel());
            int wrong = 0;
            for (int y = 0; y < out.height(); ++y)
                for (int x = 0; x < out.width(); ++x)
                    wrong += out.pixel(x, y) != colour;
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_P(KernelInvariants, MeanIsKept)
{
    for (const Scale& s : kScales) {
        SCOPED_TRACE(testing::Message() << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh);
        const Bitmap32 src = noise(s.sw, s.sh, 7);
        const Bitmap32 out = resized(src, s.dw, s.dh, kernel());
        for (const int shift : {0, 8, 16})
            EXPECT_NEAR(channelMean(out, shift), channelMean(src, shift), 1.0) << "shift " << shift;
        EXPECT_EQ(channelMean(out, 24), 255.0);
    }
}

// A black-to-white step: kernels with negative lobes overshoot on both sides
// of the edge, and the overshoot must be clipped, not wrapped around.
TEST_P(KernelInvariants, ValuesStayInTheirRange)
{
    for (const Scale& s : kScales) {
        SCOPED_TRACE(testing::Message() << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh);
        Bitmap32 src(s.sw, s.sh);
        src.clear(color32(0, 0, 0));
        for (int y = 0; y < s.sh; ++y)
            for (int x = s.sw / 2; x < s.sw; ++x)
                src.setPixel(x, y, color32(255, 255, 255));
        const Bitmap32 out = resized(src, s.dw, s.dh, kernel());
        // The step sits at half the width in the output. Pixels within 1.5 of it may take any
        // value, and those further out must keep their side's half of the range, which a value
        // wrapped past 0 or 255 would break.
        const double edge = s.dw / 2.0;
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                const int v = redOf(out.pixel(x, y));
                if (x + 1.5 < edge) {
                    ASSERT_LT(v, 128) << "at " << x << "," << y;
                } else if (x - 1.5 > edge) {
                    ASSERT_GT(v, 127) << "at " << x << "," << y;
                }
            }
        }
    }
}

// Reducing one-pixel stripes by a non-whole factor: a kernel that is not
// widened samples the stripes and gives a strong beat pattern; a widened one
// averages them into near grey.
TEST_P(KernelInvariants, ReductionDoesNotAlias)
{
    Bitmap32 src(330, 8);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, x % 2 ? color32(255, 255, 255) : color32(0, 0, 0));
    // 330 to 100 is a factor of 3.3, so the stripes do not line up with the output pixels.
    const Bitmap32 out = resized(src, 100, 8, kernel());
    int worst = 0;
    // Two columns at each end are skipped, so edge handling does not count. The box kernel is
    // allowed a deviation from grey of 45, and every other kernel 12.
    for (int x = 2; x < out.width() - 2; ++x)
        worst = std::max(worst, std::abs(redOf(out.pixel(x, 4)) - 128));
    EXPECT_LE(worst, GetParam() == int(KernelType::Box) ? 45 : 12);
}

// Pixels with alpha 0 lend no colour: an opaque red half next to a
// transparent green half never turns greenish.
TEST_P(KernelInvariants, TransparentColourDoesNotBleed)
{
    for (const Scale& s : kScales) {
        SCOPED_TRACE(testing::Message() << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh);
        Bitmap32 src(s.sw, s.sh);
        src.clear(color32(0, 255, 0, 0));
        for (int y = 0; y < s.sh; ++y)
            for (int x = 0; x < s.sw / 2; ++x)
                src.setPixel(x, y, color32(255, 0, 0));
        const Bitmap32 out = resized(src, s.dw, s.dh, kernel());
        for (int y = 0; y < out.height(); ++y) {
            for (int x = 0; x < out.width(); ++x) {
                if (alphaOf(out.pixel(x, y)) > 0) {
                    ASSERT_EQ(greenOf(out.pixel(x, y)), 0) << "at " << x << "," << y;
                }
            }
        }
    }
}

// `Range(1, 15)` yields 1 to 14, and each instance is named after its kernel.
INSTANTIATE_TEST_SUITE_P(AllKernels, KernelInvariants, ::testing::Range(1, 15),
                         [](const auto& info) {
                             return std::string(kernelByNumber(info.param)->name);
                         });

TEST(Kernels, NumbersOutsideOneToFourteenSelectNothing)
{
    for (const int n : {-1, 0, 15, 100})
        EXPECT_EQ(kernelByNumber(n), nullptr) << n;
    for (int n = 1; n <= 14; ++n) {
        ASSERT_NE(kernelByNumber(n), nullptr);
        EXPECT_EQ(int(kernelByNumber(n)->type), n);
    }
    EXPECT_EQ(kernelByNumber(8)->type, KernelType::Lanczos);
    EXPECT_EQ(kernelByNumber(2)->type, KernelType::Linear);
}

TEST(StretchTransfer, ThreadsGiveTheSameResultAsOneThread)
{
    const Bitmap32 src = noise(700, 500, 3);
    const Kernel* lanczos = kernelByNumber(8);
    for (const Scale s : {Scale{700, 500, 263, 171}, Scale{700, 500, 1111, 777}}) {
        const Bitmap32 one = resized(src, s.dw, s.dh, lanczos, 1);
        const Bitmap32 three = resized(src, s.dw, s.dh, lanczos, 3);
        // Splitting the work over three threads must give bit-for-bit the same pixels, for a
        // reduction and for an enlargement.
        EXPECT_TRUE(std::equal(one.bits(), one.bits() + s.dw * s.dh, three.bits()))
            << s.dw << "x" << s.dh;
    }
}

// Drawing into a rectangle that hangs over the destination's edges gives
// the same pixels as the visible part of a draw into a bitmap that holds the
// whole rectangle.
TEST(StretchTransfer, ClippedRectangleMatchesTheWholeDraw)
{
    const Bitmap32 src = noise(90, 70, 5);
    const ResampleFilter filter = ResampleFilter::fromKernel(*kernelByNumber(8));
    // The rectangle starts 13 pixels left and 7 above the 60×30 destination, so destination pixel
    // (x, y) matches pixel (x+13, y+7) of the whole draw.
    const QRect rect(-13, -7, 150, 41);

    Bitmap32 whole(rect.size().width(), rect.size().height());
    stretchTransfer(whole, whole.boundsRect(), src, &filter, DrawMode::Opaque, 255);
    Bitmap32 clipped(60, 30);
    stretchTransfer(clipped, rect, src, &filter, DrawMode::Opaque, 255);
    for (int y = 0; y < clipped.height(); ++y)
        for (int x = 0; x < clipped.width(); ++x)
            ASSERT_EQ(clipped.pixel(x, y), whole.pixel(x - rect.left(), y - rect.top()))
                << x << "," << y;
}

TEST(StretchTransfer, WithoutKernelTakesTheNearestPixel)
{
    Bitmap32 src(2, 2);
    const Color32 c[4] = {color32(255, 0, 0), color32(0, 255, 0), color32(0, 0, 255),
                          color32(9, 9, 9, 9)};
    for (int i = 0; i < 4; ++i)
        src.setPixel(i % 2, i / 2, c[i]);
    // Each source pixel covers a 2×3 block of the 4×6 output, so pixel (x, y) takes source index
    // (y/3)×2 + x/2.
    const Bitmap32 out = resized(src, 4, 6, nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(out.pixel(x, y), c[(y / 3) * 2 + x / 2]) << x << "," << y;
}

TEST(StretchTransfer, BlendModeCompositesOverTheDestination)
{
    Bitmap32 src(4, 4);
    src.clear(color32(255, 255, 255, 255));
    Bitmap32 dst(8, 8);
    dst.clear(color32(0, 0, 0));
    const ResampleFilter filter = ResampleFilter::fromKernel(*kernelByNumber(2));
    // Opaque white at master 128 over black, stretched into the top half, gives grey 128. The
    // bottom half, outside the rectangle, stays black.
    stretchTransfer(dst, QRect(0, 0, 8, 4), src, &filter, DrawMode::Blend, 128);
    EXPECT_EQ(dst.pixel(3, 1), color32(128, 128, 128));
    EXPECT_EQ(dst.pixel(3, 6), color32(0, 0, 0));
}

} // namespace
