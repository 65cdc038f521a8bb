#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace imagelist {

// Where a line of a list file finds its picture, so that a list travels with
// its pictures (another computer, a stick mounted under another user's
// folder, a start from a desktop menu with a working folder that means
// nothing). A relative line resolves against the list file's folder, not the
// working folder. A line that names no existing file is tried under the list
// file's folder by the longest tail of its path that exists there. Returns
// the file found, the line itself when it names one, or nullopt.
std::optional<QString> resolveListLine(const QString& line, const QString& listFolder);

// The file that the longest tail of `path` names under `folder`, or nullopt.
// Both separators, '/' and '\', divide the path, and a drive ("C:") is no
// part of a tail.
std::optional<QString> findByTail(const QString& path, const QString& folder);

// Finds pictures whose list lines name no file in a folder the user points
// to, and below it: by the longest tail of the path that exists under the
// folder, else by the file name alone when exactly one file below the folder
// has it.
class MissingPictureFinder
{
public:
    explicit MissingPictureFinder(QString folder);
    std::optional<QString> find(const QString& missingPath);

private:
    QString m_folder;
    bool m_indexed = false;
    QHash<QString, QString> m_byName; // empty path: the name is not unique
};

} // namespace imagelist
