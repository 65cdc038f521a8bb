/*
 * Tests animated GIF playback in the slideshow viewer, stepped by hand. start() stops the fade
 * timer Timer1 and the GIF timer TimerGIF, and the tests then call Timer1Timer and TimerGIFTimer
 * directly. gif() writes a 200 x 100 GIF whose solid frames use a three-colour palette. Frames are
 * decoded on background workers, and waitForBackgroundDecoding waits until none are pending. The
 * tests cover the first fade layer, the move from ViewingGIFFramesNext to ViewingGIFFrames, frames
 * dropped by an early advance, and a one-frame GIF shown as a still picture.
 */
#include "GifWriter.h"
#include "ShowFixture.h"
#include "platform/widgets/ImgView32.h"
#include "viewer/GIFAnimations32.h"

#include <QCursor>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using platform::color32;

namespace {

// Expected pixel colours. Black is the letterbox band around a fitted picture.
constexpr platform::Color32 kRed = color32(255, 0, 0);
constexpr platform::Color32 kGreen = color32(0, 255, 0);
constexpr platform::Color32 kBlue = color32(0, 0, 255);
constexpr platform::Color32 kBlack = color32(0, 0, 0);

class AnimatedGIF : public showtest::ShowTest
{
protected:
    AnimatedGIF()
    {
        QCursor::setPos(2000, 100); // the viewer goes to the 1920 x 1080 display
        // Manual advance, so the slideshow timer never moves the show during a test.
        settings.automaticAdvance = false;
    }

    // A 200 x 100 GIF of `frames` solid frames: red, green, blue.
    QString gif(const QString& name, int frames)
    {
        std::vector<testsupport::GifFrameSpec> specs;
        for (int i = 0; i < frames; ++i)
            specs.push_back(testsupport::solidGifFrame(QRect(0, 0, 200, 100), std::uint8_t(i)));
        return dir.write(
            name, testsupport::encodeGif(
                      QSize(200, 100), {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}, specs));
    }

    viewer::TFormViewer* start()
    {
        show.Start();
        viewer::TFormViewer* viewer = show.slideshowViewer();
        // The viewer can be null if the show did not start. Callers assert on it.
        if (viewer) { // step by hand
            viewer->Timer1.stop();
            viewer->TimerGIF.stop();
        }
        return viewer;
    }

    // Whether a GIF is animated and its frames are told on workers.
    static void waitForBackgroundDecoding()
    {
        // Waits up to 10 seconds. On timeout a fatal failure is recorded and only this helper
        // returns.
        ASSERT_TRUE(
            QTest::qWaitFor([] { return viewer::pendingBackgroundGIFDecodings() == 0; }, 10000));
    }
};

} // namespace

TEST_F(AnimatedGIF, FadesInEnlargedAndPlaysFromItsOwnSizedFrames)
{
    add(gif("a.gif", 3));
    viewer::TFormViewer* viewer = start();
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->geometry(), QRect(0, 0, 1920, 1080));
    waitForBackgroundDecoding();
    platform::ImgView32* view = viewer->ImgView32Preview;
    ASSERT_TRUE(viewer->ViewingGIFFramesNext);
    EXPECT_EQ(viewer->ViewingGIFFramesNext->frame(0).size(), QSize(200, 100));
    ASSERT_EQ(view->layerCount(), 1);
    const platform::Bitmap32& layer = *view->layer();
    ASSERT_EQ(layer.size(), QSize(1920, 1080));
    EXPECT_EQ(layer.masterAlpha(), 0);
    // Enlarged 9.6 times to 1920 x 960, 60 pixels from the top.
    EXPECT_EQ(layer.pixel(960, 59), kBlack);
    // Row 60 is the first red row, just below the top band.
    EXPECT_EQ(layer.pixel(960, 60), kRed);
    EXPECT_EQ(layer.pixel(0, 540), kRed);
    EXPECT_EQ(layer.pixel(1919, 1019), kRed);
    // 60 + 960 = 1020, so the bottom band starts here and matches the 60-row band at the top.
    EXPECT_EQ(layer.pixel(960, 1020), kBlack);

    // grab renders the widget, so it shows the fade layer blended over the bitmap beneath it.
    const auto shown = [view] { return view->grab().toImage().pixelColor(960, 540); };
    // A full fade takes 26 steps, so 13 steps brings the red layer half way in.
    for (int i = 0; i < 13; ++i) // half faded in
        viewer->Timer1Timer();
    EXPECT_GT(shown().red(), 100);
    viewer->TimerGIFTimer(); // the first step goes to frame 1 at once
    // The layer now holds frame 1 with the same letterbox fit, so the centre switches from red to
    // green in the middle of the fade.
    EXPECT_EQ(view->layer()->pixel(960, 59), kBlack);
    EXPECT_EQ(shown().red(), 0);
    EXPECT_GT(shown().green(), 100);

    // Once the fade ends the layer goes away, and the frames move from ViewingGIFFramesNext to
    // ViewingGIFFrames.
    while (view->layerCount() == 1)
        viewer->Timer1Timer();
    EXPECT_FALSE(viewer->ViewingGIFFramesNext);
    ASSERT_TRUE(viewer->ViewingGIFFrames);
    viewer->ViewingGIFFrames->LastUpdateTime = 1; // frame 1 has been up long enough
    viewer->TimerGIFTimer();
    EXPECT_EQ(viewer->ViewingGIFFrames->CurrentFrameIndex, 2);
    // During playback the bitmap holds each frame at its own 200 x 100 size.
    EXPECT_EQ(view->bitmap().size(), QSize(200, 100)) << "the view enlarges the frame";
    EXPECT_EQ(view->bitmap().pixel(100, 50), kBlue);
}

TEST_F(AnimatedGIF, AdvancingBeforeTheFramesArriveDropsThem)
{
    add(gif("a.gif", 3));
    add(picture("b.png", Qt::green));
    viewer::TFormViewer* viewer = start();
    ASSERT_NE(viewer, nullptr);
    next(); // before the GIF's frames can arrive
    platform::ImgView32* view = viewer->ImgView32Preview;
    // The green picture's fade layer is up.
    ASSERT_EQ(view->layerCount(), 1);
    waitForBackgroundDecoding();
    // Frames that finish decoding for a GIF no longer on show are thrown away.
    EXPECT_FALSE(viewer->ViewingGIFFramesNext);
    EXPECT_FALSE(viewer->ViewingGIFFrames);
    EXPECT_EQ(view->layer()->pixel(960, 540), kGreen) << "the picture on show stays";
}

TEST_F(AnimatedGIF, WithoutFadingFramesPlayFromTheNextStepUntilTheViewerCloses)
{
    // Without fading, decoded frames go straight to ViewingGIFFrames and no layer is used.
    settings.fade = false;
    add(gif("a.gif", 3));
    viewer::TFormViewer* viewer = start();
    ASSERT_NE(viewer, nullptr);
    platform::ImgView32* view = viewer->ImgView32Preview;
    waitForBackgroundDecoding();
    ASSERT_TRUE(viewer->ViewingGIFFrames);
    EXPECT_TRUE(view->bitmap().empty()) << "the view is untouched until the next step";
    // The first GIF step puts frame 1, green, up at its own size.
    viewer->TimerGIFTimer();
    EXPECT_EQ(view->bitmap().size(), QSize(200, 100));
    EXPECT_EQ(view->bitmap().pixel(100, 50), kGreen);

    // Escape closes the viewer. That releases the frames and empties the view.
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->ViewingGIFFrames);
    EXPECT_TRUE(view->bitmap().empty());
}

TEST_F(AnimatedGIF, OneFrameIsAStillPicture)
{
    settings.fade = false;
    // A single frame is not treated as an animation, so no frames are kept.
    add(gif("one.gif", 1));
    viewer::TFormViewer* viewer = start();
    ASSERT_NE(viewer, nullptr);
    waitForBackgroundDecoding();
    EXPECT_FALSE(viewer->ViewingGIFFrames);
    const platform::Bitmap32& shown = viewer->ImgView32Preview->bitmap();
    EXPECT_EQ(shown.size(), QSize(1920, 1080)) << "letterboxed like any still picture";
    EXPECT_EQ(shown.pixel(960, 540), kRed);
}
