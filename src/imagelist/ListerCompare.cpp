/*
 * Compares two image-list records under a sort column and gives the per-record keys that a sort
 * can compute once instead. Times are compared after rounding to whole milliseconds, so times less
 * than half a millisecond apart usually compare equal.
 */
#include "ListerCompare.h"

#include "imagelist/FileTexts.h"

#include <cmath>

namespace imagelist {

namespace {

template <typename T> int sign(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

long long toMilliseconds(double dateTime)
{
    // Days times 86,400,000 milliseconds per day: for example, 1.5 days gives 129,600,000.
    return std::llround(dateTime * 86400000.0);
}

} // namespace

QStringView fileNameView(const QString& path)
{
    // The cut falls after the last '/', '\' or ':'. With none of them, each lastIndexOf gives -1
    // and mid(0) keeps the whole path.
    const qsizetype cut =
        std::max({path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'), path.lastIndexOf(u':')});
    return QStringView(path).mid(cut + 1);
}

long long sortKey(const TFileData& data, int sortBy)
{
    switch (sortBy) {
    case ColumnFileSize:
        return data.FileSize;
    case ColumnCreationTime:
        return toMilliseconds(data.CreationTime);
    case ColumnModifiedTime:
        return toMilliseconds(data.LastWriteTime);
    }
    return 0;
}

int ListerCompare(const TFileData& a, const TFileData& b, int sortBy, bool ascending)
{
    int result = 0;
    switch (sortBy) {
    case ColumnFileName: {
        const int c = fileNameView(a.FileName).compare(fileNameView(b.FileName), Qt::CaseSensitive);
        result = sign(c, 0);
        break;
    }
    case ColumnFileSize:
        result = sign(a.FileSize, b.FileSize);
        break;
    case ColumnCreationTime:
        result = sign(toMilliseconds(a.CreationTime), toMilliseconds(b.CreationTime));
        break;
    case ColumnModifiedTime:
        result = sign(toMilliseconds(a.LastWriteTime), toMilliseconds(b.LastWriteTime));
        break;
    default:
        return 0;
    }
    return ascending ? result : -result;
}

} // namespace imagelist
