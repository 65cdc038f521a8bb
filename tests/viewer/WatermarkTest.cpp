#include "viewer/Watermark.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <gtest/gtest.h>

using platform::Bitmap32;
using platform::color32;
using platform::Color32;
using viewer::GetPhotoName;
using viewer::WatermarkImage;
using viewer::watermarkPosition;
using viewer::WatermarkSettings;

namespace {

TEST(GetPhotoName, TakesCharactersOfTheFileNamePart)
{
    struct Case
    {
        const char* fileName;
        int start;
        int length;
        const char* expected;
    };
    const Case cases[] = {
        {"/photos/DSCN1234.JPG", 5, 4, "1234"},
        {"/photos/DSC01234.JPG", 5, 4, "1234"},
        {"/photos/P1.JPG", 5, 4, "PG"}, // stops at the end
        {"/photos/A.JPG", 5, 4, "G"},
        {"/photos/A.JPG", 6, 4, ""}, // starts past the end
        {"/photos/A.JPG", 256, 4, ""},
        {"/photos/DSCN1234.JPG", 0, 4, "DSCN"}, // below 1 counts as 1
        {"/photos/DSCN1234.JPG", -3, 4, "DSCN"},
        {"/photos/DSCN1234.JPG", 1, 255, "DSCN1234.JPG"},
        {"/photo 2024/IMG_5678.jpeg", 5, 4, "5678"}, // the folder plays no part
        {"DSCN1234.JPG", 5, 4, "1234"},
        {"/photos/", 1, 4, ""},
        {"/photos/Ünïcödé.png", 2, 3, "nïc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        EXPECT_EQ(GetPhotoName(QString::fromUtf8(c.fileName), c.start, c.length),
                  QString::fromUtf8(c.expected));
    }
}

TEST(WatermarkPosition, CornersWithOffsets)
{
    struct Case
    {
        int position;
        int xOffset;
        int yOffset;
        QPoint expected;
    };
    // A 100 x 40 text on a 1920 x 1080 picture.
    const Case cases[] = {
        {0, 0, 0, {2, 1}},
        {1, 0, 0, {1817, 1}},
        {2, 0, 0, {2, 1037}},
        {3, 0, 0, {1817, 1037}},
        // Positive offsets move right and down in every corner.
        {0, 10, 20, {12, 21}},
        {3, 10, 20, {1827, 1057}},
        {3, -50, -60, {1767, 977}},
        {1, -1000, 1000, {817, 1001}},
        {-1, 10, 20, {0, 0}}, // no corner chosen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position * 1000 + c.xOffset);
        WatermarkSettings s;
        s.position = c.position;
        s.xOffset = c.xOffset;
        s.yOffset = c.yOffset;
        EXPECT_EQ(watermarkPosition({1920, 1080}, {100, 40}, s), c.expected);
    }
}

constexpr Color32 kGrey = color32(128, 128, 128);
constexpr Color32 kWhite = color32(255, 255, 255);
constexpr Color32 kBlack = color32(0, 0, 0);

// Fully covered pixels of black text come out within a rounding step of
// black.
bool blackish(Color32 c)
{
    return platform::redOf(c) <= 2 && platform::greenOf(c) <= 2 && platform::blueOf(c) <= 2;
}

class WatermarkDrawing : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const QString tahoma = QStringLiteral("/usr/share/wine/fonts/tahoma.ttf");
        if (QFile::exists(tahoma))
            QFontDatabase::addApplicationFont(tahoma);
    }

    // The settings' defaults: Tahoma 8 points, times 3.
    static WatermarkSettings defaults()
    {
        WatermarkSettings s;
        s.font = QFont(QStringLiteral("Tahoma"));
        s.font.setPointSize(8);
        return s;
    }

    // 24 points at 96 pixels per inch, as the watermark is drawn.
    static QFontMetrics metrics32px()
    {
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(32);
        return QFontMetrics(font);
    }

    static Bitmap32 canvas()
    {
        Bitmap32 b(1920, 1080);
        b.clear(kGrey);
        return b;
    }

    // Bounding box of the pixels that differ from the grey canvas.
    static QRect ink(const Bitmap32& b)
    {
        QRect box;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                if (b.pixel(x, y) != kGrey)
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

// At the defaults the text box ends 3 pixels from the right and bottom
// edges; the black shadow is the same text 5 pixels right and down, under
// the text, clipped where it leaves the picture.
TEST_F(WatermarkDrawing, DefaultsPutTheTextBottomRightOverItsShadow)
{
    const QString text = QStringLiteral("1234");
    WatermarkSettings s = defaults();
    s.shadow = false;
    Bitmap32 textOnly = canvas();
    ASSERT_TRUE(WatermarkImage(textOnly, text, s));
    s.shadow = true;
    Bitmap32 marked = canvas();
    ASSERT_TRUE(WatermarkImage(marked, text, s));

    const QFontMetrics fm = metrics32px();
    const int boxLeft = 1920 - fm.horizontalAdvance(text) - 3;
    const int boxTop = 1080 - fm.height() - 3;
    const QRect t = ink(textOnly);
    ASSERT_FALSE(t.isEmpty());
    // The last column of the box is 1916; the glyphs' ink ends within their
    // side bearing of it.
    EXPECT_LE(t.right(), 1916);
    EXPECT_GE(t.right(), 1916 - 4);
    EXPECT_GE(t.left(), boxLeft);
    // Digits stand on the baseline; round ones overshoot it a little.
    EXPECT_NEAR(t.bottom(), boxTop + fm.ascent() - 1, 2);
    // 24 points are 32 pixels whatever the screen's resolution: digits of a
    // 32-pixel sans face are some 23 pixels high.
    EXPECT_GE(t.height(), 20);
    EXPECT_LE(t.height(), 26);

    int shadowPixels = 0;
    for (int y = 0; y < 1080; ++y) {
        for (int x = 0; x < 1920; ++x) {
            const Color32 m = marked.pixel(x, y);
            if (textOnly.pixel(x, y) == kWhite) {
                ASSERT_EQ(m, kWhite) << "text under its shadow at " << x << "," << y;
                const int sx = x + 5, sy = y + 5;
                if (sx < 1920 && sy < 1080 && textOnly.pixel(sx, sy) == kGrey) {
                    ASSERT_TRUE(blackish(marked.pixel(sx, sy))) << sx << "," << sy;
                    ++shadowPixels;
                }
            }
            if (blackish(m)) {
                ASSERT_NE(textOnly.pixel(x - 5, y - 5), kGrey) << "stray shadow " << x << "," << y;
            }
        }
    }
    EXPECT_GT(shadowPixels, 100);
    EXPECT_EQ(ink(marked).right(), 1919); // the shadow runs off the right edge
}

TEST_F(WatermarkDrawing, EachCornerAndColour)
{
    const QString text = QStringLiteral("5678");
    const QFontMetrics fm = metrics32px();
    const QSize box(fm.horizontalAdvance(text), fm.height());
    // Offsets that move the text inwards from each corner.
    struct Case
    {
        int position;
        int xOffset;
        int yOffset;
        QPoint topLeft;
    };
    const Case cases[] = {
        {0, 10, 20, {12, 21}},
        {1, -10, 20, {1920 - box.width() - 10 - 3, 21}},
        {2, 10, -20, {12, 1080 - box.height() - 20 - 3}},
        {3, -10, -20, {1920 - box.width() - 10 - 3, 1080 - box.height() - 20 - 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        WatermarkSettings s = defaults();
        s.position = c.position;
        s.xOffset = c.xOffset;
        s.yOffset = c.yOffset;
        s.shadow = false;
        s.color = QColor(255, 0, 0, 40); // the text is drawn opaque whatever the alpha
        Bitmap32 b = canvas();
        WatermarkImage(b, text, s);
        const QRect t = ink(b);
        ASSERT_FALSE(t.isEmpty());
        EXPECT_TRUE(QRect(c.topLeft, box).contains(t));
        EXPECT_LE(t.left() - c.topLeft.x(), 4);
        EXPECT_NEAR(t.bottom(), c.topLeft.y() + fm.ascent() - 1, 2);
        bool red = false;
        for (int y = t.top(); y <= t.bottom(); ++y)
            for (int x = t.left(); x <= t.right(); ++x)
                red = red || b.pixel(x, y) == color32(255, 0, 0);
        EXPECT_TRUE(red);
    }
}

TEST_F(WatermarkDrawing, NothingVisibleForEmptyOrOutsideText)
{
    WatermarkSettings s = defaults();
    Bitmap32 b = canvas();
    EXPECT_TRUE(WatermarkImage(b, QString(), s));
    EXPECT_TRUE(ink(b).isEmpty());

    s.position = 0;
    s.xOffset = -1000;
    EXPECT_TRUE(WatermarkImage(b, QStringLiteral("1234"), s));
    EXPECT_TRUE(ink(b).isEmpty());

    Bitmap32 empty;
    EXPECT_TRUE(WatermarkImage(empty, QStringLiteral("1234"), defaults()));
}

} // namespace
