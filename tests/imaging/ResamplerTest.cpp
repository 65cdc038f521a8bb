/*
 * Exercises the 32-bit bitmap helpers: FitSizeKeepAspect's fitted sizes, SetBitmap32Resampler's
 * kernel numbers, ResizeBitmap32's sizing, centring and nearest-pixel fallback, copying into a
 * Bitmap32, and two pixel backends. The picture tests build flat-coloured sources, resize or copy
 * them, then compare size and every pixel exactly, expecting a flat colour to stay exact. The
 * backend tests hand a pixel buffer from one bitmap to another. With glibc's perturbation switched
 * on by MarkedAllocations, they also tell uncleared memory from cleared memory.
 */
#include "imaging/GR32_BackendRelease.h"
#include "imaging/GR32_MemoryBackendNoInit.h"
#include "imaging/GR32_Resampler.h"
#include "imaging/GR32_SetResampler.h"
#include "imaging/GR32_TBitmap.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <malloc.h>

using namespace imaging;
using platform::Bitmap32;
using platform::color32;

namespace {

// Returns a w x h bitmap cleared to c, so every source pixel is the same and resized pixels can be
// compared exactly.
Bitmap32 filled(int w, int h, platform::Color32 c)
{
    Bitmap32 b(w, h);
    b.clear(c);
    return b;
}

TEST(FitSizeKeepAspect, Examples)
{
    struct Case
    {
        int sw, sh;
        bool dontEnlarge;
        int w, h, ew, eh;
    };
    // Worked case, 4000 x 3000 into 138 x 98: the factor is min(138/4000, 98/3000) = 0.0327,
    // giving 130.7 x 98, rounded to 131 x 98. With dontEnlarge, a source is kept as it is only
    // when it fits on both sides.
    const Case cases[] = {
        {300, 200, false, 138, 98, 138, 92},   // f = 0.46
        {4000, 3000, false, 138, 98, 131, 98}, // f = 98 / 3000
        {100, 50, true, 138, 98, 100, 50},     // smaller both ways: kept
        {100, 50, false, 138, 98, 138, 69},    // enlarged
        {300, 50, true, 138, 98, 138, 23},     // wider, not taller: reduced to the width
        {10, 1, false, 25, 25, 25, 2},         // 2.5 rounds to even
        {2, 1, false, 3, 3, 3, 2},             // 1.5 rounds to even
        {0, 10, false, 138, 98, 0, 0},         // no picture
    };
    for (const Case& c : cases) {
        int w = c.w;
        int h = c.h;
        FitSizeKeepAspect(c.sw, c.sh, c.dontEnlarge, w, h);
        EXPECT_EQ(QSize(w, h), QSize(c.ew, c.eh)) << c.sw << "x" << c.sh << " into " << c.w << "x"
                                                  << c.h << " dontEnlarge " << c.dontEnlarge;
    }
}

TEST(SetBitmap32Resampler, OnlyNumbersOneToFourteenChooseAKernel)
{
    Bitmap32 b;
    // Kernel 8 is set first so that the failing numbers below can be seen to leave it unchanged;
    // the check expects 8 to be Lanczos.
    ASSERT_TRUE(SetBitmap32Resampler(b, 8));
    for (const int n : {0, 15, -3}) {
        EXPECT_FALSE(SetBitmap32Resampler(b, n)) << n;
        EXPECT_EQ(b.resampler()->type, platform::KernelType::Lanczos) << n;
    }
    for (int n = 1; n <= 14; ++n) {
        EXPECT_TRUE(SetBitmap32Resampler(b, n));
        EXPECT_EQ(int(b.resampler()->type), n);
    }
}

TEST(ResizeBitmap32, SizesAndPlacement)
{
    const platform::Color32 red = color32(255, 0, 0);
    const platform::Color32 fill = color32(0, 0, 0, 0);
    struct Case
    {
        const char* name;
        QSize source, target;
        bool keepAspect, dontEnlarge, strict;
        QSize result;
        QRect picture; // where the picture lands in the result
    };
    // Strict cases keep the asked size and centre the picture in the fill. 300 x 200 fits as 138 x
    // 92 and sits (98 - 92) / 2 = 3 rows down. 40 x 30, kept small, sits at ((138 - 40) / 2, (98 -
    // 30) / 2) = (49, 34). 276 x 50 halves to 138 x 25 because only its width is too large.
    const Case cases[] = {
        {"stretched", {300, 200}, {138, 98}, false, false, false, {138, 98}, {0, 0, 138, 98}},
        {"fitted", {300, 200}, {138, 98}, true, false, false, {138, 92}, {0, 0, 138, 92}},
        {"fitted, strict", {300, 200}, {138, 98}, true, false, true, {138, 98}, {0, 3, 138, 92}},
        {"small kept", {40, 30}, {138, 98}, true, true, false, {40, 30}, {0, 0, 40, 30}},
        {"small kept, strict", {40, 30}, {138, 98}, true, true, true, {138, 98}, {49, 34, 40, 30}},
        {"wider not taller", {276, 50}, {138, 98}, true, true, false, {138, 25}, {0, 0, 138, 25}},
        {"enlarged", {40, 30}, {138, 98}, true, false, false, {131, 98}, {0, 0, 131, 98}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bitmap32 src = filled(c.source.width(), c.source.height(), red);
        Bitmap32 dst;
        ASSERT_TRUE(ResizeBitmap32(src, c.target.width(), c.target.height(), dst, c.keepAspect,
                                   c.dontEnlarge, c.strict, 8, fill));
        ASSERT_EQ(dst.size(), c.result);
        // Every pixel must be exactly red inside the picture rectangle and exactly the transparent
        // fill outside it.
        for (int y = 0; y < dst.height(); ++y)
            for (int x = 0; x < dst.width(); ++x)
                ASSERT_EQ(dst.pixel(x, y), c.picture.contains(x, y) ? red : fill) << x << "," << y;
    }
}

TEST(ResizeBitmap32, CopiesWithoutResamplingAndMayWorkInPlace)
{
    Bitmap32 src(3, 2);
    for (int i = 0; i < 6; ++i)
        src.bits()[i] = color32(i * 40, 255 - i * 40, i, 100 + i);
    Bitmap32 same;
    ASSERT_TRUE(ResizeBitmap32(src, 3, 2, same, false, false, false, 8, 0));
    EXPECT_TRUE(std::equal(src.bits(), src.bits() + 6, same.bits()));

    Bitmap32 b = filled(64, 48, color32(10, 20, 30));
    // Source and destination are the same bitmap; the result must still hold the flat colour at
    // its last pixel.
    ASSERT_TRUE(ResizeBitmap32(b, 16, 12, b, true, false, false, 8, 0));
    EXPECT_EQ(b.size(), QSize(16, 12));
    EXPECT_EQ(b.pixel(15, 11), color32(10, 20, 30));
}

TEST(ResizeBitmap32, UnknownKernelTakesTheNearestPixelAndBadSizesFail)
{
    Bitmap32 src(2, 1);
    src.setPixel(0, 0, color32(255, 0, 0));
    src.setPixel(1, 0, color32(0, 0, 255));
    Bitmap32 dst;
    // Kernel number 0 is outside 1 to 14, yet the resize succeeds by repeating pixels: scaling 2
    // to 4 wide, output x 1 still takes source 0 and x 2 takes source 1.
    ASSERT_TRUE(ResizeBitmap32(src, 4, 1, dst, false, false, false, 0, 0));
    EXPECT_EQ(dst.pixel(1, 0), color32(255, 0, 0));
    EXPECT_EQ(dst.pixel(2, 0), color32(0, 0, 255));

    // A zero width fails and leaves dst as the previous call made it, 4 x 1.
    EXPECT_FALSE(ResizeBitmap32(src, 0, 5, dst, false, false, false, 8, 0));
    EXPECT_EQ(dst.size(), QSize(4, 1));
}

// An empty source still gives a picture of the asked size in the fill
// colour, so that lists of pictures keep their positions.
TEST(ResizeBitmap32, EmptySourceGivesTheFillColour)
{
    const Bitmap32 empty;
    Bitmap32 dst;
    // The expected pixel value 0 is the fill colour passed as the last argument.
    ASSERT_TRUE(ResizeBitmapToBitmap32(empty, 24, 24, dst, false, false, false, 8, 0));
    EXPECT_EQ(dst.size(), QSize(24, 24));
    EXPECT_EQ(dst.pixel(12, 12), 0u);
}

TEST(CopyBitmapToBitmap32, KeepsAlphaAndRefusesAnEmptySource)
{
    QImage image(2, 2, QImage::Format_ARGB32);
    image.fill(qRgba(255, 0, 0, 77));
    Bitmap32 dst = filled(1, 1, color32(1, 1, 1));
    // dst starts at 1 x 1 and must take the image's 2 x 2 size, with red at alpha 77 unchanged.
    ASSERT_TRUE(CopyBitmapToBitmap32(image, dst));
    EXPECT_EQ(dst.pixel(1, 1), color32(255, 0, 0, 77));

    Bitmap32 copy;
    ASSERT_TRUE(CopyBitmapToBitmap32(dst, copy));
    EXPECT_EQ(copy.pixel(1, 1), color32(255, 0, 0, 77));

    EXPECT_FALSE(CopyBitmapToBitmap32(QImage(), copy));
    EXPECT_FALSE(CopyBitmapToBitmap32(Bitmap32(), copy));
    EXPECT_EQ(copy.size(), QSize(2, 2));
}

TEST(Backends, ReleaseHandsThePixelsOverWithoutACopy)
{
    auto backend = std::make_unique<TGDIReleaseBackend>();
    TGDIReleaseBackend* release = backend.get();
    Bitmap32 thumb(std::move(backend));
    thumb.setSize(8, 6);
    thumb.clear(color32(1, 2, 3));
    const platform::Color32* pixels = thumb.bits();

    // ReleaseHandle takes the pixel buffer out of the bitmap. The bitmap becomes empty, and the
    // handle keeps the same address and size, which adoptSurface then gives to another bitmap.
    platform::PixelBuffer handle = release->ReleaseHandle();
    EXPECT_TRUE(thumb.empty());
    EXPECT_EQ(handle.data(), pixels);
    EXPECT_EQ(QSize(handle.width(), handle.height()), QSize(8, 6));

    Bitmap32 owner;
    owner.backend().adoptSurface(std::move(handle));
    EXPECT_EQ(owner.bits(), pixels);
    EXPECT_EQ(owner.pixel(7, 5), color32(1, 2, 3));
}

// While it lives, the C library's allocator fills every fresh block with
// the complement of `mark` (glibc's M_PERTURB), so that memory nobody
// cleared can be told from memory set to 0.
class MarkedAllocations
{
public:
    // m_set records whether mallopt accepted M_PERTURB. m_active additionally needs a fresh probe
    // block whose first byte is the complement of mark, so a caller can skip when fresh memory is
    // not marked.
    explicit MarkedAllocations(int mark) : m_set(mallopt(M_PERTURB, mark) == 1)
    {
        // A sanitizer's allocator may accept the setting and ignore it.
        if (void* probe = std::aligned_alloc(64, 1024)) {
            unsigned char first;
            std::memcpy(&first, probe, 1);
            m_active = m_set && first == static_cast<unsigned char>(~mark);
            std::free(probe);
        }
    }
    ~MarkedAllocations()
    {
        if (m_set)
            mallopt(M_PERTURB, 0);
    }
    MarkedAllocations(const MarkedAllocations&) = delete;
    MarkedAllocations& operator=(const MarkedAllocations&) = delete;
    bool active() const { return m_active; }

private:
    bool m_set;
    bool m_active = false;
};

TEST(Backends, NoInitBackendGivesRoomOfTheAskedSize)
{
    Bitmap32 b(std::make_unique<TMemoryBackendNoInit>());
    b.setSize(5, 3);
    EXPECT_EQ(b.size(), QSize(5, 3));
    EXPECT_NE(b.bits(), nullptr);
    b.setSize(0, 3);
    EXPECT_TRUE(b.empty());

    // Sizing asks for cleared room; this backend leaves it as it comes.
    const MarkedAllocations marked(0x5A);
    // With mark 0x5A, fresh blocks hold 0xA5 bytes. A first word of 0xA5A5A5A5 therefore shows
    // memory this backend never wrote, while the plain backend must read 0.
    if (!marked.active())
        GTEST_SKIP() << "this allocator (a sanitizer's?) cannot mark fresh memory";
    const auto firstWord = [](const Bitmap32& bitmap) {
        std::uint32_t word;
        std::memcpy(&word, bitmap.bits(), sizeof word);
        return word;
    };
    Bitmap32 plain;
    plain.setSize(16, 16);
    ASSERT_EQ(firstWord(plain), 0u) << "the plain backend clears";
    b.setSize(16, 16);
    EXPECT_EQ(firstWord(b), 0xA5A5A5A5u);
}

} // namespace
