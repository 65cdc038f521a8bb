#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace brovex {

// One row of a folder's listing.
struct FolderEntry
{
    QString name;
    qint64 size = 0;
    qint64 modified = 0; // milliseconds since the epoch
    bool isDir = false;
};

using FolderEntries = std::vector<FolderEntry>;

enum ListColumn
{
    ColumnName = 0,
    ColumnSize = 1,
    ColumnDate = 2,
    ColumnCount = 3
};

// Why a folder could not be listed.
enum class ListingError
{
    None,
    Missing,
    NotFolder,
    Unreadable
};

// What a worker is asked to do: read a folder (or only put the rows already
// read in another order) and sort the result.
struct ListingRequest
{
    quint64 generation = 0;
    QString folder;
    QStringList patterns; // wildcards without regard to case; empty: every file
    bool files = true;    // false: folders only
    bool hidden = false;  // names that begin with a dot
    int sortColumn = ColumnName;
    Qt::SortOrder order = Qt::AscendingOrder;
    // The rows shown now; null or empty when none are.
    std::shared_ptr<const FolderEntries> shown;
    bool resortOnly = false; // sort `shown` again, without reading the folder
};

// A worker's answer: the rows sorted as asked.
struct FolderListing
{
    quint64 generation = 0;
    QString folder;
    FolderEntries entries;
    // Names left out because they are not valid UTF-8 (no text names such a
    // file, so it could not be opened or handed over), as decoded with
    // replacement characters. Only names the listing would otherwise show.
    QStringList undecodable;
    ListingError error = ListingError::None;
    int errorCode = 0; // errno of a failure that is not one of the above
    // For each row of the request's `shown`, its row in `entries` (found by
    // name), or -1 when it is gone; empty when none were shown.
    std::vector<int> movedTo;
    bool resorted = false; // the rows shown, only put in another order
};

// Reads `request.folder` on the calling thread: regular files that match the
// patterns and folders (links followed; dangling links and special files left
// out), each with its size and time, sorted. `stale` is asked now and then;
// once it answers true the work is given up and an empty listing returned.
FolderListing listFolder(const ListingRequest& request, const std::function<bool()>& stale);

// Folders before files, each by `column` in `order`; names compare
// naturally ("2" before "10") without regard to case, and settle ties of the
// other columns. Returns where each entry came from: sorted[i] was
// entries[result[i]].
std::vector<size_t> sortEntries(FolderEntries& entries, int column, Qt::SortOrder order);

// The message for a folder that could not be listed.
QString listingErrorText(ListingError error, const QString& folder, int errorCode = 0);

// The short line that tells which names were left out, naming at most
// `shown` of them.
QString undecodableNotice(const QStringList& names, int shown);

} // namespace brovex
