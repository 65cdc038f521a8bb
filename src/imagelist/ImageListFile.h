#pragma once

#include <QString>
#include <QStringList>

namespace imagelist {

// Image list files: one path per line.
//
// Reads every line as ImageListFileReader does (which see; it reads large
// files with bounded memory). Throws std::runtime_error when an existing file
// cannot be read; a file larger than kMaxListFileSize is refused the same way.
QStringList readImageListFile(const QString& fileName);

// Writes UTF-16LE with a byte-order mark and CR LF after every line, the last
// one included; an empty list is the mark alone. A path holding CR or LF
// (Linux allows both in names) cannot be kept in a file of lines: it would
// come back as two wrong paths, or slip another path into the list; such
// paths are left out, and their number is returned. The file is replaced
// atomically: on failure std::runtime_error is thrown and the old file is
// left whole.
int writeImageListFile(const QString& fileName, const QStringList& paths);

// True when `path` cannot be written as one line of a list file.
bool holdsLineBreak(const QString& path);

// Lists beyond this size are not read (about 2.5 million paths of 100 characters).
inline constexpr qint64 kMaxListFileSize = 512LL * 1024 * 1024;

// True when a command-line argument names an image list file rather than a
// picture: its extension is ".txt" in any letter case.
bool isImageListFileName(const QString& path);

} // namespace imagelist
