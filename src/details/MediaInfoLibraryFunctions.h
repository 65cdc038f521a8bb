#pragma once

#include "details/DetailsList.h"

#include <QString>
#include <QStringList>
#include <optional>

// The first groups of the details list: what the media information library
// reports about the file and, when its report is short, what the picture
// decoder knows of it.
namespace details {

// Replaces `lines` by the media information report of the file, split into
// lines at CR LF, CR or LF; leaves them untouched when the library is not
// available. Once the decoder helpers are in use the library runs in one of
// them, within the text deadline; false when it failed there (the report
// could not be read), true otherwise. Each call uses a reader of its own.
bool GetMediaInfoText(const QString& fileName, QStringList& lines);

// The report of the media information library, read in this process; nothing
// when the library is not available.
std::optional<QString> ReadMediaInfoReport(const QString& fileName);

// The name under which the decoder helpers know the media information reader.
inline constexpr char kMediaInfoReaderName[] = "media information";

// Makes ReadMediaInfoReport known to the decoder helpers of this process, so
// that a helper started from it serves the media information.
void RegisterMediaInfoReader();

// What the details say when the report could not be read.
inline constexpr char kMediaInfoUnreadable[] = "Media information could not be read";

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
