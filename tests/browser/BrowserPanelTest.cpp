/*
 * Drives the main window's integrated browser panel through a fake browser library that is loaded
 * by path before Program builds the windows. The fake's own exported functions, reached through
 * dlsym, report the parameters it was opened with, a log of window events and the records it
 * freed. Tests stand in for the library by calling the registered hook with brovex message
 * numbers, passing results records laid out as the library lays them out. They cover the opening
 * record, adding chosen files with the busy cursor and the progress window, cancelling, freeing
 * results, fitting the browser window to its panel, the first-run folder setting and the notice
 * shown when no library can be bound.
 */
#include "AppTestSupport.h"
#include "app/dialogs/ProgressWindow.h"
#include "app/settings/Settings.h"
#include "brovex/BrovexSettingsKey.h"
#include "browser/BrovexDll.h"
#include "browser/IntegratedBrowser.h"
#include "imagelist/ImageListModel.h"
#include "platform/ini/IniFile.h"
#include "platform/ini/UserRegistry.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStandardPaths>
#include <QTest>
#include <cstring>
#include <dlfcn.h>

using apptest::FreshDataHome;
using apptest::Program;
using apptest::ScriptedDialogs;

namespace {

// A results record as the library hands it over.
struct Results
{
    // Names are placed end to end, each followed by u'\0', and one more u'\0' ends the list: for
    // "a" and "b", text is a\0b\0\0, which is 5 units, so FileNamesSize is 10 bytes.
    explicit Results(const QStringList& names)
    {
        for (const QString& n : names)
            text += n.toStdU16String() + u'\0';
        text += u'\0';
        record.Successfull = 1;
        record.FileName = text.c_str();
        record.FileCount = std::uint32_t(names.size());
        record.FileNames = text.c_str();
        record.FileNamesSize = std::int64_t(text.size() * 2);
    }
    // record points into text, so a Results must stay in place while record is in use; a copy
    // would still point at the original's buffer.
    std::u16string text;
    TOpenDialogResults record{};
};

// Loads the library named while it lives, before the program's windows exist.
struct LoadedLibrary
{
    // With RTLD_NOLOAD, dlopen only returns a handle if LoadBrovexLibrary already loaded that
    // file, and it adds a reference; only then is the fake's reset entry called.
    explicit LoadedLibrary(const char* path)
        : available(browser::LoadBrovexLibrary(QString::fromLocal8Bit(path)))
    {
        if (void* h = ::dlopen(path, RTLD_NOW | RTLD_NOLOAD)) {
            handle = h;
            call<void (*)()>("FakeBrovex_Reset")();
        }
    }
    // The program's unload runs first, and then the extra reference taken by dlopen is dropped.
    ~LoadedLibrary()
    {
        browser::UnloadBrovexLibrary();
        if (handle)
            ::dlclose(handle);
    }
    // dlsym returns an object pointer, and memcpy moves its bits into the function-pointer type
    // Fn; a name that is not found gives a null Fn.
    template <typename Fn> Fn call(const char* name) const
    {
        void* symbol = ::dlsym(handle, name);
        Fn fn;
        std::memcpy(&fn, &symbol, sizeof fn);
        return fn;
    }
    bool available;
    void* handle = nullptr;
};

class BrowserPanel : public testing::Test
{
protected:
    TOpenDialogParams* params() const
    {
        return library.call<TOpenDialogParams* (*)()>("FakeBrovex_Params")();
    }
    QWidget* fakeWindow() const { return library.call<QWidget* (*)()>("FakeBrovex_Window")(); }
    std::string log() const { return library.call<const char* (*)()>("FakeBrovex_Log")(); }
    // Calls the hook as the library would: the fake window, the message, wParam widened to 64
    // bits, and the parameters record's address as lParam.
    std::uint32_t send(std::uint32_t msg, const void* wParam) const
    {
        return params()->HookProc(fakeWindow(), msg, std::uint64_t(std::uintptr_t(wParam)),
                                  std::int64_t(std::intptr_t(params())));
    }
    void reportWindow() const { send(brovex::MsgWindow, fakeWindow()); }
    QStringList listed() const
    {
        QStringList names;
        for (const imagelist::ImageListEntry& e : main.listModel()->entries())
            names << e.data->FileName;
        return names;
    }

    FreshDataHome home;
    ScriptedDialogs dialogs;
    testsupport::TempDir dir;
    // Declared before program, so the library is loaded before the windows are built and is
    // unloaded only after they are destroyed.
    LoadedLibrary library{VISTRELLO_FAKE_BROVEX_FULL};
    Program program;
    app::TFormMain& main = *program.main;
};

TEST_F(BrowserPanel, OpensOnceWithTheIntegratedBrowsersRecord)
{
    ASSERT_TRUE(library.available);
    EXPECT_EQ(library.call<int (*)()>("FakeBrovex_OpenCalls")(), 1);
    const TOpenDialogParams* p = params();
    ASSERT_EQ(p, &browser::TIntegratedBrowser::parameters());
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(p);
    std::uint32_t options = 0;
    // Reads the four bytes at offset 40 of the record directly, which checks the record's layout
    // as well as the options value.
    std::memcpy(&options, bytes + 40, 4);
    EXPECT_EQ(options, 0x00B80040u);
    const std::uint8_t guid[16] = {0x6D, 0xB1, 0x21, 0x14, 0x34, 0xDC, 0x24, 0x4B,
                                   0xB3, 0x2D, 0x6F, 0x95, 0xD0, 0xF0, 0xBF, 0x56};
    // The GUID is checked twice, once as raw bytes at offset 64 and once as text through guidText.
    EXPECT_EQ(std::memcmp(bytes + 64, guid, 16), 0);
    EXPECT_EQ(brovex::guidText(p->DialogGUID),
              QStringLiteral("{1421B16D-DC34-4B24-B32D-6F95D0F0BF56}"));
    EXPECT_EQ(p->ParentWindow, static_cast<QWidget*>(main.PanelBrovex));
    EXPECT_EQ(p->HookProc, &browser::TIntegratedBrowser::Hook);
    EXPECT_EQ(QString::fromUtf16(p->Title), QStringLiteral("Add files from"));
    const QString filter = QString::fromUtf16(p->Filters);
    EXPECT_TRUE(filter.startsWith(QStringLiteral("All image files|*.jpg;*.jpeg;*.tif;")));
    // The first group as it always was; the phone and camera formats in a
    // group of their own after it.
    const QStringList groups = filter.split(u'|');
    // Split on | the filter gives description, patterns, description, patterns, so there are 4
    // parts.
    ASSERT_EQ(groups.size(), 4);
    EXPECT_TRUE(groups[1].endsWith(QStringLiteral(";*.xbm;*.xpm;*.jp2;*.j2k;*.jpc")));
    // Two *.tga patterns in the first group are part of its expected contents.
    EXPECT_EQ(groups[1].count(QStringLiteral("*.tga")), 2);
    EXPECT_EQ(groups[2], QStringLiteral("Phone and camera pictures"));
    for (const char* pattern : {"*.heic", "*.avif", "*.jxl", "*.dng", "*.cr3", "*.nef", "*.arw",
                                "*.raf", "*.orf", "*.rw2", "*.pef"})
        EXPECT_TRUE(groups[3].split(u';').contains(QLatin1String(pattern))) << pattern;
    EXPECT_EQ(
        QString::fromUtf16(
            library.call<const char16_t* (*)()>("FakeBrovex_AdditionalParameters")()),
        QStringLiteral("UIDPIScaling=96\r\nOpenButtonCaption=Add\r\nOpenAllButtonCaption=Add all"));
    // Everything else is zero.
    TOpenDialogParams rest = *p;
    rest.Filters = rest.Title = rest.AdditionalParameters = nullptr;
    rest.Options = 0;
    rest.ParentWindow = nullptr;
    rest.HookProc = nullptr;
    rest.DialogGUID = BrovexGuid();
    const TOpenDialogParams zero{};
    EXPECT_EQ(std::memcmp(&rest, &zero, sizeof rest), 0);
    const TOpenDialogResults noResults{};
    // No results have been handed back yet, so the fake's results record must still equal an empty
    // one.
    EXPECT_EQ(std::memcmp(library.call<TOpenDialogResults* (*)()>("FakeBrovex_Results")(),
                          &noResults, sizeof noResults),
              0);
}

TEST_F(BrowserPanel, OneNameIsAddedWithoutTheProgressWindowUnderTheBusyCursor)
{
    const QString file = dir.write(QStringLiteral("one.jpg"), "x");
    std::vector<std::pair<int, bool>> seen; // cursor shape, progress shown
    QObject::connect(main.listModel(), &QAbstractItemModel::rowsInserted, [&] {
        const QCursor* c = QGuiApplication::overrideCursor();
        // -1 stands for no override cursor being set.
        seen.emplace_back(c ? int(c->shape()) : -1, program.progress->isVisible());
    });
    const Results one({file});
    // The same file chosen again is added again.
    EXPECT_EQ(send(brovex::MsgResults, &one.record), 1u);
    EXPECT_EQ(send(brovex::MsgResults, &one.record), 1u);
    EXPECT_EQ(listed(), QStringList({file, file}));
    ASSERT_EQ(seen.size(), 2u);
    // One name is added under the busy cursor without the progress window, and the cursor is gone
    // once the send returns.
    EXPECT_EQ(seen[0], std::make_pair(int(Qt::BusyCursor), false));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(BrowserPanel, AddsTheExistingFilesInOrderWithProgressUpToTheLastName)
{
    const QString a = dir.write(QStringLiteral("a.jpg"), "a");
    const QString b = dir.write(QStringLiteral("b.png"), "b");
    const QString c = dir.write(QStringLiteral("c.gif"), "c");
    QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));
    const Results five({c, dir.file(QStringLiteral("folder.jpg")), a,
                        dir.file(QStringLiteral("vanished.jpg")), b});
    QList<int> maxima;
    QObject::connect(main.listModel(), &QAbstractItemModel::rowsInserted, [&] {
        if (program.progress->isVisible())
            maxima << program.progress->ProgressBar->maximum();
    });
    send(brovex::MsgResults, &five.record);
    EXPECT_EQ(listed(), QStringList({c, a, b}));
    // Five names give the bar a maximum of 4, the index of the last name; the folder called
    // folder.jpg and the missing vanished.jpg are skipped without changing it.
    EXPECT_EQ(maxima, QList<int>({4, 4, 4}));
    EXPECT_FALSE(program.progress->isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(BrowserPanel, CancelStopsTheWalkAfterTheFileInHand)
{
    const QString file = dir.write(QStringLiteral("p.jpg"), "p");
    const Results many(QStringList(500, file));
    QPushButton* cancel = program.progress->ButtonCancel;
    const QPointF at = QRectF(cancel->rect()).center();

    // Pressed right after the tenth name was added.
    auto pressAtTen = QObject::connect(main.listModel(), &QAbstractItemModel::rowsInserted, [&] {
        // The click is delivered right away inside rowsInserted, in the middle of the walk, so the
        // walk must stop before it adds an eleventh file.
        if (main.listModel()->count() == 10)
            QTest::mouseClick(cancel, Qt::LeftButton, {}, at.toPoint());
    });
    send(brovex::MsgResults, &many.record);
    QObject::disconnect(pressAtTen);
    EXPECT_EQ(main.listModel()->count(), 10);
    EXPECT_FALSE(program.progress->isVisible());

    // A press that waits in the event queue is taken at the walk's next turn,
    // and nothing is added after it.
    main.ToolButtonListClearClick();
    const Results more(QStringList(5000, file));
    int seenAt = -1;
    QObject::connect(cancel, &QPushButton::clicked, [&] { seenAt = main.listModel()->count(); });
    // Posted events wait in the queue until the walk processes events, so the count at which the
    // click is seen is only bounded, and nothing may be added after it.
    QObject::connect(main.listModel(), &QAbstractItemModel::rowsInserted, [&] {
        if (main.listModel()->count() != 10)
            return;
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                cancel,
                new QMouseEvent(type, at, cancel->mapToGlobal(at), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
    });
    send(brovex::MsgResults, &more.record);
    EXPECT_GE(seenAt, 10);
    EXPECT_LT(seenAt, 5000);
    EXPECT_EQ(main.listModel()->count(), seenAt);
}

TEST_F(BrowserPanel, ReleaseNoticeFreesTheRecordThroughTheLibrary)
{
    const Results none({});
    // The hook passes the test's own record through, and the fake notes the pointer it was asked
    // to free.
    send(brovex::MsgFreeResults, &none.record);
    EXPECT_EQ(library.call<int (*)()>("FakeBrovex_FreedCount")(), 1);
    EXPECT_EQ(library.call<TOpenDialogResults* (*)()>("FakeBrovex_LastFreed")(), &none.record);
    // Notices the panel does not act on are answered all the same.
    EXPECT_EQ(send(brovex::MsgSelection, nullptr), 1u);
    // 4242 is not a message the panel knows, and it still gets 1.
    EXPECT_EQ(send(4242, nullptr), 1u);
    EXPECT_EQ(main.listModel()->count(), 0);
}

TEST_F(BrowserPanel, TheBrowserFillsItsPanelFromTheFirstShowOn)
{
    // The library reports its window while the main window is being made,
    // before it is shown; the panel gets its size while it is shown, after
    // the panels around it.
    reportWindow();
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    QCoreApplication::processEvents();
    ASSERT_GT(main.PanelBrovex->width(), 300);
    // The browser window covers the panel's contents rect, so the panel's frame is left visible.
    EXPECT_EQ(fakeWindow()->geometry(), main.PanelBrovex->contentsRect());
    main.Splitter1->setSizes({700, 800});
    QCoreApplication::processEvents();
    EXPECT_EQ(fakeWindow()->geometry(), main.PanelBrovex->contentsRect());
}

TEST_F(BrowserPanel, SendsNothingBeforeTheWindowNoticeNorAfterDestructionBegan)
{
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.resize(main.width() + 40, main.height());
    main.Splitter1->setSizes({600, 900});
    QCoreApplication::processEvents();
    // Resizing the main window and moving the splitter before MsgWindow must leave the fake's log
    // empty.
    EXPECT_EQ(log(), "");

    reportWindow();
    const auto* panel = main.PanelBrovex->findChild<browser::TIntegratedBrowser*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->browserWindow(), fakeWindow());
    main.resize(main.width() - 40, main.height());
    QCoreApplication::processEvents();
    EXPECT_NE(log().find('R'), std::string::npos) << "the main window was resized";
    const size_t afterWindow = log().size();
    main.Splitter1->setSizes({700, 800});
    QCoreApplication::processEvents();
    EXPECT_GT(log().size(), afterWindow) << "the browser's panel was resized";

    const std::string before = log();
    // Settings and progress are destroyed before the main window; after that, exactly one 'C' may
    // be added to the log.
    program.settings.reset();
    program.progress.reset();
    program.main.reset();
    // The window went with the main window; its last event was the close.
    EXPECT_EQ(log(), before + 'C');
}

TEST_F(BrowserPanel, CloseHostNoticeClosesTheMainWindow)
{
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    reportWindow();
    send(brovex::MsgCloseHost, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }));
}

TEST(BrowserFirstRun, SeedsThePictureFolderOnceAndLeavesTheKeyAloneLater)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    LoadedLibrary library{VISTRELLO_FAKE_BROVEX_FULL};
    // The settings key is derived from the browser dialog's GUID; the store must lie under the
    // fresh data home.
    const QString key = brovex::settingsKey(browser::kBrowserDialogGUID);
    const QString store = platform::userRegistryFileName();
    ASSERT_TRUE(store.startsWith(home.path()));
    {
        // Building and destroying a Program is the first run: it writes Folder as the pictures
        // location with a trailing slash, and no Filter index.
        Program first;
    }
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    ASSERT_FALSE(pictures.isEmpty());
    EXPECT_EQ(platform::IniFile(store).value(key, QStringLiteral("Folder")),
              pictures + QLatin1Char('/'));
    EXPECT_EQ(platform::IniFile(store).value(key, QStringLiteral("Filter index")), std::nullopt);

    // The user's store keeps the key with its value deleted.
    {
        platform::IniFile ini(store);
        ini.writeString(QStringLiteral("Other"), QStringLiteral("x"), QStringLiteral("1"));
        ini.save();
    }
    // The Folder line is deleted in its stored form, UTF-16LE ending in CRLF; the second run must
    // not write it again, so the file stays byte for byte the same.
    const QByteArray emptied = testsupport::readAll(store).replace(
        testsupport::utf16le(QStringLiteral("Folder=") + pictures + QStringLiteral("/\r\n")),
        QByteArray());
    QFile out(store);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(emptied);
    out.close();
    {
        Program second;
    }
    EXPECT_EQ(testsupport::readAll(store), emptied);
}

struct Unavailable
{
    // The library path to bind and the entry point the binding is expected to report as missing.
    const char* path;
    const char* missing;
};

class UnavailableLibrary : public testing::TestWithParam<Unavailable>
{};

TEST_P(UnavailableLibrary, MakesNoCallAndThePanelSaysSo)
{
    FreshDataHome home;
    ScriptedDialogs dialogs;
    LoadedLibrary library{GetParam().path};
    EXPECT_FALSE(library.available);
    EXPECT_FALSE(browser::BrovexAvailable());
    EXPECT_EQ(browser::BrovexMissingEntryPoint(), QLatin1String(GetParam().missing));
    // Without a library, no dialog entry is bound and no call can be made.
    EXPECT_EQ(browser::Brovex().OpenDialog, nullptr);
    Program program;
    program.main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(program.main.get()));
    const auto* notice =
        program.main->PanelBrovex->findChild<QLabel*>(QStringLiteral("LabelBrowserUnavailable"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_TRUE(notice->text().startsWith(QStringLiteral("The browser is not available.")));
    EXPECT_EQ(program.main->PanelBrovex->findChild<QWidget*>(QStringLiteral("FakeBrovexWindow")),
              nullptr);
    // The rest works: a resize sends nothing anywhere, dropping still adds.
    program.main->resize(program.main->width() + 20, program.main->height());
    testsupport::TempDir dir;
    const QString file = dir.write(QStringLiteral("d.jpg"), "d");
    // Dropped files still reach the list while the browser is unavailable.
    program.main->AddDroppedFiles({QUrl::fromLocalFile(file)});
    EXPECT_EQ(program.main->listModel()->count(), 1);
}

// One fake lacks Brovex_SettingsWindow; the other path names no file, so no entry point is
// reported.
INSTANTIATE_TEST_SUITE_P(Binding, UnavailableLibrary,
                         testing::Values(Unavailable{VISTRELLO_FAKE_BROVEX_PARTIAL,
                                                     "Brovex_SettingsWindow"},
                                         Unavailable{"libvistrello-no-such-browser.so", ""}));

} // namespace
