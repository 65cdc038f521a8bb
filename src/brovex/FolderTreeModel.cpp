/*
 * Keeps a tree of folders under "/", each read lazily on a pool of one thread by listFolder with
 * files left out. Each reading stamps its node with a new generation, and the worker posts a
 * FolderListingEvent to the model's thread. event() hands that to accept, which drops answers for
 * nodes gone or read again and calls merge to bring the children to the names read by removing,
 * reordering and inserting rows in runs. Each folder read without error is watched, and changes
 * are gathered for kRereadDelayMs, then read again. m_pinned, the path indexOf was last asked for,
 * keeps its folders through merges.
 */
#include "FolderTreeModel.h"

#include "brovex/FolderLister.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <utility>

namespace brovex {

namespace {

// A folder that changed on disk is read again after this pause, which
// gathers the changes of a folder being filled into one reading.
constexpr int kRereadDelayMs = 500;

constexpr int kNiceIncrement = 5;

} // namespace

FolderTreeModel::FolderTreeModel(QObject* parent) : QAbstractItemModel(parent)
{
    // One thread runs the readings one at a time in the order queued. An expiry of -1 keeps that
    // thread alive, so its lowered priority is set once.
    m_pool.setMaxThreadCount(1);
    m_pool.setExpiryTimeout(-1);
    // The invisible root counts as read and holds the single top row "/", whose name is a full
    // path by itself.
    m_root.state = Node::State::Read;
    auto slash = std::make_unique<Node>();
    slash->name = QStringLiteral("/");
    slash->parent = &m_root;
    m_root.children.push_back(std::move(slash));

    m_watcher = new QFileSystemWatcher(this);
    m_rereadTimer = new QTimer(this);
    m_rereadTimer->setSingleShot(true);
    m_rereadTimer->setInterval(kRereadDelayMs);
    // A set gathers the paths, so repeated signals for one folder cause one reading. The
    // single-shot timer is only started when idle, so the first change plus 500 ms reads
    // everything gathered until then.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) {
        m_changed.insert(path);
        if (!m_rereadTimer->isActive())
            m_rereadTimer->start();
    });
    connect(m_rereadTimer, &QTimer::timeout, this, [this] {
        // The set is emptied before reading, so changes that come meanwhile go to the next round.
        // Only nodes still in the tree and already read are read again.
        const QSet<QString> changed = std::exchange(m_changed, {});
        for (const QString& path : changed)
            if (Node* node = find(path); node && node->state == Node::State::Read)
                read(node);
    });
}

FolderTreeModel::~FolderTreeModel()
{
    // listFolder's stale callback and the post both check m_stopping. clear drops queued readings,
    // and waitForDone waits for the one running, so no task touches the model once it is gone.
    m_stopping = true;
    m_pool.clear();
    m_pool.waitForDone();
}

void FolderTreeModel::setIcons(const QIcon& folder, const QIcon& root)
{
    m_folderIcon = folder;
    m_rootIcon = root;
}

FolderTreeModel::Node* FolderTreeModel::nodeOf(const QModelIndex& index) const
{
    // An invalid index stands for m_root; the const_cast lets the model's const methods return it.
    return index.isValid() ? static_cast<Node*>(index.internalPointer())
                           : const_cast<Node*>(&m_root);
}

QModelIndex FolderTreeModel::indexOfNode(Node* node) const
{
    return node == &m_root ? QModelIndex() : createIndex(node->row, 0, node);
}

// Joins names up to "/" without doubling its slash: "/" then "usr" gives "/usr", then "/usr/lib".
QString FolderTreeModel::pathOf(const Node* node) const
{
    if (node == &m_root)
        return {};
    if (node->parent == &m_root)
        return node->name;
    const QString above = pathOf(node->parent);
    return above.endsWith(u'/') ? above + node->name : above + u'/' + node->name;
}

// Walks down from "/" one exact name per level, without reading anything. Empty parts are skipped,
// so "/usr//lib/" finds the node of "/usr/lib", and "/" finds the top node.
FolderTreeModel::Node* FolderTreeModel::find(const QString& path) const
{
    if (!path.startsWith(u'/'))
        return nullptr;
    Node* node = m_root.children.front().get();
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        const auto it = std::find_if(node->children.begin(), node->children.end(),
                                     [&](const auto& child) { return child->name == part; });
        if (it == node->children.end())
            return nullptr;
        node = it->get();
    }
    return node;
}

// Keeps each child's row equal to its place in the vector from `from` on; createIndex and
// indexOfNode rely on it.
void FolderTreeModel::renumber(Node* node, size_t from)
{
    for (size_t i = from; i < node->children.size(); ++i)
        node->children[i]->row = int(i);
}

// Makes a node exist for every part of `path`, reading folders on the way, and returns the last
// one's index even before its reading has confirmed it. A path without a leading '/' gives an
// invalid index.
QModelIndex FolderTreeModel::indexOf(const QString& path)
{
    if (!path.startsWith(u'/'))
        return {};
    // Set first, so every merge from now on keeps these folders.
    m_pinned = path;
    Node* node = m_root.children.front().get();
    if (node->state == Node::State::Unread)
        read(node);
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        // Nodes hold literal names, so "." and ".." cannot be followed.
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return {};
        auto it = std::find_if(node->children.begin(), node->children.end(),
                               [&](const auto& child) { return child->name == part; });
        if (it == node->children.end()) {
            // Not read yet, or new on disk: shown at the end until the
            // folder's reading puts it in its place.
            const int row = int(node->children.size());
            beginInsertRows(indexOfNode(node), row, row);
            auto child = std::make_unique<Node>();
            child->name = part;
            child->parent = node;
            child->row = row;
            node->children.push_back(std::move(child));
            endInsertRows();
            // A parent already read lacked this name, so it is read again to place the row or drop
            // it. A parent still being read places it when that answer comes.
            if (node->state == Node::State::Read)
                read(node);
            it = node->children.end() - 1;
        }
        node = it->get();
        if (node->state == Node::State::Unread)
            read(node);
    }
    return indexOfNode(node);
}

QString FolderTreeModel::filePath(const QModelIndex& index) const
{
    return index.isValid() ? pathOf(nodeOf(index)) : QString();
}

bool FolderTreeModel::isRead(const QModelIndex& index) const
{
    return nodeOf(index)->state == Node::State::Read;
}

void FolderTreeModel::read(Node* node)
{
    // A folder already read stays Read while read again, so hasChildren and canFetchMore do not
    // treat it as unread. The new generation makes accept drop any older answer for this node.
    node->state = node->state == Node::State::Read ? Node::State::Read : Node::State::Reading;
    node->generation = ++m_generation;
    ListingRequest request;
    request.generation = node->generation;
    request.folder = pathOf(node);
    request.files = false;
    request.hidden = m_hidden;
    m_pool.start([this, request = std::move(request)] {
        // Below the interface thread, as the file list's reader is.
        thread_local const bool lowered = [] {
            errno = 0;
            const int nice = ::getpriority(PRIO_PROCESS, 0);
            if (errno == 0)
                ::setpriority(PRIO_PROCESS, 0, std::min(nice + kNiceIncrement, 19));
            return true;
        }();
        (void)lowered;
        // Staleness here is only shutdown; an outdated reading runs to its end, and accept drops
        // its answer.
        FolderListing listing = listFolder(request, [this] { return m_stopping.load(); });
        if (!m_stopping)
            QCoreApplication::postEvent(this, new FolderListingEvent(std::move(listing)));
    });
}

bool FolderTreeModel::event(QEvent* e)
{
    if (e->type() == FolderListingEvent::type()) {
        // The listing is moved out of the event, which Qt deletes after it is delivered.
        accept(std::move(static_cast<FolderListingEvent*>(e)->listing));
        return true;
    }
    return QAbstractItemModel::event(e);
}

void FolderTreeModel::accept(FolderListing&& listing)
{
    Node* node = find(listing.folder);
    if (!node || node->generation != listing.generation)
        return; // gone meanwhile, or read again since
    // True on a node's first answer, while it was still Reading.
    const bool first = node->state != Node::State::Read;
    node->state = Node::State::Read;
    const QString path = pathOf(node);
    if (listing.error == ListingError::None) {
        QStringList names;
        names.reserve(qsizetype(listing.entries.size()));
        for (const FolderEntry& e : listing.entries)
            names.append(e.name);
        merge(node, names);
        // hasChildren turns from true to false without any row change, so layout signals on the
        // parent make the views redraw the expand mark.
        if (first && names.isEmpty()) {
            // No rows came, but the views still draw the folder as one
            // that may have some.
            const QPersistentModelIndex above = indexOfNode(node->parent);
            Q_EMIT layoutAboutToBeChanged({above});
            Q_EMIT layoutChanged({above});
        }
        if (!m_watcher->directories().contains(path))
            m_watcher->addPath(path);
    } else {
        // The rows stay: a folder that may be passed through but not read
        // still leads to the folders below it that were opened by path, and
        // one that vanished goes when its parent is read again.
        m_watcher->removePath(path);
    }
    // Sent after errors too, once the node is marked read.
    Q_EMIT folderRead(path);
}

// Runs in three passes: removes rows not wanted, puts the rows kept in the order read, then
// inserts new names where they belong.
void FolderTreeModel::merge(Node* node, const QStringList& names)
{
    const QModelIndex parentIndex = indexOfNode(node);
    std::vector<std::unique_ptr<Node>>& children = node->children;

    // Rows whose folders are gone, in runs. The folder on the way to the
    // last path asked for stays while it is there, even when the reading
    // leaves it out (a hidden folder).
    QSet<QString> wanted(names.begin(), names.end());
    const QString path = pathOf(node);
    const QString prefix = path.endsWith(u'/') ? path : path + u'/';
    // With node "/home" and m_pinned "/home/.cfg/x", next is ".cfg". It is kept if it is a folder
    // on disk, even when a reading without hidden names left it out.
    if (m_pinned.startsWith(prefix)) {
        const QString next = m_pinned.mid(prefix.size()).section(u'/', 0, 0);
        if (!next.isEmpty() && !wanted.contains(next) && QFileInfo(prefix + next).isDir())
            wanted.insert(next);
    }
    // Goes backwards, so removals leave the rows not yet checked in place. Each run of unwanted
    // rows is one removal: of a,b,c,d,e with a and d wanted, e goes first, then b and c together.
    for (int r = int(children.size()) - 1; r >= 0; --r) {
        if (wanted.contains(children[size_t(r)]->name))
            continue;
        const int last = r;
        while (r > 0 && !wanted.contains(children[size_t(r - 1)]->name))
            --r;
        beginRemoveRows(parentIndex, r, last);
        // forget needs the parent links whole, so it runs before erase.
        for (int i = r; i <= last; ++i)
            forget(children[size_t(i)].get());
        children.erase(children.begin() + r, children.begin() + last + 1);
        renumber(node, size_t(r));
        endRemoveRows();
    }

    // The rows kept, put in the order read.
    QHash<QString, int> position;
    position.reserve(names.size());
    for (int i = 0; i < names.size(); ++i)
        position.insert(names[i], i);
    const auto before = [&](const std::unique_ptr<Node>& a, const std::unique_ptr<Node>& b) {
        // A kept name that the reading lacks, the pinned one, ranks last, and stable_sort keeps
        // the order among such names.
        return position.value(a->name, int(names.size())) <
               position.value(b->name, int(names.size()));
    };
    if (!std::is_sorted(children.begin(), children.end(), before)) {
        Q_EMIT layoutAboutToBeChanged({QPersistentModelIndex(parentIndex)});
        // Persistent indexes are remapped through their node pointers after the sort, so
        // selections follow the folders to their new rows.
        const QModelIndexList persistent = persistentIndexList();
        std::vector<Node*> moved;
        for (const QModelIndex& i : persistent)
            moved.push_back(static_cast<Node*>(i.internalPointer()));
        std::stable_sort(children.begin(), children.end(), before);
        renumber(node);
        QModelIndexList after;
        for (qsizetype i = 0; i < persistent.size(); ++i)
            after.append(
                createIndex(moved[size_t(i)]->row, persistent[i].column(), moved[size_t(i)]));
        changePersistentIndexList(persistent, after);
        Q_EMIT layoutChanged({QPersistentModelIndex(parentIndex)});
    }

    // New folders, in runs at their places.
    QSet<QString> kept;
    for (const auto& child : children)
        kept.insert(child->name);
    // After the first two passes the children are the kept names in read order, so row i is where
    // names[i] belongs. For names a,b,c,d with a and d kept, b and c go in as rows 1 and 2.
    for (int i = 0; i < names.size();) {
        if (kept.contains(names[i])) {
            ++i;
            continue;
        }
        int end = i;
        while (end < names.size() && !kept.contains(names[end]))
            ++end;
        beginInsertRows(parentIndex, i, end - 1);
        std::vector<std::unique_ptr<Node>> added;
        for (int k = i; k < end; ++k) {
            auto child = std::make_unique<Node>();
            child->name = names[k];
            child->parent = node;
            added.push_back(std::move(child));
        }
        children.insert(children.begin() + i, std::make_move_iterator(added.begin()),
                        std::make_move_iterator(added.end()));
        renumber(node, size_t(i));
        endInsertRows();
        i = end;
    }
}

// Unwatches every read folder in the subtree, the node itself included.
void FolderTreeModel::forget(const Node* node)
{
    if (node->state == Node::State::Read)
        m_watcher->removePath(pathOf(node));
    for (const auto& child : node->children)
        forget(child.get());
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    // The single column and out-of-range rows give an invalid index.
    if (row < 0 || column != 0 || size_t(row) >= node->children.size())
        return {};
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return indexOfNode(nodeOf(child)->parent);
}

int FolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool FolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    // A folder not read yet may have subfolders.
    return node->state != Node::State::Read || !node->children.empty();
}

bool FolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    // Only a node never read can be fetched. The invisible root, reached through an invalid
    // parent, counts as read and is never fetched.
    return parent.isValid() && nodeOf(parent)->state == Node::State::Unread;
}

void FolderTreeModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        read(nodeOf(parent));
}

QVariant FolderTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return node->name;
    case Qt::ToolTipRole:
    case FilePathRole:
        return pathOf(node);
    case Qt::DecorationRole:
        // Only "/", the root's one child, gets the root icon.
        return node->parent == &m_root ? m_rootIcon : m_folderIcon;
    }
    return {};
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace brovex
