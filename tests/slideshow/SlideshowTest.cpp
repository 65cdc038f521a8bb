/*
 * Tests the slideshow at two levels. The Slideshow fixture drives it through the main window and
 * the settings dialog, and the Show fixture uses the bare engine from ShowFixture with settings
 * changed directly. With the cursor on display A, the automatic choice puts the viewer on B. The
 * tests cover chooseViewerDisplay's rules, moves that wrap and find their place by the current
 * name, removed, missing and unreadable entries, clicks and wheel turns, fading steps, previews,
 * and the slideshow timer's interval.
 */
#include "viewer/Slideshow.h"

#include "AppTestSupport.h"
#include "ShowFixture.h"
#include "TestSupport.h"
#include "app/mainwindow/UnitMain.h"
#include "app/settings/Settings.h"
#include "imagelist/ImageListModel.h"
#include "platform/widgets/ImgView32.h"
#include "viewer/DisplayChoice.h"
#include "viewer/PicturePrefetcher.h"
#include "viewer/ViewForm.h"

#include <QCheckBox>
#include <QCursor>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

const QRect kDisplayA(0, 0, 1920, 1080);
const QRect kDisplayB(1920, 0, 1280, 1024);

class Slideshow : public ProgramTest
{
protected:
    Slideshow() { QCursor::setPos(100, 100); }

    void addPictures(const QStringList& names)
    {
        for (const QString& n : names)
            main.AddFileInfo(picture(n));
    }

    // If there is no slash, lastIndexOf gives -1 and mid(0) returns the whole name.
    QString current() const
    {
        const int slash = main.slideshow().currentFileName().lastIndexOf(u'/');
        return main.slideshow().currentFileName().mid(slash + 1);
    }

    void setFade(bool on)
    {
        program.settings->CheckBoxFade->setChecked(on);
        applySettings();
    }
};

class Show : public showtest::ShowTest
{
protected:
    Show() { QCursor::setPos(100, 100); }
};

} // namespace

TEST(DisplayChoice, AutomaticTakesTheFirstDisplayWithoutTheCursorAndFixedFallsBack)
{
    const QList<QRect> two = {kDisplayA, kDisplayB};
    const QList<QRect> one = {kDisplayA};
    struct Case
    {
        const char* name;
        QList<QRect> displays;
        QPoint cursor;
        int setting;
        int expected;
    };
    // Setting 0 is automatic: it picks the first display that does not hold the cursor, or 0 when
    // every display holds it. A setting n above 0 picks display n - 1, capped at the last one, so
    // 3 of two gives 1. A setting of -1 falls back to 0.
    const Case cases[] = {
        {"one display", one, {10, 10}, 0, 0},
        {"cursor on the first", two, {10, 10}, 0, 1},
        {"cursor on the second", two, {2000, 10}, 0, 0},
        {"cursor off every display", two, {5000, 10}, 0, 0},
        {"fixed first", two, {10, 10}, 1, 0},
        {"fixed second", two, {2000, 10}, 2, 1},
        {"fixed third of two", two, {10, 10}, 3, 1},
        {"no choice in the list", two, {2000, 10}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(viewer::chooseViewerDisplay(c.displays, c.cursor, c.setting), c.expected);
    }
}

TEST_F(Slideshow, ViewerGoesToTheDisplayWithoutTheCursorAndHidesOnClose)
{
    addPictures({"a.png", "b.png"});
    main.ToolButtonPlaySlideshow->click();
    viewer::TFormViewer* viewer = main.slideshow().slideshowViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    // The cursor is on A, so the viewer goes to B.
    EXPECT_EQ(viewer->geometry(), kDisplayB);
    EXPECT_TRUE(main.slideshow().TimerSlideShow.isActive());
    // The interval is 10000 ms under the default settings.
    EXPECT_EQ(main.slideshow().TimerSlideShow.interval(), 10000);
    EXPECT_TRUE(main.ToolButtonSlideshowNext->isEnabled());
    EXPECT_TRUE(main.ToolButtonPlaySlideshow->toolTip().isEmpty()) << "no hints during a show";
    EXPECT_EQ(current(), QStringLiteral("a.png"));

    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_EQ(main.slideshow().slideshowViewer(), viewer) << "the slideshow viewer is kept";
    EXPECT_FALSE(main.slideshow().TimerSlideShow.isActive());
    EXPECT_EQ(main.ToolButtonPlaySlideshow->toolTip(), QStringLiteral("Play slideshow (F5)"));
    EXPECT_TRUE(main.slideshow().currentFileName().isEmpty());

    // With the cursor on B, the same viewer goes to A the next time.
    QCursor::setPos(2000, 100);
    main.ToolButtonPlaySlideshow->click();
    EXPECT_EQ(viewer->geometry(), kDisplayA);
    main.ToolButtonCloseViewer->click();
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_FALSE(main.slideshow().TimerSlideShow.isActive());
    EXPECT_TRUE(main.slideshow().currentFileName().isEmpty());
}

TEST_F(Slideshow, BlankPressedBeforeTheFirstStartShowsBlackFromTheStart)
{
    addPictures({"a.png"});
    // Blank is pressed before any viewer exists.
    main.ToolButtonBlank->click();
    main.ToolButtonPlaySlideshow->click();
    ASSERT_NE(main.slideshow().slideshowViewer(), nullptr);
    EXPECT_TRUE(main.slideshow().slideshowViewer()->PanelBlank->isVisible());
    main.ToolButtonBlank->click();
    EXPECT_FALSE(main.slideshow().slideshowViewer()->PanelBlank->isVisible());
}

TEST_F(Show, MovesWrapAroundAndFollowTheCurrentName)
{
    settings.fade = false;
    addPictures({"A.png", "B.png", "A.png", "C.png"}); // the same A twice
    show.Start();
    EXPECT_EQ(current(), QStringLiteral("A.png"));

    // Each move finds the current picture by its name, and the name first matches row 0. So from
    // the A at row 2, the next picture is B again.
    QStringList forward;
    for (int i = 0; i < 4; ++i) {
        next();
        forward << current();
    }
    EXPECT_EQ(forward, (QStringList{"B.png", "A.png", "B.png", "A.png"}))
        << "C is never reached forward";

    QStringList backward;
    for (int i = 0; i < 4; ++i) {
        previous();
        backward << current();
    }
    // Backward from either A reaches C, then the A above it.
    EXPECT_EQ(backward, (QStringList{"C.png", "A.png", "C.png", "A.png"}));
    // The last move showed the A at row 2, and that row is selected.
    EXPECT_EQ(selectedRows(), std::vector<int>{2}) << "the shown entry is the selected one";
}

TEST_F(Show, OneEntryStaysAndARemovedOrMissingEntryIsHandled)
{
    settings.fade = false;
    addPictures({"only.png"});
    show.Start();
    next();
    previous();
    EXPECT_EQ(current(), QStringLiteral("only.png"));

    list.clear();
    addPictures({"a.png", "b.png", "c.png", "d.png"});
    select(1);
    show.Start();
    // The show starts on the selected row.
    EXPECT_EQ(current(), QStringLiteral("b.png"));
    list.removeEntries(selectedRows()); // the entry on show goes
    next();
    EXPECT_EQ(current(), QStringLiteral("a.png")) << "forward from a name not in the list";
    select(1);
    // This removes c at row 1 of a, c, d, which leaves a and d.
    list.removeEntries(selectedRows());
    previous();
    // a.png is still on show at row 0; backward from the first wraps to the last.
    EXPECT_EQ(current(), QStringLiteral("d.png"));

    QFile::remove(dir.file(QStringLiteral("a.png")));
    next(); // row 0 names a missing file
    EXPECT_EQ(current(), QStringLiteral("d.png")) << "a missing file changes nothing";
    // The selection stays on d at row 1.
    EXPECT_EQ(selectedRows(), std::vector<int>{1});
}

TEST_F(Slideshow, SelectOnAdvanceCanBeTurnedOff)
{
    setFade(false);
    addPictures({"a.png", "b.png", "c.png"});
    main.ToolButtonPlaySlideshow->click();
    program.settings->CheckBoxSelectOnAdvance->setChecked(false);
    applySettings();
    // The selection is put on c at row 2. The move from a to b must leave it there, and locating
    // the current picture then selects b's row.
    main.selectRows({2});
    main.ToolButtonSlideshowNextClick();
    EXPECT_EQ(current(), QStringLiteral("b.png"));
    EXPECT_EQ(main.selectedRows(), std::vector<int>{2});
    main.ToolButtonLocateCurrentImageClick();
    EXPECT_EQ(main.selectedRows(), std::vector<int>{1});
}

TEST_F(Show, ManualAdvanceNeverRunsTheTimer)
{
    addPictures({"a.png", "b.png"});
    // The setting is in place before Start.
    settings.automaticAdvance = false;
    show.Start();
    EXPECT_FALSE(show.TimerSlideShow.isActive());
}

TEST_F(Show, ClicksAndWheelTurnsInTheViewerMoveTheShow)
{
    settings.fade = false;
    settings.automaticAdvance = false;
    addPictures({"a.png", "b.png", "c.png"});
    show.Start();
    viewer::TFormViewer* viewer = show.slideshowViewer();
    // A left click moves forward and a right click moves back.
    QTest::mouseClick(viewer->ImgView32Preview, Qt::LeftButton);
    EXPECT_EQ(current(), QStringLiteral("b.png"));
    QTest::mouseClick(viewer->ImgView32Preview, Qt::RightButton);
    EXPECT_EQ(current(), QStringLiteral("a.png"));

    // One notch at a time, with the pointer over the picture.
    using testsupport::turnWheel;
    // Wheel notches are counted, and only each fourth one moves the show, in that notch's
    // direction.
    for (bool down : {true, true, false}) {
        turnWheel(viewer->ImgView32Preview, down);
        EXPECT_EQ(current(), QStringLiteral("a.png")) << "only the fourth notch moves";
    }
    turnWheel(viewer->ImgView32Preview, false); // the fourth decides: backward
    EXPECT_EQ(current(), QStringLiteral("c.png"));

    show.setBlanked(true); // the blanking panel now lies under the pointer
    for (int i = 0; i < 3; ++i)
        turnWheel(viewer->PanelBlank, true);
    EXPECT_EQ(current(), QStringLiteral("c.png"));
    turnWheel(viewer->PanelBlank, true);
    EXPECT_EQ(current(), QStringLiteral("a.png"));
}

TEST_F(Show, ASecondAdvanceDuringAFadeFadesOverThePictureBeingFadedIn)
{
    settings.automaticAdvance = false;
    add(picture(QStringLiteral("red.png"), Qt::red));
    add(picture(QStringLiteral("green.png"), Qt::green));
    add(picture(QStringLiteral("blue.png"), Qt::blue));
    show.Start();
    // Waiting for the prefetcher makes sure green is prepared before the first move.
    show.picturePrefetcher().waitUntilIdle();
    viewer::TFormViewer* viewer = show.slideshowViewer();
    viewer->Timer1.stop(); // step by hand
    platform::ImgView32* view = viewer->ImgView32Preview;
    const auto shown = [view] { return view->grab().toImage().pixelColor(view->rect().center()); };
    // Runs red's fade to the end, when its layer goes away.
    while (view->layerCount() == 1)
        viewer->Timer1Timer();
    ASSERT_EQ(shown(), QColor(Qt::red));

    // Green and blue were prepared ahead: each fade takes its first step with
    // the command.
    next();
    show.picturePrefetcher().waitUntilIdle(); // blue too, however busy the machine
    for (int i = 0; i < 12; ++i)              // green half faded in
        viewer->Timer1Timer();
    next();
    // The command ran blue's first fade step.
    const QColor overGreen = shown(); // blue's first step over all of green
    // Red 0 means green was finished in full before blue's layer went up. Green 255 - 9 and blue 9
    // are the blend after blue's first step.
    EXPECT_EQ(overGreen.red(), 0) << "the picture before must not come back";
    EXPECT_EQ(overGreen.green(), 255 - 9);
    EXPECT_EQ(overGreen.blue(), 9);
    while (view->layerCount() == 1)
        viewer->Timer1Timer();
    EXPECT_EQ(shown(), QColor(Qt::blue));
}

TEST_F(Show, AFadeTakesTwentySixStepsAndLeavesNoLayer)
{
    addPictures({"a.png"});
    show.Start();
    viewer::TFormViewer* viewer = show.slideshowViewer();
    viewer->Timer1.stop(); // step by hand
    platform::ImgView32* view = viewer->ImgView32Preview;
    // The first picture fades in through one display-sized layer that starts fully transparent.
    ASSERT_EQ(view->layerCount(), 1);
    EXPECT_EQ(view->layer()->size(), kDisplayB.size());
    EXPECT_EQ(view->layer()->masterAlpha(), 0);
    const QPoint centre = view->rect().center();
    int steps = 0;
    while (view->layerCount() == 1 && steps < 100) {
        viewer->Timer1Timer();
        ++steps;
        if (steps == 13) { // alpha 130: half way from black to red
            const QColor mid = view->grab().toImage().pixelColor(centre);
            EXPECT_NEAR(mid.red(), 130, 3);
            EXPECT_EQ(mid.green(), 0);
        }
    }
    // It takes 26 steps, so 13 steps was the half-way point checked above.
    EXPECT_EQ(steps, 26);
    EXPECT_EQ(view->bitmap().size(), kDisplayB.size());
    EXPECT_EQ(view->grab().toImage().pixelColor(centre), QColor(Qt::red));
    viewer->Timer1Timer(); // nothing to fade: nothing happens
    EXPECT_EQ(view->layerCount(), 0);
}

TEST_F(Slideshow, APreviewOpensOnDoubleClickAndForgetsTheNameWhenClosed)
{
    setFade(false);
    addPictures({"a.png", "b.png"});
    main.selectRows({1});
    // A double-click opens a preview, not the slideshow viewer, but it still sets the current
    // name.
    main.ListerDblClick();
    EXPECT_EQ(main.slideshow().slideshowViewer(), nullptr)
        << "a preview is not the slideshow viewer";
    EXPECT_EQ(current(), QStringLiteral("b.png"));
    viewer::TFormViewer* preview = nullptr;
    // The preview is found as the visible viewer among the top-level windows.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<viewer::TFormViewer*>(w); v && v->isVisible())
            preview = v;
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->IsPreViewer);
    // Unlike the slideshow viewer, the preview opens on A.
    EXPECT_EQ(preview->geometry(), kDisplayA);
    // A left click moves forward from b, which wraps to a.
    QTest::mouseClick(preview->ImgView32Preview, Qt::LeftButton);
    EXPECT_EQ(current(), QStringLiteral("a.png"));
    preview->close();
    // Closing the preview clears the current name.
    EXPECT_TRUE(main.slideshow().currentFileName().isEmpty());
}

TEST_F(Show, MovesPassOverMissingAndUnreadableEntriesAndMarkThem)
{
    settings.fade = false;
    addPictures({"a.png", "b.png", "c.png", "d.png", "e.png"});
    QStringList said;
    // Every status message is collected, so the test can check which entry was reported.
    QObject::connect(&show, &viewer::Slideshow::statusMessage,
                     [&said](const QString& text) { said << text; });
    show.Start();
    next();
    next();
    ASSERT_EQ(current(), QStringLiteral("c.png"));

    QFile::remove(dir.file(QStringLiteral("d.png")));
    show.TimerSlideShow.start(1); // the next tick now; the move sets the interval back
    ASSERT_TRUE(QTest::qWaitFor([&] { return current() == QLatin1String("e.png"); }, 5000))
        << "the missing entry is passed over; at " << current().toStdString();
    // After the move, the timer is back to its full interval.
    EXPECT_EQ(show.TimerSlideShow.interval(), 10000);
    // d is marked unavailable, and the list shows it struck out.
    EXPECT_TRUE(list.entry(3).unavailable);
    ASSERT_FALSE(said.isEmpty());
    EXPECT_TRUE(said.last().contains(QLatin1String("d.png")));
    EXPECT_EQ(list.data(list.index(3, 0), Qt::FontRole).value<QFont>().strikeOut(), true);

    // Backward from e, the move skips d and reaches c.
    previous();
    EXPECT_EQ(current(), QStringLiteral("c.png")) << "backward too";

    // A file that is there but holds no picture: found out while it is
    // prepared, and the move goes on from it.
    dir.write(QStringLiteral("b.png"), QByteArray("not a picture"));
    // Moving back from c finds b unreadable and goes on to a.
    previous();
    ASSERT_TRUE(QTest::qWaitFor([&] { return current() == QLatin1String("a.png"); }, 5000))
        << "at " << current().toStdString();
    EXPECT_TRUE(list.entry(1).unavailable);
    EXPECT_EQ(selectedRows(), std::vector<int>{0});

    // Nothing left to show: the show stays and says so.
    for (const char* name : {"a.png", "c.png", "e.png"})
        QFile::remove(dir.file(QLatin1String(name)));
    said.clear();
    next();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !said.isEmpty() &&
                   said.last().startsWith(QLatin1String("No picture of the list can be shown"));
        },
        5000));
    // The picture on show stays current.
    EXPECT_EQ(current(), QStringLiteral("a.png")) << "the picture on show stays current";
}

TEST_F(Show, AManualMoveStartsTheIntervalOverAndTakesAChangedInterval)
{
    settings.fade = false;
    addPictures({"a.png", "b.png", "c.png"});
    show.Start();
    ASSERT_TRUE(show.TimerSlideShow.isActive());
    ASSERT_EQ(show.TimerSlideShow.interval(), 10000);
    // After 1.5 seconds about 8.5 seconds of the 10 are left. A manual move restarts the full
    // interval, so more time remains after it.
    QTest::qWait(1500);
    const int before = show.TimerSlideShow.remainingTime();
    // Moving back from a wraps to c.
    previous();
    // The whole interval again, less the time the step itself took.
    EXPECT_GT(show.TimerSlideShow.remainingTime(), before) << "the step back is not undone soon";
    EXPECT_EQ(current(), QStringLiteral("c.png"));

    // The new interval is read at the next move, not right away.
    settings.intervalSeconds = 5;
    next();
    EXPECT_EQ(show.TimerSlideShow.interval(), 5000) << "from the next advance on";
}
