/*
 * Tests start-up and close: a first start under a fresh data home, the layout saved on close and
 * read back, a folder that cannot be made, configuration files that cannot be read, removal of
 * stale temporary files, the choice of display scaling, command line switches, and the scaling
 * helpers fitScaling and ScaleDialogForm. Settings pass from one Program to the next only through
 * the ini file, which tests read back with platform::IniFile and config::read. Tests that change
 * DisplayScaling, XDG_DATA_HOME or the command line arguments put them back before ending.
 */
#include "app/startup/StartUp.h"

#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/mainwindow/UnitMain.h"
#include "app/scaling/DPIFunctions.h"
#include "app/scaling/ScaleFunctions.h"
#include "app/settings/Config.h"
#include "app/startup/AppPaths.h"
#include "details/DetailsListModel.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace apptest;

TEST(StartUp, FirstStartCreatesTheFolderAndAnEmptyConfigurationAndUsesDefaults)
{
    FreshDataHome home;
    // The data folder does not exist until Program starts.
    ASSERT_FALSE(QDir(home.path() + QStringLiteral("/Morvane")).exists());
    ScriptedDialogs dialogs;
    Program program;

    const QString ini = home.perUserFile(QStringLiteral("test_app.ini"));
    EXPECT_EQ(app::GetSettingsFileName(), ini) << "named after the executable";
    // The new file holds only the two-byte UTF-16 little-endian byte-order mark and no settings.
    EXPECT_EQ(testsupport::readAll(ini), QByteArray("\xFF\xFE", 2));
    // Defaults on a first start: thumbnail view at 160 by 120, details pane hidden, no sort column
    // (-1), ascending order and listing id 0.
    EXPECT_TRUE(program.main->thumbnailViewActive());
    EXPECT_EQ(program.main->thumbnailSize(), QSize(160, 120));
    EXPECT_TRUE(program.main->ListViewEXIFTags->isHidden());
    EXPECT_EQ(program.main->sortColumn(), -1);
    EXPECT_TRUE(program.main->sortAscending());
    EXPECT_EQ(program.main->listingId(), 0u);
    EXPECT_TRUE(dialogs.errors.isEmpty());
    // The details list says so even before the pane is shown.
    ASSERT_EQ(program.main->detailsModel()->rowCount(), 1);
    EXPECT_EQ(program.main->detailsModel()->item(0)->text(), QStringLiteral("No file selected."));

    const platform::IniFile none(ini);
    // Keys missing from the file read as their built-in defaults.
    EXPECT_EQ(config::read(none, config::SlideshowInterval), 10);
    EXPECT_EQ(config::read(none, config::WatermarkFontName), QStringLiteral("Tahoma"));
    EXPECT_EQ(config::read(none, config::WatermarkFontColor), 16777215);
}

TEST(StartUp, LayoutIsSavedOnCloseAndRestoredAtTheNextStart)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    {
        Program program;
        program.main->ToolButtonReport->click();
        program.main->ToolButtonInfo->click();
        program.main->show();
        program.main->Splitter1->setSizes({640, 1280 - 640});
        program.main->close();
    }
    const platform::IniFile ini(home.perUserFile(QStringLiteral("test_app.ini")));
    EXPECT_FALSE(config::read(ini, config::ListerViewModeThumbs));
    EXPECT_TRUE(config::read(ini, config::DetailsVisible));
    // -1 as the fallback makes a missing key fail the check instead of matching a default.
    EXPECT_EQ(config::read(ini, config::BrowserWidth, -1), 640);
    EXPECT_GT(config::read(ini, config::DetailsWidth, -1), 0);

    // A second Program reads the same file and must restore the view, details pane and splitter.
    Program again;
    EXPECT_FALSE(again.main->thumbnailViewActive());
    EXPECT_TRUE(again.main->ToolButtonInfo->isChecked());
    EXPECT_FALSE(again.main->ListViewEXIFTags->isHidden());
    again.main->show();
    EXPECT_EQ(again.main->Splitter1->sizes().value(0), 640);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST(StartUp, AFolderThatCannotBeMadeWritesNothingAndShowsTheError)
{
    testsupport::TempDir dir;
    // A plain file where the data home should be a folder, so making its "Morvane" folder fails
    // with "Not a directory".
    const QString blocker = dir.write(QStringLiteral("not-a-folder"), "x");
    // The old value is restored after the block so later tests find their data home again.
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", blocker.toUtf8());
    {
        ScriptedDialogs dialogs;
        // Both path functions return an empty string when the folder cannot be made.
        EXPECT_EQ(app::GetSettingsFileName(), QString());
        EXPECT_EQ(app::GetLastImageListFileName(), QString());
        Program program;
        ASSERT_EQ(dialogs.errors.size(), 1) << "creating the configuration file fails visibly";
        EXPECT_TRUE(dialogs.errors.first().contains(blocker + QStringLiteral("/Morvane")))
            << dialogs.errors.first().toStdString();
        EXPECT_TRUE(dialogs.errors.first().contains(QStringLiteral("Not a directory")));
        program.main->close();
        // Closing adds a second error, one for the failed layout save.
        EXPECT_EQ(dialogs.errors.size(), 2) << "and so does saving the layout";
        EXPECT_TRUE(program.main->thumbnailViewActive()) << "reads fall back to defaults";
    }
    qputenv("XDG_DATA_HOME", previous);
    // Nothing may appear in the working directory or beside the blocker.
    EXPECT_FALSE(QFile::exists(QStringLiteral("test_app.ini")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("not-a-folder")});
}

// A configuration file that is there but cannot be read is told once at start
// and never replaced by the layout save: the user's settings in it stay.
TEST(StartUp, AConfigurationFileThatCannotBeReadIsToldOnceAndKept)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString& ini, const testsupport::TempDir& dir)> make;
    };
    // Three kinds of file that exist but cannot be read as configuration.
    const Case cases[] = {
        {"larger than the read limit",
         [](const QString& ini, const testsupport::TempDir&) {
             QFile f(ini);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             ASSERT_TRUE(f.write(QByteArray("\xFF\xFE", 2)));
             // A byte-order mark, then the file is extended to two bytes past the read limit.
             ASSERT_TRUE(f.resize(platform::IniFile::kMaxFileSize + 2));
         }},
        {"a FIFO",
         [](const QString& ini, const testsupport::TempDir&) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0644), 0);
         }},
        {"a symbolic link to a FIFO",
         [](const QString& ini, const testsupport::TempDir& dir) {
             const QString fifo = dir.file(QStringLiteral("fifo"));
             ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
             ASSERT_TRUE(QFile::link(fifo, ini));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshDataHome home;
        testsupport::TempDir dir;
        ScriptedDialogs dialogs;
        const QString ini = app::GetSettingsFileName();
        c.make(ini, dir);
        // lstat so that for the symbolic link the link's own inode and size are compared, not the
        // FIFO's.
        struct stat before = {};
        ASSERT_EQ(::lstat(QFile::encodeName(ini).constData(), &before), 0);
        {
            Program program;
            ASSERT_EQ(dialogs.errors.size(), 1);
            EXPECT_TRUE(dialogs.errors.first().contains(ini))
                << dialogs.errors.first().toStdString();
            // Switching the view changes the layout, so close has something to save.
            program.main->ToolButtonReport->click();
            program.main->close();
        }
        EXPECT_EQ(dialogs.errors.size(), 1) << "told once, at start";
        struct stat after = {};
        ASSERT_EQ(::lstat(QFile::encodeName(ini).constData(), &after), 0);
        // Same inode and size before and after show the file was neither swapped for a new one nor
        // rewritten to another size.
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
        EXPECT_EQ(after.st_size, before.st_size);
    }
}

TEST(StartUp, StaleTemporaryFilesOfCutShortSavesAreRemoved)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    const QString ini = app::GetSettingsFileName();
    // Names of both files with a six-character suffix, dated 600 seconds back so they count as
    // stale.
    const QStringList stale = {ini + QStringLiteral(".x7Yq2L"),
                               app::GetLastImageListFileName() + QStringLiteral(".Ab3dE9")};
    for (const QString& path : stale) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-600),
                                  QFileDevice::FileModificationTime));
    }
    Program program;
    for (const QString& path : stale)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    // The configuration file itself must remain.
    EXPECT_TRUE(QFile::exists(ini));
}

TEST(StartUp, ScalingComesFromTheConfigurationOrTheFirstMonitor)
{
    FreshDataHome home;
    // With no Scaling entry, the value comes from the first screen's DPI, 96 on the test platform.
    app::chooseDisplayScaling();
    EXPECT_EQ(app::DisplayScaling, app::GetMonitorDPI(QGuiApplication::screens().first()));
    EXPECT_EQ(app::DisplayScaling, 96);

    platform::IniFile ini(app::GetSettingsFileName());
    // A stored Scaling of 120 overrides the monitor.
    config::write(ini, config::Scaling, 120);
    ini.save();
    app::chooseDisplayScaling();
    EXPECT_EQ(app::DisplayScaling, 120);
    app::DisplayScaling = 96;
}

TEST(StartUp, CommandLineSwitchesMatchExactly)
{
    app::setCommandLineArguments(
        {QStringLiteral("/p/a.jpg"), QStringLiteral("-autostartslideshow")});
    EXPECT_TRUE(app::HasCommandLineSwitch(QStringLiteral("-autostartslideshow")));
    // Switches match case-sensitively, so changing any letter's case finds nothing.
    EXPECT_FALSE(app::HasCommandLineSwitch(QStringLiteral("-autoStartSlideshow")));
    EXPECT_FALSE(app::HasCommandLineSwitch(QStringLiteral("-AutostartSlideshow")));
    // Clears the arguments so later tests see no switches.
    app::setCommandLineArguments({});
}

TEST(Scaling, FittingLowersTheScalingOnlyWhenTheFormWouldNotFit)
{
    struct Case
    {
        // w and h are the form's size at 96, mw and mh the monitor's, s the requested scaling; the
        // result is s when the form fits, else a lower value truncated, as 141.5 becomes 141.
        int w, h, mw, mh, s, expected;
    };
    const Case cases[] = {
        {1898, 741, 1920, 1080, 192, 97},  // too wide: min(97, 133)
        {1280, 700, 1920, 1080, 120, 120}, // fits
        {1280, 700, 1920, 1080, 192, 141}, // height decides: 1032 / 700 * 96
        {1280, 700, 1024, 768, 96, 76},    // larger than the monitor even at 100 %
        {1600, 1032, 1600, 1080, 96, 96},  // exactly fits with the 48-pixel allowance
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.s);
        EXPECT_EQ(app::fitScaling(c.w, c.h, c.mw, c.mh, c.s), c.expected);
    }
}

TEST(Scaling, DialogsScaleThemselvesExceptAt96)
{
    QWidget form;
    form.resize(329, 119);
    auto* child = new QWidget(&form);
    child->setGeometry(24, 33, 281, 16);
    QFont f = form.font();
    f.setPixelSize(11);
    child->setFont(f);

    // At 96 the form is left exactly as it is.
    EXPECT_EQ(app::ScaleDialogForm(&form, 96), 96);
    EXPECT_EQ(child->geometry(), QRect(24, 33, 281, 16));

    // At 144 every size and position is multiplied by 1.5 with halves rounded up: 329 to 494, 119
    // to 179, 33 to 50 and font size 11 to 17.
    EXPECT_EQ(app::ScaleDialogForm(&form, 144), 144);
    EXPECT_EQ(form.size(), QSize(494, 179));
    EXPECT_EQ(child->geometry(), QRect(36, 50, 422, 24));
    EXPECT_EQ(child->font().pixelSize(), 17);
    EXPECT_EQ(app::DisplayScaling, 96) << "a dialog does not change the program's scaling";
}
