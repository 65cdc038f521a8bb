/*
 * Tests PackedImage, which packs a QImage either losslessly as Lz4 or as JPEG with its alpha kept
 * exact. It also tests CompressedImageStore, which keeps packed pictures in numbered slots and
 * hands out pixmaps through a cache limited in bytes. Two synthetic pictures drive both tests. The
 * first is a flat caption that must come back exactly. The second is a noisy photograph with a
 * translucent border, whose colours may change slightly but whose alpha may not. meanColourError
 * measures the lossy colours only on opaque pixels, and sameTranslucency requires exact alpha
 * everywhere and exact colour wherever a pixel is partly transparent.
 */
#include "platform/widgets/CompressedImageStore.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

using platform::CompressedImageStore;
using platform::PackedImage;

namespace {

// A thumbnail-like picture: a noisy photograph of 131 x 98 pixels with a
// soft dark border of partial alpha on a transparent 160 x 120 canvas.
QImage photoThumbnail(int seed)
{
    QImage image(160, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // A linear congruential generator seeded by the picture number makes each thumbnail
    // reproducible and different for each seed.
    unsigned state = 12345u + unsigned(seed);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            // The photo covers x 9..139 and y 9..106, which is 131 x 98. The shadow frame reaches
            // 5 pixels beyond it on the left and top, 10 on the right and 8 at the bottom.
            const bool photo = x >= 9 && x < 140 && y >= 9 && y < 107;
            // Shadow alpha is 20 + (x+y)%90, so 20..109 and always translucent. Every pixel
            // outside the frame stays fully transparent.
            const bool shadow = x >= 4 && x < 150 && y >= 4 && y < 115;
            state = state * 1103515245u + 12345u;
            // state >> 27 keeps the top five bits, 0..31, so noise runs from -16 to 15.
            const int noise = int(state >> 27) - 16;
            if (photo)
                image.setPixel(x, y,
                               qRgba(std::clamp(128 + int(90 * std::sin(x * 0.07 + seed)) + noise,
                                                0, 255),
                                     std::clamp(x + noise, 0, 255), std::clamp(2 * y + noise, 0, 255),
                                     255));
            else if (shadow)
                image.setPixel(x, y, qRgba(60, 30, 10, 20 + (x + y) % 90));
        }
    return image;
}

// A placeholder-like picture: a short text on transparent pixels.
QImage captionPicture()
{
    QImage image(160, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // A pen of alpha 0x44 on a transparent canvas keeps every drawn pixel translucent.
    p.setPen(QColor(0x22, 0x22, 0x22, 0x44));
    p.drawText(image.rect(), Qt::AlignCenter, QStringLiteral(" Generating..."));
    return image;
}

// The mean difference of the opaque pixels' channels.
double meanColourError(const QImage& a, const QImage& b)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Translucent pixels are skipped here because sameTranslucency checks them exactly.
            if (qAlpha(p) < 255)
                continue;
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
            n += 3;
        }
    // With no opaque pixels the result is 0 instead of a division by zero.
    return n ? sum / n : 0;
}

// Same alpha everywhere, and the same colours where a pixel is translucent.
::testing::AssertionResult sameTranslucency(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Fully transparent pixels are exempt from the colour check.
            if (qAlpha(p) != qAlpha(q) || (qAlpha(p) > 0 && qAlpha(p) < 255 && p != q))
                return ::testing::AssertionFailure()
                       << "at " << x << "," << y << ": " << std::hex << p << " != " << q;
        }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(PackedImage, FlatPicturesStayExactAndPhotographsShrinkWithTheirAlphaIntact)
{
    const QImage caption = captionPicture();
    const PackedImage packedCaption = PackedImage::pack(caption);
    EXPECT_EQ(packedCaption.codec(), PackedImage::Codec::Lz4);
    EXPECT_EQ(packedCaption.unpack(), caption);
    // The caption must pack below a quarter of its 76,800 raw bytes, that is, below 19,200.
    EXPECT_LT(packedCaption.byteSize(), 160u * 120 * 4 / 4);

    const QImage photo = photoThumbnail(1);
    const PackedImage packedPhoto = PackedImage::pack(photo);
    EXPECT_EQ(packedPhoto.codec(), PackedImage::Codec::Jpeg);
    const QImage back = packedPhoto.unpack();
    ASSERT_EQ(back.size(), photo.size());
    EXPECT_TRUE(sameTranslucency(back, photo));
    // A mean error under 8 levels per opaque channel allows JPEG loss but catches a wrong or
    // shifted picture.
    EXPECT_LT(meanColourError(back, photo), 8);
    // A 50,000-entry list may hold at most about 20 KB a thumbnail.
    EXPECT_LT(packedPhoto.byteSize(), 20u * 1024);

    // Mostly translucent: the colours go into the JPEG, the alpha stays exact.
    QImage veiled = photo;
    for (int y = 0; y < veiled.height(); ++y)
        for (int x = 0; x < veiled.width(); ++x)
            veiled.setPixel(x, y, (veiled.pixel(x, y) & 0xFFFFFF) | QRgb(1 + (x * 7 + y) % 200) << 24);
    const PackedImage packedVeiled = PackedImage::pack(veiled);
    EXPECT_EQ(packedVeiled.codec(), PackedImage::Codec::Jpeg);
    EXPECT_LT(packedVeiled.byteSize(), 20u * 1024);
    const QImage veiledBack = packedVeiled.unpack();
    ASSERT_EQ(veiledBack.size(), veiled.size());
    // A step of 97 across the 19,200 pixels visits every row and changing columns without a full
    // scan.
    for (int i = 0; i < 160 * 120; i += 97)
        ASSERT_EQ(qAlpha(veiledBack.pixel(i % 160, i / 160)), qAlpha(veiled.pixel(i % 160, i / 160)));

    EXPECT_TRUE(PackedImage::pack(QImage()).isNull());
    EXPECT_TRUE(PackedImage().unpack().isNull());
    // Packing the same picture again gives a new id, so ids do not identify content.
    EXPECT_NE(PackedImage::pack(caption).id(), packedCaption.id());
}

TEST(CompressedImageStore, SlotsKeepTheirNumbersAndPicturesUntilCleared)
{
    // A cache of two thumbnails: pictures must come back right after they
    // were evicted and unpacked again.
    CompressedImageStore store(QSize(160, 120), 2 * 160 * 120 * 4);
    const PackedImage placeholder = PackedImage::pack(captionPicture());
    // Slots are numbered in the order they are added, starting at 0.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(store.add(placeholder), i);
    // An equal cacheKey means one shared QPixmap rather than a copy for each slot.
    EXPECT_EQ(store.pixmap(0).cacheKey(), store.pixmap(5).cacheKey())
        << "slots holding one picture share its pixmap";

    std::vector<QImage> photos;
    for (int i = 0; i < 4; ++i) {
        photos.push_back(photoThumbnail(i));
        // Slots 1..4 get photos, while 0 and 5 keep the placeholder.
        ASSERT_TRUE(store.replace(i + 1, photos.back()));
    }
    // Slot 6 with a count of 6, and any negative slot, are rejected.
    EXPECT_FALSE(store.replace(6, photos.front()));
    EXPECT_FALSE(store.replace(-1, photos.front()));
    EXPECT_TRUE(store.pixmap(6).isNull());

    // The cache holds two decoded pictures and there are four photos. Asking for slots 1..4 in
    // turn forces each one to be evicted, so the second round unpacks each of them again.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            store.pixmap(i + 1);
            // Asked again: now from the cache.
            const QImage shown = store.pixmap(i + 1).toImage().convertToFormat(QImage::Format_ARGB32);
            // Pixel 0,0 lies outside the shadow frame, so it must come back as 0, fully
            // transparent.
            EXPECT_EQ(shown.pixel(0, 0), 0u);
            EXPECT_LT(meanColourError(shown, photos[size_t(i)]), 8);
        }
    // The placeholder slot still yields the exact caption after the photos have cycled through the
    // cache.
    EXPECT_EQ(store.image(5).unpack(), captionPicture());

    store.clear();
    EXPECT_EQ(store.count(), 0);
    EXPECT_TRUE(store.pixmap(0).isNull());
    // After clear the numbering restarts at 0, and the image size given at construction is kept.
    EXPECT_EQ(store.add(placeholder), 0);
    EXPECT_EQ(store.imageSize(), QSize(160, 120));
}
