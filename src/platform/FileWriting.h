#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Replaces the file at `path` with `bytes` atomically: the bytes go to a
// temporary file in the same folder, which is flushed and then renamed over
// the old file. On any failure the old file is left whole and
// std::runtime_error is thrown with a text naming the file and the reason.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// Creates `path` holding only the UTF-16LE byte-order mark when no file
// exists there and returns true; returns false when one exists. Throws
// std::runtime_error when the file cannot be created.
bool CreateEmptyUnicodeFile(const QString& path);

} // namespace platform
