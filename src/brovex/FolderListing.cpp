/*
 * Reads one folder with POSIX directory calls into sorted rows, and builds the texts shown when a
 * reading fails or leaves names out. listFolder either only re-sorts the rows already shown, or
 * opens the folder and filters each entry by dot prefix, type and NameMatcher, decoding its name
 * through decodeName. It then sorts the rows with sortEntries and maps each row shown before to
 * its new place. `stale` is asked every kStaleCheckEvery names and before each return, so an
 * outdated request ends with an empty listing. Failures of open, fdopendir and readdir become a
 * listing through failed, which keeps the request's generation and folder.
 */
#include "FolderListing.h"

#include <QCollator>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>

namespace brovex {

namespace {

// How many names are read between two questions to `stale`.
constexpr int kStaleCheckEvery = 256;

// File name patterns without regard to case. "*.ext", the usual form, is a
// plain comparison of the name's end; other patterns go through a regular
// expression.
class NameMatcher
{
public:
    // A pattern that starts with '*' and has no '*', '?' or '[' after it keeps only its rest:
    // "*.PNG" keeps ".PNG" and matches "a.png". "a*.txt" or "*.t?t" becomes a case-insensitive
    // expression. A lone "*" leaves an empty ending, which every name ends with.
    explicit NameMatcher(const QStringList& patterns)
    {
        for (const QString& p : patterns) {
            const QString rest = p.mid(1);
            if (p.startsWith(u'*') && !rest.contains(u'*') && !rest.contains(u'?') &&
                !rest.contains(u'['))
                m_endings.append(rest);
            else
                m_expressions.emplace_back(QRegularExpression::wildcardToRegularExpression(p),
                                           QRegularExpression::CaseInsensitiveOption);
        }
        // An empty pattern list matches every name.
        m_all = patterns.isEmpty();
    }
    bool matches(const QString& name) const
    {
        if (m_all)
            return true;
        // Plain endings are tried before any expression, and the first hit ends the search.
        for (const QString& ending : m_endings)
            if (name.endsWith(ending, Qt::CaseInsensitive))
                return true;
        for (const QRegularExpression& e : m_expressions)
            if (e.match(name).hasMatch())
                return true;
        return false;
    }

private:
    bool m_all = true;
    QStringList m_endings;
    std::vector<QRegularExpression> m_expressions;
};

struct DecodedName
{
    QString text;
    bool valid = true;
};

// A name whose bytes all lack the high bit is ASCII, which Latin-1 decodes the same way at lower
// cost. Any other name is decoded as UTF-8 without carried state. Bad sequences come back as
// replacement characters with valid set to false, and listFolder then reports the name as
// undecodable.
DecodedName decodeName(const char* bytes)
{
    const auto length = qsizetype(std::strlen(bytes));
    bool ascii = true;
    for (qsizetype i = 0; i < length && ascii; ++i)
        ascii = (static_cast<unsigned char>(bytes[i]) & 0x80) == 0;
    if (ascii)
        return {QString::fromLatin1(bytes, length), true};
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(bytes, length));
    return {std::move(text), !utf8.hasError()};
}

ListingError errorOf(int code)
{
    // Only ENOENT and ENOTDIR get their own kind; every other errno counts as Unreadable.
    switch (code) {
    case ENOENT:
        return ListingError::Missing;
    case ENOTDIR:
        return ListingError::NotFolder;
    default:
        return ListingError::Unreadable;
    }
}

FolderListing failed(const ListingRequest& request, int code)
{
    FolderListing listing;
    listing.generation = request.generation;
    listing.folder = request.folder;
    listing.error = errorOf(code);
    // Permission denials and the Missing and NotFolder kinds leave errorCode at 0, so
    // listingErrorText adds strerror's text only for other read failures.
    if (code != EACCES && code != EPERM && listing.error == ListingError::Unreadable)
        listing.errorCode = code;
    return listing;
}

} // namespace

FolderListing listFolder(const ListingRequest& request, const std::function<bool()>& stale)
{
    FolderListing listing;
    listing.generation = request.generation;
    listing.folder = request.folder;
    const bool anyShown = request.shown && !request.shown->empty();
    // The re-sort path runs only when rows are shown. With resortOnly and nothing shown, the
    // folder is read in full instead.
    if (request.resortOnly && anyShown) {
        listing.entries = *request.shown;
        const std::vector<size_t> from =
            sortEntries(listing.entries, request.sortColumn, request.order);
        listing.resorted = true;
        // The permutation is inverted: from[i] is the old row of new row i, so movedTo[old] = new.
        // For from = {2,0,1}, movedTo is {1,2,0}.
        listing.movedTo.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i)
            listing.movedTo[from[i]] = int(i);
        return stale() ? FolderListing{} : listing;
    }

    const QByteArray path = QFile::encodeName(request.folder);
    // O_DIRECTORY makes a path that is not a folder fail with ENOTDIR, which becomes NotFolder.
    // The descriptor is kept so fstatat can look up names relative to it.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return failed(request, errno);
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        // errno is saved before close can change it. On success fdopendir owns fd, and closedir
        // closes it.
        const int code = errno;
        ::close(fd);
        return failed(request, code);
    }
    const NameMatcher matcher(request.patterns);
    int sinceCheck = 0;
    int readError = 0;
    for (;;) {
        // readdir returns null both at the end and on error, and only a nonzero errno tells the
        // two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            readError = errno;
            break;
        }
        // Every entry read counts toward the check, skipped ones too.
        if (++sinceCheck == kStaleCheckEvery) {
            sinceCheck = 0;
            if (stale()) {
                ::closedir(dir);
                return {};
            }
        }
        const char* raw = entry->d_name;
        // Skips "." and "..", but not other names that begin with dots.
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        if (raw[0] == '.' && !request.hidden)
            continue;
        // Folders only: a name the directory itself says is no folder and no
        // link needs no look at its entry.
        if (!request.files && entry->d_type != DT_UNKNOWN && entry->d_type != DT_DIR &&
            entry->d_type != DT_LNK)
            continue;
        struct stat st = {};
        // With flags 0, fstatat follows links, so a link to a folder is listed as a folder with
        // its target's size and time.
        if (::fstatat(fd, raw, &st, 0) != 0)
            continue; // vanished meanwhile, or a dangling link
        const bool isDir = S_ISDIR(st.st_mode);
        // Sockets, devices and pipes never get through, and neither do regular files when only
        // folders are asked for.
        if (!isDir && (!request.files || !S_ISREG(st.st_mode)))
            continue;
        DecodedName name = decodeName(raw);
        // Patterns apply to files only, and every folder passes. Undecodable names are recorded
        // only once they have passed every filter.
        if (!isDir && !matcher.matches(name.text))
            continue;
        if (!name.valid) {
            listing.undecodable.append(std::move(name.text));
            continue;
        }
        // The time is turned into milliseconds: 12 s and 345678901 ns give 12345. A folder's size
        // is always 0.
        listing.entries.push_back({std::move(name.text), isDir ? 0 : qint64(st.st_size),
                                   qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                   isDir});
    }
    ::closedir(dir);
    // A readdir error throws away the entries already read.
    if (readError != 0)
        return failed(request, readError);
    if (stale())
        return {};
    sortEntries(listing.entries, request.sortColumn, request.order);
    listing.undecodable.sort();
    // Names are unique within one folder, so each name finds a single row, and a shown row that is
    // gone maps to -1.
    if (anyShown) {
        QHash<QString, int> rowOf;
        rowOf.reserve(qsizetype(listing.entries.size()));
        for (size_t r = 0; r < listing.entries.size(); ++r)
            rowOf.insert(listing.entries[r].name, int(r));
        listing.movedTo.reserve(request.shown->size());
        for (const FolderEntry& e : *request.shown)
            listing.movedTo.push_back(rowOf.value(e.name, -1));
    }
    return stale() ? FolderListing{} : listing;
}

// Builds one collator sort key per entry and sorts a vector of indices instead of the entries. The
// entries are then moved into rank order, and rank is returned, so rank[i] is the old index of new
// row i.
std::vector<size_t> sortEntries(FolderEntries& entries, int column, Qt::SortOrder order)
{
    // The "C" locale compares code points only; names are still compared as
    // a person reads them there.
    const QLocale locale = QLocale().language() == QLocale::C
                               ? QLocale(QLocale::English, QLocale::UnitedStates)
                               : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QCollatorSortKey> keys;
    keys.reserve(entries.size());
    for (const FolderEntry& e : entries)
        keys.push_back(collator.sortKey(e.name));

    // Names equal to the collator, such as "a" and "A", fall back to a code-point comparison, so
    // the order stays strict.
    const auto byName = [&](size_t a, size_t b) {
        const int c = keys[a].compare(keys[b]);
        return c != 0 ? c : entries[a].name.compare(entries[b].name);
    };
    const auto compare = [&](size_t a, size_t b) {
        const FolderEntry& l = entries[a];
        const FolderEntry& r = entries[b];
        int c = 0;
        if (column == ColumnSize)
            c = l.size < r.size ? -1 : l.size > r.size ? 1 : 0;
        else if (column == ColumnDate)
            c = l.modified < r.modified ? -1 : l.modified > r.modified ? 1 : 0;
        return c != 0 ? c : byName(a, b);
    };
    std::vector<size_t> rank(entries.size());
    std::iota(rank.begin(), rank.end(), size_t(0));
    // The folder test comes before `order`, so folders lead in both directions; `order` only flips
    // comparisons inside each group, tie-breaking by name included.
    std::sort(rank.begin(), rank.end(), [&](size_t a, size_t b) {
        if (entries[a].isDir != entries[b].isDir)
            return entries[a].isDir;
        const int c = compare(a, b);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    FolderEntries sorted;
    sorted.reserve(entries.size());
    for (size_t i : rank)
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
    return rank;
}

QString listingErrorText(ListingError error, const QString& folder, int errorCode)
{
    switch (error) {
    case ListingError::None:
        return {};
    case ListingError::Missing:
        return QStringLiteral("The folder \"%1\" does not exist.").arg(folder);
    case ListingError::NotFolder:
        return QStringLiteral("\"%1\" is not a folder.").arg(folder);
    case ListingError::Unreadable:
        break;
    }
    if (errorCode != 0)
        return QStringLiteral("The folder \"%1\" cannot be read: %2.")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errorCode)));
    return QStringLiteral("The folder \"%1\" cannot be read.").arg(folder);
}

// With five names and shown = 3, the text lists three names and ends with " (and 2 more)". With
// shown at or above the count, mid returns every name.
QString undecodableNotice(const QStringList& names, int shown)
{
    if (names.isEmpty())
        return {};
    QString text =
        names.size() == 1
            ? QStringLiteral("1 name is not valid UTF-8 and is not listed: ")
            : QStringLiteral("%1 names are not valid UTF-8 and are not listed: ").arg(names.size());
    text += names.mid(0, shown).join(QStringLiteral(", "));
    if (names.size() > shown)
        text += QStringLiteral(" (and %1 more)").arg(names.size() - shown);
    return text;
}

} // namespace brovex
