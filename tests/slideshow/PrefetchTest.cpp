/*
 * Tests the picture prefetcher. After a show starts on the first of four pictures, the prefetcher
 * prepares the neighbours ahead and behind, and a move takes over an already prepared picture
 * instead of preparing it on the spot. Each check compares the shown bitmap byte for byte with
 * what preparePicture makes now for the current file, viewer size and watermark, so a picture
 * prepared for an earlier state would show up as a mismatch. settle() processes events and waits
 * for the prefetcher to go idle before any check.
 */
#include "ShowFixture.h"
#include "platform/widgets/ImgView32.h"
#include "viewer/PicturePipeline.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace {

class Prefetch : public showtest::ShowTest
{
protected:
    Prefetch()
    {
        QCursor::setPos(100, 100);
        settings.fade = false;
    }

    // A picture of one colour with a bright square, so that a wrong fit shows.
    QString picture(const QString& name, QColor color)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(color);
        // An 8 x 8 white square near the top-left corner: a wrong scale or position moves it,
        // where a flat picture would look the same at any fit.
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 12; ++x)
                image.setPixelColor(x, y, Qt::white);
        const QString path = dir.file(name);
        image.save(path, "PNG");
        return path;
    }

    // Starts the show on the first of four pictures and waits until its
    // neighbours are prepared.
    void startShow()
    {
        // The list is a, b, c, d. Moves wrap, so d is the picture behind a.
        for (const auto& [name, color] : {std::pair{"a.png", Qt::red},
                                          {"b.png", Qt::green},
                                          {"c.png", Qt::blue},
                                          {"d.png", Qt::yellow}})
            add(picture(QLatin1String(name), color));
        show.Start();
        settle();
    }

    void settle()
    {
        // Events are processed first, so work queued by a move reaches the prefetcher before the
        // wait.
        QCoreApplication::processEvents();
        show.picturePrefetcher().waitUntilIdle();
    }

    viewer::TFormViewer& viewer() { return *show.slideshowViewer(); }

    // What the pipeline makes of the current file for the viewer as it is now.
    platform::Bitmap32 freshPicture()
    {
        // The returned pointer is dereferenced directly, which assumes preparation succeeds for
        // the test's pictures.
        return *viewer::preparePicture(show.currentFileName(), viewer().ImgView32Preview->size(),
                                       settings.useWatermarking ? &settings.watermark : nullptr);
    }

    static bool samePixels(const platform::Bitmap32& a, const platform::Bitmap32& b)
    {
        // Four bytes per pixel. The sizes are compared first, so memcmp never reads past the
        // smaller bitmap.
        return a.size() == b.size() &&
               std::memcmp(a.bits(), b.bits(), std::size_t(a.width()) * a.height() * 4) == 0;
    }
};

} // namespace

TEST_F(Prefetch, MovesHandPreparedPicturesOverInBothDirections)
{
    startShow();
    const viewer::PicturePrefetcher::Counts before = show.picturePrefetcher().counts();
    EXPECT_EQ(show.picturePrefetcher().preparedCount(), 2) << "b ahead and d behind";

    // a to b, back to a, then back again, which wraps to d: three moves, and each one must hand a
    // prepared picture over.
    next();
    EXPECT_TRUE(show.currentFileName().endsWith(QLatin1String("b.png")));
    settle();
    previous();
    settle();
    previous();
    EXPECT_TRUE(show.currentFileName().endsWith(QLatin1String("d.png")));

    const viewer::PicturePrefetcher::Counts after = show.picturePrefetcher().counts();
    EXPECT_EQ(after.preparedInPlace, before.preparedInPlace) << "no move decoded on the spot";
    EXPECT_EQ(after.handedOver, before.handedOver + 3);
    EXPECT_TRUE(samePixels(viewer().ImgView32Preview->bitmap(), freshPicture()));
    // Once the moves settle, at most two prepared pictures are kept.
    EXPECT_LE(show.picturePrefetcher().preparedCount(), 2);
}

TEST_F(Prefetch, APictureMadeForAnEarlierStateIsNeverShown)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
    };
    // Each change comes after the neighbours were prepared. It must make the next move's prepared
    // picture unusable, and the move must then show what preparing afresh gives.
    const Case cases[] = {
        {"the next file rewritten",
         [this] {
             // b is rewritten in magenta, and its modification time is moved 60 seconds ahead so
             // it differs from the time it had when b was prepared. The file is opened because
             // setFileTime needs an open file.
             const QString b = picture(QStringLiteral("b.png"), Qt::magenta);
             QFile file(b);
             file.open(QIODevice::ReadWrite);
             file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                              QFileDevice::FileModificationTime);
         }},
        {"the list reordered",
         [this] {
             list.rearrange([](std::vector<imagelist::ImageListEntry>& entries) {
                 // Rotating entries 1 to 3 so that entry 3 comes first turns b, c, d into d, b, c.
                 // The next picture is no longer the b prepared ahead.
                 std::rotate(entries.begin() + 1, entries.begin() + 3, entries.begin() + 4);
             }); // a, d, b, c
         }},
        {"the display size", [this] { viewer().setGeometry(QRect(1920, 0, 800, 600)); }},
        {"watermarking switched on",
         [this] {
             settings.useWatermarking = true;
             settings.watermark.textOffsetStart = 1;
         }},
        {"the watermark corner",
         [this] {
             settings.useWatermarking = true;
             settings.watermark.textOffsetStart = 1;
             // Moving forward and back with watermarking on makes the neighbours be prepared with
             // the watermark. Only the corner changes afterwards.
             next();
             previous();
             settle();
             settings.watermark.position = 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty list, a closed viewer and fresh settings with fading off,
        // so one case's change does not carry into the next.
        list.clear();
        show.CloseViewer();
        settings = showtest::freshSettings();
        settings.fade = false;
        startShow();
        c.change();
        next();
        EXPECT_TRUE(samePixels(viewer().ImgView32Preview->bitmap(), freshPicture()));
        EXPECT_LE(show.picturePrefetcher().preparedCount(), 2);
    }
}

TEST_F(Prefetch, ClosingTheViewerReleasesThePreparedPicturesAndGifsAreLeftAlone)
{
    startShow();
    show.CloseViewer();
    // Closing the viewer must release both prepared neighbours.
    EXPECT_EQ(show.picturePrefetcher().preparedCount(), 0);

    list.clear();
    add(picture(QStringLiteral("a.png"), Qt::red));
    QImage gif(16, 16, QImage::Format_RGB32);
    gif.fill(Qt::blue);
    gif.save(dir.file(QStringLiteral("b.gif")), "PNG"); // its name sends it down the GIF path
    add(dir.file(QStringLiteral("b.gif")));
    show.Start();
    settle();
    // The only other entry is the GIF, which is both ahead and behind a. Nothing is prepared for
    // it.
    EXPECT_EQ(show.picturePrefetcher().preparedCount(), 0);
    // The counts are kept across both shows, so the two pictures prepared for the first show
    // remain the only ones.
    EXPECT_EQ(show.picturePrefetcher().counts().preparedAhead, 2) << "only the first show's two";
}
