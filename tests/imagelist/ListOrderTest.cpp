/*
 * Tests how the image list orders its entries: ListerCompare's per-column comparison,
 * ImageListModel's sort, removal, file-name lookup and thumbnail repaint mapping, and the
 * ListViewItemsUp, ListViewItemsDown and ImageListRandomize helpers, which work on a plain vector
 * with a parallel mask of selected rows. Records carry only a name, a size and two times, and the
 * model is read back through its captions. A QItemSelectionModel kept on the model checks that the
 * selection stays with an entry, not with a row, while the order changes.
 */
#include "imagelist/ImageListModel.h"
#include "imagelist/ListMoves.h"
#include "imagelist/ListerCompare.h"

#include <QItemSelectionModel>
#include <gtest/gtest.h>
#include <random>

using namespace imagelist;

namespace {

// Builds a shared record with only the fields the comparisons read; times are in days, so a
// millisecond is 1/86400000 of one.
std::shared_ptr<TFileData> record(const char* path, std::int64_t size = 0, double created = 0,
                                  double modified = 0)
{
    auto d = std::make_shared<TFileData>();
    d->FileName = QString::fromUtf8(path);
    d->FileSize = size;
    d->CreationTime = created;
    d->LastWriteTime = modified;
    return d;
}

QStringList names(const ImageListModel& model)
{
    QStringList n;
    for (const auto& e : model.entries())
        n << e.caption;
    return n;
}

// Returns a mask of n flags with the listed rows set; each row must be below n, since the index is
// not checked.
std::vector<bool> selection(size_t n, std::initializer_list<size_t> rows)
{
    std::vector<bool> s(n, false);
    for (size_t r : rows)
        s[r] = true;
    return s;
}

} // namespace

TEST(ListerCompare, EveryColumnInBothDirections)
{
    // The size is 3 GiB, beyond a signed 32-bit int, so the size column must compare it as a
    // 64-bit value.
    const auto big = record("/x/big.jpg", 3LL * 1024 * 1024 * 1024, 45000.5, 45001.0);
    const auto small = record("/y/small.jpg", 1024, 45000.25, 45002.0);
    struct Case
    {
        int column;
        int ascendingResult; // big vs small
    };
    const Case cases[] = {{ColumnFileName, -1},
                          {ColumnFileSize, 1},
                          {ColumnCreationTime, 1},
                          {ColumnModifiedTime, -1},
                          {NoSortColumn, 0}};
    // Descending must negate the ascending result, and so must swapping the records, so
    // NoSortColumn has to give 0 all three ways.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(ListerCompare(*big, *small, c.column, true), c.ascendingResult);
        EXPECT_EQ(ListerCompare(*big, *small, c.column, false), -c.ascendingResult);
        EXPECT_EQ(ListerCompare(*small, *big, c.column, true), -c.ascendingResult);
    }
}

TEST(ListerCompare, NamesAreOrdinalAndTimesCompareAtMilliseconds)
{
    // A path under /z sorts before one under /a, so only the file name is compared, and ordinally:
    // 'A' and 'Z' both precede 'a'.
    EXPECT_LT(ListerCompare(*record("/z/A.jpg"), *record("/a/a.jpg"), ColumnFileName, true), 0);
    EXPECT_LT(ListerCompare(*record("/z/Z.jpg"), *record("/a/a.jpg"), ColumnFileName, true), 0);
    const double t = 45000.0;
    // Records 0.4 ms apart compare equal while 1.2 ms apart do not, so times are compared at
    // millisecond precision.
    const double halfMs = 0.4 / 86400000.0;
    EXPECT_EQ(
        ListerCompare(*record("a", 0, t), *record("b", 0, t + halfMs), ColumnCreationTime, true),
        0);
    EXPECT_EQ(ListerCompare(*record("a", 0, t), *record("b", 0, t + 3 * halfMs), ColumnCreationTime,
                            true),
              -1);
}

TEST(ImageListModel, SortsByEveryColumnAndSelectionFollowsTheEntries)
{
    ImageListModel model;
    model.append(makeEntry(record("/p/b.jpg", 1024, 3, 1), false));
    model.append(makeEntry(record("/p/A.jpg", 3LL << 30, 1, 3), false));
    model.append(makeEntry(record("/p/a.jpg", 500, 2, 2), false));
    QItemSelectionModel sel(&model);
    // Row 0 is b.jpg; after each sort the one selected row must still be b.jpg, which holds only
    // if the model moves its persistent indexes along with the entries.
    sel.select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows); // b.jpg

    struct Case
    {
        int column;
        bool ascending;
        QStringList order;
    };
    // The cases run in order on one model, so each starts from the previous order: NoSortColumn
    // leaves A, a, b from the ModifiedTime descending case as it is. Sizes 500, 1024 and 3 GiB
    // give a, b, A.
    const Case cases[] = {
        {ColumnFileName, true, {"A.jpg", "a.jpg", "b.jpg"}},
        {ColumnFileName, false, {"b.jpg", "a.jpg", "A.jpg"}},
        {ColumnFileSize, true, {"a.jpg", "b.jpg", "A.jpg"}},
        {ColumnFileSize, false, {"A.jpg", "b.jpg", "a.jpg"}},
        {ColumnCreationTime, true, {"A.jpg", "a.jpg", "b.jpg"}},
        {ColumnModifiedTime, true, {"b.jpg", "a.jpg", "A.jpg"}},
        {ColumnModifiedTime, false, {"A.jpg", "a.jpg", "b.jpg"}},
        {NoSortColumn, true, {"A.jpg", "a.jpg", "b.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << (c.ascending ? " up" : " down"));
        model.sort(c.column, c.ascending);
        EXPECT_EQ(names(model), c.order);
        ASSERT_EQ(sel.selectedRows().size(), 1);
        EXPECT_EQ(model.entry(sel.selectedRows().first().row()).caption, QStringLiteral("b.jpg"));
    }
}

TEST(ListMoves, MoveUpMovesSelectedBlocksAndTheEntryAboveGoesBelow)
{
    std::vector<int> items = {0, 1, 2, 3, 4, 5};
    auto sel = selection(6, {2, 3, 5});
    // Blocks {2,3} and {5} each rise one row and the entry above each (1 and 4) drops below it,
    // giving 0,2,3,1,5,4; the return is the new row of the topmost selected entry.
    EXPECT_EQ(ListViewItemsUp(items, sel), std::optional<size_t>(1));
    EXPECT_EQ(items, (std::vector<int>{0, 2, 3, 1, 5, 4}));
    EXPECT_EQ(sel, selection(6, {1, 2, 4}));

    std::vector<int> top = {0, 1, 2};
    auto topSel = selection(3, {0, 2});
    // Row 0 is selected and cannot rise, so nothing moves, not even row 2.
    EXPECT_EQ(ListViewItemsUp(top, topSel), std::nullopt);
    EXPECT_EQ(top, (std::vector<int>{0, 1, 2}));

    auto none = selection(3, {});
    EXPECT_EQ(ListViewItemsUp(top, none), std::nullopt);
}

TEST(ListMoves, MoveDownIsTheMirrorImage)
{
    std::vector<int> items = {0, 1, 2, 3, 4};
    auto sel = selection(5, {1, 2});
    // Block {1,2} moves below 3, giving 0,3,1,2,4 and mask {2,3}; the return is the new row of the
    // lowest selected entry, 3.
    EXPECT_EQ(ListViewItemsDown(items, sel), std::optional<size_t>(3));
    EXPECT_EQ(items, (std::vector<int>{0, 3, 1, 2, 4}));
    EXPECT_EQ(sel, selection(5, {2, 3}));

    std::vector<int> last = {0, 1, 2};
    auto lastSel = selection(3, {0, 2});
    EXPECT_EQ(ListViewItemsDown(last, lastSel), std::nullopt);
    EXPECT_EQ(last, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(lastSel, selection(3, {0, 2}));
}

TEST(ListMoves, ShuffleKeepsOneAndReversesTwo)
{
    std::mt19937_64 rng(12345);
    // One item always stays put and two items always come back swapped, over twenty draws from one
    // seeded generator.
    for (int round = 0; round < 20; ++round) {
        std::vector<int> one = {7};
        ImageListRandomize(one, rng);
        EXPECT_EQ(one, std::vector<int>{7});
        std::vector<int> two = {1, 2};
        ImageListRandomize(two, rng);
        EXPECT_EQ(two, (std::vector<int>{2, 1}));
    }
    std::vector<int> many(50);
    std::iota(many.begin(), many.end(), 0);
    std::vector<int> shuffled = many;
    ImageListRandomize(shuffled, rng);
    EXPECT_TRUE(std::is_permutation(many.begin(), many.end(), shuffled.begin()));
    EXPECT_NE(shuffled, many);
}

TEST(ImageListModel, RemoveEntriesTakesAnyRowsAndFindReturnsTheUpperDuplicate)
{
    ImageListModel model;
    for (const char* p : {"/a/1.jpg", "/a/2.jpg", "/a/1.jpg", "/a/3.jpg", "/a/4.jpg"})
        model.append(makeEntry(record(p), false));
    // The name stands at rows 0 and 2 and the lower row wins; matching is case-sensitive, so
    // /A/1.jpg is not found.
    EXPECT_EQ(model.findFileName(QStringLiteral("/a/1.jpg")), 0);
    EXPECT_EQ(model.findFileName(QStringLiteral("/A/1.jpg")), -1);
    // Rows come unordered and 0 twice; removing rows 0, 3 and 4 from 1,2,1,3,4 leaves 2.jpg then
    // 1.jpg.
    model.removeEntries({4, 0, 3, 0});
    EXPECT_EQ(names(model), (QStringList{"2.jpg", "1.jpg"}));
    EXPECT_EQ(model.findFileName(QStringLiteral("/a/1.jpg")), 1);
}

TEST(ListOrder, AChangedThumbnailRepaintsTheRowsThatShowItAfterEveryReordering)
{
    ImageListModel model;
    const char* paths[] = {"/p/c.jpg", "/p/a.jpg", "/p/d.jpg", "/p/b.jpg"};
    for (int i = 0; i < 4; ++i) {
        auto d = record(paths[i]);
        d->ThumbnailIndex = i;
        model.append(makeEntry(d, true));
    }
    // The rows repainted for image index `image`, by caption.
    const auto repainted = [&](int image) {
        QStringList rows;
        // Connected only for one imageChanged call, so dataChanged signals from sorting, removing
        // or inserting in between are not collected; each signalled range adds the caption of
        // every row in it.
        const auto c = QObject::connect(&model, &QAbstractItemModel::dataChanged,
                                        [&](const QModelIndex& from, const QModelIndex& to) {
                                            for (int r = from.row(); r <= to.row(); ++r)
                                                rows << model.entry(r).caption;
                                        });
        model.imageChanged(image);
        QObject::disconnect(c);
        return rows;
    };
    EXPECT_EQ(repainted(2), QStringList{"d.jpg"});
    model.sort(ColumnFileName, true);
    // Sorted by name the order is a, b, c, d, and image 2 still reaches d.jpg at its new row.
    EXPECT_EQ(repainted(2), QStringList{"d.jpg"});
    EXPECT_EQ(repainted(0), QStringList{"c.jpg"});
    model.removeEntries({0}); // a.jpg
    // a.jpg was the only entry showing image 1, so image 1 now repaints no row.
    EXPECT_EQ(repainted(1), QStringList{});
    EXPECT_EQ(repainted(3), QStringList{"b.jpg"});
    model.insert(0, model.entry(2)); // d.jpg twice: both show image 2
    EXPECT_EQ(repainted(2), (QStringList{"d.jpg", "d.jpg"}));
    model.rearrange([](std::vector<ImageListEntry>& e) { std::reverse(e.begin(), e.end()); });
    // Reversing through rearrange must carry the mapping too: c.jpg, image 0, still repaints.
    EXPECT_EQ(repainted(0), QStringList{"c.jpg"});
    model.append(makeEntry(record("/p/e.jpg"), true)); // no thumbnail slot
    EXPECT_EQ(repainted(-1), QStringList{});
    model.assignImageIndexes(false); // the report view: icons, none set here
    EXPECT_EQ(repainted(0), QStringList{});
}
