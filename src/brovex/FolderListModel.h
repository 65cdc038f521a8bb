#pragma once

#include "brovex/FolderLister.h"
#include "brovex/FolderListing.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QIcon>
#include <memory>

class QFileSystemWatcher;
class QTimer;

namespace brovex {

// The files and folders of one folder as a flat table (name, size, date).
// Reading and sorting happen on a worker thread (FolderLister); the finished,
// sorted rows replace the shown ones in one step, so that a folder of any
// size never holds up the interface thread. Every request has a generation,
// and an answer to an older one is dropped. The folder is watched: files that
// appear or vanish are read again a moment later.
class FolderListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int FilePathRole = Qt::UserRole + 1;

    explicit FolderListModel(QObject* parent = nullptr, FolderLister::Lister lister = listFolder);
    ~FolderListModel() override;

    // What is listed; each change reads the folder again.
    void setNameFilters(const QStringList& patterns);
    void setListsFiles(bool files) { m_files = files; }
    void setListsHidden(bool hidden) { m_hidden = hidden; }
    void setIcons(const QIcon& folder, const QIcon& file);

    // Empties the list and reads `path`.
    void setFolder(const QString& path);
    QString folder() const { return m_folder; }
    // Reads the shown folder again, keeping the rows until the new ones
    // are in.
    void relist();

    bool isListing() const { return m_listing; }
    // Why the folder could not be read; empty when it was.
    QString errorText() const { return m_errorText; }
    QStringList undecodableNames() const { return m_undecodable; }
    int fileCount() const { return m_fileCount; }
    int folderCount() const { return int(m_rows->size()) - m_fileCount; }

    QString filePath(const QModelIndex& index) const;
    bool isDir(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Asks the worker for the new order; the rows change when it is done.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

Q_SIGNALS:
    void listingStarted();
    // The rows, the error text and the left-out names are up to date.
    void listingFinished();

protected:
    bool event(QEvent* event) override;

private:
    void ask(bool resortOnly);
    void accept(FolderListing&& listing);
    void watch();
    // Brings the shown rows to `rows`, the same folder read again, by
    // removing and inserting runs of rows, so that the views keep their
    // selection without going through every selected row; false when the
    // changes are too many or move rows kept.
    bool followInRuns(const FolderListing& listing,
                      const std::shared_ptr<const FolderEntries>& rows);

    QString m_folder;
    QStringList m_patterns;
    bool m_files = true;
    bool m_hidden = false;
    int m_sortColumn = ColumnName;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    quint64 m_generation = 0;
    bool m_listing = false;
    std::shared_ptr<const FolderEntries> m_rows;
    int m_fileCount = 0;
    QString m_errorText;
    QStringList m_undecodable;
    QIcon m_folderIcon;
    QIcon m_fileIcon;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_relistTimer = nullptr;
    QElapsedTimer m_listingTime;
    qint64 m_lastListingMs = 0; // how long the last reading took
    bool m_changingInRuns = false;
    // Last: stopped first, before what its answers would touch.
    std::unique_ptr<FolderLister> m_lister;
};

} // namespace brovex
