/*
 * Reads and writes image list files. Reading drains an ImageListFileReader one line at a time into
 * a list. Writing joins the paths that can stand as one line each into a single text, encodes it
 * as UTF-16LE with a byte-order mark, and writes it atomically.
 */
#include "ImageListFile.h"

#include "imagelist/FileTexts.h"
#include "imagelist/ImageListFileReader.h"
#include "platform/FileWriting.h"
#include "platform/text/TextDecoding.h"

#include <QFile>
#include <stdexcept>

namespace imagelist {

QStringList readImageListFile(const QString& fileName)
{
    ImageListFileReader reader(fileName);
    QStringList lines;
    while (std::optional<QString> line = reader.next())
        lines.append(std::move(*line));
    return lines;
}

bool holdsLineBreak(const QString& path)
{
    return path.contains(u'\r') || path.contains(u'\n');
}

int writeImageListFile(const QString& fileName, const QStringList& paths)
{
    QString text;
    qsizetype size = 0;
    for (const QString& p : paths)
        size += p.size() + 2;
    text.reserve(size);
    int leftOut = 0;
    for (const QString& p : paths) {
        if (holdsLineBreak(p)) {
            // Such a path adds nothing to the text but is counted, so the caller learns how many
            // were dropped.
            ++leftOut;
            continue;
        }
        text += p;
        text += QLatin1String("\r\n");
    }
    platform::writeFileAtomically(fileName, platform::encodeUtf16LeWithBom(text));
    return leftOut;
}

bool isImageListFileName(const QString& path)
{
    return fileExtension(path).compare(QLatin1String(".TXT"), Qt::CaseInsensitive) == 0;
}

} // namespace imagelist
