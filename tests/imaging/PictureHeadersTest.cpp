/*
 * Checks readPictureHeader against crafted headers from hostile::headers(). Each listed format
 * needs its own reader and must report the size it was built with, both at 64 x 32 and at its
 * largest square. Any shortened prefix must give either nothing or that same size. Format 2 is
 * left to Qt and gives nothing. A second test builds files whose later fields contradict the
 * header box and expects the larger size.
 */
#include "imaging/PictureHeaders.h"

#include "HostileHeaders.h"

#include <gtest/gtest.h>

using namespace imaging;

TEST(PictureHeaders, SizesAreReadFromEachFormatsOwnFields)
{
    for (const hostile::Header& h : hostile::headers()) {
        SCOPED_TRACE(h.name);
        EXPECT_TRUE(needsOwnHeaderReader(h.format));
        for (const QSize size : {QSize(64, 32), QSize(int(h.largest), int(h.largest))}) {
            const auto read = readPictureHeader(h.format, h.make(size.width(), size.height()));
            ASSERT_TRUE(read.has_value());
            EXPECT_EQ(read->size, size);
            EXPECT_GE(read->bitsPerPixel, 8);
        }
        // Cut short anywhere, a header reads as nothing rather than as garbage.
        const QByteArray whole = h.make(64, 32);
        // Prefixes run from empty up to the whole header less two bytes. One that still holds the
        // size fields may read, and then it must give 64 x 32.
        for (qsizetype n = 0; n + 1 < whole.size(); ++n) {
            const auto read = readPictureHeader(h.format, whole.left(n));
            if (read) {
                EXPECT_EQ(read->size, QSize(64, 32)) << "cut at " << n;
            }
        }
    }
    EXPECT_FALSE(needsOwnHeaderReader(2)); // JPEG: Qt reads its header
    EXPECT_FALSE(readPictureHeader(2, hostile::headers().front().make(1, 1)));
}

// The decoder trusts another field than the header box: the larger counts.
TEST(PictureHeaders, AContradictingSecondSizeWins)
{
    const QByteArray jp2 =
        hostile::box("jp2h", hostile::box("ihdr", hostile::be(32, 4) + hostile::be(64, 4) +
                                                      hostile::be(3, 2) + QByteArray(4, 0))) +
        hostile::box("jp2c", hostile::codestream(100000, 100000));
    EXPECT_EQ(readPictureHeader(31, jp2)->size, QSize(100000, 100000));

    const QByteArray pict = hostile::be(0, 2) + hostile::be(0, 4) + hostile::be(30000, 2) +
                            hostile::be(30000, 2) + QByteArray(504, 0) + QByteArray(4, 0) +
                            hostile::be(32, 2) + hostile::be(64, 2);
    EXPECT_EQ(readPictureHeader(33, pict)->size, QSize(30000, 30000));
}
