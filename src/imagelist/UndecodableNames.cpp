/*
 * Tells whether a path that does not exist stands for a real file whose name on disk is not valid
 * UTF-8. It scans the path's folder with readdir and compares each non-UTF-8 raw name, as Qt
 * decodes it, with the path's file name. It also builds the message that lists such paths.
 */
#include "UndecodableNames.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <dirent.h>
#include <memory>

namespace imagelist {

namespace {

bool isUtf8(const char* name)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(QByteArrayView(name));
    return !utf8.hasError();
}

} // namespace

bool namesUndecodableFile(const QString& path)
{
    // Only a path holding U+FFFD can be the lossy decoding of a non-UTF-8 name; any other path
    // gives false without touching the file system.
    if (!path.contains(QChar::ReplacementCharacter))
        return false;
    const QFileInfo info(path);
    if (info.exists())
        return false;
    const QString folder = info.absolutePath();
    // A folder whose own name is undecodable cannot be looked into either.
    if (folder.contains(QChar::ReplacementCharacter))
        return true;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(folder).constData()),
                                                  ::closedir);
    // A folder that cannot be opened gives false, so the path is left out without being reported.
    if (!dir)
        return false;
    const QString name = info.fileName();
    while (const dirent* entry = ::readdir(dir.get()))
        if (!isUtf8(entry->d_name) && QFile::decodeName(entry->d_name) == name)
            return true;
    return false;
}

QString undecodableNamesText(const QStringList& paths, int shown)
{
    QString text = paths.size() == 1
                       ? QStringLiteral("This file could not be added: its name is not valid "
                                        "UTF-8, and it cannot be opened by any name.\n")
                       : QStringLiteral("These %1 files could not be added: their names are not "
                                        "valid UTF-8, and they cannot be opened by any name.\n")
                             .arg(paths.size());
    for (qsizetype i = 0; i < paths.size() && i < shown; ++i)
        text += u'\n' + paths[i];
    // With 12 paths and shown at 10, ten paths are listed, followed by "(and 2 more)".
    if (paths.size() > shown)
        text += QStringLiteral("\n(and %1 more)").arg(paths.size() - shown);
    return text;
}

} // namespace imagelist
