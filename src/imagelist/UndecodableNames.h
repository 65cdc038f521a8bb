#pragma once

#include <QString>
#include <QStringList>

namespace imagelist {

// True when `path` names no file as it stands but stands for one whose name
// is not valid UTF-8: decoding put U+FFFD in place of the name's bytes, and
// the folder holds an entry whose name decodes to the same text. No name
// opens such a file through Qt, so it cannot be added to the list.
bool namesUndecodableFile(const QString& path);

// The text that tells the user which files could not be added, listing at
// most `shown` of them.
QString undecodableNamesText(const QStringList& paths, int shown = 10);

} // namespace imagelist
