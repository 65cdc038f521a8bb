/*
 * Turns a list-file line into the path of an existing file. It tries the line as written or
 * against the list's folder, then the longest tail of its path found under a folder. For missing
 * pictures it can also try a file name that is unique below a folder. pathParts splits a path on
 * either separator and drops a drive and "." parts; both the tail search and the name lookup use
 * it. MissingPictureFinder builds its name index only on the first find that the tail search
 * cannot answer, and reuses it for every later call on the same object.
 */
#include "ListPaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace imagelist {

namespace {

// "C:\pics\.\a.jpg" gives ["pics", "a.jpg"]: empty parts from doubled or leading separators are
// skipped, while ".." parts are kept for findByTail to test.
QStringList pathParts(const QString& path)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList parts = path.split(separators, Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().size() == 2 && parts.first().at(1) == u':')
        parts.removeFirst(); // a drive
    parts.removeAll(QStringLiteral("."));
    return parts;
}

} // namespace

std::optional<QString> findByTail(const QString& path, const QString& folder)
{
    if (folder.isEmpty() || path.contains(QChar(0)))
        return std::nullopt;
    const QStringList parts = pathParts(path);
    const QDir base(folder);
    // Starting at part 0 tries the longest tail first. For a/b/c.jpg it checks folder/a/b/c.jpg,
    // then folder/b/c.jpg, then folder/c.jpg, and returns the first that is a file.
    for (qsizetype first = 0; first < parts.size(); ++first) {
        const QStringList tail = parts.mid(first);
        if (tail.contains(QStringLiteral("..")))
            continue; // a tail stays under the folder
        const QString candidate = base.filePath(tail.join(u'/'));
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return std::nullopt;
}

std::optional<QString> resolveListLine(const QString& line, const QString& listFolder)
{
    if (line.isEmpty() || line.contains(QChar(0)))
        return std::nullopt;
    const QFileInfo info(line);
    // A relative line that is absent from the list's folder falls through to the tail search. An
    // absolute line, or a relative one with no list folder, is checked as it stands.
    if (info.isRelative() && !listFolder.isEmpty()) {
        const QString inFolder = QDir::cleanPath(QDir(listFolder).filePath(line));
        if (QFileInfo(inFolder).isFile())
            return inFolder;
    } else if (info.isFile()) {
        return line;
    }
    return findByTail(line, listFolder);
}

MissingPictureFinder::MissingPictureFinder(QString folder) : m_folder(std::move(folder)) {}

std::optional<QString> MissingPictureFinder::find(const QString& missingPath)
{
    if (std::optional<QString> byTail = findByTail(missingPath, m_folder))
        return byTail;
    if (!m_indexed) {
        m_indexed = true;
        QDirIterator it(m_folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = it.fileName();
            const auto known = m_byName.constFind(name);
            // The first file with a name stores its path. Any later one stores an empty string,
            // which stays empty and marks the name as ambiguous, so find gives nullopt for it.
            m_byName.insert(name, known == m_byName.constEnd() ? path : QString());
        }
    }
    const QStringList parts = pathParts(missingPath);
    if (parts.isEmpty())
        return std::nullopt;
    const QString unique = m_byName.value(parts.last());
    return unique.isEmpty() ? std::nullopt : std::optional<QString>(unique);
}

} // namespace imagelist
