#include "brovex/FolderTreeModel.h"

#include "TestSupport.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using brovex::FolderTreeModel;

// The names of the rows below `parent`, top to bottom.
QStringList children(const FolderTreeModel& model, const QModelIndex& parent)
{
    QStringList out;
    for (int r = 0; r < model.rowCount(parent); ++r)
        out << model.index(r, 0, parent).data().toString();
    return out;
}

TEST(FolderTreeModel, OpensAPathAtOnceAndPutsTheFoldersReadLaterInOrder)
{
    testsupport::TempDir dir;
    for (const char* folder : {"b/deep", "10", "2", "A", ".hidden", "empty"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(folder)));
    dir.write(QStringLiteral("file.jpg"), "x");
    dir.write(QStringLiteral("empty/file.jpg"), "x");

    FolderTreeModel model;
    // The row is there before anything has been read.
    const QPersistentModelIndex deep = model.indexOf(dir.file(QStringLiteral("b/deep")));
    ASSERT_TRUE(deep.isValid());
    EXPECT_EQ(model.filePath(deep), dir.file(QStringLiteral("b/deep")));
    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(deep, QItemSelectionModel::SelectCurrent);
    const QPersistentModelIndex top = deep.parent().parent();
    EXPECT_EQ(model.filePath(top), dir.path());

    // Its folder's other subfolders come in, sorted as names are read; files
    // and hidden folders are not rows; the current row stays on its folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isRead(top) && model.isRead(deep); }, 10000));
    EXPECT_EQ(children(model, top), QStringList({"2", "10", "A", "b", "empty"}));
    EXPECT_EQ(selection.currentIndex(), QModelIndex(deep));
    EXPECT_EQ(model.filePath(selection.currentIndex()), dir.file(QStringLiteral("b/deep")));
    EXPECT_FALSE(model.hasChildren(deep));

    // A folder not read yet may have subfolders; once read, one of files
    // only has none.
    const QModelIndex empty = model.index(4, 0, top);
    EXPECT_TRUE(model.hasChildren(empty));
    ASSERT_TRUE(model.canFetchMore(empty));
    model.fetchMore(empty);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isRead(empty); }, 10000));
    EXPECT_FALSE(model.hasChildren(empty));
    EXPECT_FALSE(model.canFetchMore(empty));

    // Hidden folders are rows when asked for.
    FolderTreeModel withHidden;
    withHidden.setListsHidden(true);
    const QModelIndex shown = withHidden.indexOf(dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return withHidden.isRead(shown); }, 10000));
    EXPECT_EQ(children(withHidden, shown), QStringList({".hidden", "2", "10", "A", "b", "empty"}));
}

TEST(FolderTreeModel, FollowsTheDisk)
{
    testsupport::TempDir dir;
    for (const char* folder : {"a", "c", "e"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(QLatin1String(folder)));
    FolderTreeModel model;
    const QPersistentModelIndex top = model.indexOf(dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.isRead(top); }, 10000));
    ASSERT_EQ(children(model, top), QStringList({"a", "c", "e"}));
    const QPersistentModelIndex e = model.index(2, 0, top);

    // Folders made and removed on disk show without asking; rows kept
    // follow their folders. One opened by path before the tree has seen it
    // comes last at first, and moves to its place.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("b")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("d")));
    ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("a")));
    const QPersistentModelIndex b = model.indexOf(dir.file(QStringLiteral("b")));
    EXPECT_EQ(b.row(), 3);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return children(model, top) == QStringList({"b", "c", "d", "e"});
        },
        10000));
    EXPECT_EQ(b.row(), 0);
    EXPECT_EQ(e.row(), 3);
    EXPECT_EQ(model.filePath(e), dir.file(QStringLiteral("e")));
}

} // namespace
