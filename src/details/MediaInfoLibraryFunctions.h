#pragma once

#include "details/DetailsList.h"

#include <QString>
#include <QStringList>

// The first groups of the details list: what the media information library
// reports about the file and, when its report is short, what the picture
// decoder knows of it.
namespace details {

// Replaces `lines` by the media information report of the file, split into
// lines at CR LF, CR or LF; leaves them untouched when the library is not
// available. Each call uses a reader of its own.
void GetMediaInfoText(const QString& fileName, QStringList& lines);

// Adds the report's section headers as groups and its property lines
// ("name : value", split at the first colon) as rows; blank lines add
// nothing.
void AddMediaInfoToList(const QStringList& lines, DetailsList& list);

// Adds the group "Image" with the decoder's format, size, bit depth and
// compression when the decoder can read the file; nothing otherwise.
void AddImageInfoToList(const QString& fileName, DetailsList& list);

// A report shorter than this is completed by the decoder's group.
inline constexpr int kShortReportLines = 5;

// Names and compression modes of the decoder's format identifiers.
QString GetImageFormatName(int identifier);
QString GetImageCompressionMode(int identifier);

} // namespace details
