#include "ImageListFile.h"

#include "imagelist/FileTexts.h"
#include "platform/FileWriting.h"
#include "platform/text/TextDecoding.h"

#include <QFile>
#include <stdexcept>

namespace imagelist {

QStringList readImageListFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot open file \"%1\". %2")
                                     .arg(fileName, file.errorString())
                                     .toStdString());
    if (file.size() > kMaxListFileSize)
        throw std::runtime_error(QStringLiteral("The file \"%1\" is too large to be an image list.")
                                     .arg(fileName)
                                     .toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error(QStringLiteral("Cannot read file \"%1\". %2")
                                     .arg(fileName, file.errorString())
                                     .toStdString());
    return platform::splitLines(platform::decodeText(bytes));
}

void writeImageListFile(const QString& fileName, const QStringList& paths)
{
    QString text;
    qsizetype size = 0;
    for (const QString& p : paths)
        size += p.size() + 2;
    text.reserve(size);
    for (const QString& p : paths) {
        text += p;
        text += QLatin1String("\r\n");
    }
    platform::writeFileAtomically(fileName, platform::encodeUtf16LeWithBom(text));
}

bool isImageListFileName(const QString& path)
{
    return fileExtension(path).compare(QLatin1String(".TXT"), Qt::CaseInsensitive) == 0;
}

} // namespace imagelist
