/*
 * Checks the main window's first activation across combinations of a picture on the command line,
 * the autostart switch, a saved last list and the answer to the load question. Each case gets its
 * own data folder, scripted dialogs and Program, and the test runs the last-list timer's slot
 * directly.
 */
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/mainwindow/UnitMain.h"
#include "app/startup/AppPaths.h"
#include "imagelist/ImageListFile.h"
#include "imagelist/ImageListModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

struct Case
{
    const char* name;
    bool pictureOnCommandLine;
    bool autostart;
    bool lastListPresent;
    bool answer;
    // Expected:
    bool timerStarted;
    int questions;
    int entries;
    int slideshowStarts;
};

} // namespace

TEST(FirstActivation, CommandLineThenAtMostOneOfferOfTheLastList)
{
    // Case "last list, no, switch": with no picture on the command line the timer starts, one
    // question is asked, and No leaves 0 entries. Autostart then brings no slideshow start.
    const Case cases[] = {
        {"picture", true, false, true, true, false, 0, 1, 0},
        {"picture and switch", true, true, true, true, false, 0, 1, 1},
        {"last list, yes", false, false, true, true, true, 1, 2, 0},
        {"last list, yes, switch", false, true, true, true, true, 1, 2, 1},
        {"last list, no, switch", false, true, true, false, true, 1, 0, 0},
        {"no last list, switch", false, true, false, true, true, 0, 0, 0},
    };
    testsupport::TempDir pictures;
    const QString a = pictures.write(QStringLiteral("a b.jpg"), "a");
    const QString b = pictures.write(QStringLiteral("ü.png"), "b");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshDataHome home;
        ScriptedDialogs dialogs;
        dialogs.answer = c.answer;
        // Written inside this case's FreshDataHome and before Program is built, so each case sees
        // only its own last list.
        if (c.lastListPresent)
            imagelist::writeImageListFile(app::GetLastImageListFileName(), {a, b});
        Program program;
        QStringList arguments;
        if (c.pictureOnCommandLine)
            arguments << a;
        if (c.autostart)
            arguments << QStringLiteral("-autostartslideshow");
        app::setCommandLineArguments(arguments);
        QSignalSpy starts(program.main.get(), &app::TFormMain::slideshowStartRequested);

        program.main->FormActivate();
        EXPECT_FALSE(program.main->firstActivationPending());
        EXPECT_EQ(program.main->TimerLoadLastList.isActive(), c.timerStarted);
        EXPECT_EQ(program.main->TimerLoadLastList.interval(), 500);
        // The timer is never left to fire; calling its slot runs the delayed load at once.
        if (c.timerStarted)
            program.main->TimerLoadLastListTimer();
        // After this second activation the counts below must match those of a single activation.
        program.main->FormActivate(); // only the first activation does anything

        EXPECT_EQ(dialogs.questions.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(dialogs.questions.first(),
                      QStringLiteral("Do you wish to load the last image list?"));
        }
        EXPECT_EQ(program.main->listModel()->count(), c.entries);
        EXPECT_EQ(starts.count(), c.slideshowStarts);
    }
}
