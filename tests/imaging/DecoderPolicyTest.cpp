#include "imaging/DecoderPolicy.h"

#include "TestPictures.h"
#include "TestSupport.h"
#include "imaging/FreeImageLoader.h"

#include <gtest/gtest.h>

using testpictures::encoded;
using testpictures::gradient;
using testpictures::withOrientation;

namespace {

// Each caller asks for its own scale through the one chain: the
// thumbnails' longer side at reductions by powers of two, the viewer's
// covered size at any n/8; JPEGs bring their orientation with them.
TEST(DecoderPolicy, AJpegComesAtTheScaleItsCallerAsksFor)
{
    testsupport::TempDir dir;
    const QString file = dir.write(QStringLiteral("p.jpg"),
                                   withOrientation(encoded(gradient(1600, 1200), "JPEG", 90), 6));
    const struct
    {
        const char* name;
        imaging::DecodeScale scale;
        QSize expected;
    } cases[] = {
        {"longer side 160: 1/8", {160, {}}, {200, 150}},
        {"longer side 500: 1/2", {500, {}}, {800, 600}},
        {"in full", {0, {}}, {1600, 1200}},
        {"covering 400 x 300: 2/8", {0, [](QSize) { return QSize(400, 300); }}, {400, 300}},
        {"covering 700 x 500: 4/8", {160, [](QSize) { return QSize(700, 500); }}, {800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = imaging::decodePicture({file, c.scale, nullptr});
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->bitmap.size(), c.expected);
        EXPECT_EQ(decoded->orientation, 6);
    }
}

TEST(DecoderPolicy, OtherPicturesComeInFullAndACancelledRequestGivesNothing)
{
    testsupport::TempDir dir;
    const QString png = dir.write(QStringLiteral("p.png"), encoded(gradient(300, 200), "PNG"));
    const auto decoded = imaging::decodePicture({png, {100, {}}, nullptr});
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->bitmap.size(), QSize(300, 200));
    EXPECT_EQ(decoded->bitmap.pixel(0, 0), platform::color32(255, 255, 255));
    EXPECT_FALSE(decoded->orientation) << "read from the file by the caller";

    const std::atomic<bool> cancelled{true};
    EXPECT_FALSE(imaging::decodePicture({png, {}, &cancelled}));
    EXPECT_FALSE(imaging::decodePicture({dir.file(QStringLiteral("missing.png")), {}, nullptr}));
}

TEST(DecoderPolicy, TheDetailsComeFromTheDecoderThatTellsThem)
{
    testsupport::TempDir dir;
    const QString png = dir.write(QStringLiteral("p.png"), encoded(gradient(300, 200), "PNG"));
    imaging::UnloadFreeImageLibrary();
    EXPECT_FALSE(imaging::readPictureInfo({png, {120, {}}, nullptr}));
    ASSERT_TRUE(imaging::LoadFreeImageLibrary());
    const auto info = imaging::readPictureInfo({png, {120, {}}, nullptr});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, 13) << "PNG";
    EXPECT_EQ(info->size, QSize(300, 200));
    EXPECT_EQ(info->bitsPerPixel, 24) << "RGB, no alpha";
}

} // namespace
