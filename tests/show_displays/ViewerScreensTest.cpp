/*
 * Tests how the slideshow viewer reacts when displays are plugged in, unplugged, resized or
 * reordered at run time. setDisplays swaps the display list through the offscreen platform's
 * configuration hooks. The fixture keeps the cursor and main window on display A, so an automatic
 * choice sends the viewer to B. Each test starts a show with the main window's buttons, changes
 * the displays, and checks the viewer's visibility and geometry, the slideshow timer and the
 * status bar. The fixture's destructor puts back displays A, B and C in that order, so each test
 * starts from the same layout.
 */
#include "AppTestSupport.h"
#include "app/mainwindow/UnitMain.h"
#include "app/settings/Settings.h"
#include "platform/widgets/ImgView32.h"
#include "viewer/Slideshow.h"
#include "viewer/ViewForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qplatformnativeinterface.h>

using namespace apptest;

namespace {

// Three displays side by side with no gaps: A starts at x 0, B at A's right edge (1920), and C at
// 1920 + 1280 = 3200.
const QRect kA(0, 0, 1920, 1080);
const QRect kB(1920, 0, 1280, 1024);
const QRect kC(3200, 0, 1024, 768);

// One display entry in the shape the offscreen configuration reads. Every display has a logical
// DPI of 96.
QJsonObject screen(const char* name, QRect r)
{
    return {{"name", name},       {"x", r.x()},           {"y", r.y()},
            {"width", r.width()}, {"height", r.height()}, {"logicalDpi", 96}};
}

// Plugs displays in and out: the offscreen platform takes a new list of
// displays, removing those no longer named and adding the new ones after
// those present.
void setDisplays(const QJsonArray& screens)
{
    // The offscreen integration gives its configuration getter and setter as native resources, and
    // they are cast to function pointers with these signatures.
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    using Get = QJsonObject (*)(QPlatformNativeInterface*);
    using Set = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    const auto get = reinterpret_cast<Get>(native->nativeResourceForIntegration("configuration"));
    const auto set =
        reinterpret_cast<Set>(native->nativeResourceForIntegration("setConfiguration"));
    // If either hook is missing, a fatal failure is recorded and this helper returns, so the
    // display list stays as it was.
    ASSERT_TRUE(get && set);
    // Only the "screens" key is replaced, so every other configuration value is kept.
    QJsonObject configuration = get(native);
    configuration[QStringLiteral("screens")] = screens;
    set(configuration, native);
    // Lets the screen-added and screen-removed notifications reach the slideshow before the caller
    // checks anything.
    QCoreApplication::processEvents();
}

// Returns the display names in QGuiApplication's current order, so a test can see where re-added
// displays went.
QStringList displayNames()
{
    QStringList names;
    for (const QScreen* s : QGuiApplication::screens())
        names << s->name();
    return names;
}

class ViewerScreens : public ProgramTest
{
protected:
    ViewerScreens()
    {
        QCursor::setPos(100, 100); // on A, where the main window is
        // Places the main window inside A (x 100 to 1380, y 100 to 800), so A is the main window's
        // display.
        main.setGeometry(100, 100, 1280, 700);
        program.settings->CheckBoxFade->setChecked(false);
        applySettings();
        // Two small grey pictures give the show something to move between.
        for (const char* name : {"a.png", "b.png"}) {
            main.AddFileInfo(picture(QLatin1String(name), Qt::gray, QSize(32, 24)));
        }
    }
    // Undoes any unplugging or reordering a test left behind, so the next test starts with A, B
    // and C.
    ~ViewerScreens() override { setDisplays({screen("A", kA), screen("B", kB), screen("C", kC)}); }
};

} // namespace

TEST_F(ViewerScreens, TheViewersDisplayGoingHidesAndPausesTheShowUntilADisplayReturns)
{
    // Blanking is pressed before the show starts, so the show starts blanked.
    main.ToolButtonBlank->click();
    main.ToolButtonPlaySlideshow->click();
    viewer::TFormViewer* viewer = main.slideshow().slideshowViewer();
    // The cursor is on A, so the first display without the cursor is B.
    ASSERT_EQ(viewer->geometry(), kB);
    ASSERT_TRUE(main.slideshow().TimerSlideShow.isActive());

    setDisplays({screen("A", kA), screen("C", kC)}); // B unplugged
    EXPECT_FALSE(viewer->isVisible()) << "never left to land on the main window's display";
    EXPECT_FALSE(main.slideshow().TimerSlideShow.isActive());
    EXPECT_FALSE(main.statusBar()->currentMessage().isEmpty());

    // The test passes through a state where only A exists, and the viewer must stay hidden there
    // too.
    setDisplays({screen("A", kA)});
    setDisplays({screen("A", kA), screen("B", kB)}); // B back
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->geometry(), kB);
    EXPECT_TRUE(main.slideshow().TimerSlideShow.isActive()) << "the show resumes";
    EXPECT_TRUE(viewer->PanelBlank->isVisible()) << "still blanked";
    EXPECT_TRUE(main.statusBar()->currentMessage().isEmpty());
}

// While only the main window's display is left, the viewer stays hidden. When displays return, the
// viewer comes back only to a display the current setting points to. A show closed meanwhile stays
// closed.
TEST_F(ViewerScreens, OnlyTheMainWindowsDisplayLeftKeepsTheViewerAwayAndClosingForgetsIt)
{
    // Manual advance means the slideshow timer never runs, so the later check that it stayed off
    // is meaningful.
    program.settings->RadioButtonSlideshowManualAdvance->setChecked(true);
    applySettings();
    main.ToolButtonPlaySlideshow->click();
    viewer::TFormViewer* viewer = main.slideshow().slideshowViewer();
    // Only A is left. A is the main window's display, so the viewer hides instead of moving onto
    // it.
    setDisplays({screen("A", kA)});
    EXPECT_FALSE(viewer->isVisible());

    // A display the settings do not lead to (fixed on the first, the main
    // window's) brings nothing back.
    program.settings->ComboBoxDisplay->setCurrentIndex(1);
    applySettings();
    // C comes back, but the setting is fixed on the first display, which is still A.
    setDisplays({screen("A", kA), screen("C", kC)});
    EXPECT_FALSE(viewer->isVisible());

    // Index 0 is the automatic choice. The cursor is on A, so with displays in the order A, C, B
    // the choice is C.
    program.settings->ComboBoxDisplay->setCurrentIndex(0);
    applySettings();
    setDisplays({screen("A", kA), screen("C", kC), screen("B", kB)});
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->geometry(), kC) << "the first display without the cursor";
    EXPECT_FALSE(main.slideshow().TimerSlideShow.isActive()) << "manual advance stays manual";

    setDisplays({screen("A", kA), screen("B", kB)});
    EXPECT_FALSE(viewer->isVisible());
    main.ToolButtonCloseViewer->click(); // the operator ends the show meanwhile
    // All three displays are back, but the show was closed while the viewer was hidden.
    setDisplays({screen("A", kA), screen("B", kB), screen("C", kC)});
    EXPECT_FALSE(viewer->isVisible()) << "a closed show stays closed";
}

TEST_F(ViewerScreens, AFixedChoiceFollowsItsDisplayByNameWhenTheOrderChanges)
{
    // A choice stored as the third display must keep meaning C after the display order changes.
    program.settings->ComboBoxDisplay->setCurrentIndex(3); // C
    applySettings();
    // OK stores the settings. The Cancel further down reads them back from that store.
    program.settings->ButtonOKClick();
    main.ToolButtonPlaySlideshow->click();
    viewer::TFormViewer* viewer = main.slideshow().slideshowViewer();
    ASSERT_EQ(viewer->geometry(), kC);

    // B and C are removed, then C and then B come back. The offscreen platform appends new
    // displays, so the order becomes A, C, B.
    setDisplays({screen("A", kA)});
    setDisplays({screen("A", kA), screen("C", kC)});
    setDisplays({screen("A", kA), screen("C", kC), screen("B", kB)});
    ASSERT_EQ(displayNames(), (QStringList{"A", "C", "B"}));
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->geometry(), kC) << "the third display is now B; the choice was C";

    // Starting playback again must also resolve the stored choice to C.
    main.ToolButtonPlaySlideshow->click();
    EXPECT_EQ(viewer->geometry(), kC);
    program.settings->ButtonCancelClick(); // read back from the file
    // Index 2 means the second display, and in the new order that is C.
    EXPECT_EQ(program.settings->ComboBoxDisplay->currentIndex(), 2) << "C where it now stands";
}

// Each case adds a second display that coincides with A or overlaps it. The viewer's window must
// be on the chosen display by name, not on whichever display a position lookup would find first.
TEST_F(ViewerScreens, TheViewerIsOnTheChosenDisplayItselfWhenDisplaysOverlapOrCoincide)
{
    program.settings->RadioButtonSlideshowManualAdvance->setChecked(true);
    applySettings();
    const struct
    {
        const char* second;
        QRect bounds;
    } cases[] = {
        {"Mirror", kA},
        // Its centre on the first display.
        {"Overlap", QRect(100, 100, 1280, 1024)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        setDisplays({screen("A", kA), screen(c.second, c.bounds)});
        // Index 2 means the second display: the Mirror or Overlap display.
        program.settings->ComboBoxDisplay->setCurrentIndex(2); // the second display
        applySettings();
        main.ToolButtonPlaySlideshow->click();
        viewer::TFormViewer* viewer = main.slideshow().slideshowViewer();
        ASSERT_TRUE(viewer->isVisible());
        EXPECT_EQ(viewer->windowHandle()->screen()->name(), QLatin1String(c.second));
        EXPECT_EQ(viewer->geometry(), c.bounds);

        // Closing the viewer lets the next case start the show afresh with its own displays.
        main.ToolButtonCloseViewer->click();
    }
}

TEST_F(ViewerScreens, APictureOnShowIsMadeAgainWhenItsDisplayChangesSize)
{
    program.settings->RadioButtonSlideshowManualAdvance->setChecked(true);
    applySettings();
    main.ToolButtonPlaySlideshow->click();
    viewer::TFormViewer* viewer = main.slideshow().slideshowViewer();
    const platform::ImgView32* view = viewer->ImgView32Preview;
    // The picture on show is fitted to the whole of display B, 1280 x 1024.
    ASSERT_EQ(view->bitmap().size(), kB.size());

    // In place: B becomes smaller where it stands.
    const QRect smaller(kB.topLeft(), QSize(1024, 768));
    setDisplays({screen("A", kA), screen("B", smaller), screen("C", kC)});
    EXPECT_EQ(viewer->geometry(), smaller);
    // The refit may not happen at once, so the test waits up to 5 seconds, processing events, for
    // the bitmap to take the new size.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->bitmap().size() == smaller.size(); }, 5000))
        << "refitted to " << view->bitmap().width() << "x" << view->bitmap().height();

    // Away and back at another size.
    setDisplays({screen("A", kA), screen("C", kC)});
    const QRect wider(kB.topLeft(), QSize(1600, 900));
    setDisplays({screen("A", kA), screen("B", wider)});
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->geometry(), wider);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->bitmap().size() == wider.size(); }, 5000))
        << "refitted to " << view->bitmap().width() << "x" << view->bitmap().height();
    EXPECT_EQ(view->layerCount(), 0) << "put up at once, with no fade from the old fit";
}

// With three displays the viewer lands on B and nothing is said. With A alone the viewer covers
// the main window's display, and the status bar must say so.
TEST_F(ViewerScreens, AShowOnTheMainWindowsDisplaySaysSo)
{
    program.settings->RadioButtonSlideshowManualAdvance->setChecked(true);
    applySettings();
    const struct
    {
        const char* name;
        QJsonArray displays;
        bool covers;
    } cases[] = {
        {"three displays", {screen("A", kA), screen("B", kB), screen("C", kC)}, false},
        {"one display", {screen("A", kA)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setDisplays(c.displays);
        // Clearing the status bar stops the previous case's message from counting for this one.
        main.statusBar()->clearMessage();
        main.ToolButtonPlaySlideshow->click();
        viewer::TFormViewer* viewer = main.slideshow().slideshowViewer();
        ASSERT_TRUE(viewer && viewer->isVisible());
        EXPECT_EQ(
            main.statusBar()->currentMessage().contains(QStringLiteral("covers this display")),
            c.covers)
            << main.statusBar()->currentMessage().toStdString();
        // Closing the viewer lets the next case start a new show on its own displays.
        main.ToolButtonCloseViewer->click();
    }
}
