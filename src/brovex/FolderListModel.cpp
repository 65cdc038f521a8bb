#include "FolderListModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileSystemWatcher>
#include <QLocale>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace brovex {

namespace {

// A re-read after a change on disk waits this long, and as long again as the
// last reading took, so that a folder being filled is not read without pause.
constexpr int kRelistDelayMs = 250;
constexpr int kRelistDelayMaxMs = 5000;

// A folder read again whose changes come in more runs of rows than this is
// shown anew at once rather than run by run.
constexpr int kMaxRuns = 64;

} // namespace

FolderListModel::FolderListModel(QObject* parent, FolderLister::Lister lister)
    : QAbstractTableModel(parent), m_rows(std::make_shared<FolderEntries>())
{
    m_watcher = new QFileSystemWatcher(this);
    m_relistTimer = new QTimer(this);
    m_relistTimer->setSingleShot(true);
    connect(m_relistTimer, &QTimer::timeout, this, &FolderListModel::relist);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        if (m_relistTimer->isActive())
            return;
        m_relistTimer->start(
            int(std::min<qint64>(kRelistDelayMs + m_lastListingMs, kRelistDelayMaxMs)));
    });
    m_lister = std::make_unique<FolderLister>(
        [this](FolderListing&& listing) {
            QCoreApplication::postEvent(this, new FolderListingEvent(std::move(listing)));
        },
        std::move(lister));
}

FolderListModel::~FolderListModel()
{
    m_lister.reset();
}

void FolderListModel::setNameFilters(const QStringList& patterns)
{
    if (patterns == m_patterns)
        return;
    m_patterns = patterns;
    relist();
}

void FolderListModel::setIcons(const QIcon& folder, const QIcon& file)
{
    m_folderIcon = folder;
    m_fileIcon = file;
}

void FolderListModel::setFolder(const QString& path)
{
    if (!m_rows->empty()) {
        beginResetModel();
        m_rows = std::make_shared<FolderEntries>();
        m_fileCount = 0;
        endResetModel();
    }
    m_folder = path;
    m_undecodable.clear();
    m_errorText.clear();
    watch();
    ask(false);
}

void FolderListModel::relist()
{
    m_relistTimer->stop();
    if (m_folder.isEmpty())
        return;
    watch();
    ask(false);
}

void FolderListModel::watch()
{
    if (const QStringList watched = m_watcher->directories();
        !watched.isEmpty() && watched != QStringList{m_folder})
        m_watcher->removePaths(watched);
    if (m_watcher->directories().isEmpty() && !m_folder.isEmpty())
        m_watcher->addPath(m_folder);
}

void FolderListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    m_order = order;
    if (m_folder.isEmpty())
        return;
    // While the folder is still being read, a new reading in the new order
    // replaces it; otherwise the rows in hand are only put in order.
    ask(!m_listing && !m_rows->empty() && m_errorText.isEmpty());
}

void FolderListModel::ask(bool resortOnly)
{
    ListingRequest request;
    request.generation = ++m_generation;
    request.folder = m_folder;
    request.patterns = m_patterns;
    request.files = m_files;
    request.hidden = m_hidden;
    request.sortColumn = m_sortColumn;
    request.order = m_order;
    request.shown = m_changingInRuns ? std::make_shared<const FolderEntries>(*m_rows) : m_rows;
    request.resortOnly = resortOnly;
    const bool started = !m_listing;
    m_listing = true;
    m_listingTime.start();
    m_lister->request(std::move(request));
    if (started)
        Q_EMIT listingStarted();
}

bool FolderListModel::event(QEvent* e)
{
    if (e->type() == FolderListingEvent::type()) {
        accept(std::move(static_cast<FolderListingEvent*>(e)->listing));
        return true;
    }
    return QAbstractTableModel::event(e);
}

void FolderListModel::accept(FolderListing&& listing)
{
    if (listing.generation != m_generation)
        return; // answers a request that was overtaken
    m_listing = false;
    m_lastListingMs = m_listingTime.elapsed();
    m_errorText = listingErrorText(listing.error, listing.folder, listing.errorCode);
    m_undecodable = std::move(listing.undecodable);
    auto rows = std::make_shared<FolderEntries>(std::move(listing.entries));
    const int files = int(
        std::count_if(rows->begin(), rows->end(), [](const FolderEntry& e) { return !e.isDir; }));
    if (rows->empty()) {
        if (!m_rows->empty()) {
            beginRemoveRows(QModelIndex(), 0, int(m_rows->size()) - 1);
            m_rows = std::move(rows);
            m_fileCount = 0;
            endRemoveRows();
        }
    } else if (m_rows->empty()) {
        {
            beginInsertRows(QModelIndex(), 0, int(rows->size()) - 1);
            m_rows = std::move(rows);
            m_fileCount = files;
            endInsertRows();
        }
    } else if (!listing.resorted && followInRuns(listing, rows)) {
        m_fileCount = files;
    } else {
        // The same folder sorted, or read again with too many changes to
        // tell one by one: the views keep their selection and current row
        // where the worker found them again.
        Q_EMIT layoutAboutToBeChanged();
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        for (const QModelIndex& i : before) {
            const int to =
                size_t(i.row()) < listing.movedTo.size() ? listing.movedTo[size_t(i.row())] : -1;
            after.append(to < 0 ? QModelIndex() : createIndex(to, i.column()));
        }
        m_rows = std::move(rows);
        m_fileCount = files;
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged();
    }
    Q_EMIT listingFinished();
}

bool FolderListModel::followInRuns(const FolderListing& listing,
                                   const std::shared_ptr<const FolderEntries>& rows)
{
    // Only when the rows kept are still in the same order.
    const std::vector<int>& movedTo = listing.movedTo;
    if (movedTo.size() != m_rows->size())
        return false;
    std::vector<bool> kept(rows->size(), false);
    int last = -1;
    int runs = 0;
    bool inRun = false;
    for (const int to : movedTo) {
        if (to < 0) {
            runs += inRun ? 0 : 1;
            inRun = true;
            continue;
        }
        inRun = false;
        if (to <= last)
            return false;
        last = to;
        kept[size_t(to)] = true;
    }
    inRun = false;
    for (const bool k : kept) {
        runs += !k && !inRun ? 1 : 0;
        inRun = !k;
    }
    if (runs > kMaxRuns)
        return false;

    // The rows change step by step; none of the steps is handed to the
    // worker, which is given a copy while they go on.
    auto work = std::make_shared<FolderEntries>(*m_rows);
    m_rows = work;
    m_changingInRuns = true;
    for (int r = int(movedTo.size()) - 1; r >= 0; --r) {
        if (movedTo[size_t(r)] >= 0)
            continue;
        const int end = r;
        while (r > 0 && movedTo[size_t(r - 1)] < 0)
            --r;
        beginRemoveRows(QModelIndex(), r, end);
        work->erase(work->begin() + r, work->begin() + end + 1);
        endRemoveRows();
    }
    for (size_t i = 0; i < kept.size();) {
        if (kept[i]) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < kept.size() && !kept[end])
            ++end;
        beginInsertRows(QModelIndex(), int(i), int(end) - 1);
        work->insert(work->begin() + qsizetype(i), rows->begin() + qsizetype(i),
                     rows->begin() + qsizetype(end));
        endInsertRows();
        i = end;
    }
    m_changingInRuns = false;
    // Sizes and times of the files kept may have changed.
    m_rows = rows;
    if (!rows->empty())
        Q_EMIT dataChanged(index(0, 0), index(int(rows->size()) - 1, ColumnCount - 1));
    return true;
}

QString FolderListModel::filePath(const QModelIndex& index) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows->size())
        return {};
    const QString& name = (*m_rows)[size_t(index.row())].name;
    return m_folder.endsWith(u'/') ? m_folder + name : m_folder + u'/' + name;
}

bool FolderListModel::isDir(const QModelIndex& index) const
{
    return index.isValid() && size_t(index.row()) < m_rows->size() &&
           (*m_rows)[size_t(index.row())].isDir;
}

int FolderListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows->size());
}

int FolderListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FolderListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows->size())
        return {};
    const FolderEntry& e = (*m_rows)[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColumnName:
            return e.name;
        case ColumnSize:
            return e.isDir
                       ? QString()
                       : QLocale().formattedDataSize(e.size, 1, QLocale::DataSizeTraditionalFormat);
        case ColumnDate:
            return QLocale().toString(QDateTime::fromMSecsSinceEpoch(e.modified),
                                      QLocale::ShortFormat);
        }
        break;
    case Qt::DecorationRole:
        if (index.column() == ColumnName)
            return e.isDir ? m_folderIcon : m_fileIcon;
        break;
    case Qt::TextAlignmentRole:
        // As a plain number: the type of a flags value is registered by
        // whoever first wraps one, and this code may be unloaded before the
        // process ends (the library's own copy of it is).
        if (index.column() == ColumnSize)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case FilePathRole:
        return filePath(index);
    }
    return {};
}

QVariant FolderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ColumnName:
        return QStringLiteral("Name");
    case ColumnSize:
        return QStringLiteral("Size");
    case ColumnDate:
        return QStringLiteral("Date Modified");
    }
    return {};
}

Qt::ItemFlags FolderListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

QStringList FolderListModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}

QMimeData* FolderListModel::mimeData(const QModelIndexList& indexes) const
{
    // One URL a row, in the list's order.
    std::vector<int> rows;
    for (const QModelIndex& i : indexes)
        if (i.isValid())
            rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<QUrl> urls;
    for (int r : rows)
        urls.append(QUrl::fromLocalFile(filePath(index(r, 0))));
    auto* mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

} // namespace brovex
