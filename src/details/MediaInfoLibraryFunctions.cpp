/*
 * Gets the media information report either directly through the bound library functions or through
 * a decoder helper that runs the registered reader. It splits the report into lines and turns
 * header lines into groups and "name : value" lines into rows. It also supplies the decoder's
 * Image group, with names and compression modes looked up from the decoder's numeric format
 * identifiers.
 */
#include "MediaInfoLibraryFunctions.h"

#include "details/MediaInfoDll.h"
#include "imaging/DecoderHelpers.h"
#include "imaging/DecoderPolicy.h"

#include <QRegularExpression>
#include <array>
#include <string>

namespace details {

namespace {

// Without leading and trailing blanks and control characters.
QString trimmed(QStringView text)
{
    qsizetype begin = 0, end = text.size();
    // Every code unit up to 0x20 counts as blank, which covers space, tab, CR and LF; other
    // Unicode spaces are kept.
    while (begin < end && text[begin].unicode() <= 0x20)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 0x20)
        --end;
    return text.sliced(begin, end - begin).toString();
}

// Closes and releases a reader on every path.
struct Reader
{
    const MediaInfoApi& api;
    void* handle;
    // Close and Delete run only when New gave a handle, so returning at the null check releases
    // nothing.
    ~Reader()
    {
        if (handle) {
            api.Close(handle);
            api.Delete(handle);
        }
    }
};

} // namespace

std::optional<QString> ReadMediaInfoReport(const QString& fileName)
{
    if (!MediaInfoAvailable())
        return std::nullopt;
    const MediaInfoApi& api = mediaInfoApi();
    Reader reader{api, api.New()};
    if (!reader.handle)
        return std::nullopt;
    api.Open(reader.handle, fileName.toStdWString().c_str());
    api.Option(nullptr, L"Inform", L"1");
    const wchar_t* report = api.Inform(reader.handle, 0);
    // A null report gives an empty string rather than nothing, so GetMediaInfoText still replaces
    // the caller's lines, and the empty text ends as an empty list.
    return report ? QString::fromWCharArray(report) : QString();
}

void RegisterMediaInfoReader()
{
    imaging::registerTextReader(kMediaInfoReaderName, &ReadMediaInfoReport);
}

bool GetMediaInfoText(const QString& fileName, QStringList& lines)
{
    QString text;
    if (imaging::decoderHelpersInUse()) {
        const imaging::HelperOutcome outcome =
            imaging::readTextInHelper(kMediaInfoReaderName, fileName, text);
        // Failed returns false and Declined returns true, both leaving lines untouched; any other
        // outcome goes on with the helper's text.
        if (outcome == imaging::HelperOutcome::Failed)
            return false;
        if (outcome == imaging::HelperOutcome::Declined)
            return true;
    } else {
        std::optional<QString> report = ReadMediaInfoReport(fileName);
        // Without the library the lines stay as the caller passed them.
        if (!report)
            return true;
        text = std::move(*report);
    }

    // "\r\n" is tried first so that CR LF counts as one break, not as two that would leave an
    // empty line between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList split = text.split(lineBreak);
    // A line break ends the line before it; it does not start an empty one.
    if (!split.isEmpty() && split.back().isEmpty())
        split.removeLast();
    // For "A\nB\n" the split is ["A","B",""], trimmed to ["A","B"]; an empty text splits to [""]
    // and ends empty.
    lines = split;
    return true;
}

void AddMediaInfoToList(const QStringList& lines, DetailsList& list)
{
    for (const QString& line : lines) {
        // Only the first colon separates name from value: "Time : 12:30" gives the row "Time" with
        // the value "12:30".
        const qsizetype colon = line.indexOf(u':');
        const QString name = colon < 0 ? QString() : trimmed(QStringView(line).left(colon));
        // A line without a colon, or with only blanks before its first colon, becomes a group
        // header: ": x" adds the group ": x".
        if (!name.isEmpty()) {
            list.addRow(name, trimmed(QStringView(line).sliced(colon + 1)));
        } else if (const QString header = trimmed(line); !header.isEmpty()) {
            list.addGroup(header);
        }
    }
}

void AddImageInfoToList(const QString& fileName, DetailsList& list)
{
    const std::optional<imaging::PictureInfo> info =
        imaging::readPictureInfo({fileName, {120, {}}});
    // When the decoder cannot read the file, no Image group is added at all.
    if (!info)
        return;
    list.addGroup(QStringLiteral("Image"));
    list.addRow(QStringLiteral("Format"), GetImageFormatName(info->format));
    list.addRow(QStringLiteral("Width"),
                QString::number(info->size.width()) + QStringLiteral(" pixels"));
    list.addRow(QStringLiteral("Height"),
                QString::number(info->size.height()) + QStringLiteral(" pixels"));
    list.addRow(QStringLiteral("Bit depth"),
                QString::number(info->bitsPerPixel) + QStringLiteral(" bits"));
    list.addRow(QStringLiteral("Compression mode"), GetImageCompressionMode(info->format));
}

QString GetImageFormatName(int identifier)
{
    // The position in this table is the identifier: 0 to 34.
    static constexpr std::array<const char*, 35> names = {
        "Windows or OS/2 Bitmap",
        "Windows Icon",
        "JPEG - JFIF Compliant",
        "JPEG Network Graphics",
        "C64 Koala Graphics",
        "IFF Interleaved Bitmap",
        "Multiple Network Graphics",
        "Portable Bitmap (ASCII)",
        "Portable Bitmap (RAW)",
        "Kodak PhotoCD",
        "Zsoft Paintbrush",
        "Portable Greymap (ASCII)",
        "Portable Greymap (RAW)",
        "Portable Network Graphics",
        "Portable Pixelmap (ASCII)",
        "Portable Pixelmap (RAW)",
        "Sun Raster Image",
        "Truevision Targa",
        "Tagged Image File Format",
        "Wireless Bitmap",
        "Adobe Photoshop",
        "Dr. Halo",
        "X11 Bitmap Format",
        "X11 Pixmap Format",
        "DirectX Surface",
        "Graphics Interchange Format",
        "High Dynamic Range",
        "Raw fax format CCITT G.3",
        "Silicon Graphics SGI image format",
        "ILM OpenEXR",
        "JPEG-2000 codestream",
        "JPEG-2000 File Format",
        "Portable Floatmap",
        "Macintosh PICT",
        "RAW camera image",
    };
    // The formats the decoders of phone and camera pictures add.
    switch (identifier) {
    // 37 to 39 are answered before the table; 35, 36 and negative numbers fall through to "Unknown
    // picture format".
    case 37:
        return QStringLiteral("High Efficiency Image File Format (HEIF)");
    case 38:
        return QStringLiteral("AV1 Image File Format (AVIF)");
    case 39:
        return QStringLiteral("JPEG XL");
    default:
        break;
    }
    if (identifier < 0 || identifier >= int(names.size()))
        return QStringLiteral("Unknown picture format");
    return QString::fromLatin1(names[std::size_t(identifier)]);
}

QString GetImageCompressionMode(int identifier)
{
    const auto in = [identifier](int first, int last) {
        return identifier >= first && identifier <= last;
    };
    // The ranges follow the table's positions: 13 (Portable Network Graphics) is lossless and 2
    // (JPEG - JFIF Compliant) lossy, while 18, 35, 36 and 39 match no range and give "Unknown".
    if (in(0, 1) || in(4, 8) || in(10, 17) || in(19, 28) || in(32, 34))
        return QStringLiteral("Lossless");
    if (in(2, 3) || identifier == 9 || in(29, 31) || in(37, 38))
        return QStringLiteral("Lossy");
    return QStringLiteral("Unknown");
}

} // namespace details
