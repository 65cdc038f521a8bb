/*
 * Tests the keys that move and blank the show. In the viewer they always work. In the main
 * window's list they work only with the remote-keys setting on and only while the viewer is on
 * screen. The fixture starts a show of three grey pictures with fading off. kPresses lists, from
 * a.png and unblanked, each key with the picture and blank state expected after it, and both key
 * tests run through it in order. A further test checks the setting is stored and read back.
 */
#include "AppTestSupport.h"
#include "app/mainwindow/UnitMain.h"
#include "app/settings/Settings.h"
#include "viewer/Slideshow.h"
#include "viewer/ViewForm.h"

#include <QCheckBox>
#include <QCursor>
#include <QImage>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

class RemoteKeys : public ProgramTest
{
protected:
    RemoteKeys()
    {
        QCursor::setPos(100, 100);
        program.settings->CheckBoxFade->setChecked(false);
        applySettings();
        for (const char* name : {"a.png", "b.png", "c.png"}) {
            main.AddFileInfo(picture(QLatin1String(name), Qt::gray, QSize(32, 24)));
        }
        main.ToolButtonPlaySlideshow->click();
    }

    // section with -1 keeps the part after the last slash.
    QString current() const { return main.slideshow().currentFileName().section(u'/', -1); }
    bool blanked() const { return main.ToolButtonBlank->isChecked(); }

    struct Press
    {
        Qt::Key key;
        const char* after; // the picture on show after the key
        bool blanked;
    };
    // From a.png, unblanked: the keys one after the other.
    static constexpr Press kPresses[] = {
        {Qt::Key_PageDown, "b.png", false}, {Qt::Key_Right, "c.png", false},
        {Qt::Key_PageUp, "b.png", false},   {Qt::Key_Left, "a.png", false},
        {Qt::Key_B, "a.png", true},         {Qt::Key_Period, "a.png", false},
    };
};

} // namespace

TEST_F(RemoteKeys, MoveAndBlankTheShowInTheViewer)
{
    viewer::TFormViewer* viewer = main.slideshow().slideshowViewer();
    for (const Press& p : kPresses) {
        SCOPED_TRACE(QTest::toString(QKeySequence(p.key)));
        QTest::keyClick(viewer, p.key);
        EXPECT_EQ(current(), QLatin1String(p.after));
        EXPECT_EQ(blanked(), p.blanked);
        EXPECT_EQ(viewer->PanelBlank->isVisible(), p.blanked);
    }
    QTest::keyClick(viewer, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(current(), QLatin1String("a.png")) << "not with Ctrl held";
    QTest::keyClick(viewer, Qt::Key_Escape);
    EXPECT_FALSE(viewer->isVisible());
}

TEST_F(RemoteKeys, InTheMainWindowOnlyWithTheSettingAndWhileTheViewerIsShown)
{
    // The list view Lister currently shows. Without the setting it keeps its own keys.
    QWidget* list = main.Lister->currentWidget();
    list->setFocus();
    for (const Press& p : kPresses) {
        SCOPED_TRACE(QTest::toString(QKeySequence(p.key)));
        QTest::keyClick(list, p.key);
        EXPECT_EQ(current(), QLatin1String("a.png")) << "the setting is off: the list's key";
        EXPECT_FALSE(blanked());
    }

    program.settings->CheckBoxRemoteKeysInMainWindow->setChecked(true);
    applySettings();
    // The first pass may have moved the list's own selection, so row 0 is selected again to match
    // a.png on show.
    main.selectRows({0});
    for (const Press& p : kPresses) {
        SCOPED_TRACE(QTest::toString(QKeySequence(p.key)));
        QTest::keyClick(list, p.key);
        EXPECT_EQ(current(), QLatin1String(p.after));
        EXPECT_EQ(blanked(), p.blanked);
    }

    main.ToolButtonCloseViewer->click();
    // B is pressed with the viewer closed.
    QTest::keyClick(list, Qt::Key_B);
    EXPECT_FALSE(blanked()) << "no show on screen: the list's key";
}

TEST_F(RemoteKeys, TheSettingIsStoredWithTheOthers)
{
    program.settings->CheckBoxRemoteKeysInMainWindow->setChecked(true);
    applySettings();
    // OK stores true. The later change to false is undone by Cancel, which reads the stored value
    // back into the dialog.
    program.settings->ButtonOKClick();
    program.settings->CheckBoxRemoteKeysInMainWindow->setChecked(false);
    applySettings();
    program.settings->ButtonCancelClick();
    EXPECT_TRUE(program.settings->CheckBoxRemoteKeysInMainWindow->isChecked());
    // The stored value must also be true, not just the check box.
    EXPECT_TRUE(program.settings->values().show.remoteKeysInMainWindow);
}
