#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/Settings.h"
#include "app/UnitMain.h"
#include "imagelist/ImageListModel.h"
#include "platform/widgets/ImgView32.h"
#include "viewer/DisplayChoice.h"
#include "viewer/PicturePrefetcher.h"
#include "viewer/ViewForm.h"

#include <QCheckBox>
#include <QCursor>
#include <QImage>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace apptest;
using viewer::SlideshowCurrentFileName;

namespace {

const QRect kDisplayA(0, 0, 1920, 1080);
const QRect kDisplayB(1920, 0, 1280, 1024);

class Slideshow : public ProgramTest
{
protected:
    Slideshow() { QCursor::setPos(100, 100); }
    ~Slideshow() override { SlideshowCurrentFileName.clear(); }

    void addPictures(const QStringList& names)
    {
        for (const QString& n : names)
            main.AddFileInfo(picture(n));
    }

    QString current() const
    {
        const int slash = SlideshowCurrentFileName.lastIndexOf(u'/');
        return SlideshowCurrentFileName.mid(slash + 1);
    }

    void setFade(bool on) { program.settings->CheckBoxFade->setChecked(on); }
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
    viewer::TFormViewer* viewer = main.slideshowViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->geometry(), kDisplayB);
    EXPECT_TRUE(main.TimerSlideShow.isActive());
    EXPECT_EQ(main.TimerSlideShow.interval(), 10000);
    EXPECT_TRUE(main.ToolButtonSlideshowNext->isEnabled());
    EXPECT_TRUE(main.ToolButtonPlaySlideshow->toolTip().isEmpty()) << "no hints during a show";
    EXPECT_EQ(current(), QStringLiteral("a.png"));

    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_EQ(main.slideshowViewer(), viewer) << "the slideshow viewer is kept";
    EXPECT_FALSE(main.TimerSlideShow.isActive());
    EXPECT_EQ(main.ToolButtonPlaySlideshow->toolTip(), QStringLiteral("Play slideshow."));
    EXPECT_TRUE(SlideshowCurrentFileName.isEmpty());

    QCursor::setPos(2000, 100);
    main.ToolButtonPlaySlideshow->click();
    EXPECT_EQ(viewer->geometry(), kDisplayA);
    main.ToolButtonCloseViewer->click();
    EXPECT_FALSE(viewer->isVisible());
    EXPECT_FALSE(main.TimerSlideShow.isActive());
    EXPECT_TRUE(SlideshowCurrentFileName.isEmpty());
}

TEST_F(Slideshow, BlankPressedBeforeTheFirstStartShowsBlackFromTheStart)
{
    addPictures({"a.png"});
    main.ToolButtonBlank->click();
    main.ToolButtonPlaySlideshow->click();
    ASSERT_NE(main.slideshowViewer(), nullptr);
    EXPECT_TRUE(main.slideshowViewer()->PanelBlank->isVisible());
    main.ToolButtonBlank->click();
    EXPECT_FALSE(main.slideshowViewer()->PanelBlank->isVisible());
}

TEST_F(Slideshow, MovesWrapAroundAndFollowTheCurrentName)
{
    setFade(false);
    addPictures({"A.png", "B.png", "A.png", "C.png"}); // the same A twice
    main.ToolButtonPlaySlideshow->click();
    EXPECT_EQ(current(), QStringLiteral("A.png"));

    QStringList forward;
    for (int i = 0; i < 4; ++i) {
        main.ToolButtonSlideshowNextClick();
        forward << current();
    }
    EXPECT_EQ(forward, (QStringList{"B.png", "A.png", "B.png", "A.png"}))
        << "C is never reached forward";

    QStringList backward;
    for (int i = 0; i < 4; ++i) {
        main.ToolButtonSlideshowPreviousClick();
        backward << current();
    }
    // Backward from either A reaches C, then the A above it.
    EXPECT_EQ(backward, (QStringList{"C.png", "A.png", "C.png", "A.png"}));
    EXPECT_EQ(main.selectedRows(), std::vector<int>{2}) << "the shown entry is the selected one";
}

TEST_F(Slideshow, OneEntryStaysAndARemovedOrMissingEntryIsHandled)
{
    setFade(false);
    addPictures({"only.png"});
    main.ToolButtonPlaySlideshow->click();
    main.ToolButtonSlideshowNextClick();
    main.ToolButtonSlideshowPreviousClick();
    EXPECT_EQ(current(), QStringLiteral("only.png"));

    main.ToolButtonListClearClick();
    addPictures({"a.png", "b.png", "c.png", "d.png"});
    main.selectRows({1});
    main.ToolButtonPlaySlideshow->click();
    EXPECT_EQ(current(), QStringLiteral("b.png"));
    main.DeleteSelectedEntries(); // the entry on show goes
    main.ToolButtonSlideshowNextClick();
    EXPECT_EQ(current(), QStringLiteral("a.png")) << "forward from a name not in the list";
    main.selectRows({1});
    main.DeleteSelectedEntries();
    main.ToolButtonSlideshowPreviousClick();
    // a.png is still on show at row 0; backward from the first wraps to the last.
    EXPECT_EQ(current(), QStringLiteral("d.png"));

    QFile::remove(dir.file(QStringLiteral("a.png")));
    main.ToolButtonSlideshowNextClick(); // row 0 names a missing file
    EXPECT_EQ(current(), QStringLiteral("d.png")) << "a missing file changes nothing";
    EXPECT_EQ(main.selectedRows(), std::vector<int>{1});
}

TEST_F(Slideshow, SelectOnAdvanceCanBeTurnedOff)
{
    setFade(false);
    addPictures({"a.png", "b.png", "c.png"});
    main.ToolButtonPlaySlideshow->click();
    program.settings->CheckBoxSelectOnAdvance->setChecked(false);
    main.selectRows({2});
    main.ToolButtonSlideshowNextClick();
    EXPECT_EQ(current(), QStringLiteral("b.png"));
    EXPECT_EQ(main.selectedRows(), std::vector<int>{2});
    main.ToolButtonLocateCurrentImageClick();
    EXPECT_EQ(main.selectedRows(), std::vector<int>{1});
}

TEST_F(Slideshow, ManualAdvanceNeverRunsTheTimer)
{
    addPictures({"a.png", "b.png"});
    program.settings->RadioButtonSlideshowManualAdvance->setChecked(true);
    main.ToolButtonPlaySlideshow->click();
    EXPECT_FALSE(main.TimerSlideShow.isActive());
}

TEST_F(Slideshow, ClicksAndWheelTurnsInTheViewerMoveTheShow)
{
    setFade(false);
    program.settings->RadioButtonSlideshowManualAdvance->setChecked(true);
    addPictures({"a.png", "b.png", "c.png"});
    main.ToolButtonPlaySlideshow->click();
    viewer::TFormViewer* viewer = main.slideshowViewer();
    QTest::mouseClick(viewer->ImgView32Preview, Qt::LeftButton);
    EXPECT_EQ(current(), QStringLiteral("b.png"));
    QTest::mouseClick(viewer->ImgView32Preview, Qt::RightButton);
    EXPECT_EQ(current(), QStringLiteral("a.png"));

    // One notch at a time, with the pointer over the picture.
    using testsupport::turnWheel;
    for (bool down : {true, true, false}) {
        turnWheel(viewer->ImgView32Preview, down);
        EXPECT_EQ(current(), QStringLiteral("a.png")) << "only the fourth notch moves";
    }
    turnWheel(viewer->ImgView32Preview, false); // the fourth decides: backward
    EXPECT_EQ(current(), QStringLiteral("c.png"));

    main.ToolButtonBlank->click(); // the blanking panel now lies under the pointer
    for (int i = 0; i < 3; ++i)
        turnWheel(viewer->PanelBlank, true);
    EXPECT_EQ(current(), QStringLiteral("c.png"));
    turnWheel(viewer->PanelBlank, true);
    EXPECT_EQ(current(), QStringLiteral("a.png"));
}

TEST_F(Slideshow, ASecondAdvanceDuringAFadeFadesOverThePictureBeingFadedIn)
{
    program.settings->RadioButtonSlideshowManualAdvance->setChecked(true);
    main.AddFileInfo(picture(QStringLiteral("red.png"), Qt::red));
    main.AddFileInfo(picture(QStringLiteral("green.png"), Qt::green));
    main.AddFileInfo(picture(QStringLiteral("blue.png"), Qt::blue));
    main.ToolButtonPlaySlideshow->click();
    main.picturePrefetcher().waitUntilIdle();
    viewer::TFormViewer* viewer = main.slideshowViewer();
    viewer->Timer1.stop(); // step by hand
    platform::ImgView32* view = viewer->ImgView32Preview;
    const auto shown = [view] { return view->grab().toImage().pixelColor(view->rect().center()); };
    while (view->layerCount() == 1)
        viewer->Timer1Timer();
    ASSERT_EQ(shown(), QColor(Qt::red));

    // Green and blue were prepared ahead: each fade takes its first step with
    // the command.
    main.ToolButtonSlideshowNext->click();
    main.picturePrefetcher().waitUntilIdle(); // blue too, however busy the machine
    for (int i = 0; i < 12; ++i) // green half faded in
        viewer->Timer1Timer();
    main.ToolButtonSlideshowNext->click();
    const QColor overGreen = shown(); // blue's first step over all of green
    EXPECT_EQ(overGreen.red(), 0) << "the picture before must not come back";
    EXPECT_EQ(overGreen.green(), 255 - 9);
    EXPECT_EQ(overGreen.blue(), 9);
    while (view->layerCount() == 1)
        viewer->Timer1Timer();
    EXPECT_EQ(shown(), QColor(Qt::blue));
}

TEST_F(Slideshow, AFadeTakesTwentySixStepsAndLeavesNoLayer)
{
    addPictures({"a.png"});
    main.ToolButtonPlaySlideshow->click();
    viewer::TFormViewer* viewer = main.slideshowViewer();
    viewer->Timer1.stop(); // step by hand
    platform::ImgView32* view = viewer->ImgView32Preview;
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
    main.ListerDblClick();
    EXPECT_EQ(main.slideshowViewer(), nullptr) << "a preview is not the slideshow viewer";
    EXPECT_EQ(current(), QStringLiteral("b.png"));
    viewer::TFormViewer* preview = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<viewer::TFormViewer*>(w); v && v->isVisible())
            preview = v;
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->IsPreViewer);
    EXPECT_EQ(preview->geometry(), kDisplayA);
    QTest::mouseClick(preview->ImgView32Preview, Qt::LeftButton);
    EXPECT_EQ(current(), QStringLiteral("a.png"));
    preview->close();
    EXPECT_TRUE(SlideshowCurrentFileName.isEmpty());
}
