#pragma once

#include "imagelist/TFileData.h"

#include <QStringView>

namespace imagelist {

enum ListerColumn : int
{
    NoSortColumn = -1,
    ColumnFileName = 0,
    ColumnFileSize = 1,
    ColumnCreationTime = 2,
    ColumnModifiedTime = 3,
};

// -1, 0 or +1 for two entries under the sort column:
// 0 file name parts, ordinal by UTF-16 code unit (upper case before lower);
// 1 sizes as 64-bit numbers; 2 and 3 the creation and modification times at
// millisecond resolution; no sort column makes every pair equal. The result is
// negated when the direction is descending.
int ListerCompare(const TFileData& a, const TFileData& b, int sortBy, bool ascending);

// What ListerCompare compares, taken once for a sort of many entries: the
// file name part of a path (a view into it), and for the other columns a
// number (bytes, or milliseconds for the times).
QStringView fileNameView(const QString& path);
long long sortKey(const TFileData& data, int sortBy);

} // namespace imagelist
