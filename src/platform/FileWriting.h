#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>

namespace platform {

// Replaces the file at `path` with `bytes` atomically: the bytes go to a
// temporary file "<name>.XXXXXX" beside it, which is synced and then renamed
// over the old file; the old file's permissions are kept. A symbolic link is
// followed and its target replaced, the link kept. A path that is, or leads
// to, anything but a regular file (a device, a FIFO, a folder, a link to
// nothing) is not touched. On any failure the old file is left whole, the
// temporary file removed, and std::runtime_error is thrown with a text that
// names the file and the system's reason.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// Creates `path` holding only the UTF-16LE byte-order mark when nothing
// exists there and returns true; returns false when something exists (also
// a symbolic link, whatever it leads to). Throws std::runtime_error when the
// file cannot be created.
bool CreateEmptyUnicodeFile(const QString& path);

// Removes, from `folder`, the temporary files that writeFileAtomically left
// for one of `fileNames` when the process died during a save, if they were
// last changed more than `age` ago (younger ones may belong to a save that is
// still running in another process). Returns how many were removed.
int removeStaleTemporaryFiles(const QString& folder, const QStringList& fileNames,
                              std::chrono::seconds age);

} // namespace platform
