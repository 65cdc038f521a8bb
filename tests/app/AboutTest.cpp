/*
 * Tests the running program's about box and its command line without a display. Inside the
 * fixture's program, the splash must close through its one-shot timer, and the Help menu's last
 * item must open the same window as a modal about box that OK2 closes. Child processes started
 * without display variables check that --version and --help print and succeed, that any start
 * needing windows names unknown options and then the no-session line and exits with status 1, and
 * which first argument counts as windowless.
 */
#include "AppTestSupport.h"
#include "about/FormAbout.h"
#include "about/FormAboutBox.h"
#include "app/Version.h"
#include "app/mainwindow/UnitMain.h"
#include "app/startup/CommandLine.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

// Menu texts carry '&' for the mnemonic, so it is removed before comparing; returns null when no
// action matches.
QAction* actionNamed(const QWidget* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text().remove(u'&') == text)
            return a;
    return nullptr;
}

// The program as a child process with no display: no X, no Wayland, and no
// platform chosen, as in a terminal without a graphical session.
QProcess* startWithoutDisplay(QProcess& process, const QStringList& arguments)
{
    // Only these four variables are removed; everything else is inherited from the test run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "VISTRELLO_TEST_SCREENS", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VISTRELLO_PROGRAM), arguments);
    return &process;
}

} // namespace

// The fixture has already shown the splash; its one-shot 1000 ms TimerSplash must hide it, and the
// 5000 ms wait leaves room for a slow run.
TEST_F(ProgramTest, SplashShowsTheLogoFormUntilItsTimerCloses)
{
    // The window under test was created by the fixture: the splash is up.
    ASSERT_NE(main.FormAbout1, nullptr);
    about::TFormAboutBox* splash = main.FormAbout1->window();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(404, 154));
    EXPECT_FALSE(splash->ButtonOk2->isVisible());
    EXPECT_EQ(splash->LabelProgramName->text(), QStringLiteral("Vistrello"));
    EXPECT_EQ(splash->LabelVersion->text(),
              QStringLiteral("Version ") + QLatin1String(vistrello::kFileVersion));
    EXPECT_TRUE(main.TimerSplash.isActive());
    EXPECT_TRUE(main.TimerSplash.isSingleShot());
    EXPECT_EQ(main.TimerSplash.interval(), 1000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash->isVisible(); }, 5000));
    EXPECT_FALSE(main.TimerSplash.isActive());
}

TEST_F(ProgramTest, AboutFromTheHelpMenuIsModalAndClosesWithOk)
{
    // Runs the splash timer's handler at once so the splash is closed before the about box opens
    // in the same window, then shows the main window so its menu bar can be clicked.
    main.TimerSplashTimer();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QMenuBar* bar = main.menuBar();
    QAction* helpAction = actionNamed(bar, QStringLiteral("Help"));
    ASSERT_NE(helpAction, nullptr);
    QMenu* help = helpAction->menu();
    const QList<QAction*> items = help->actions();
    // The about item must be the last entry, directly after a separator, hence at least three
    // items.
    ASSERT_GE(items.size(), 3);
    EXPECT_TRUE(items[items.size() - 2]->isSeparator());
    QAction* aboutItem = items.last();
    EXPECT_EQ(aboutItem->text().remove(u'&'), QStringLiteral("About..."));

    bool sawModal = false;
    // Queued before the clicks, this runs inside the modal loop that the About item starts, and
    // closes the box with OK2 so that loop ends.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<about::TFormAboutBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        sawModal = true;
        EXPECT_EQ(box, main.FormAbout1->window());
        EXPECT_EQ(box->size(), QSize(404, 154));
        EXPECT_TRUE(box->ButtonOk2->isVisible());
        QTest::mouseClick(box->ButtonOk2, Qt::LeftButton);
    });
    // Opens Help by clicking the centre of its title in the bar, and waits for the menu to show
    // before clicking the item.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(helpAction).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return help->isVisible(); }, 5000));
    QTest::mouseClick(help, Qt::LeftButton, {}, help->actionGeometry(aboutItem).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sawModal; }, 5000));
    EXPECT_FALSE(main.FormAbout1->window()->isVisible());
}

// Even with no display, --version and --help must print to standard output and end with status 0,
// and the help must be exactly HelpText().
TEST(CommandLine, VersionAndHelpWorkWithNoDisplay)
{
    QProcess version;
    startWithoutDisplay(version, {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(30000));
    EXPECT_EQ(version.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(version.exitCode(), 0) << version.readAllStandardError().toStdString();
    EXPECT_EQ(version.readAllStandardOutput(),
              QByteArray("Vistrello ") + vistrello::kFileVersion + '\n');

    QProcess help;
    startWithoutDisplay(help, {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(30000));
    EXPECT_EQ(help.exitCode(), 0) << help.readAllStandardError().toStdString();
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    EXPECT_EQ(text, app::HelpText());
    // Spot checks that the help names the picture and list arguments and the options.
    for (const char* needed :
         {"PICTURE", "LIST.txt", "-autostartslideshow", "--details FILE...", "--version"})
        EXPECT_TRUE(text.contains(QLatin1String(needed))) << needed;
}

// Every start that needs a window says in one line that there is no
// graphical session and what works without one, and ends with status 1
// (Qt alone would abort). Options it does not know are named first.
TEST(CommandLine, AStartWithWindowsAndNoDisplaySaysSoAndEndsWithStatusOne)
{
    testsupport::TempDir dir;
    const QString picture = dir.write(QStringLiteral("a.png"), "x");
    const QString noSession = app::noGraphicalSessionText();
    EXPECT_TRUE(noSession.contains(QLatin1String("no graphical session")));
    EXPECT_TRUE(noSession.contains(QLatin1String("--help")));
    struct Case
    {
        QStringList arguments;
        QStringList unknown;
    };
    // No arguments; an option the program does not know ("-h"); a picture with the slideshow
    // option; and a misspelt option followed by --version, which also counts as unknown when it is
    // not the first argument.
    const Case cases[] = {
        {{}, {}},
        {{QStringLiteral("-h")}, {QStringLiteral("-h")}},
        {{picture, QStringLiteral("-autostartslideshow")}, {}},
        {{picture, QStringLiteral("--verison"), QStringLiteral("--version")},
         {QStringLiteral("--verison"), QStringLiteral("--version")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess process;
        startWithoutDisplay(process, c.arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        QStringList expected;
        for (const QString& option : c.unknown)
            expected << QStringLiteral("vistrello: unknown option \"%1\"").arg(option);
        expected << noSession;
        const QStringList lines =
            QString::fromLocal8Bit(process.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), expected.size()) << lines.join(u'\n').toStdString();
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(expected[i])) << lines[i].toStdString();
    }
}

TEST(CommandLine, OnlyTheFirstArgumentNamesAWindowlessOption)
{
    // Only the first argument is looked at, and only the exact double-dash spelling counts:
    // "-version", or --help after a picture, starts the windows.
    const struct
    {
        QList<QByteArray> arguments;
        const char* option; // null: the program starts with its windows
    } cases[] = {
        {{}, nullptr},
        {{"--version"}, "--version"},
        {{"--help", "--version"}, "--help"},
        {{"--details", "a.jpg"}, "--details"},
        {{"a.jpg", "--help"}, nullptr},
        {{"-version"}, nullptr},
        {{"-autostartslideshow", "a.jpg"}, nullptr},
    };
    for (const auto& c : cases) {
        QByteArray program("vistrello");
        // A C-style argv with the program name first, pointing into byte arrays that live until
        // the end of this iteration.
        std::vector<char*> argv{program.data()};
        QList<QByteArray> arguments = c.arguments;
        for (QByteArray& a : arguments)
            argv.push_back(a.data());
        SCOPED_TRACE(arguments.isEmpty() ? "(none)" : arguments.join(' ').toStdString());
        const app::WindowlessOption* found =
            app::FindWindowlessOption(int(argv.size()), argv.data());
        EXPECT_STREQ(found ? found->name : nullptr, c.option);
    }
}
