/*
 * Checks that GIF frames loaded for a thumbnail are thinned and packed into small stored pictures
 * while keeping the animation's total length. tenFrames writes a test GIF with colour i % 10 and
 * delay i % 10 + 1 hundredths for frame i. Each case loads it with LoadGIFFramesList, packs it
 * with PackForThumbnail, and compares the delays and the centre colour of each frame.
 */
#include "imaging/ThumbnailGIFFrames.h"

#include "GifWriter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <numeric>

using namespace imaging;

namespace {

// Ten colours, one a frame; frame i is shown for (i + 1) hundredths.
const std::vector<QRgb> kTen = {
    qRgb(255, 0, 0),   qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(0, 255, 255),
    qRgb(255, 0, 255), qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(0, 0, 128),   qRgb(128, 128, 0)};

// Ten frames last 1+2+…+10 = 55 hundredths, which is 550 in the loaded delays; 300 frames repeat
// that cycle 30 times.
QString tenFrames(const testsupport::TempDir& dir, int frames = 10)
{
    std::vector<testsupport::GifFrameSpec> specs;
    for (int i = 0; i < frames; ++i) {
        specs.push_back(testsupport::solidGifFrame(QRect(0, 0, 40, 20), std::uint8_t(i % 10)));
        specs.back().delayHundredths = i % 10 + 1;
    }
    const QByteArray bytes = testsupport::encodeGif(QSize(40, 20), kTen, specs);
    EXPECT_FALSE(bytes.isEmpty());
    return dir.write(QStringLiteral("ten.gif"), bytes);
}

// Samples the centre pixel, so the scaled picture's edges do not affect the colour check.
QRgb middle(const QImage& image)
{
    return image.pixel(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(ThumbnailGIFFrames, ThinnedEvenlyAndPackedTheAnimationKeepsItsLength)
{
    const testsupport::TempDir dir;
    const QString file = tenFrames(dir);
    struct Case
    {
        const char* what;
        std::int64_t heldBytes; // 1: the pictures are streamed while they are made
        int maxFrames;
        std::vector<int> firstFrames;
        std::vector<int> delays;
    };
    // A thinned frame's delay is the sum of the frames it replaces: keeping frames 0, 2, 5 and 7
    // gives 10+20, 30+40+50, 60+70 and 80+90+100 = 30, 120, 130, 270. Asking for one frame still
    // keeps two, 150 and 400.
    const Case cases[] = {
        {"held, thinned", kThumbnailGIFHeldBytes, 4, {0, 2, 5, 7}, {30, 120, 130, 270}},
        {"streamed, thinned", 1, 4, {0, 2, 5, 7}, {30, 120, 130, 270}},
        {"never below two", kThumbnailGIFHeldBytes, 1, {0, 5}, {150, 400}},
        {"short enough",
         kThumbnailGIFHeldBytes,
         64,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto list = LoadGIFFramesList(file, 80, 60, true, true, c.heldBytes);
        ASSERT_TRUE(list);
        // Only a held-bytes limit of 1 makes the list stream its pictures; packing turns both
        // kinds into the same packed list.
        ASSERT_EQ(list->isStreamed(), c.heldBytes == 1);
        list->PackForThumbnail(c.maxFrames);
        EXPECT_TRUE(list->isPacked());
        EXPECT_FALSE(list->isStreamed());
        EXPECT_EQ(list->GIFFrameDelays, c.delays);
        ASSERT_EQ(list->frameCount(), int(c.firstFrames.size()));
        for (int j = 0; j < list->frameCount(); ++j) {
            const QImage picture = list->packedFrame(j).unpack();
            EXPECT_EQ(picture.size(), QSize(80, 60));
            EXPECT_EQ(middle(picture), kTen[std::size_t(c.firstFrames[std::size_t(j)])]) << j;
            // frame() gives the same picture unpacked.
            EXPECT_EQ(list->frame(j).toQImage(), picture) << j;
        }
    }
}

TEST(ThumbnailGIFFrames, ALongAnimationStaysSmall)
{
    const testsupport::TempDir dir;
    const QString file = tenFrames(dir, 300);
    const auto list = LoadThumbnailGIFFrames(file, 160, 120);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->frameCount(), kMaxThumbnailGIFFrames);
    // Thinning 300 frames down to kMaxThumbnailGIFFrames must still total 30 × 550.
    EXPECT_EQ(std::accumulate(list->GIFFrameDelays.begin(), list->GIFFrameDelays.end(), 0),
              30 * 550);
    EXPECT_EQ(list->packedFrame(0).size(), QSize(160, 120));
    // Packed solid frames must take under a quarter of the bytes of raw 32-bit pictures.
    EXPECT_LT(list->pictureBytes(), std::int64_t(kMaxThumbnailGIFFrames) * 160 * 120 * 4 / 4);
}
