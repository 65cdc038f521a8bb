/*
 * Holds the image list as a vector of entries behind a four-column table model. makeEntry() builds
 * an entry whose size and time texts are written the first time a view asks for them, and data()
 * answers each role from that entry. Every change of the rows is wrapped in insert, remove, reset
 * or layout signals, so that views and persistent indexes follow it. A lazily built map from image
 * index to row lets imageChanged() repaint a single row. append() extends that map, while insert,
 * removal, clear, sort, rearrangement and reassignment of image indexes drop it.
 */
#include "ImageListModel.h"

#include "imagelist/FileTexts.h"
#include "imagelist/ListerCompare.h"

#include <QBrush>
#include <QFont>
#include <algorithm>
#include <numeric>

namespace imagelist {

ImageListEntry makeEntry(std::shared_ptr<TFileData> data, bool thumbnailView, const QLocale& locale)
{
    ImageListEntry e;
    e.caption = fileNamePart(data->FileName);
    e.locale = locale;
    // The image index depends on the view; assignImageIndexes() sets it again when the view
    // switches.
    e.imageIndex = thumbnailView ? data->ThumbnailIndex : data->IconIndex;
    e.data = std::move(data);
    return e;
}

const ImageListEntry::Texts& ImageListEntry::texts() const
{
    // The texts are written once, in the entry's own locale, and shared by copies of the entry
    // through the shared_ptr.
    if (!m_texts)
        m_texts = std::make_shared<const Texts>(Texts{
            FormatFileSizeText(data->FileSize, locale),
            FormatFileTimeText(data->CreationTime, locale),
            FormatFileTimeText(data->LastWriteTime, locale),
        });
    return *m_texts;
}

ImageListModel::ImageListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ImageListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

int ImageListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant ImageListModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end give an empty value instead of indexing out of the vector.
    if (!index.isValid() || index.row() >= count())
        return {};
    const ImageListEntry& e = m_entries[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColumnFileName:
            return e.caption;
        case ColumnFileSize:
            return e.sizeText();
        case ColumnCreationTime:
            return e.creationText();
        case ColumnModifiedTime:
            return e.modifiedText();
        }
        return {};
    case Qt::ToolTipRole:
        // The tooltip shows only on the file name column.
        if (index.column() != ColumnFileName)
            return {};
        if (e.unavailable)
            return tr("%1\nThe slideshow passed over it: the file is missing or cannot be read.")
                .arg(e.data->FileName);
        return e.data->FileName;
    case Qt::ForegroundRole:
        if (e.unavailable)
            return QBrush(QColor(150, 150, 150));
        return {};
    case Qt::FontRole:
        if (e.unavailable) {
            QFont font;
            font.setItalic(true);
            font.setStrikeOut(true);
            return font;
        }
        return {};
    case Qt::DecorationRole:
        // With no decoration source set, rows show no picture.
        if (index.column() == ColumnFileName && m_decoration)
            return m_decoration(e.imageIndex);
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == ColumnFileSize)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case RecordRole:
        // A raw pointer to the record, valid while an entry still holds its shared_ptr.
        return QVariant::fromValue(static_cast<const void*>(e.data.get()));
    }
    return {};
}

QVariant ImageListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColumnFileName:
        return QStringLiteral("Image file name");
    case ColumnFileSize:
        return QStringLiteral("File size");
    case ColumnCreationTime:
        return QStringLiteral("Creation time");
    case ColumnModifiedTime:
        return QStringLiteral("Modified time");
    }
    return {};
}

Qt::ItemFlags ImageListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

void ImageListModel::setDecorationSource(DecorationSource source)
{
    m_decoration = std::move(source);
    // A new source can change every picture, so column 0 of all rows is repainted.
    if (!m_entries.empty())
        Q_EMIT dataChanged(index(0, 0), index(count() - 1, 0), {Qt::DecorationRole});
}

void ImageListModel::append(ImageListEntry entry)
{
    const int row = count();
    beginInsertRows({}, row, row);
    m_entries.push_back(std::move(entry));
    // A row added at the end moves no other row, so an existing map stays right with the new row
    // added.
    if (m_rowOfImage)
        noteImageRow(row);
    endInsertRows();
}

void ImageListModel::insert(int row, ImageListEntry entry)
{
    beginInsertRows({}, row, row);
    m_entries.insert(m_entries.begin() + row, std::move(entry));
    // Every row after `row` shifts down by one, so the map is dropped.
    forgetImageRows();
    endInsertRows();
}

void ImageListModel::removeEntries(std::vector<int> rows)
{
    // Sorted and made unique, so duplicates cannot remove a run twice.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Remove runs of adjacent rows from the bottom up, one signal per run.
    for (auto end = rows.rbegin(); end != rows.rend();) {
        auto start = end;
        // Example with rows {2,3,4,7,9}: from the bottom, the runs are 9..9, then 7..7, then 4
        // back to 2, giving 2..4. Removing from the bottom keeps the lower row numbers valid.
        while (std::next(start) != rows.rend() && *std::next(start) == *start - 1)
            ++start;
        const int first = *start;
        const int last = *end;
        // A run with any row outside 0..count()-1 is skipped whole.
        if (first >= 0 && last < count()) {
            beginRemoveRows({}, first, last);
            m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
            forgetImageRows();
            endRemoveRows();
        }
        // The next run begins just above this run's first row.
        end = std::next(start);
    }
}

void ImageListModel::clear()
{
    beginResetModel();
    m_entries.clear();
    forgetImageRows();
    endResetModel();
}

namespace {

bool sortsBy(int column)
{
    return column >= ColumnFileName && column <= ColumnModifiedTime;
}

} // namespace

bool ImageListModel::isInOrder(int column, bool ascending, int first, int last) const
{
    if (!sortsBy(column))
        return false;
    first = std::max(first, 0);
    // An empty list clamps last to -1, and a single row leaves the loop no pair to compare; both
    // count as in order.
    last = std::min(last, count() - 1);
    for (int row = first; row < last; ++row)
        if (ListerCompare(*m_entries[size_t(row)].data, *m_entries[size_t(row) + 1].data, column,
                          ascending) > 0)
            return false;
    return true;
}

void ImageListModel::sort(int column, bool ascending)
{
    // An order that is already right emits no layout signals, so views, selection and persistent
    // indexes are left alone.
    if (!sortsBy(column) || isInOrder(column, ascending))
        return;
    // Each entry's key is taken once, not at every comparison: a list of
    // 100,000 entries is compared some two million times. The order is the
    // one ListerCompare gives.
    std::vector<int> order(m_entries.size());
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable on row numbers. Ascending keeps c < 0 and descending keeps c > 0, so keys
    // that compare equal keep their old order in both directions.
    const auto sortBy = [&](const auto& keys, const auto& compare) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = compare(keys[size_t(a)], keys[size_t(b)]);
            return ascending ? c < 0 : c > 0;
        });
    };
    if (column == ColumnFileName) {
        // The views point into the records' FileName strings, which m_entries keeps alive through
        // the sort.
        std::vector<QStringView> keys;
        keys.reserve(m_entries.size());
        for (const ImageListEntry& e : m_entries)
            keys.push_back(fileNameView(e.data->FileName));
        sortBy(keys, [](QStringView a, QStringView b) { return a.compare(b, Qt::CaseSensitive); });
    } else {
        std::vector<long long> keys;
        keys.reserve(m_entries.size());
        for (const ImageListEntry& e : m_entries)
            keys.push_back(sortKey(*e.data, column));
        sortBy(keys, [](long long a, long long b) { return a < b ? -1 : (b < a ? 1 : 0); });
    }

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRowOf(order.size());
    std::vector<ImageListEntry> sorted;
    sorted.reserve(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        // Example: with order {2,0,1}, the entry from old row 2 becomes row 0, so newRowOf is
        // {1,2,0}.
        newRowOf[size_t(order[i])] = int(i);
        sorted.push_back(std::move(m_entries[size_t(order[i])]));
    }
    m_entries = std::move(sorted);
    forgetImageRows();
    // Persistent indexes (selection, current item) are moved to each entry's new row, so they
    // follow the entries.
    const QModelIndexList old = persistentIndexList();
    QModelIndexList now;
    now.reserve(old.size());
    for (const QModelIndex& i : old)
        now.append(index(newRowOf[size_t(i.row())], i.column()));
    changePersistentIndexList(old, now);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ImageListModel::rearrange(const std::function<void(std::vector<ImageListEntry>&)>& change)
{
    // Persistent indexes are not remapped, which is why the selection stays on row positions and
    // why `change` must keep the number of entries.
    Q_EMIT layoutAboutToBeChanged();
    change(m_entries);
    forgetImageRows();
    Q_EMIT layoutChanged();
}

void ImageListModel::assignImageIndexes(bool thumbnailView)
{
    for (ImageListEntry& e : m_entries)
        e.imageIndex = thumbnailView ? e.data->ThumbnailIndex : e.data->IconIndex;
    forgetImageRows();
    if (!m_entries.empty())
        Q_EMIT dataChanged(index(0, 0), index(count() - 1, 0), {Qt::DecorationRole});
}

void ImageListModel::noteImageRow(int row)
{
    const int image = m_entries[size_t(row)].imageIndex;
    if (image < 0)
        return;
    // The first row seen with an image index is recorded. A second row marks the index shared; for
    // example, if rows 3 and 8 both show image 5, the map holds kSharedImage for 5.
    const auto [it, added] = m_rowOfImage->try_emplace(image, row);
    if (!added)
        it->second = kSharedImage;
}

void ImageListModel::imageChanged(int imageIndex)
{
    if (imageIndex < 0)
        return;
    // A list of 100,000 thumbnails gets as many of these: each finds its
    // row at once instead of going through the list.
    if (!m_rowOfImage) {
        m_rowOfImage = std::make_unique<std::unordered_map<int, int>>();
        m_rowOfImage->reserve(m_entries.size());
        for (int row = 0; row < count(); ++row)
            noteImageRow(row);
    }
    const auto found = m_rowOfImage->find(imageIndex);
    const int known = found == m_rowOfImage->end() ? kNoRow : found->second;
    // kNoRow means no row shows the index; kSharedImage falls through to a scan that repaints
    // every row showing it.
    if (known >= 0) {
        const QModelIndex changed = index(known, 0);
        Q_EMIT dataChanged(changed, changed, {Qt::DecorationRole});
        return;
    }
    if (known == kNoRow)
        return;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].imageIndex == imageIndex) {
            const QModelIndex changed = index(int(i), 0);
            Q_EMIT dataChanged(changed, changed, {Qt::DecorationRole});
        }
}

void ImageListModel::setUnavailable(int row, bool unavailable)
{
    if (row < 0 || row >= count() || m_entries[size_t(row)].unavailable == unavailable)
        return;
    m_entries[size_t(row)].unavailable = unavailable;
    // Font and foreground apply to every column, so the whole row is repainted.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1),
                       {Qt::ForegroundRole, Qt::FontRole, Qt::ToolTipRole});
}

int ImageListModel::findFileName(const QString& fileName) const
{
    // A linear scan from the top, comparing exactly.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].data->FileName == fileName)
            return int(i);
    return -1;
}

std::vector<int> selectedRows(const QItemSelectionModel& selection)
{
    std::vector<int> rows;
    // Each selected cell gives its row, so a row selected across four columns appears four times
    // until sorted and made unique.
    for (const QModelIndex& i : selection.selectedIndexes())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void selectRows(QItemSelectionModel& selection, const std::vector<int>& rows)
{
    const QAbstractItemModel* model = selection.model();
    QItemSelection chosen;
    // Each row is selected from column 0 to the last column; ClearAndSelect replaces the old
    // selection.
    const int lastColumn = model->columnCount() - 1;
    for (int r : rows)
        chosen.select(model->index(r, 0), model->index(r, lastColumn));
    selection.select(chosen, QItemSelectionModel::ClearAndSelect);
}

} // namespace imagelist
