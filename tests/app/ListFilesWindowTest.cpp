/*
 * Checks how the main window fills its list: from saved list files, the command line, dropped
 * files and the found-missing command. It also covers saving on close and through the save dialog,
 * the progress window and its Cancel button, and write failures. Names with line breaks, names
 * that are not UTF-8 and damaged list files are tested too. Most tests call the window's methods
 * directly with scripted dialogs. The last test starts the program as a child process and stops it
 * with SIGTERM.
 */
#include "AppTestSupport.h"
#include "TestSupport.h"
#include "app/dialogs/ProgressWindow.h"
#include "app/mainwindow/UnitMain.h"
#include "app/startup/AppPaths.h"
#include "imagelist/ImageListFile.h"
#include "imagelist/ImageListModel.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>
#include <QToolButton>
#include <QUrl>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace apptest;

namespace {

// The entries' file names in list order, for comparing with expected lists.
QStringList fileNames(const app::TFormMain& main)
{
    QStringList names;
    for (const auto& e : main.listModel()->entries())
        names << e.data->FileName;
    return names;
}

// Counts how often a widget is shown.
class ShowCounter : public QObject
{
public:
    // The filter is installed at construction, so only Show events after that are counted.
    explicit ShowCounter(QWidget* w) { w->installEventFilter(this); }
    int shows = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            ++shows;
        // Returning false lets the event through, so the widget still shows.
        return false;
    }
};

class ListFiles : public ProgramTest
{
protected:
    // Writes n files named prefix plus index plus ".jpg" with the content "x"; makePictures(2,
    // "listed") gives listed0.jpg and listed1.jpg.
    QStringList makePictures(int n, const QString& prefix = QStringLiteral("p"))
    {
        QStringList paths;
        for (int i = 0; i < n; ++i)
            paths << dir.write(QStringLiteral("%1%2.jpg").arg(prefix).arg(i), "x");
        return paths;
    }
};

} // namespace

TEST_F(ListFiles, SaveThenLoadGivesTheSameEntriesInOrder)
{
    // The longest name the file system takes: 125 two-byte letters and ".jpg".
    const QString longest = QString(125, QChar(u'é')) + QStringLiteral(".jpg");
    const QStringList pictures = {dir.write(QStringLiteral("c.jpg"), "x"),
                                  dir.write(QStringLiteral("a b.jpg"), "x"),
                                  dir.write(longest, "x")};
    for (const QString& p : pictures)
        main.AddFileInfo(p);
    dialogs.saveFile = dir.file(QStringLiteral("saved.txt"));
    // Save, then clear, so the first load below starts from an empty list.
    main.ToolButtonSaveImageListClick();
    main.ToolButtonListClearClick();

    dialogs.openFile = dialogs.saveFile;
    main.ToolButtonLoadImageListClick();
    // The Clear question is skipped while the list is empty.
    EXPECT_TRUE(dialogs.questions.isEmpty()) << "an empty list is not asked about";
    EXPECT_EQ(fileNames(main), pictures);

    dialogs.answer = false; // "No": append
    main.ToolButtonLoadImageListClick();
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("Clear the existing image list?")});
    // Answering No appends, so the three names appear twice in their saved order.
    EXPECT_EQ(fileNames(main), pictures + pictures);

    dialogs.answer = true; // "Yes": clear first
    main.ToolButtonLoadImageListClick();
    EXPECT_EQ(fileNames(main), pictures);
    EXPECT_EQ(main.listingId(), 2u)
        << "the list was cleared as the Clear button does (and once before)";
}

TEST_F(ListFiles, ProgressWindowShowsFromAHundredLinesAndCancelKeepsWhatWasAdded)
{
    // 100 pictures: the first 99 stay below the progress window's threshold, and all 100 reach it.
    const QStringList pictures = makePictures(100);
    ShowCounter shown(program.progress.get());

    imagelist::writeImageListFile(dir.file(QStringLiteral("99.txt")), pictures.mid(0, 99));
    main.LoadImageList(dir.file(QStringLiteral("99.txt")));
    EXPECT_EQ(main.listModel()->count(), 99);
    EXPECT_EQ(shown.shows, 0);

    imagelist::writeImageListFile(dir.file(QStringLiteral("100.txt")), pictures);
    main.LoadImageList(dir.file(QStringLiteral("100.txt")));
    // LoadImageList appends, so 99 plus 100 gives 199 entries.
    EXPECT_EQ(main.listModel()->count(), 199);
    EXPECT_EQ(shown.shows, 1);
    EXPECT_TRUE(program.progress->isHidden());

    QStringList thousand;
    for (int i = 0; i < 10; ++i)
        thousand += pictures;
    imagelist::writeImageListFile(dir.file(QStringLiteral("1000.txt")), thousand);
    main.ToolButtonListClearClick();
    // Clicks Cancel when the bar reaches 300. The test expects exactly 300 entries, so the bar's
    // value must follow the entries added so far.
    QObject::connect(program.progress->ProgressBar, &QProgressBar::valueChanged, [&](int v) {
        if (v == 300)
            program.progress->ButtonCancel->click();
    });
    main.LoadImageList(dir.file(QStringLiteral("1000.txt")));
    EXPECT_EQ(main.listModel()->count(), 300);
    // Cancel leaves the global flag set, and the window is hidden again afterwards.
    EXPECT_TRUE(app::ProgressCancelled);
    EXPECT_TRUE(program.progress->isHidden());
}

TEST_F(ListFiles, CommandLineTakesPicturesAndListsInOrder)
{
    const QStringList listed = makePictures(2, QStringLiteral("listed"));
    const QString pic1 = dir.write(QStringLiteral("pic1.jpg"), "x");
    const QString pic2 = dir.write(QStringLiteral("photo.txt.jpg"), "x");
    const QString upper = dir.file(QStringLiteral("LIST.TXT"));
    const QString mixed = dir.file(QStringLiteral("list.Txt"));
    imagelist::writeImageListFile(upper, listed);
    imagelist::writeImageListFile(mixed, {listed.last()});
    // Expected order: pic1, then LIST.TXT expands to listed0 and listed1. The switch, the folder
    // and the missing file add nothing. photo.txt.jpg is a picture because of its last extension,
    // and list.Txt expands to listed1, so list files are recognised whatever the case of "txt".
    app::setCommandLineArguments({pic1, upper, QStringLiteral("-autostartslideshow"), dir.path(),
                                  dir.file(QStringLiteral("missing.jpg")), pic2, mixed});
    main.FormActivate();
    EXPECT_EQ(fileNames(main), (QStringList{pic1, listed[0], listed[1], pic2, listed[1]}));
    EXPECT_TRUE(dialogs.errors.isEmpty());
    // Pictures on the command line leave the last-list timer stopped.
    EXPECT_FALSE(main.TimerLoadLastList.isActive());
}

TEST_F(ListFiles, DroppedFilesAreTakenAsTheyComeAndFoldersAreIgnored)
{
    const QString a = dir.write(QStringLiteral("a.jpg"), "x");
    const QString list = dir.file(QStringLiteral("list.txt"));
    imagelist::writeImageListFile(list, {a});
    const QString b = dir.write(QStringLiteral("b é.png"), "x");

    QMimeData mime;
    // Holds a picture, a folder, a list file, another picture and a web URL. Only local files are
    // expected, and the list file is added unexpanded.
    mime.setUrls({QUrl::fromLocalFile(b), QUrl::fromLocalFile(dir.path()),
                  QUrl::fromLocalFile(list), QUrl::fromLocalFile(a),
                  QUrl(QStringLiteral("https://example.org/x.jpg"))});
    main.AddDroppedFiles(mime.urls());
    EXPECT_EQ(fileNames(main), (QStringList{b, list, a})) << "a dropped list file is one entry";
}

TEST_F(ListFiles, ClosingSavesTheLastListOnlyWhenTheListHoldsEntries)
{
    const QString last = app::GetLastImageListFileName();
    const QString older = dir.write(QStringLiteral("older.jpg"), "x");
    imagelist::writeImageListFile(last, {older});
    // The last list's exact bytes are kept to prove that closing with an empty list leaves the
    // file untouched.
    const QByteArray before = testsupport::readAll(last);

    main.close();
    EXPECT_EQ(testsupport::readAll(last), before) << "an empty list keeps the older last list";

    const QString now = dir.write(QStringLiteral("now.jpg"), "x");
    main.AddFileInfo(now);
    // With one entry, closing replaces the last list with that entry.
    main.close();
    EXPECT_EQ(imagelist::readImageListFile(last), QStringList{now});
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(ListFiles, AListThatCannotBeWrittenShowsTheErrorAndKeepsTheOldFile)
{
    // Two bytes the test can recognise afterwards, to prove the target is not overwritten.
    const QString target = dir.write(QStringLiteral("list.txt"), QByteArray("\xFF\xFE", 2));
    const QString last = app::GetLastImageListFileName();
    imagelist::writeImageListFile(last, {QStringLiteral("/older/list/entry.jpg")});
    const QByteArray lastBefore = testsupport::readAll(last);
    // A long name makes the saved list larger than the 100-byte limit set below.
    main.AddFileInfo(dir.write(QString(120, QChar(u'n')) + QStringLiteral(".jpg"), "x"));
    dialogs.saveFile = target;
    {
        // Both the save and the close are done inside this scope, so each write is expected to
        // fail and report an error.
        testsupport::ScopedFileSizeLimit diskFull(100);
        main.ToolButtonSaveImageList->click();
        main.close();
    }
    // At least two errors, the first naming the save target. Both files keep their old content and
    // the list keeps its entry.
    ASSERT_GE(dialogs.errors.size(), 2);
    EXPECT_TRUE(dialogs.errors.first().contains(target)) << dialogs.errors.first().toStdString();
    EXPECT_EQ(testsupport::readAll(target), QByteArray("\xFF\xFE", 2));
    EXPECT_EQ(testsupport::readAll(last), lastBefore) << "a failed close keeps the older last list";
    EXPECT_EQ(main.listModel()->count(), 1);
}

TEST_F(ListFiles, SavingLeavesOutNamesWithLineBreaksAndSaysHowMany)
{
    const QString plain = dir.write(QStringLiteral("plain.jpg"), "x");
    const QString broken = dir.write(QStringLiteral("two\nlines.jpg"), "x");
    main.AddFileInfo(plain);
    main.AddFileInfo(broken);
    ASSERT_EQ(main.listModel()->count(), 2);
    const QString list = dir.file(QStringLiteral("saved.txt"));
    dialogs.saveFile = list;
    main.ToolButtonSaveImageList->click();
    // The name with a line break is left out because a line-based list cannot hold it. Only plain
    // is saved, and one error counts the skipped entry and names the list file.
    EXPECT_EQ(imagelist::readImageListFile(list), QStringList{plain});
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.first().startsWith(QStringLiteral("1 entry was left out")))
        << dialogs.errors.first().toStdString();
    EXPECT_TRUE(dialogs.errors.first().contains(list));
}

// Linux names are bytes: a name that is not valid UTF-8 decodes to U+FFFD in
// Qt and cannot be opened by any name. It is not skipped in silence.
TEST_F(ListFiles, NamesThatAreNotUtf8AreToldWhateverWayTheyCome)
{
    const QByteArray raw = QFile::encodeName(dir.path()) + "/caf\xE9 \xFF.jpg";
    // Created with POSIX open because a QString path could not express these raw bytes.
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The decoded name is used only to find it in error texts.
    const QString decoded = QFile::decodeName(raw);
    const QString plain = dir.write(QStringLiteral("plain.jpg"), "x");
    const QString list = dir.write(QStringLiteral("list.txt"), raw + "\n" + plain.toUtf8() + "\n");

    // The same two names arrive through the command line, a drop and a list file. Each way must
    // add only plain and report one error naming the undecodable file.
    const std::function<void()> intakes[] = {
        [&] {
            app::setCommandLineArguments({decoded, plain});
            main.TakeCommandLine();
        },
        [&] {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(decoded), QUrl::fromLocalFile(plain)});
            main.AddDroppedFiles(mime.urls());
        },
        [&] { main.LoadImageList(list); },
    };
    for (const auto& intake : intakes) {
        dialogs.errors.clear();
        // Errors and list are cleared before each intake, so each is checked on its own.
        main.ToolButtonListClearClick();
        intake();
        EXPECT_EQ(fileNames(main), QStringList{plain});
        ASSERT_EQ(dialogs.errors.size(), 1);
        EXPECT_TRUE(dialogs.errors.first().contains(decoded))
            << dialogs.errors.first().toStdString();
    }
    dialogs.errors.clear();
    // Only names that exist but cannot be opened are reported; a name whose file does not exist
    // adds nothing and no error.
    main.LoadImageList(dir.write(QStringLiteral("missing.txt"), "/no/such/caf\xE9.jpg\n"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << "a missing file is still skipped in silence";
}

TEST_F(ListFiles, HostileListFilesLoadWithoutAddingAnythingBogus)
{
    const QString real = dir.write(QStringLiteral("real.jpg"), "x");
    // 256 KiB of random bytes from a fixed seed, so every run loads the same data.
    QByteArray random(256 * 1024, '\0');
    QRandomGenerator gen(7);
    for (auto& c : random)
        c = char(gen.bounded(256));
    // A 100 KiB line of letters before a real path, with CRLF line ends; only the real path must
    // be added.
    QByteArray longLine = QByteArray(100 * 1024, 'a') + "\r\n" + real.toUtf8() + "\r\n";
    QStringList missing;
    missing.reserve(100000);
    // 100000 lines naming files that do not exist, all expected to be skipped without errors.
    for (int i = 0; i < 100000; ++i)
        missing << dir.file(QStringLiteral("gone/%1.jpg").arg(i));

    main.LoadImageList(dir.write(QStringLiteral("random.txt"), random));
    EXPECT_EQ(main.listModel()->count(), 0);
    main.LoadImageList(dir.write(QStringLiteral("long.txt"), longLine));
    EXPECT_EQ(fileNames(main), QStringList{real});
    imagelist::writeImageListFile(dir.file(QStringLiteral("missing.txt")), missing);
    main.LoadImageList(dir.file(QStringLiteral("missing.txt")));
    EXPECT_EQ(fileNames(main), QStringList{real});
    EXPECT_TRUE(dialogs.errors.isEmpty());

    main.LoadImageList(dir.file(QStringLiteral("does-not-exist.txt")));
    // An absent list file adds nothing and shows no message.
    EXPECT_TRUE(dialogs.errors.isEmpty()) << "a missing list is ignored without a message";
}

// A list whose pictures moved says so, and one command finds them.
TEST_F(ListFiles, MissingPicturesAreCountedInTheStatusBarAndFoundInAFolder)
{
    const QString p0 = dir.write(QStringLiteral("p0.jpg"), "x");
    const QString p1 = dir.write(QStringLiteral("p1.jpg"), "x");
    QDir(dir.path()).mkpath(QStringLiteral("lists"));
    QDir(dir.path()).mkpath(QStringLiteral("moved/deeper"));
    // The list is in lists/, so "../p1.jpg" resolves from that folder to the p1.jpg beside it. The
    // two /gone lines name nothing and are counted in the status bar.
    dialogs.openFile = dir.write(QStringLiteral("lists/list.txt"),
                                 (p0 + "\n/gone/a.jpg\n/gone/b.jpg\n../p1.jpg\n").toUtf8());
    main.ToolButtonLoadImageList->click();
    EXPECT_EQ(fileNames(main), (QStringList{p0, p1})) << "a relative line is beside its list";
    EXPECT_EQ(
        main.StatusPanelRight->text(),
        QStringLiteral("2 lines of the list name no picture (File > Find missing pictures...)."));

    const QString a = dir.write(QStringLiteral("moved/a.jpg"), "x");
    const QString b = dir.write(QStringLiteral("moved/deeper/b.jpg"), "x");
    dialogs.folder = dir.file(QStringLiteral("moved"));
    QAction* find = nullptr;
    // The first menu bar menu, which is expected to hold the command.
    for (QAction* action : main.menuBar()->actions().constFirst()->menu()->actions())
        if (action->text() == QStringLiteral("&Find missing pictures..."))
            find = action;
    ASSERT_NE(find, nullptr);
    find->trigger();
    // The search looks into the subfolder too, and the found pictures take the missing lines'
    // places: p0, a, b, p1.
    EXPECT_EQ(fileNames(main), (QStringList{p0, a, b, p1}));
    EXPECT_EQ(main.StatusPanelRight->text(), QStringLiteral("2 of 2 missing pictures found."));
}

TEST(Program, TerminationSignalSavesTheListAndTheLayoutLikeExit)
{
    FreshDataHome home;
    testsupport::TempDir dir;
    const QString picture = dir.write(QStringLiteral("shown on start.jpg"), "x");
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets its own data folder and the offscreen platform, so it needs no display.
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(VISTRELLO_PROGRAM), {picture});
    ASSERT_TRUE(program.waitForStarted(10000));

    // The window takes the command line in at its first activation.
    const QString iniFile = home.perUserFile(QStringLiteral("vistrello.ini"));
    // Waits up to 100 × 50 ms = 5 s for the ini file to appear, the sign that the program is
    // running.
    for (int i = 0; i < 100 && !QFile::exists(iniFile); ++i)
        QThread::msleep(50);
    QThread::msleep(2000); // time for the first activation to take the picture in
    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(10000));
    // SIGTERM must end in a normal exit with code 0, not death by signal.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    // After SIGTERM the last list must hold the command-line picture, and the ini must hold the
    // saved layout setting, as Exit would leave them.
    EXPECT_EQ(imagelist::readImageListFile(home.perUserFile(QStringLiteral("Last image list.txt"))),
              QStringList{picture});
    const platform::IniFile ini(iniFile);
    EXPECT_TRUE(
        ini.value(QStringLiteral("Settings"), QStringLiteral("ListerViewModeThumbs")).has_value());
}
