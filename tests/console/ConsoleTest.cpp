/*
 * Drives the operator console through the whole program and through a bare slideshow, checking its
 * texts, whether its "next" label matches the real advance, the countdown, blanking, display
 * swapping, windowed viewing and waits for animations. The Console fixture builds the full program
 * through ProgramTest with fading off and reads the console's labels through small helpers.
 * ConsoleShow uses the show fixture, whose own viewer() and next() drive a slideshow without the
 * main window. Changes to the list reach the console through the event loop, so tests call
 * settle() or processEvents() before reading it. The geometry checks expect the test environment
 * to offer the two displays kDisplayA and kDisplayB.
 */
#include "AppTestSupport.h"
#include "GifWriter.h"
#include "ShowFixture.h"
#include "app/mainwindow/UnitMain.h"
#include "app/settings/Settings.h"
#include "console/ConsoleTexts.h"
#include "console/OperatorConsole.h"
#include "imagelist/ImageListModel.h"
#include "platform/widgets/ImgView32.h"
#include "viewer/GIFAnimations32.h"
#include "viewer/PicturePipeline.h"
#include "viewer/PicturePrefetcher.h"
#include "viewer/Slideshow.h"
#include "viewer/ViewForm.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// Display B lies directly right of A, starting at x = 1920, so a point such as (2000, 100) is on B
// and (100, 100) is on A.
const QRect kDisplayA(0, 0, 1920, 1080);
const QRect kDisplayB(1920, 0, 1280, 1024);

// The program with its console, fading off, on display A.
class Console : public ProgramTest
{
protected:
    Console()
    {
        // The pointer is put on display A so that a position left by an earlier test cannot sway
        // where a show opens.
        QCursor::setPos(100, 100);
        // With fading off, a move replaces the picture at once, so the current name can be read
        // right after a click.
        program.settings->CheckBoxFade->setChecked(false);
        applySettings();
        // The main window lies wholly inside display A, which the swap test relies on as its
        // starting point.
        main.setGeometry(100, 100, 1280, 800);
    }

    console::OperatorConsole& console() const { return *main.operatorConsole()->console(); }
    // Keeps only the text after the last slash, e.g. a path ending in "/b.png" gives "b.png", so
    // it compares with the console's next label.
    QString current() const { return main.slideshow().currentFileName().section(u'/', -1); }
    QString next() const { return console().LabelNextName->text(); }
    viewer::TFormViewer* viewer() const { return main.slideshow().slideshowViewer(); }
    // Lets the console take in a change of the list.
    static void settle() { QCoreApplication::processEvents(); }
};

class ConsoleShow : public showtest::ShowTest
{
protected:
    ConsoleShow() { QCursor::setPos(100, 100); }
};

} // namespace

// The zero-based row 11 shows as 12 of 80, and row -1 shows as an en dash. 3,723,000 ms is 3,723
// s, that is 1 h 2 min 3 s. The countdown values fit rounding to the nearest second: 9,200 ms
// gives 0:09 and 10,001 ms gives 0:10. A negative time reads "paused" or "manual" depending on the
// second argument, and with the third set the text mentions the animation.
TEST(ConsoleTexts, PositionClockAndCountdown)
{
    EXPECT_EQ(console::positionText(11, 80), QStringLiteral("12 / 80"));
    EXPECT_EQ(console::positionText(-1, 3), QStringLiteral("\u2013 / 3"));
    EXPECT_EQ(console::clockText(7'400), QStringLiteral("0:07"));
    EXPECT_EQ(console::clockText(3'723'000), QStringLiteral("1:02:03"));
    EXPECT_EQ(console::countdownText(9'200, true, false), QStringLiteral("0:09"));
    EXPECT_EQ(console::countdownText(10'001, true, false), QStringLiteral("0:10"));
    EXPECT_EQ(console::countdownText(-1, true, false), QStringLiteral("paused"));
    EXPECT_EQ(console::countdownText(-1, false, false), QStringLiteral("manual"));
    EXPECT_TRUE(console::countdownText(30'000, true, true).contains(QLatin1String("animation")));
}

TEST_F(Console, ShowsWithTheShowAndNextFollowsMovesWrapShuffleAndListChanges)
{
    // Before any show, with keep-open not set, the console is hidden.
    EXPECT_FALSE(main.operatorConsole()->isVisibleTo(&main)) << "no show, not kept open";
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"})
        main.AddFileInfo(picture(QLatin1String(name)));
    // Playing starts on the first of the four entries, so the position reads 1 / 4 and b.png is
    // next.
    main.ToolButtonPlaySlideshow->click();
    EXPECT_TRUE(main.operatorConsole()->isVisibleTo(&main));
    EXPECT_EQ(next(), QStringLiteral("b.png"));
    EXPECT_EQ(console().LabelPosition->text(), QStringLiteral("1 / 4"));

    main.ToolButtonSlideshowPrevious->click(); // back from the first wraps to the last
    EXPECT_EQ(current(), QStringLiteral("d.png"));
    EXPECT_EQ(next(), QStringLiteral("a.png")) << "forward from the last wraps to the first";
    EXPECT_EQ(console().LabelPosition->text(), QStringLiteral("4 / 4"));
    // A click on the console's own button must move the show exactly as the toolbar's next does.
    QTest::mouseClick(console().ButtonNext, Qt::LeftButton);
    EXPECT_EQ(current(), QStringLiteral("a.png")) << "a click on next advances";
    EXPECT_EQ(next(), QStringLiteral("b.png"));

    // What "next" says is what the next advance shows, in the shuffled order too.
    main.ImageListRandomize();
    // The console must take in the new order before its label is read.
    settle();
    for (int i = 0; i < 5; ++i) {
        const QString said = next();
        main.ToolButtonSlideshowNext->click();
        EXPECT_EQ(current(), said);
    }

    // The entry named next goes: the one after it comes next.
    const int row = main.slideshow().currentRow();
    // Taken before the delete: two rows past the current one is the entry after the one named
    // next. For example, current row 3 gives (3 + 2) % 4 = 1. The test takes the model's row order
    // as the show's order.
    const QString after = main.listModel()->entry((row + 2) % 4).data->FileName.section(u'/', -1);
    // Selects exactly the row the console names as next, so the delete removes it and leaves three
    // entries, as the position's total then shows.
    main.selectRows({console().nextRow()});
    main.DeleteSelectedEntries();
    settle();
    EXPECT_EQ(next(), after);
    EXPECT_EQ(console().LabelPosition->text().section(u'/', 1).trimmed(), QStringLiteral("3"));

    // On the last entry, a picture added at the end comes next instead of the first.
    while (main.slideshow().currentRow() != 2)
        main.ToolButtonSlideshowNext->click();
    // With three entries, row 2 is the last, and an entry appended there becomes next where the
    // label would otherwise wrap to row 0.
    main.AddFileInfo(picture(QStringLiteral("e.png")));
    settle();
    EXPECT_EQ(next(), QStringLiteral("e.png"));

    // A list of one has nothing next, and the button does nothing.
    main.selectRows({0, 1, 2});
    // Four entries now; rows 0 to 2 include the current one, so only e.png stays, the current
    // entry has no row (-1) and the position reads – / 1.
    main.DeleteSelectedEntries();
    settle();
    EXPECT_EQ(console().nextRow(), -1);
    EXPECT_FALSE(console().ButtonNext->isEnabled());
    EXPECT_EQ(console().LabelPosition->text(), QStringLiteral("\u2013 / 1"));

    // Closing the viewer ends the show, and without keep-open the console hides with it.
    main.ToolButtonCloseViewer->click();
    EXPECT_FALSE(main.operatorConsole()->isVisibleTo(&main));
}

TEST_F(Console, TheKeptOpenConsoleIsRememberedAcrossRuns)
{
    // Keep-open shows the console even with no show running.
    main.operatorConsole()->ActionKeepOpen->trigger();
    EXPECT_TRUE(main.operatorConsole()->isVisibleTo(&main));
    main.SaveSettings();
    // A second Program reads the settings just saved, as a new run would.
    Program again;
    EXPECT_TRUE(again.main->operatorConsole()->keptOpen());
    EXPECT_TRUE(again.main->operatorConsole()->isVisibleTo(again.main.get()));
}

TEST_F(Console, CountdownRestartsOnAManualMoveAndStopsOnPause)
{
    for (const char* name : {"a.png", "b.png", "c.png"})
        main.AddFileInfo(picture(QLatin1String(name)));
    main.ToolButtonPlaySlideshow->click();
    // A fresh start shows the full interval as 0:10.
    EXPECT_EQ(console().LabelCountdown->text(), QStringLiteral("0:10"));
    // After at least 1.1 s about 8.9 s remain, which the rounding shows as 0:09.
    QTest::qWait(1100);
    console().refreshClock(); // as its clock does four times a second
    EXPECT_EQ(console().LabelCountdown->text(), QStringLiteral("0:09"));
    // A manual move restarts the countdown from the full interval.
    main.ToolButtonSlideshowNext->click();
    EXPECT_EQ(console().LabelCountdown->text(), QStringLiteral("0:10"));

    // Space on the viewer pauses: the timer stops and both the console and the status bar say so.
    // A second Space resumes with the full interval again.
    QTest::keyClick(viewer(), Qt::Key_Space);
    EXPECT_FALSE(main.slideshow().TimerSlideShow.isActive());
    EXPECT_EQ(console().LabelCountdown->text(), QStringLiteral("paused"));
    EXPECT_TRUE(main.statusBar()->currentMessage().contains(QLatin1String("paused")));
    QTest::keyClick(viewer(), Qt::Key_Space);
    EXPECT_TRUE(main.slideshow().TimerSlideShow.isActive());
    EXPECT_EQ(console().LabelCountdown->text(), QStringLiteral("0:10"));

    // In the main window, Space is the list's own unless the remote keys work there.
    QWidget* list = main.Lister->currentWidget();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(main.slideshow().TimerSlideShow.isActive());
    // Once the remote-keys setting is on, Space pauses the show even from the list.
    program.settings->CheckBoxRemoteKeysInMainWindow->setChecked(true);
    applySettings();
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(main.slideshow().TimerSlideShow.isActive());
}

TEST_F(Console, BlankedFollowsTheKeyTheMenuAndTheToolbar)
{
    for (const char* name : {"a.png", "b.png"})
        main.AddFileInfo(picture(QLatin1String(name)));
    main.ToolButtonPlaySlideshow->click();
    // The key B, the console's menu action and the main window's toolbar button share one blanked
    // state, and each is checked against the other two and the viewer's blank panel.
    QLabel* blanked = console().LabelBlanked;
    QAction* menu = main.operatorConsole()->ActionBlank;
    EXPECT_FALSE(blanked->isVisibleTo(&console()));

    QTest::keyClick(viewer(), Qt::Key_B);
    EXPECT_TRUE(blanked->isVisibleTo(&console()));
    EXPECT_TRUE(menu->isChecked());
    EXPECT_TRUE(main.ToolButtonBlank->isChecked());

    menu->trigger();
    EXPECT_FALSE(blanked->isVisibleTo(&console()));
    EXPECT_FALSE(viewer()->PanelBlank->isVisible());
    EXPECT_FALSE(main.ToolButtonBlank->isChecked());

    main.ToolButtonBlank->click();
    EXPECT_TRUE(blanked->isVisibleTo(&console()));
    EXPECT_TRUE(menu->isChecked());
    EXPECT_TRUE(viewer()->PanelBlank->isVisible());
}

TEST_F(Console, SwapMovesTheShowOffTheMainWindowsDisplayAndBackKeepingItsState)
{
    for (const char* name : {"a.png", "b.png"})
        main.AddFileInfo(picture(QLatin1String(name)));
    main.show();
    // The pointer on B: the automatic choice is A, the main window's display.
    QCursor::setPos(2000, 100);
    main.ToolButtonPlaySlideshow->click();
    ASSERT_EQ(viewer()->geometry(), kDisplayA);
    // State built before the swap: on the second picture, blanked and playing, all of which must
    // survive the move.
    main.ToolButtonSlideshowNext->click();
    main.ToolButtonBlank->click();

    // Ctrl+Shift+D on the main window swaps the show to the other display.
    QTest::keyClick(&main, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(viewer()->geometry(), kDisplayB);
    EXPECT_EQ(current(), QStringLiteral("b.png"));
    EXPECT_TRUE(viewer()->PanelBlank->isVisible());
    EXPECT_TRUE(main.slideshow().TimerSlideShow.isActive());
    QCoreApplication::processEvents(); // the picture is made again for B's size
    // The picture is rendered again at B's own size of 1280 x 1024.
    EXPECT_EQ(viewer()->ImgView32Preview->bitmap().size(), kDisplayB.size());
    // Display indexes in the settings count from 1: A is 1 and B is 2, as the reload below
    // confirms.
    EXPECT_EQ(main.settings().show.displayIndex, 2);
    EXPECT_EQ(main.settings().show.displayName, QStringLiteral("B"));

    // With the main window still on A, B is the only display the show may use, so a swap leaves it
    // there.
    main.operatorConsole()->ActionSwapDisplays->trigger();
    EXPECT_EQ(viewer()->geometry(), kDisplayB) << "never onto the main window's display";

    main.move(2000, 100); // the main window goes to B: the show goes to A
    main.operatorConsole()->ActionSwapDisplays->trigger();
    EXPECT_EQ(viewer()->geometry(), kDisplayA);
    EXPECT_EQ(current(), QStringLiteral("b.png"));
    EXPECT_TRUE(viewer()->PanelBlank->isVisible());

    // The choice is kept as the settings dialog keeps one.
    program.settings->LoadSettings();
    EXPECT_EQ(program.settings->values().show.displayIndex, 1);
    EXPECT_EQ(program.settings->values().show.displayName, QStringLiteral("A"));
}

TEST_F(ConsoleShow, F11SwitchesBetweenFullScreenAndAWindowWithThePictureFitted)
{
    settings.fade = false;
    addPictures({"a.png", "b.png"});
    show.Start();
    // The show fixture opens the show full screen on display B.
    ASSERT_EQ(viewer()->geometry(), kDisplayB);
    QTest::keyClick(viewer(), Qt::Key_F11);
    EXPECT_TRUE(viewer()->isWindowed());
    // A third of B's 1280 px is 426 once rounded down, and 426 × 9 / 16 = 239.6 gives 239.
    EXPECT_EQ(viewer()->size(), QSize(426, 239)) << "16:9, a third of the display";
    EXPECT_TRUE(kDisplayB.contains(viewer()->geometry()));
    QCoreApplication::processEvents();
    // After the resize settles, the bitmap is rendered at the preview's own size and not at the
    // display's.
    EXPECT_EQ(viewer()->ImgView32Preview->bitmap().size(), viewer()->ImgView32Preview->size());

    // Each new picture must be fitted to the window as well, not only the first one.
    next();
    EXPECT_EQ(viewer()->ImgView32Preview->bitmap().size(), viewer()->ImgView32Preview->size());
    show.Start(); // playing again keeps the window
    EXPECT_TRUE(viewer()->isWindowed());

    QTest::keyClick(viewer(), Qt::Key_F11);
    EXPECT_FALSE(viewer()->isWindowed());
    EXPECT_EQ(viewer()->geometry(), kDisplayB);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer()->ImgView32Preview->bitmap().size(), kDisplayB.size());

    // Back in a window, then Escape: the windowed state must not carry over into the next show.
    QTest::keyClick(viewer(), Qt::Key_F11);
    QTest::keyClick(viewer(), Qt::Key_Escape);
    show.Start();
    EXPECT_FALSE(viewer()->isWindowed()) << "a new show starts full screen";
    EXPECT_EQ(viewer()->geometry(), kDisplayB);
}

TEST_F(ConsoleShow, TheConsoleDecodesNoPictureAndTakesTheLivePictureFromTheShow)
{
    settings.fade = false;
    addPictures({"a.png", "b.png", "c.png", "d.png"});
    // Each run of the same moves on a show of its own, counting what is decoded.
    const auto decodes = [this](bool withConsole) {
        // An atomic count behind a shared pointer, so the prefetch callback can raise it from any
        // thread and keep it alive for as long as it holds a copy.
        auto count = std::make_shared<std::atomic<int>>(0);
        QWidget window;
        // Each run builds its own slideshow on the shared list and selection, so the two runs
        // differ only in whether a console watches them.
        auto* run = new viewer::Slideshow(&list, &selection, &window);
        run->setSettingsSource([this] { return settings; });
        // Wraps preparePicture so that every decode the prefetcher asks for is counted.
        run->setPicturePrefetcher(std::make_unique<viewer::PicturePrefetcher>(
            [count](const QString& file, QSize target, const viewer::WatermarkSettings* w) {
                ++*count;
                return viewer::preparePicture(file, target, w);
            }));
        std::unique_ptr<console::OperatorConsole> console;
        if (withConsole) {
            // The console's picture callback returns an empty pixmap, so nothing it asks for adds
            // to the count.
            console = std::make_unique<console::OperatorConsole>(run, &list,
                                                                 [](int) { return QPixmap(); });
            console->show();
        }
        select(0);
        run->Start();
        // Waiting for idle before each advance makes both runs decode the same pictures, so their
        // counts compare.
        for (int i = 0; i < 3; ++i) {
            run->picturePrefetcher().waitUntilIdle();
            run->SlideshowAdvance(run->slideshowViewer());
        }
        run->picturePrefetcher().waitUntilIdle();
        QCoreApplication::processEvents(); // the console makes its picture from there
        if (console) {
            // The live picture is the viewer's, made small.
            const QImage live = console->livePicture();
            EXPECT_FALSE(live.isNull());
            EXPECT_LE(live.width(), console->LabelLive->width());
            // A red centre shows that the live picture is the one on the viewer, only made
            // smaller.
            EXPECT_EQ(QColor(live.pixel(live.width() / 2, live.height() / 2)), QColor(Qt::red));
        }
        return count->load();
    };
    // Equal counts with and without the console mean that the console decodes nothing of its own.
    const int without = decodes(false);
    EXPECT_GT(without, 0);
    EXPECT_EQ(decodes(true), without);
}

TEST_F(ConsoleShow, BlankShowsThePictureChosenFittedOrBlackByDefault)
{
    settings.fade = false;
    addPictures({"a.png", "b.png"});
    show.Start();
    const auto panel = [this] { return static_cast<platform::ImgView32*>(viewer()->PanelBlank); };
    show.setBlanked(true);
    // An empty bitmap on the blank panel is the black default.
    EXPECT_TRUE(panel()->bitmap().empty()) << "black by default";
    show.setBlanked(false);

    // A 40 × 40 picture on the 1280 × 1024 display fits as a 1024 × 1024 square centred from x =
    // 128 to 1152, so (640, 512) is blue and (10, 512) lies in the black border.
    settings.blankPicture = picture(QStringLiteral("back-soon.png"), Qt::blue, QSize(40, 40));
    show.setBlanked(true);
    ASSERT_EQ(panel()->bitmap().size(), kDisplayB.size()) << "fitted to the display";
    const platform::Bitmap32& blank = panel()->bitmap();
    EXPECT_EQ(blank.pixel(640, 512), platform::color32(0, 0, 255));
    EXPECT_EQ(blank.pixel(10, 512), platform::color32(0, 0, 0)) << "letterboxed";
    // Advancing while blanked keeps the blank panel up over the show.
    next();
    EXPECT_TRUE(viewer()->PanelBlank->isVisible()) << "the show goes on behind it";
}

TEST_F(ConsoleShow, WithTheSettingAnAnimationPlaysItsLoopBeforeTheAdvance)
{
    settings.intervalSeconds = 2;
    // Three frames of 1.5 s: a loop of 4.5 s, longer than the interval.
    std::vector<testsupport::GifFrameSpec> frames;
    for (std::uint8_t i = 0; i < 3; ++i) {
        frames.push_back(testsupport::solidGifFrame(QRect(0, 0, 20, 10), i));
        frames.back().delayHundredths = 150;
    }
    const QString gif =
        dir.write(QStringLiteral("loop.gif"),
                  testsupport::encodeGif(
                      QSize(20, 10), {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}, frames));
    add(gif);
    addPictures({"b.png"});
    // The console watches the bare show so that its countdown label can be read.
    console::OperatorConsole console(&show, &list, [](int) { return QPixmap(); });

    for (const bool finish : {false, true}) {
        SCOPED_TRACE(finish ? "letting it finish" : "by default");
        settings.animationsFinish = finish;
        select(0);
        show.Start();
        // Waits, for up to 10 s, until no GIF is still decoding in the background, before the wait
        // for the animation is read.
        ASSERT_TRUE(
            QTest::qWaitFor([] { return viewer::pendingBackgroundGIFDecodings() == 0; }, 10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(show.waitingForAnimation(), finish);
        if (finish) {
            // Part of the 4.5 s loop has passed by the time of the check, so the time left must be
            // above 3 s and at most 4.5 s.
            EXPECT_GT(show.msUntilAdvance(), 3000);
            EXPECT_LE(show.msUntilAdvance(), 4500);
            EXPECT_TRUE(console.LabelCountdown->text().contains(QLatin1String("animation")));
        } else {
            // By default the 2 s interval applies even to the longer animation.
            EXPECT_LE(show.msUntilAdvance(), 2000);
        }
        next(); // a still picture: the interval as set
        EXPECT_FALSE(show.waitingForAnimation());
        EXPECT_LE(show.msUntilAdvance(), 2000);
        // Escape leaves the show so that the next pass starts it afresh with the other setting.
        QTest::keyClick(viewer(), Qt::Key_Escape);
    }
}
