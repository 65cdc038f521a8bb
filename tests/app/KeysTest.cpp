/*
 * Checks the keyboard: the shortcuts the menus carry, the key names in toolbar tooltips, and the
 * keys acting in the shown main window. It also checks that Play, Stop and the play command are
 * enabled only while the list holds an entry. The fixture shows and activates the window and gives
 * the list focus, so QTest key clicks reach the window's shortcuts as typed keys would.
 */
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/mainwindow/CommandToolBar.h"
#include "app/mainwindow/UnitMain.h"
#include "imagelist/ImageListModel.h"
#include "viewer/ViewForm.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

class Keys : public ProgramTest
{
protected:
    // A fixed, wide size, then wait until the window is exposed; key clicks before that may not
    // reach it.
    void SetUp() override
    {
        main.resize(1400, 800);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        QApplication::setActiveWindow(&main);
        main.ListerReport->setFocus();
    }

    // The command of that text (without its '&') in the menu bar's menus or
    // the list's context menu, or null.
    QAction* command(const QString& text) const
    {
        // The list's context menu is searched first and then each menu bar menu, so on equal texts
        // the first match wins.
        QList<QAction*> commands = main.PopupMenuLister->actions();
        for (QAction* menu : main.menuBar()->actions())
            commands += menu->menu()->actions();
        for (QAction* a : commands)
            if (a->text().remove(u'&') == text)
                return a;
        return nullptr;
    }

    viewer::TFormViewer* visibleShow() const
    {
        // Only a visible viewer that is not the preview counts as the running show; null means no
        // show is open.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<viewer::TFormViewer*>(w);
                v && v->isVisible() && !v->IsPreViewer)
                return v;
        return nullptr;
    }
};

} // namespace

TEST_F(Keys, TheMenusAndTooltipsShowTheKeys)
{
    const struct
    {
        // Null marks a key that only a tooltip names, as with Escape below.
        const char* command; // the menu's command, if any
        QKeySequence key;
        QToolButton* button; // whose tooltip names the key, if any
    } cases[] = {
        {"Load Image List...", QKeySequence(Qt::CTRL | Qt::Key_O), main.ToolButtonLoadImageList},
        {"Save Image List...", QKeySequence(Qt::CTRL | Qt::Key_S), main.ToolButtonSaveImageList},
        {"Exit", QKeySequence(Qt::CTRL | Qt::Key_Q), nullptr},
        {"Select All", QKeySequence(Qt::CTRL | Qt::Key_A), nullptr},
        {"Delete", QKeySequence(Qt::Key_Delete), nullptr},
        {"Play slideshow", QKeySequence(Qt::Key_F5), main.ToolButtonPlaySlideshow},
        {nullptr, QKeySequence(Qt::Key_Escape), main.ToolButtonCloseViewer},
    };
    // Switched on before any tooltip is read.
    main.ToolBarFileIcons->showHints(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toString().toStdString());
        if (c.command) {
            const QAction* a = command(QString::fromLatin1(c.command));
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->shortcut(), c.key);
        }
        if (c.button) {
            // NativeText is the form shown to the user, so the tooltip must use the same spelling
            // of the key.
            EXPECT_TRUE(c.button->toolTip().contains(c.key.toString(QKeySequence::NativeText)))
                << c.button->toolTip().toStdString();
        }
    }
}

TEST_F(Keys, KeysOfTheMainWindowAct)
{
    const QString a = picture(QStringLiteral("a.png"));
    const QString b = picture(QStringLiteral("b.png"), Qt::green);
    main.AddFileInfo(a);
    main.AddFileInfo(b);
    // Reads the names again on each call, after the list has changed.
    const auto fileNames = [&] {
        QStringList names;
        for (const auto& e : main.listModel()->entries())
            names << e.data->FileName;
        return names;
    };

    // Ctrl+S and Ctrl+O save and load a list.
    dialogs.saveFile = dir.file(QStringLiteral("saved.txt"));
    // The scripted save dialog returns saveFile, so Ctrl+S writes there without asking.
    QTest::keyClick(main.ListerReport, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFile::exists(dialogs.saveFile));
    main.ToolButtonListClear->click();
    dialogs.openFile = dialogs.saveFile;
    // Loading after Clear must give back both entries in their saved order.
    QTest::keyClick(main.ListerReport, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(fileNames(), QStringList({a, b}));

    // F5 starts the show; Escape in either window closes it.
    for (const bool inViewer : {true, false}) {
        SCOPED_TRACE(inViewer ? "Escape in the viewer" : "Escape in the main window");
        QTest::keyClick(main.ListerReport, Qt::Key_F5);
        viewer::TFormViewer* show = visibleShow();
        ASSERT_NE(show, nullptr);
        if (inViewer) {
            QTest::keyClick(show, Qt::Key_Escape);
        } else {
            // The viewer took activation, so the main window is made active again before Escape
            // goes to it.
            QApplication::setActiveWindow(&main);
            main.ListerReport->setFocus();
            QTest::keyClick(main.ListerReport, Qt::Key_Escape);
        }
        EXPECT_EQ(visibleShow(), nullptr);
    }

    // Ctrl+Q quits.
    QTest::keyClick(main.ListerReport, Qt::Key_Q, Qt::ControlModifier);
    // Quitting is checked as the main window being hidden.
    EXPECT_FALSE(main.isVisible());
}

// With no entry, Play, Stop and the menu's play command stay disabled, and F5 opens no show.
TEST_F(Keys, PlayAndStopWaitForAnEntry)
{
    QAction* play = command(QStringLiteral("Play slideshow"));
    ASSERT_NE(play, nullptr);
    const auto enabled = [&](bool on) {
        EXPECT_EQ(main.ToolButtonPlaySlideshow->isEnabled(), on);
        EXPECT_EQ(main.ToolButtonStopSlideshow->isEnabled(), on);
        EXPECT_EQ(play->isEnabled(), on);
    };
    {
        SCOPED_TRACE("at start");
        enabled(false);
    }
    // F5 on an empty list must not open a viewer.
    QTest::keyClick(main.ListerReport, Qt::Key_F5);
    EXPECT_EQ(visibleShow(), nullptr);

    main.AddFileInfo(picture(QStringLiteral("a.png")));
    {
        SCOPED_TRACE("one entry");
        enabled(true);
    }
    main.ToolButtonListClear->click();
    {
        SCOPED_TRACE("cleared");
        enabled(false);
    }
    main.AddFileInfo(picture(QStringLiteral("b.png")));
    // Ctrl+A then Delete removes the only entry; the buttons must be disabled again, as after
    // Clear.
    QTest::keyClick(main.ListerReport, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(main.ListerReport, Qt::Key_Delete);
    {
        SCOPED_TRACE("its one entry deleted");
        enabled(false);
    }
}
