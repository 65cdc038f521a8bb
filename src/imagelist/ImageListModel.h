#pragma once

#include "imagelist/TFileData.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>
#include <QLocale>
#include <climits>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace imagelist {

// One row of the image list: the record and the texts shown for it. Moves
// and shuffles exchange whole entries; the record is shared, so it lives as
// long as any entry refers to it.
struct ImageListEntry
{
    std::shared_ptr<TFileData> data;
    QString caption;
    int imageIndex = -1; // IconIndex in report view, ThumbnailIndex in thumbnail view
    // The show passed over the entry: its file was missing or could not be read.
    bool unavailable = false;
    // The locale the texts are written in.
    QLocale locale;

    // The texts of the size and time columns. They are written when first
    // asked for, since a list of 100,000 entries shows a few dozen at a time.
    const QString& sizeText() const { return texts().size; }
    const QString& creationText() const { return texts().creation; }
    const QString& modifiedText() const { return texts().modified; }

private:
    struct Texts
    {
        QString size, creation, modified;
    };
    const Texts& texts() const;
    mutable std::shared_ptr<const Texts> m_texts;
};

// Makes the entry for a record: caption, texts in the locale, image index.
ImageListEntry makeEntry(std::shared_ptr<TFileData> data, bool thumbnailView,
                         const QLocale& locale = QLocale());

// The image list as one item model with four columns ("Image file name",
// "File size", "Creation time", "Modified time"), shown by the report and the
// thumbnail views alike. The picture of column 0 comes from a source the
// window sets, given the entry's image index.
class ImageListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int RecordRole = Qt::UserRole + 1;
    using DecorationSource = std::function<QVariant(int imageIndex)>;

    explicit ImageListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setDecorationSource(DecorationSource source);

    const std::vector<ImageListEntry>& entries() const { return m_entries; }
    const ImageListEntry& entry(int row) const { return m_entries[size_t(row)]; }
    int count() const { return int(m_entries.size()); }

    void append(ImageListEntry entry);
    // Puts `entry` at `row` (0 .. count()), the entries from there on after it.
    void insert(int row, ImageListEntry entry);
    // Removes the given rows (any order, duplicates allowed).
    void removeEntries(std::vector<int> rows);
    void clear();

    // Sorts in place by the column's comparison; entries that compare equal
    // keep their order. Selections follow the entries. Nothing is signalled
    // when the order is already right.
    void sort(int column, bool ascending);

    // Whether rows first..last (clamped to the list) are in the order that
    // sort(column, ascending) gives; false for a column that does not sort.
    bool isInOrder(int column, bool ascending, int first = 0, int last = INT_MAX) const;

    // Rearranges the entries with `change`, which must keep their number.
    // Selections stay on row positions.
    void rearrange(const std::function<void(std::vector<ImageListEntry>&)>& change);

    // Gives every entry the image index for the view (icons or thumbnails).
    void assignImageIndexes(bool thumbnailView);
    // Tells the views that the picture of image index `imageIndex` changed:
    // the entries that show it are repainted.
    void imageChanged(int imageIndex);

    // Marks the entry as one the show could not show (greyed, struck out and
    // told in its tooltip, in both views), or clears the mark.
    void setUnavailable(int row, bool unavailable);

    // The first row from the top whose record's FileName equals the path
    // exactly, letter case included; -1 when none.
    int findFileName(const QString& fileName) const;

private:
    // The rows that show each image index, for imageChanged(): built when
    // first needed and dropped by every change of the rows' order or image
    // indexes, kept up to date by append(). kSharedImage marks an index
    // that several rows show (they are looked for).
    static constexpr int kNoRow = -1;
    static constexpr int kSharedImage = -2;
    void noteImageRow(int row);
    void forgetImageRows() { m_rowOfImage.reset(); }
    std::unique_ptr<std::unordered_map<int, int>> m_rowOfImage;

    std::vector<ImageListEntry> m_entries;
    DecorationSource m_decoration;
};

// The rows with any part selected, ascending, each once: the thumbnail view
// selects only a row's first column, the report view the whole row.
std::vector<int> selectedRows(const QItemSelectionModel& selection);
// Selects whole rows in place of the selection.
void selectRows(QItemSelectionModel& selection, const std::vector<int>& rows);

} // namespace imagelist
