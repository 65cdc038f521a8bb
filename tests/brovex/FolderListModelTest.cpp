/*
 * Tests FolderListModel against real temporary folders: listing with name filters and folders
 * first, sorting, names that are not valid UTF-8, following changes on disk, errors for paths that
 * cannot be listed, and dropping an answer that a newer request has overtaken. The model answers
 * later rather than inside the call, so each test asks for a folder or a sort and then waits with
 * settled() until isListing() turns false. The helpers read the rows back, pin modification times
 * so date sorts have a known order, and make files whose names are raw bytes. Selection models and
 * a tree view attached to the model check that selected and current rows follow their files
 * through re-sorts and re-reads.
 */
#include "brovex/FolderListModel.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using brovex::FolderListModel;

// The rows' names, top to bottom.
QStringList names(const FolderListModel& model)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(); ++r)
        out << model.index(r, 0).data().toString();
    return out;
}

// Waits for the reading or sorting asked for last.
bool settled(const FolderListModel& model)
{
    // Processes events while polling for up to 10 seconds; false means the model was still listing
    // at the timeout, and callers turn that into a fatal assertion.
    return QTest::qWaitFor([&] { return !model.isListing(); }, 10000);
}

void setModified(const QString& path, time_t seconds)
{
    // utimensat takes the access time and then the modification time; both get the same whole
    // second, so the date column compares only the values the test chose.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    // An ASSERT inside a void helper returns only from the helper; the calling test carries on but
    // is marked failed.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Creates a file whose name is the bytes `raw` (not necessarily UTF-8) in
// `folder`; removes it again with the object.
class RawNamedFile
{
public:
    // The path is built as bytes so a name that is not valid UTF-8 reaches the file system
    // unchanged instead of passing through a QString conversion.
    RawNamedFile(const QString& folder, const QByteArray& raw)
        : m_path(QFile::encodeName(folder) + '/' + raw)
    {
        // O_CREAT without O_TRUNC makes an empty file or leaves an existing one as it is; a failed
        // open is ignored.
        const int fd = ::open(m_path.constData(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    // unlink also runs when creation failed, and its result is ignored.
    ~RawNamedFile() { ::unlink(m_path.constData()); }

private:
    QByteArray m_path;
};

TEST(FolderListModel, ListsFoldersFirstSortsOnTheWorkerAndKeepsTheSelection)
{
    testsupport::TempDir dir;
    dir.writeSized(QStringLiteral("10.jpg"), 300);
    dir.writeSized(QStringLiteral("2.JPG"), 100);
    dir.writeSized(QStringLiteral("b.png"), 200);
    dir.write(QStringLiteral("notes.txt"), "x");
    dir.write(QStringLiteral(".hidden.jpg"), "x");
    QDir(dir.path()).mkdir(QStringLiteral("zfolder"));
    setModified(dir.file(QStringLiteral("10.jpg")), 1000);
    setModified(dir.file(QStringLiteral("2.JPG")), 3000);
    setModified(dir.file(QStringLiteral("b.png")), 2000);
    // Not valid UTF-8: left out and told; a left-out name the filter would
    // not list anyway is not told.
    const RawNamedFile badPicture(dir.path(), "\xff-bad.jpg");
    const RawNamedFile badText(dir.path(), "\xfe-bad.txt");

    FolderListModel model;
    model.setNameFilters({QStringLiteral("*.jpg"), QStringLiteral("*.png")});
    model.setFolder(dir.path());
    ASSERT_TRUE(settled(model));
    // Folders come first, names compare digits as numbers and ignore case, so 2.JPG precedes
    // 10.jpg; notes.txt fails the filter and .hidden.jpg is not listed, which leaves 3 files.
    EXPECT_EQ(names(model), QStringList({"zfolder", "2.JPG", "10.jpg", "b.png"}));
    EXPECT_EQ(model.fileCount(), 3);
    EXPECT_EQ(model.folderCount(), 1);
    EXPECT_TRUE(model.isDir(model.index(0, 0)));
    EXPECT_EQ(model.filePath(model.index(2, 0)), dir.file(QStringLiteral("10.jpg")));
    // The bad byte shows as U+FFFD, and only the .jpg name is reported because the .txt one would
    // be filtered out anyway.
    EXPECT_EQ(model.undecodableNames(), QStringList({QStringLiteral("\uFFFD-bad.jpg")}));
    EXPECT_TRUE(model.errorText().isEmpty());

    // The selection and the current row follow their files to new rows.
    QItemSelectionModel selection(&model);
    // Row 3 (b.png) is selected and row 1 (2.JPG) becomes current without being selected; every
    // sort below must carry both to their files' new rows.
    selection.select(model.index(3, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection.setCurrentIndex(model.index(1, 0), QItemSelectionModel::NoUpdate);

    // Expected orders worked from the sizes 100, 200, 300 and times 3000, 2000, 1000 set above;
    // zfolder stays on top even in descending order.
    const struct
    {
        int column;
        Qt::SortOrder order;
        QStringList expected;
    } sorts[] = {
        {brovex::ColumnSize, Qt::AscendingOrder, {"zfolder", "2.JPG", "b.png", "10.jpg"}},
        {brovex::ColumnDate, Qt::DescendingOrder, {"zfolder", "2.JPG", "b.png", "10.jpg"}},
        {brovex::ColumnDate, Qt::AscendingOrder, {"zfolder", "10.jpg", "b.png", "2.JPG"}},
        {brovex::ColumnName, Qt::DescendingOrder, {"zfolder", "b.png", "10.jpg", "2.JPG"}},
    };
    for (const auto& sort : sorts) {
        SCOPED_TRACE(sort.column);
        model.sort(sort.column, sort.order);
        ASSERT_TRUE(settled(model));
        EXPECT_EQ(names(model), sort.expected);
        const QModelIndexList selected = selection.selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.first().data().toString(), QStringLiteral("b.png"));
        EXPECT_EQ(selection.currentIndex().data().toString(), QStringLiteral("2.JPG"));
    }

    // Dragged rows go as their files' URLs, in the list's order.
    const std::unique_ptr<QMimeData> mime(model.mimeData({model.index(3, 0), model.index(1, 2)}));
    // After the last sort, row 1 is b.png and row 3 is 2.JPG; the indexes are passed with row 3
    // first and one of them in column 2, yet the URLs come back one per file in row order.
    QStringList dragged;
    for (const QUrl& url : mime->urls())
        dragged << url.toLocalFile();
    EXPECT_EQ(dragged,
              QStringList({dir.file(QStringLiteral("b.png")), dir.file(QStringLiteral("2.JPG"))}));
}

TEST(FolderListModel, FollowsTheDiskAndTellsWhenTheFolderVanishes)
{
    testsupport::TempDir dir;
    const QString folder = dir.file(QStringLiteral("pictures"));
    QDir().mkdir(folder);
    // a.jpg is written beside the folder and then copied in twice, so the watched folder starts
    // with a.jpg and c.jpg, and row 1 is c.jpg.
    QFile::copy(dir.write(QStringLiteral("a.jpg"), "x"), folder + QStringLiteral("/a.jpg"));
    QFile::copy(dir.file(QStringLiteral("a.jpg")), folder + QStringLiteral("/c.jpg"));
    FolderListModel model;
    model.setFolder(folder);
    ASSERT_TRUE(settled(model));
    QItemSelectionModel selection(&model);
    selection.select(model.index(1, 0), QItemSelectionModel::Select);

    // A file that appears is read in a moment later; the selection stays
    // on its file.
    QFile::copy(dir.file(QStringLiteral("a.jpg")), folder + QStringLiteral("/b.jpg"));
    // No relist is called here, so only the model's own watching of the folder can bring the count
    // to 3.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 3; }, 10000));
    EXPECT_EQ(names(model), QStringList({"a.jpg", "b.jpg", "c.jpg"}));
    ASSERT_EQ(selection.selectedIndexes().size(), 1);
    EXPECT_EQ(selection.selectedIndexes().first().data().toString(), QStringLiteral("c.jpg"));

    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount() == 0; }, 10000));
    // The rows can reach zero before the read that sets the error text has finished, so the model
    // is waited on once more.
    ASSERT_TRUE(settled(model));
    EXPECT_EQ(model.errorText(), QStringLiteral("The folder \"%1\" does not exist.").arg(folder));
    EXPECT_TRUE(selection.selectedIndexes().isEmpty());
}

TEST(FolderListModel, RowsSelectedInTheViewFollowTheirFilesWhenTheFolderChanges)
{
    // A few changes come in as rows removed and inserted, many as one new
    // order; either way the selection stays on its files.
    const struct
    {
        const char* what;
        int files;
        int removeEvery; // every n-th file but the selected ones goes
    } cases[] = {{"a few changes", 12, 6}, {"many changes", 400, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        const auto name = [](int i) {
            // Names are zero-padded to four digits, so file i sits in row i, and f0002a.jpg lands
            // between files 2 and 3.
            return QStringLiteral("f%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        };
        for (int i = 0; i < c.files; ++i)
            dir.write(name(i), "x");
        FolderListModel model;
        model.setFolder(dir.path());
        ASSERT_TRUE(settled(model));
        QTreeView view;
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
        view.setSelectionBehavior(QAbstractItemView::SelectRows);
        view.resize(400, 600);
        view.show();
        const QStringList chosen = {name(1), name(3), name(7)};
        // Control-clicks through the view add rows 1, 3 and 7 to the selection the way a user
        // would.
        for (int r : {1, 3, 7})
            QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier,
                              view.visualRect(model.index(r, 0)).center());
        ASSERT_EQ(view.selectionModel()->selectedRows().size(), 3);

        dir.writeSized(name(3), 500); // a file kept changes its size
        dir.write(QStringLiteral("f0002a.jpg"), "x");
        dir.write(QStringLiteral("zz.jpg"), "x");
        // Two files are added and each removal that succeeds lowers the count. With 12 files and
        // every sixth removed, files 0 and 6 go, leaving 12; with 400 and every second, the 200
        // even files go (none of them chosen), leaving 202.
        int left = c.files + 2;
        for (int i = 0; i < c.files; i += c.removeEvery)
            if (!chosen.contains(name(i)) && QFile::remove(dir.file(name(i))))
                --left;
        // Read again when asked, without waiting for the watcher.
        model.relist();
        ASSERT_TRUE(settled(model));
        ASSERT_EQ(model.rowCount(), left);
        QStringList selected;
        for (const QModelIndex& i : view.selectionModel()->selectedRows())
            selected << i.data().toString();
        selected.sort();
        EXPECT_EQ(selected, chosen);
        // f0003.jpg must show its new size of 500 bytes, so a kept row's data is refreshed and not
        // only its position.
        const QModelIndexList three = model.match(model.index(0, 0), Qt::DisplayRole, name(3));
        ASSERT_EQ(three.size(), 1);
        EXPECT_EQ(three.first().siblingAtColumn(brovex::ColumnSize).data().toString(),
                  QStringLiteral("500 bytes"));
        // The rows are those of the folder read anew.
        FolderListModel fresh;
        fresh.setFolder(dir.path());
        ASSERT_TRUE(settled(fresh));
        EXPECT_EQ(names(model), names(fresh));
    }
}

TEST(FolderListModel, AFolderThatCannotBeListedGivesItsReasonAndNoRows)
{
    testsupport::TempDir dir;
    const QString file = dir.write(QStringLiteral("a.jpg"), "x");
    const QString locked = dir.file(QStringLiteral("locked"));
    QDir().mkdir(locked);
    dir.write(QStringLiteral("locked/b.jpg"), "x");
    // With every permission removed, listing fails unless the process runs as root; for root the
    // third case gets an empty path and is skipped.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    const struct
    {
        QString path;
        QString message;
    } cases[] = {
        {dir.file(QStringLiteral("missing")), QStringLiteral("The folder \"%1\" does not exist.")},
        {file, QStringLiteral("\"%1\" is not a folder.")},
        // Root reads every folder.
        {::geteuid() != 0 ? locked : QString(),
         QStringLiteral("The folder \"%1\" cannot be read.")},
    };
    FolderListModel model;
    for (const auto& c : cases) {
        if (c.path.isEmpty())
            continue;
        SCOPED_TRACE(c.path.toStdString());
        // Each case loads the readable folder first, so an empty result shows that the failure
        // cleared existing rows.
        model.setFolder(dir.path());
        ASSERT_TRUE(settled(model));
        ASSERT_GT(model.rowCount(), 0);
        model.setFolder(c.path);
        ASSERT_TRUE(settled(model));
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_EQ(model.errorText(), c.message.arg(c.path));
    }
    // Owner permissions are restored so the temporary folder can be entered and removed
    // afterwards.
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(FolderListModel, AnAnswerToAnOvertakenRequestIsDropped)
{
    testsupport::TempDir first;
    testsupport::TempDir second;
    first.write(QStringLiteral("old.jpg"), "x");
    second.write(QStringLiteral("new.jpg"), "x");
    // Atomic because the lister may run on another thread while the loop below polls the flag.
    std::atomic<bool> firstRead{false};
    const auto lister = [&](const brovex::ListingRequest& request,
                            const std::function<bool()>& stale) {
        brovex::FolderListing listing = brovex::listFolder(request, stale);
        if (request.folder == first.path())
            firstRead = true;
        return listing;
    };
    FolderListModel model(nullptr, lister);
    QStringList shown;
    // Records the names at every row insertion; if the first folder's answer were applied, old.jpg
    // would appear here.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] { shown << names(model); });
    model.setFolder(first.path());
    // The first answer is read and on its way (no event is handled here)
    // when the second folder is asked for.
    while (!firstRead)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    model.setFolder(second.path());
    ASSERT_TRUE(settled(model));
    // Handles events a while longer so that an answer arriving late would still show up in shown.
    QTest::qWait(50); // room for a late answer
    EXPECT_EQ(shown, QStringList({QStringLiteral("new.jpg")}));
    EXPECT_EQ(names(model), QStringList({QStringLiteral("new.jpg")}));
}

} // namespace
