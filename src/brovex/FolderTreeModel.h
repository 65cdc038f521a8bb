#pragma once

#include "brovex/FolderListing.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QSet>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace brovex {

// The folder tree: "/" at the top, each folder's subfolders below it, sorted
// as the file list sorts names. A folder's subfolders are read on a worker
// thread when the view first asks for them (or when a path through it is
// asked for) and merged in when they arrive, so that a folder of any size
// never holds up the interface thread; only the folder's own entry is read
// for each name, never the files. Folders that have been read are watched,
// and read again a moment after a change.
class FolderTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr int FilePathRole = Qt::UserRole + 1;

    explicit FolderTreeModel(QObject* parent = nullptr);
    ~FolderTreeModel() override;

    void setListsHidden(bool hidden) { m_hidden = hidden; }
    void setIcons(const QIcon& folder, const QIcon& root);

    // The row of the folder `path` (absolute), made at once along the way
    // from "/" where the folders above it have not been read yet; those are
    // read meanwhile, and the rows put in order when they arrive.
    QModelIndex indexOf(const QString& path);
    QString filePath(const QModelIndex& index) const;
    // Whether the subfolders of `index` have been read.
    bool isRead(const QModelIndex& index) const;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // The subfolders of `path` were read and merged in.
    void folderRead(const QString& path);

protected:
    bool event(QEvent* event) override;

private:
    struct Node
    {
        QString name;
        Node* parent = nullptr;
        int row = 0;
        enum class State
        {
            Unread,
            Reading,
            Read
        } state = State::Unread;
        quint64 generation = 0; // of the newest reading asked for
        std::vector<std::unique_ptr<Node>> children;
    };

    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOfNode(Node* node) const;
    QString pathOf(const Node* node) const;
    Node* find(const QString& path) const;
    void read(Node* node);
    void accept(FolderListing&& listing);
    void merge(Node* node, const QStringList& names);
    void forget(const Node* node);
    static void renumber(Node* node, size_t from = 0);

    Node m_root; // invisible; its one child is "/"
    bool m_hidden = false;
    QIcon m_folderIcon;
    QIcon m_rootIcon;
    quint64 m_generation = 0;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_rereadTimer = nullptr;
    QSet<QString> m_changed;
    QString m_pinned; // the last path asked for
    std::atomic<bool> m_stopping{false};
    // Last: waited for first, before what its answers would touch.
    QThreadPool m_pool;
};

} // namespace brovex
