/*
 * Loads the Brovex library and drives its integrated browser and its modal dialogs with simulated
 * mouse and keyboard input. open() fills a TOpenDialogParams whose hook is recordingHook, so each
 * message the library sends lands in the global recorder: first the browser widget, then one
 * results record per add, then that same record handed back to be freed. Helpers find the
 * browser's controls by object name under the widget the hook received. The fixture points
 * XDG_DATA_HOME at a temporary folder, so remembered folders are written there, and it deletes the
 * library's windows before unloading it. Modal dialogs block their call, so whenModal acts on them
 * from a timer inside their event loop.
 */
#include "TestSupport.h"
#include "brovex/BrovexSettingsKey.h"
#include "browser/BrovexDll.h"
#include "browser/IntegratedBrowser.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/UserRegistry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace {

// A fixed dialog GUID; brovex::settingsKey turns it into the section where this dialog's folder is
// remembered.
constexpr BrovexGuid kDialog = {0x0BADF00D, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

// What the library sent to the hook.
struct Recorder
{
    // The message number and wParam of each hook call, in the order received.
    std::vector<std::pair<std::uint32_t, std::uint64_t>> messages;
    // Names copied out of each results record when it arrives, before the record is freed.
    std::vector<QStringList> results;
    // The browser widget from MsgWindow; open() reports failure while this is null.
    QWidget* window = nullptr;
};

// Global because the hook is a plain function that ignores its context argument; SetUp resets it
// for each test.
Recorder recorder;

// Returns 1 to every message. The results are read while the record is still valid. The free
// message carries the same pointer, and the hook releases the record there with FreeDialogResults.
std::uint32_t recordingHook(void*, std::uint32_t msg, std::uint64_t wParam, std::int64_t)
{
    recorder.messages.emplace_back(msg, wParam);
    if (msg == brovex::MsgResults)
        recorder.results.push_back(
            browser::chosenNames(*reinterpret_cast<TOpenDialogResults*>(wParam)));
    if (msg == brovex::MsgWindow)
        recorder.window = reinterpret_cast<QWidget*>(wParam);
    if (msg == brovex::MsgFreeResults)
        browser::Brovex().FreeDialogResults(reinterpret_cast<TOpenDialogResults*>(wParam));
    return 1;
}

class BrovexLibrary : public testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so TearDown can restore it, and later tests see the environment they started with.
        m_previousDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dataHome.path().toUtf8());
        // Cleared before loading, so no message from an earlier test is counted.
        recorder = Recorder();
        ASSERT_TRUE(browser::LoadBrovexLibrary(QStringLiteral(VISTRELLO_BROVEX_LIBRARY)));
        // Sized and shown so the browser has a content rectangle to fill.
        parent.resize(900, 600);
        parent.show();
    }
    void TearDown() override
    {
        // The library's windows go before its code is unloaded.
        qDeleteAll(parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        EXPECT_TRUE(browser::UnloadBrovexLibrary());
        qputenv("XDG_DATA_HOME", m_previousDataHome);
    }

    // Opens the integrated browser in `parent`, in `initialDir` (null: the
    // remembered folder).
    bool open(const QString& initialDir)
    {
        // params.InitialDir points into this member's buffer, so the buffer must outlive the call,
        // which a temporary would not.
        m_initialDir = initialDir.toStdU16String();
        params = TOpenDialogParams();
        // Filters alternate a caption and a semicolon-separated list of patterns, all separated by
        // '|'; the browser starts on the first pair.
        params.Filters = u"Pictures|*.jpg;*.png;*.GIF|Text|*.txt";
        // A null QString becomes a null pointer, which asks for the remembered folder.
        params.InitialDir = initialDir.isNull() ? nullptr : m_initialDir.c_str();
        params.Options = browser::kIntegratedOptions;
        params.Title = u"Add files from";
        params.ParentWindow = &parent;
        params.DialogGUID = kDialog;
        params.HookProc = &recordingHook;
        // Key=value lines separated by CR LF.
        params.AdditionalParameters =
            u"UIDPIScaling=96\r\nOpenButtonCaption=Add\r\nOpenAllButtonCaption=Add all";
        results = TOpenDialogResults();
        // Succeeds only when OpenDialog returns nonzero and the hook has already received the
        // widget, so MsgWindow arrives during the call.
        return browser::Brovex().OpenDialog(&params, &results) != 0 && recorder.window;
    }
    template <typename T> T* control(const char* name) const
    {
        // Usable only after open() succeeded; returns null when no child has that name.
        return recorder.window->findChild<T*>(QLatin1String(name));
    }
    QTreeView* files() const { return control<QTreeView>("BrovexFiles"); }
    // Counts the children of the view's root index, which are the rows the file list shows.
    int rows() const { return files()->model()->rowCount(files()->rootIndex()); }
    QString folder() const { return control<QLineEdit>("BrovexPath")->text(); }
    QString status() const { return control<QLabel>("BrovexStatus")->text(); }
    void typeFolder(const QString& path) const
    {
        QLineEdit* edit = control<QLineEdit>("BrovexPath");
        edit->setFocus();
        // Selecting all first makes the typed path replace the current one; Return then opens it.
        edit->selectAll();
        QTest::keyClicks(edit, path);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Clicks a row of the file list by its name.
    void clickFile(const QString& name, Qt::KeyboardModifiers modifiers = {},
                   bool twice = false) const
    {
        const QModelIndex root = files()->rootIndex();
        // Matches the text in column 0 exactly, case included. With `twice`, the single click is
        // followed by a double click and a release at the same point. A missing name records a
        // failure, and the test goes on.
        for (int r = 0; r < files()->model()->rowCount(root); ++r) {
            const QModelIndex i = files()->model()->index(r, 0, root);
            if (i.data().toString() != name)
                continue;
            const QPoint at = files()->visualRect(i).center();
            QTest::mouseClick(files()->viewport(), Qt::LeftButton, modifiers, at);
            if (twice) {
                QTest::mouseDClick(files()->viewport(), Qt::LeftButton, modifiers, at);
                QTest::mouseRelease(files()->viewport(), Qt::LeftButton, modifiers, at);
            }
            return;
        }
        ADD_FAILURE() << "no row " << name.toStdString();
    }
    QString storedFolder() const
    {
        // Reads the folder remembered under this dialog's section; the result is null when none is
        // stored.
        return platform::IniFile(platform::userRegistryFileName())
            .readString(brovex::settingsKey(kDialog), QStringLiteral("Folder"), QString());
    }

    testsupport::TempDir dir;
    QWidget parent;
    // Kept as members, so open() can hand the library pointers that stay valid after it returns.
    TOpenDialogParams params{};
    TOpenDialogResults results{};

private:
    // The data home for the test, removed when the fixture is destroyed.
    QTemporaryDir m_dataHome;
    QByteArray m_previousDataHome;
    std::u16string m_initialDir;
};

TEST_F(BrovexLibrary, ListsThePicturesUnderTheFilterAndAddAllHandsThemOverInOrder)
{
    // The filter *.jpg;*.png;*.GIF matches b.jpg, A.PNG and d.gif regardless of case. c.txt and
    // e.jpeg are left out, and the folder sub is listed too, giving 4 rows.
    for (const char* name : {"b.jpg", "A.PNG", "c.txt", "d.gif", "e.jpeg"})
        dir.write(QLatin1String(name), "x");
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    ASSERT_TRUE(open(dir.path()));
    EXPECT_EQ(recorder.window->parentWidget(), &parent);
    EXPECT_EQ(recorder.window->geometry(), parent.contentsRect());
    // The folder is read on a worker.
    EXPECT_EQ(status(), QStringLiteral("Listing..."));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 4; })); // sub, A.PNG, b.jpg, d.gif

    // Add all hands over the files only, in list order; sub is not among them.
    QTest::mouseClick(control<QPushButton>("BrovexAddAll"), Qt::LeftButton);
    const QStringList expected = {dir.file(QStringLiteral("A.PNG")),
                                  dir.file(QStringLiteral("b.jpg")),
                                  dir.file(QStringLiteral("d.gif"))};
    ASSERT_EQ(recorder.results, std::vector<QStringList>({expected}));
    // Three messages: the widget, the results, and the release of that same results record.
    ASSERT_EQ(recorder.messages.size(), 3u);
    EXPECT_EQ(recorder.messages[0].first, std::uint32_t(brovex::MsgWindow));
    EXPECT_EQ(recorder.messages[1].first, std::uint32_t(brovex::MsgResults));
    // The same record comes back to be released.
    EXPECT_EQ(recorder.messages[2],
              std::make_pair(std::uint32_t(brovex::MsgFreeResults), recorder.messages[1].second));

    // A click on the name column's title turns the order round; "Add all"
    // follows the list.
    QHeaderView* header = files()->header();
    // Five pixels into section 0, halfway down the header, is a click on the name column's title.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return files()->model()->index(1, 0).data().toString() == QStringLiteral("d.gif");
    }));
    QTest::mouseClick(control<QPushButton>("BrovexAddAll"), Qt::LeftButton);
    ASSERT_EQ(recorder.results.size(), 2u);
    // The second Add all follows the reversed list: d.gif, b.jpg, A.PNG.
    EXPECT_EQ(recorder.results[1], QStringList({expected[2], expected[1], expected[0]}));

    // The second filter lists the text file alone; the re-layout request
    // fits the window to its parent again.
    control<QWidget>("BrovexFilter")->setFocus();
    // Down moves the filter box to the second filter, Text, which lists c.txt and sub: 2 rows.
    QTest::keyClick(control<QWidget>("BrovexFilter"), Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 2; }));
    parent.resize(700, 500);
    // The relayout request is a Qt event whose type number is brovex::MsgRelayout, sent
    // synchronously to the browser widget.
    QEvent relayout(QEvent::Type(int(brovex::MsgRelayout)));
    QCoreApplication::sendEvent(recorder.window, &relayout);
    EXPECT_EQ(recorder.window->geometry(), parent.contentsRect());
}

// A panel as narrow as on an 800 x 600 display: the files go below the
// folders and the buttons below the filter and the status, each control at
// least at its smallest size and none over another; wide again, the panes
// stand side by side and the bottom is one row.
TEST_F(BrovexLibrary, ANarrowPanelStacksItsControlsInsteadOfCuttingThem)
{
    ASSERT_TRUE(open(dir.path()));
    QWidget* window = recorder.window;
    // A control passes when its whole rectangle, mapped into the browser window, lies inside the
    // window, and it is at least as wide as its minimum size hint. The rectangle is returned for
    // position checks.
    const auto fitsUncut = [&](const char* name) {
        auto* w = control<QWidget>(name);
        const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(window->rect().contains(at)) << name;
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name;
        return at;
    };
    // Resizes the parent, asks the browser to fit it, and lets the resulting layout work run
    // before anything is measured.
    const auto relayout = [&](QSize size) {
        parent.resize(size);
        QEvent event(QEvent::Type(int(brovex::MsgRelayout)));
        QCoreApplication::sendEvent(window, &event);
        QCoreApplication::processEvents();
    };

    relayout(QSize(250, 520));
    const QRect filter = fitsUncut("BrovexFilter");
    const QRect add = fitsUncut("BrovexAdd");
    const QRect addAll = fitsUncut("BrovexAddAll");
    EXPECT_FALSE(add.intersects(addAll));
    // Both tops are measured in window coordinates; Add starting at or below the filter's bottom
    // edge puts the buttons on a row of their own.
    EXPECT_GE(add.top(), filter.bottom()) << "the buttons on a row of their own";
    EXPECT_GE(control<QLabel>("BrovexStatus")->width(), 60);
    const QRect folders(control<QWidget>("BrovexFolders")->mapTo(window, QPoint(0, 0)),
                        control<QWidget>("BrovexFolders")->size());
    EXPECT_GE(files()->mapTo(window, QPoint(0, 0)).y(), folders.bottom());
    // In the 250-wide panel, this asks for at least 187 pixels of file list.
    EXPECT_GE(files()->width(), window->width() * 3 / 4);

    relayout(QSize(900, 600));
    QWidget* tree = control<QWidget>("BrovexFolders");
    // Wide again, the file list starts to the right of the folder tree's right edge.
    EXPECT_GT(files()->mapTo(window, QPoint(0, 0)).x(),
              tree->mapTo(window, QPoint(tree->width(), 0)).x());
    EXPECT_EQ(fitsUncut("BrovexAdd").top(), fitsUncut("BrovexFilter").top()) << "one row";
}

TEST_F(BrovexLibrary, AddsTheSelectionAndOpensFoldersByKeyboardAndMouse)
{
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"})
        dir.write(QLatin1String(name), "x");
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    const QString inSub = dir.write(QStringLiteral("sub/5.png"), "x");
    ASSERT_TRUE(open(dir.path()));
    // sub plus the four pictures.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 5; }));

    clickFile(QStringLiteral("4.jpg"));
    // Ctrl-clicks add to the selection started on 4.jpg; Add then hands the three over in list
    // order, not in click order.
    clickFile(QStringLiteral("1.jpg"), Qt::ControlModifier);
    clickFile(QStringLiteral("3.jpg"), Qt::ControlModifier);
    QTest::mouseClick(control<QPushButton>("BrovexAdd"), Qt::LeftButton);
    // A double click on 2.jpg adds it alone; Return on it, still the current row, adds it again.
    clickFile(QStringLiteral("2.jpg"), {}, true);
    QTest::keyClick(files(), Qt::Key_Return);
    ASSERT_EQ(recorder.results.size(), 3u);
    EXPECT_EQ(recorder.results[0],
              QStringList({dir.file(QStringLiteral("1.jpg")), dir.file(QStringLiteral("3.jpg")),
                           dir.file(QStringLiteral("4.jpg"))}));
    EXPECT_EQ(recorder.results[1], QStringList({dir.file(QStringLiteral("2.jpg"))}));
    EXPECT_EQ(recorder.results[2], QStringList({dir.file(QStringLiteral("2.jpg"))}));

    clickFile(QStringLiteral("sub"));
    // Return on a folder opens it instead of adding it; the path field changes at once, while the
    // listing arrives later.
    QTest::keyClick(files(), Qt::Key_Return);
    EXPECT_EQ(folder(), dir.file(QStringLiteral("sub")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 1; }));
    // End moves to the last row, here the only one: 5.png.
    QTest::keyClick(files(), Qt::Key_End);
    QTest::keyClick(files(), Qt::Key_Return);
    EXPECT_EQ(recorder.results.back(), QStringList({inSub}));
    // Backspace goes up to the parent folder.
    QTest::keyClick(files(), Qt::Key_Backspace);
    EXPECT_EQ(folder(), dir.path());
}

TEST_F(BrovexLibrary, StartsInTheRememberedFolderAndRemembersWhereItGoes)
{
    QDir(dir.path()).mkpath(QStringLiteral("sub/deeper"));
    const QString key = brovex::settingsKey(kDialog);
    const auto remember = [&](const QString& folder) {
        // Creates the registry file's folder before writing it inside the fresh data home.
        QDir().mkpath(QFileInfo(platform::userRegistryFileName()).path());
        platform::IniFile ini(platform::userRegistryFileName());
        ini.writeString(key, QStringLiteral("Folder"), folder);
        ini.save();
    };
    // Stored with a trailing slash; the path field shows it without one.
    remember(dir.file(QStringLiteral("sub")) + u'/');
    ASSERT_TRUE(open(QString()));
    EXPECT_EQ(folder(), dir.file(QStringLiteral("sub")));
    typeFolder(dir.file(QStringLiteral("sub/deeper")));
    // Typing a folder stores it at once, again with a trailing slash.
    EXPECT_EQ(storedFolder(), dir.file(QStringLiteral("sub/deeper/")));
    // Closes the first browser, so the next open() starts from what is stored.
    qDeleteAll(parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly));

    // A remembered folder that vanished: its nearest existing parent.
    remember(dir.file(QStringLiteral("gone/away/")));
    ASSERT_TRUE(open(QString()));
    // Neither gone/away nor gone exists, so the browser starts in dir itself.
    EXPECT_EQ(folder(), dir.path());
}

TEST_F(BrovexLibrary, FoldersThatCannotBeOpenedKeepTheListAndSayWhy)
{
    const QString file = dir.write(QStringLiteral("a.jpg"), "x");
    // A name that is not valid UTF-8 cannot be handed over as text: it is
    // left out, the rest is listed, and a line below the list tells it.
    const QByteArray raw = QFile::encodeName(dir.path()) + "/\xff\xfe-bad.jpg";
    // Created with the POSIX call, which takes the raw bytes as they are.
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The temporary folder cannot remove what it cannot name.
    const std::unique_ptr<const char, void (*)(const char*)> unlinkBad(
        raw.constData(), [](const char* path) { ::unlink(path); });
    ASSERT_TRUE(open(dir.path()));
    // Only a.jpg is listed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 1; }));
    const QLabel* leftOut = control<QLabel>("BrovexLeftOut");
    EXPECT_TRUE(leftOut->isVisible());
    EXPECT_EQ(leftOut->text(), QStringLiteral("1 name is not valid UTF-8 and is not listed: "
                                              "\uFFFD\uFFFD-bad.jpg"));
    // The left-out name is not counted in the status.
    EXPECT_EQ(status(), QStringLiteral("1 file, 0 folders"));

    typeFolder(dir.file(QStringLiteral("missing")));
    // Each failing path changes only the status; the path field and the list keep the last folder
    // that opened, as the checks at the end show.
    EXPECT_TRUE(status().contains(QStringLiteral("does not exist"))) << status().toStdString();
    typeFolder(file);
    EXPECT_TRUE(status().contains(QStringLiteral("is not a folder"))) << status().toStdString();
    // Root can read folders whatever their permissions, so the unreadable-folder case runs only
    // for other users.
    if (::geteuid() != 0) {
        const QString locked = dir.file(QStringLiteral("locked"));
        QDir().mkdir(locked);
        QFile::setPermissions(locked, QFileDevice::Permissions());
        typeFolder(locked);
        EXPECT_TRUE(status().contains(QStringLiteral("cannot be read"))) << status().toStdString();
        // The owner's permissions come back, so the temporary folder can be removed.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
    }
    EXPECT_EQ(folder(), dir.path());
    EXPECT_EQ(rows(), 1);
}

TEST_F(BrovexLibrary, FilesThatAppearOrVanishOnDiskShowWithoutARefresh)
{
    const QString first = dir.write(QStringLiteral("a.jpg"), "x");
    ASSERT_TRUE(open(dir.path()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 1; }));
    dir.write(QStringLiteral("b.png"), "x");
    // The list follows the disk without a refresh; the 10-second waits leave time for the change
    // to be noticed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 2; }, 10000));
    QFile::remove(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows() == 1; }, 10000));

    // The shown folder removed: the list says so, and the browser stays
    // there rather than open the folder beside it, which the folder tree
    // makes its current row when the removed one goes.
    const QString sub = dir.file(QStringLiteral("sub"));
    QDir(dir.path()).mkdir(QStringLiteral("other"));
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    typeFolder(sub);
    const QTreeView* tree = control<QTreeView>("BrovexFolders");
    // A persistent index becomes invalid when its row is removed from the model, which shows that
    // the tree has dropped sub.
    const QPersistentModelIndex shownInTree = tree->currentIndex();
    // Role UserRole + 1 holds a row's full path.
    ASSERT_EQ(shownInTree.data(Qt::UserRole + 1).toString(), sub);
    const auto siblings = [&] { return tree->model()->rowCount(shownInTree.parent()); };
    // Waits until the tree lists both other and sub, so the row beside sub is there when sub goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return siblings() == 2; }, 10000));
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("sub")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shownInTree.isValid(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return status().contains(QStringLiteral("does not exist")); },
                                10000));
    // The path field still names the removed folder.
    EXPECT_EQ(folder(), sub);
}

TEST_F(BrovexLibrary, AHiddenFolderOpenedByItsPathIsReadOnce)
{
    // Hidden folders are not rows of the folder tree, but one typed into
    // the path field is shown there while it is open, and its folder is not
    // read again and again to place it.
    QDir(dir.path()).mkpath(QStringLiteral(".hidden/inside"));
    ASSERT_TRUE(open(dir.path()));
    auto* folders =
        recorder.window->findChild<QAbstractItemModel*>(QStringLiteral("BrovexFolderModel"));
    ASSERT_NE(folders, nullptr);
    // A string-based connection to the model's folderRead signal; each emission records the folder
    // that was read.
    QSignalSpy reads(folders, SIGNAL(folderRead(QString)));
    typeFolder(dir.file(QStringLiteral(".hidden")));
    EXPECT_EQ(folder(), dir.file(QStringLiteral(".hidden")));
    // Gives repeated reads, if there are any, 1.5 seconds to show up.
    QTest::qWait(1500);
    QStringList read;
    for (const QList<QVariant>& r : reads)
        read << r.first().toString();
    // The parent may be read up to twice while .hidden is placed in the tree, but not again and
    // again.
    EXPECT_LE(read.count(dir.path()), 2) << read.join(u' ').toStdString();
    const QModelIndex inTree = control<QTreeView>("BrovexFolders")->currentIndex();
    EXPECT_EQ(inTree.data(Qt::UserRole + 1).toString(), dir.file(QStringLiteral(".hidden")));
    // inside is the one row of .hidden.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows() == 1; })); // inside
}

// Runs `act` on the modal dialog once it is open, from inside its event loop.
void whenModal(std::function<void(QWidget*)> act)
{
    // Polls every 10 ms because the dialog call blocks in its own event loop, where this timer
    // still fires; the timer stops and deletes itself once it finds the first modal widget.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            poll->stop();
            poll->deleteLater();
            // QPointer turns null if the actions delete the dialog, so the late check can tell
            // that it is gone.
            const QPointer<QWidget> open(dialog);
            act(dialog);
            // A dialog the actions left open fails the test instead of hanging it.
            QTimer::singleShot(5000, [open] {
                if (open && open->isVisible()) {
                    ADD_FAILURE() << "the dialog stayed open";
                    open->close();
                }
            });
        }
    });
    poll->start();
}

TEST_F(BrovexLibrary, ModalDialogsAnswerInTheCallersRecord)
{
    QDir(dir.path()).mkdir(QStringLiteral("sub"));
    dir.write(QStringLiteral("old.txt"), "x");
    const std::u16string initial = dir.path().toStdU16String();
    // No parent window and no hook: the modal dialogs put their answer into the results record the
    // caller passes.
    params = TOpenDialogParams();
    params.InitialDir = initial.c_str();
    params.DefaultExt = u"txt";
    params.Filters = u"Text|*.txt";
    params.Options = brovex::ofOverwritePrompt;
    params.DialogGUID = kDialog;
    // Counts the rows of a dialog's file list the same way rows() does, but on the given dialog.
    const auto rowsOf = [](QWidget* dialog) {
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("BrovexFiles"));
        return list->model()->rowCount(list->rootIndex());
    };

    // A folder dialog answers the selected folder.
    whenModal([&](QWidget* dialog) {
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("BrovexFiles"));
        // The folder dialog lists sub only, not old.txt.
        if (!QTest::qWaitFor([&] { return rowsOf(dialog) == 1; }))
            ADD_FAILURE() << "the folder dialog lists files";
        const QModelIndex sub = list->model()->index(0, 0, list->rootIndex());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(sub).center());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("BrovexAdd")),
                          Qt::LeftButton);
    });
    // The whenModal action is set up before FolderDialog, because that call returns only once the
    // dialog closes.
    results = TOpenDialogResults();
    EXPECT_EQ(browser::Brovex().FolderDialog(&params, &results), 1);
    EXPECT_EQ(browser::chosenNames(results), QStringList({dir.file(QStringLiteral("sub"))}));
    EXPECT_EQ(results.FileCount, 1u);
    browser::Brovex().FreeDialogResults(&results);
    // Freeing resets the record's names pointer to null.
    EXPECT_EQ(results.FileNames, nullptr);

    // A save dialog adds the default extension to the typed name.
    whenModal([&](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("BrovexFileName"));
        QTest::keyClicks(name, QStringLiteral("new"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    // The typed name new has no extension, so txt is appended. new.txt does not exist yet, and
    // Return alone completes the save.
    EXPECT_EQ(browser::Brovex().SaveDialog(&params, &results), 1);
    EXPECT_EQ(browser::chosenNames(results), QStringList({dir.file(QStringLiteral("new.txt"))}));
    browser::Brovex().FreeDialogResults(&results);

    // Closing an open dialog chooses nothing.
    whenModal([](QWidget* dialog) { dialog->close(); });
    // Closing returns 0 with an empty record, which FreeDialogResults still accepts.
    EXPECT_EQ(browser::Brovex().OpenDialog(&params, &results), 0);
    EXPECT_EQ(results.FileCount, 0u);
    EXPECT_TRUE(browser::chosenNames(results).isEmpty());
    browser::Brovex().FreeDialogResults(&results);
}

} // namespace
