/*
 * Tests MakeThumbnail on files written on the fly. quadrants paints four known colours, and
 * opaqueBounds finds the fully opaque pixels, which gives the picture's box inside the transparent
 * thumbnail. looksLike checks one spot in each quarter of that box, so a picture that is turned or
 * mirrored shows up as the wrong colours. The fixture loads the FreeImage library before each
 * test, and a failed load stops the test. A last test checks that the placeholder caption shrinks
 * to fit narrower slots.
 */
#include "TestPictures.h"
#include "TestSupport.h"
#include "imaging/FreeImageLoader.h"
#include "imaging/ThumbnailsProcessing.h"

#include <QDir>
#include <QPainter>
#include <QTransform>
#include <gtest/gtest.h>

using platform::alphaOf;
using platform::Bitmap32;
using platform::Color32;

namespace {

constexpr QRgb kTopLeft = qRgb(230, 30, 30);
constexpr QRgb kTopRight = qRgb(30, 200, 30);
constexpr QRgb kBottomLeft = qRgb(30, 30, 230);
constexpr QRgb kBottomRight = qRgb(240, 240, 240);

QImage quadrants(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h / 2, QColor(kTopLeft));
    // Using w - w / 2 for the right and bottom parts covers the extra pixel when a size is odd.
    p.fillRect(w / 2, 0, w - w / 2, h / 2, QColor(kTopRight));
    p.fillRect(0, h / 2, w / 2, h - h / 2, QColor(kBottomLeft));
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(kBottomRight));
    return image;
}

// The smallest rectangle holding every fully opaque pixel.
QRect opaqueBounds(const Bitmap32& b)
{
    QRect r;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            if (alphaOf(b.pixel(x, y)) == 255)
                r |= QRect(x, y, 1, 1);
    return r;
}

// Compares only red, green and blue, so JPEG and scaling noise within the tolerance pass and alpha
// is ignored.
bool near(Color32 c, QRgb want, int tolerance = 40)
{
    return std::abs(platform::redOf(c) - qRed(want)) <= tolerance &&
           std::abs(platform::greenOf(c) - qGreen(want)) <= tolerance &&
           std::abs(platform::blueOf(c) - qBlue(want)) <= tolerance;
}

::testing::AssertionResult looksLike(const Bitmap32& b, const QRect& box, QRgb tl, QRgb tr, QRgb bl,
                                     QRgb br)
{
    // The spots sit at a quarter and three quarters of the box, at the centre of each quadrant.
    // For a box 131 wide starting at x 0 they are x 32 and x 98.
    const int x1 = box.left() + box.width() / 4, x2 = box.left() + box.width() * 3 / 4;
    const int y1 = box.top() + box.height() / 4, y2 = box.top() + box.height() * 3 / 4;
    const struct
    {
        int x, y;
        QRgb want;
        const char* where;
    } spots[] = {{x1, y1, tl, "top left"},
                 {x2, y1, tr, "top right"},
                 {x1, y2, bl, "bottom left"},
                 {x2, y2, br, "bottom right"}};
    for (const auto& s : spots)
        if (!near(b.pixel(s.x, s.y), s.want))
            return ::testing::AssertionFailure()
                   << s.where << " quarter is " << std::hex << b.pixel(s.x, s.y);
    return ::testing::AssertionSuccess();
}

class Thumbnails : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(imaging::LoadFreeImageLibrary()); }
    testsupport::TempDir dir;
};

} // namespace

TEST_F(Thumbnails, OrientedJpegsComeOutUpright)
{
    const QImage upright = quadrants(400, 300);
    const struct
    {
        int orientation;
        int turnStoredBy; // degrees clockwise from upright to the stored picture
    } cases[] = {{1, 0}, {6, 270}, {8, 90}, {3, 180}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        // The stored JPEG is the upright picture turned by turnStoredBy. The thumbnail must apply
        // the orientation tag to undo that turn, or the quadrant colours land in the wrong
        // corners.
        const QImage stored = upright.transformed(QTransform().rotate(c.turnStoredBy));
        const QString file =
            dir.write(QStringLiteral("o%1.jpg").arg(c.orientation),
                      testpictures::withOrientation(testpictures::encoded(stored, "JPEG", 95),
                                                    quint16(c.orientation)));
        Bitmap32 thumb;
        ASSERT_TRUE(imaging::MakeThumbnail(file, thumb, 160, 120));
        ASSERT_EQ(thumb.size(), QSize(160, 120));
        const QRect box = opaqueBounds(thumb);
        // Orientations 6 and 8 store a 300 × 400 portrait, so a landscape box shows that the turn
        // was undone.
        EXPECT_GT(box.width(), box.height()) << "landscape once upright";
        EXPECT_TRUE(looksLike(thumb, box, kTopLeft, kTopRight, kBottomLeft, kBottomRight));
    }
}

// The fitted sizes scale each picture to fit 138 × 98 without enlarging it. 2000 × 1500 is limited
// by height: 98/1500 × 2000 ≈ 131. 300 × 400 gives 98/400 × 300 ≈ 74. 1000 × 100 is limited by
// width: 138/1000 × 100 ≈ 14. 40 × 30 stays 40 × 30.
TEST_F(Thumbnails, PicturesFitTheRoomLeftByTheShadowAndAreNeverEnlarged)
{
    // Box 138 x 98 in 160 x 120. The picture is then drawn into a rectangle 3
    // pixels narrower and shorter than picture plus shadow.
    const struct
    {
        QSize picture;
        QSize fitted;
    } cases[] = {{{2000, 1500}, {131, 98}},
                 {{40, 30}, {40, 30}},
                 {{300, 400}, {74, 98}},
                 {{1000, 100}, {138, 14}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height());
        const QString file = dir.file(QStringLiteral("fit.png"));
        ASSERT_TRUE(quadrants(c.picture.width(), c.picture.height()).save(file));
        Bitmap32 thumb;
        ASSERT_TRUE(imaging::MakeThumbnail(file, thumb, 160, 120));
        const QRect box = opaqueBounds(thumb);
        // The allowance of 4 below each fitted size covers the 3-pixel shrink plus rounding.
        EXPECT_GE(box.width(), c.fitted.width() - 4);
        EXPECT_LE(box.width(), c.fitted.width());
        EXPECT_GE(box.height(), c.fitted.height() - 4);
        EXPECT_LE(box.height(), c.fitted.height());
        // The shadow falls right of and below the picture, not left of or above it.
        const QPoint right(box.right() + 4, box.center().y());
        const QPoint left(box.left() - 4, box.center().y());
        EXPECT_GT(alphaOf(thumb.pixel(right.x(), right.y())), 30);
        EXPECT_GT(alphaOf(thumb.pixel(right.x(), right.y())),
                  alphaOf(thumb.pixel(left.x(), left.y())));
        EXPECT_EQ(thumb.pixel(0, 0), 0u) << "corners stay transparent";
    }
}

// The left half of the picture is fully transparent, and the right half is a solid colour.
TEST_F(Thumbnails, TransparentPartsOfAPictureStayTransparentOverTheShadow)
{
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter(&image).fillRect(200, 0, 200, 300, QColor(kTopLeft));
    const QString file = dir.file(QStringLiteral("half.png"));
    ASSERT_TRUE(image.save(file));
    Bitmap32 thumb;
    ASSERT_TRUE(imaging::MakeThumbnail(file, thumb, 160, 120));
    const QRect box = opaqueBounds(thumb);
    // The whole picture would fit about 131 wide, so its opaque half should be around 65.
    ASSERT_LT(box.width(), 80) << "only the right half is opaque";
    EXPECT_TRUE(near(thumb.pixel(box.center().x(), box.center().y()), kTopLeft));
    // This point is the middle of the picture's transparent half, where any shadow drawn beneath
    // the picture would show.
    const int clearX = box.left() - box.width() / 2;
    EXPECT_LT(alphaOf(thumb.pixel(clearX, box.center().y())), 40);
}

// Covers a missing file and a file of 500 junk bytes. Both still return true with a placeholder:
// drawn when none is given, copied byte for byte when one is prepared.
TEST_F(Thumbnails, UnreadableFilesGetTheQuestionMark)
{
    const QString missing = dir.file(QStringLiteral("gone.jpg"));
    const QString damaged = dir.write(QStringLiteral("bad.jpg"), QByteArray(500, 'x'));
    const Bitmap32 prepared = imaging::MakeUnreadablePlaceholder(160, 120);
    for (const QString& file : {missing, damaged}) {
        SCOPED_TRACE(file.toStdString());
        Bitmap32 drawn;
        ASSERT_TRUE(imaging::MakeThumbnail(file, drawn, 160, 120));
        ASSERT_EQ(drawn.size(), QSize(160, 120));
        const QRect mark = opaqueBounds(drawn);
        ASSERT_FALSE(mark.isEmpty());
        // The mark's pixels must be exactly grey 0xC0 near its top or its bottom, since the
        // tolerance is 0.
        EXPECT_TRUE(
            near(drawn.pixel(mark.center().x(), mark.top() + 2), qRgb(0xC0, 0xC0, 0xC0), 0) ||
            near(drawn.pixel(mark.center().x(), mark.bottom() - 1), qRgb(0xC0, 0xC0, 0xC0), 0));
        EXPECT_NEAR(mark.center().x(), 80, 6);
        EXPECT_NEAR(mark.center().y(), 60, 10);
        EXPECT_EQ(drawn.pixel(0, 0), 0u);

        Bitmap32 copied;
        ASSERT_TRUE(imaging::MakeThumbnail(file, copied, 160, 120, &prepared));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(copied.bits()), 160 * 120 * 4),
                  QByteArray(reinterpret_cast<const char*>(prepared.bits()), 160 * 120 * 4));
    }
}

// A cancel flag that is already set makes MakeThumbnail return false and leave the bitmap empty,
// for both the large JPEG and the small PNG. A clear flag lets the same call succeed.
TEST_F(Thumbnails, ACancelledThumbnailIsGivenUpWithoutAPlaceholder)
{
    const QString jpeg =
        dir.write(QStringLiteral("q.jpg"), testpictures::encoded(quadrants(800, 600), "JPEG", 90));
    const QString png = dir.file(QStringLiteral("q.png"));
    ASSERT_TRUE(quadrants(80, 60).save(png));
    const std::atomic<bool> cancelled{true};
    for (const QString& file : {jpeg, png}) {
        SCOPED_TRACE(file.toStdString());
        Bitmap32 thumb;
        EXPECT_FALSE(imaging::MakeThumbnail(file, thumb, 160, 120, nullptr, &cancelled));
        EXPECT_TRUE(thumb.empty());
        const std::atomic<bool> going{false};
        // The same thumb is reused here, so this also shows that a call after a cancelled one
        // fills it normally.
        EXPECT_TRUE(imaging::MakeThumbnail(file, thumb, 160, 120, nullptr, &going));
        EXPECT_EQ(thumb.size(), QSize(160, 120));
    }
}

// Draws the caption into slots of shrinking width. Every inked pixel must stay translucent, fit
// inside the slot with a margin, and be no wider than the ink in the previous, wider slot.
TEST(PlaceholderText, CaptionShrinksUntilItFitsAndIsCentred)
{
    int previousWidth = 1 << 20;
    for (const int width : {240, 160, 64, 40}) {
        SCOPED_TRACE(width);
        Bitmap32 slot(width, 120);
        // Filling the slot with opaque white means any leftover fill would fail the alpha check
        // below.
        slot.clear(0xFFFFFFFFu); // cleared by the call
        ASSERT_TRUE(imaging::DrawPlaceholderText(slot, imaging::kGeneratingCaption, 12));
        QRect ink;
        for (int y = 0; y < slot.height(); ++y)
            for (int x = 0; x < slot.width(); ++x) {
                const Color32 c = slot.pixel(x, y);
                // An alpha cap of 0x44 on every pixel also proves that the white fill was cleared
                // to transparent.
                ASSERT_LE(alphaOf(c), 0x44);
                if (alphaOf(c) > 0)
                    ink |= QRect(x, y, 1, 1);
            }
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_LT(ink.width(), width - 4);
        EXPECT_LE(ink.width(), previousWidth);
        // The leading blank shifts the ink right of the middle by half a blank.
        EXPECT_NEAR(ink.center().x(), width / 2, 5);
        EXPECT_NEAR(ink.center().y(), 60, 4);
        // Starting previousWidth at 1 << 20 lets the first width pass the check against it.
        previousWidth = ink.width();
    }
}
