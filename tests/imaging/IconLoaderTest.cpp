#include "TestPictures.h"
#include "TestSupport.h"
#include "imaging/FreeImageLoader.h"
#include "imaging/IconLoaderGR32FIHQ.h"

#include <gtest/gtest.h>

using namespace imaging;
using platform::alphaOf;

namespace {

// With and without FreeImage the icon is decoded with its alpha and
// resampled to the list's size; one that cannot be read is a transparent
// picture of that size.
TEST(LoadButtonIcon, ResampledToTheListSizeWithItsAlpha)
{
    testsupport::TempDir dir;
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(qRgba(0, 0, 0, 0));
    for (int y = 12; y < 36; ++y)
        for (int x = 12; x < 36; ++x)
            icon.setPixel(x, y, qRgba(30, 160, 60, 255));
    const QString file = dir.write("play.png", testpictures::encoded(icon, "PNG"));

    for (const bool withFreeImage : {true, false}) {
        SCOPED_TRACE(withFreeImage ? "with FreeImage" : "without FreeImage");
        if (withFreeImage)
            ASSERT_TRUE(LoadFreeImageLibrary());
        else
            UnloadFreeImageLibrary();
        const auto b = LoadButtonIcon(file, {24, 24});
        ASSERT_TRUE(b.has_value());
        ASSERT_EQ(b->size(), QSize(24, 24));
        EXPECT_EQ(alphaOf(b->pixel(0, 0)), 0);
        EXPECT_EQ(b->pixel(12, 12), platform::color32(30, 160, 60));

        const auto missing = LoadButtonIcon(dir.file("none.png"), {24, 20});
        ASSERT_TRUE(missing.has_value());
        EXPECT_EQ(missing->size(), QSize(24, 20));
        for (int i = 0; i < 24 * 20; ++i)
            ASSERT_EQ(missing->bits()[i], 0u);
    }
    LoadFreeImageLibrary();
}

} // namespace
