/*
 * Shows the main window maximised on each of three displays named A, B and C, and checks that its
 * frame, its minimum and the minimums its layouts ask for all fit the display's available area.
 * expectFitsMaximisedOn does these fit checks after flushing pending layout work.
 * expectDesignedMinimum checks the 1280 x 700 minimum and the 500-pixel panel minimums that hold
 * where the display has room. The first test opens a fresh program for each display. The second
 * moves one window from display to display, so the minimum must both shrink and grow back.
 */
#include "AppTestSupport.h"
#include "app/mainwindow/CommandToolBar.h"
#include "app/scaling/ScaleFunctions.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QWindow>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// Finds a screen by its name; returns null when none matches, which the callers turn into a failed
// assertion.
QScreen* display(const char* name)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == QLatin1String(name))
            return s;
    return nullptr;
}

// The window maximised on `screen`: it, its minimum and the minimum its
// layouts ask for all lie within the display's available area.
void expectFitsMaximisedOn(app::TFormMain& main, QScreen* screen)
{
    QCoreApplication::processEvents(); // pending layout requests
    ASSERT_EQ(main.screen(), screen);
    const QRect available = screen->availableGeometry();
    // shrunkBy takes the left and right frame margins off the width and the top and bottom ones
    // off the height, leaving the client size a maximised window should get.
    const QSize room = available.size().shrunkBy(main.windowHandle()->frameMargins());
    EXPECT_TRUE(available.contains(main.frameGeometry()))
        << "frame " << main.frameGeometry().width() << " x " << main.frameGeometry().height();
    EXPECT_EQ(main.size(), room) << "maximised within the display";
    const QSize minimum = main.minimumSize();
    EXPECT_TRUE(minimum.width() <= room.width() && minimum.height() <= room.height())
        << "minimum " << minimum.width() << " x " << minimum.height();
    // A layout asking for more than the window's minimum would push the window beyond it, so both
    // the main window's own layout and the central widget's layout are checked.
    for (const QLayout* layout : {main.layout(), main.centralWidget()->layout()}) {
        const QSize asked = layout->minimumSize();
        EXPECT_TRUE(asked.width() <= minimum.width() && asked.height() <= minimum.height())
            << layout->metaObject()->className() << " asks for " << asked.width() << " x "
            << asked.height();
    }
    // Packs two minimum widths into one QSize: width holds PanelBrovexContainer's minimum width,
    // and height holds PanelListerContainer's minimum width, not a height.
    const QSize panels(main.PanelBrovexContainer->minimumWidth(),
                       main.PanelListerContainer->minimumWidth());
    // Both panels at their minimum, plus the splitter handle between them, must fit side by side
    // in the central widget.
    EXPECT_LE(panels.width() + panels.height() + main.Splitter1->handleWidth(),
              main.centralWidget()->width());
    EXPECT_GE(main.PanelListerContainer->minimumWidth(), main.ToolBarFileIcons->width())
        << "the toolbar with pictures only is not cut off";
}

void expectDesignedMinimum(app::TFormMain& main)
{
    EXPECT_EQ(main.minimumSize(), QSize(1280, 700));
    EXPECT_EQ(main.PanelBrovexContainer->minimumWidth(), 500);
    EXPECT_GE(main.PanelListerContainer->minimumWidth(), 500);
}

} // namespace

TEST(MainWindowFit, ShownAsAtStartTheWindowFitsItsDisplayAndKeepsItsMinimumWhereThatFits)
{
    // A: 1920 x 1080, B: 1280 x 1024 (as wide as the minimum, without the
    // frame), C: 1024 x 768.
    for (const char* name : {"A", "B", "C"}) {
        SCOPED_TRACE(name);
        FreshDataHome home;
        ScriptedDialogs dialogs;
        Program program;
        app::TFormMain& main = *program.main;
        QScreen* screen = display(name);
        ASSERT_NE(screen, nullptr);
        main.setScreen(screen);
        main.move(screen->availableGeometry().topLeft());
        main.showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        expectFitsMaximisedOn(main, screen);
        // 1280 + 100 = 1380. A, at 1920 wide, is expected to clear this and keep the designed
        // minimum; B (1280) and C (1024) are narrower than 1380 even before any frame or panel is
        // taken off, so their minimum width drops below 1280.
        if (screen->availableGeometry().width() >= 1280 + 100)
            expectDesignedMinimum(main);
        else
            EXPECT_LT(main.minimumWidth(), 1280);
        // The minimum height stays 700 on every display, C's 768 rows included.
        EXPECT_EQ(main.minimumHeight(), 700);
    }
}

TEST(MainWindowFit, TheMinimumFollowsTheWindowFromDisplayToDisplay)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    Program program;
    app::TFormMain& main = *program.main;
    main.setScreen(display("A"));
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    for (const char* name : {"C", "B", "A"}) {
        SCOPED_TRACE(name);
        QScreen* screen = display(name);
        // Leaves the maximised state first, so the move places the window on the next display and
        // the following showMaximized maximises it there.
        main.showNormal();
        main.move(screen->availableGeometry().topLeft());
        // Delivers the pending move and screen-change events before maximising.
        QCoreApplication::processEvents();
        main.showMaximized();
        QCoreApplication::processEvents();
        expectFitsMaximisedOn(main, screen);
    }
    // Back on A after C and B, the designed minimum is whole again, so a minimum lowered on a
    // small display does not stick.
    expectDesignedMinimum(main);
}
