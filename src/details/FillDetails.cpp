/*
 * Builds one file's details list: it clears the list with grouping on and adds the media
 * information report's groups and rows, plus the decoder's Image group when the report has fewer
 * than kShortReportLines lines. It then adds the EXIF groups or the no-EXIF group, but only when
 * the file opens for reading; otherwise it returns false.
 */
#include "FillDetails.h"

#include "details/EXIFInformation.h"
#include "details/MediaInfoLibraryFunctions.h"
#include "platform/exif/ExifReader.h"

#include <QFile>
#include <QFileInfo>

namespace details {

namespace {

bool canRead(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly);
}

} // namespace

bool FillDetailsList(const QString& fileName, DetailsList& list, const QLocale& locale)
{
    list.clear();
    list.setGrouping(true);
    try {
        QStringList lines;
        if (!GetMediaInfoText(fileName, lines))
            list.addGroup(QString::fromLatin1(kMediaInfoUnreadable));
        AddMediaInfoToList(lines, list);
        if (lines.size() < kShortReportLines)
            AddImageInfoToList(fileName, list);

        // This check comes after the media sources, so an unopenable file still keeps their
        // groups.
        if (!canRead(fileName))
            return false;
        const auto exif = platform::exif::readExifFromFile(fileName);
        if (hasExifData(exif))
            AddExifToList(list, *exif, locale);
        else
            AddNoExifToList(list);
        return true;
    } catch (...) {
        // The fill stops quietly; what was added so far stays.
        return true;
    }
}

} // namespace details
