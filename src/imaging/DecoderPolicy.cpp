/*
 * Decides which decoder turns a file into 32-bit pixels and where that decoder runs.
 * decodePicture() walks the chain in order with one DecodeSource per request, so a JPEG's bytes,
 * the 16-byte head and Qt's format guess are each read at most once and shared by later decoders.
 * Entries marked Isolation::Helper are sent by name to decodeInHelper() once helpers are in use;
 * every other entry runs here. readPictureInfo() walks the same chain but only asks entries that
 * have an info function. The chain is a function-local vector seeded from kChain;
 * registerDecoder() appends to it without any lock.
 */
#include "DecoderPolicy.h"

#include "DecoderHelpers.h"
#include "FreeImageLoader.h"
#include "QtJpegReader.h"
#include "ScaledJpeg.h"
#include "formats/HeifDecoder.h"
#include "formats/JxlDecoder.h"
#include "formats/RawDecoder.h"
#include "platform/RegularFile.h"
#include "platform/bitmap32/ImageFileLoader.h"
#include "platform/exif/ExifReader.h"
#include "platform/geometry/Fitting.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QSet>
#include <array>
#include <mutex>
#include <vector>

namespace imaging {

namespace {

// Larger JPEG files than a picture within the bitmap limit makes are left
// to the decoders that read from the file.
constexpr qint64 kMaxJpegFileBytes = platform::kMaxBitmapBytes / 2;

bool cancelled(const DecodeRequest& request)
{
    // A null cancel pointer means the request can never be cancelled. The flag is only polled, and
    // no other data is read through it.
    return request.cancel && request.cancel->load(std::memory_order_relaxed);
}

// The size a picture stored at `stored` must cover at the request's scale.
QSize neededSize(const DecodeScale& scale, QSize stored)
{
    // A covering function takes precedence over longerSide, as DecodeScale documents.
    if (scale.covering)
        return scale.covering(stored);
    if (scale.longerSide <= 0)
        return stored;
    return platform::fitRect(stored, {scale.longerSide, scale.longerSide},
                             {platform::FitRounding::Exact})
        .size();
}

bool decodeScaledJpeg(const DecodeRequest& request, DecodeSource& source, DecodedPicture& out)
{
    // The bytes are cached in the source, so "Qt JPEG" later gets the same buffer. A null result
    // (not a JPEG, or larger than kMaxJpegFileBytes) declines and lets the chain go on.
    const QByteArray* bytes = source.jpegBytes(kMaxJpegFileBytes);
    if (!bytes)
        return false;
    // Without a covering function, longerSide picks the DCT reduction, and 0 decodes in full.
    std::optional<platform::PixelBuffer> pixels =
        request.scale.covering
            ? DecodeJpegCovering(*bytes, request.scale.covering, request.cancel)
            : DecodeJpegScaled(*bytes, request.scale.longerSide, false, request.cancel);
    if (!pixels)
        return false;
    {
        // The bitmap is locked while its backend takes over the pixel buffer.
        const std::lock_guard guard(out.bitmap);
        out.bitmap.backend().adoptSurface(std::move(*pixels));
    }
    // The orientation comes with the bytes already in memory.
    const auto exif = platform::exif::readExifFromBuffer(*bytes);
    // A missing EXIF block or orientation tag counts as orientation 1.
    out.orientation = exif ? exif->orientation().value_or(1) : 1;
    return true;
}

bool decodeQtJpeg(const DecodeRequest& request, DecodeSource& source, DecodedPicture& out)
{
    const auto needed = [&](QSize stored) { return neededSize(request.scale, stored); };
    // A JPEG the first decoder declined is in memory already.
    if (const QByteArray* bytes = source.jpegBytes(kMaxJpegFileBytes)) {
        QBuffer buffer;
        buffer.setData(*bytes);
        if (!buffer.open(QIODevice::ReadOnly) || !ReadJpegReduced(&buffer, needed, out.bitmap))
            return false;
        const auto exif = platform::exif::readExifFromBuffer(*bytes);
        out.orientation = exif ? exif->orientation().value_or(1) : 1;
        return true;
    }
    // Reached when jpegBytes() gave null: the file is too large or is not taken for a JPEG. In the
    // second case this call is left to decline.
    return ReadJpegReduced(request.fileName, needed, out.bitmap);
}

// True for the formats Qt reads with its own code (PNG, BMP, the portable
// bitmaps, GIF, icons) or with libjpeg; the others come from image plugins
// around third-party libraries (TIFF, WebP, MNG, ...).
bool qtOwnFormat(DecodeSource& source)
{
    // Compared against the lower-cased format from qtFormat(). An empty format is not in the set,
    // so a file Qt cannot identify goes to "Qt plugins" rather than "Qt".
    static const QSet<QByteArray> own{"png", "bmp", "pbm", "pgm", "ppm",  "xbm",
                                      "xpm", "gif", "ico", "cur", "jpeg", "jpg"};
    return own.contains(source.qtFormat());
}

bool decodeQt(const DecodeRequest& request, DecodeSource& source, DecodedPicture& out)
{
    // decodeQt and decodeQtPlugins split the files by this one test, so each file reaches at most
    // one of them.
    return qtOwnFormat(source) && platform::loadBitmap32FromFile(request.fileName, out.bitmap);
}

bool decodeQtPlugins(const DecodeRequest& request, DecodeSource& source, DecodedPicture& out)
{
    return !qtOwnFormat(source) && platform::loadBitmap32FromFile(request.fileName, out.bitmap);
}

bool decodeFreeImage(const DecodeRequest& request, DecodeSource&, DecodedPicture& out)
{
    // Only the bitmap is kept; the format and full size that the loader reports are discarded.
    int format = 0, fullWidth = 0, fullHeight = 0;
    return LoadImageToBitmap32(request.fileName, out.bitmap, format, fullWidth, fullHeight,
                               request.scale.longerSide);
}

bool freeImageInfo(const DecodeRequest& request, PictureInfo& out)
{
    int width = 0, height = 0;
    if (!GetImageInfo(request.fileName, out.format, width, height, out.bitsPerPixel,
                      request.scale.longerSide))
        return false;
    out.size = QSize(width, height);
    return true;
}

// The newer formats: each decoder takes the file's bytes; these are the
// files it is for.
enum class NewerFormat
{
    None,
    Heif, // also AVIF
    JpegXl,
    Raw,
};

// Larger files of the newer formats are not read.
constexpr qint64 kMaxNewerFileBytes = platform::kMaxBitmapBytes;

NewerFormat newerFormatOf(const QString& fileName, const QByteArray& head)
{
    // Content is checked before the suffix, so a HEIF or JPEG XL file with a raw suffix still goes
    // to its content decoder.
    if (formats::looksLikeHeif(head))
        return NewerFormat::Heif;
    if (formats::looksLikeJxl(head))
        return NewerFormat::JpegXl;
    if (formats::hasRawSuffix(fileName))
        return NewerFormat::Raw;
    return NewerFormat::None;
}

QByteArray headOf(const QString& fileName)
{
    const std::unique_ptr<QFile> file = platform::openRegularFile(fileName);
    // An empty head stands for a file that openRegularFile() could not open.
    return file ? file->read(16) : QByteArray();
}

std::optional<QByteArray> fileBytes(const QString& fileName)
{
    platform::FileContent content = platform::readRegularFile(fileName, kMaxNewerFileBytes);
    // Any status other than Read declines, for example a file over kMaxNewerFileBytes.
    if (content.status != platform::FileContent::Status::Read)
        return std::nullopt;
    return std::move(content.bytes);
}

formats::FormatRequest formatRequest(const DecodeRequest& request)
{
    formats::FormatRequest out;
    // The scale is captured by value, so the callback does not refer to the request object.
    out.needed = [scale = request.scale](QSize upright) { return neededSize(scale, upright); };
    out.cancel = request.cancel;
    return out;
}

template <NewerFormat kFormat, std::optional<platform::PixelBuffer> (*kDecode)(
                                   QByteArrayView, const formats::FormatRequest&)>
bool decodeNewer(const DecodeRequest& request, DecodeSource& source, DecodedPicture& out)
{
    // Each newer decoder checks the format on its own. With the head cached in the source, the
    // three decoders share one 16-byte read.
    if (newerFormatOf(request.fileName, source.head()) != kFormat)
        return false;
    const std::optional<QByteArray> bytes = fileBytes(request.fileName);
    if (!bytes)
        return false;
    std::optional<platform::PixelBuffer> pixels = kDecode(*bytes, formatRequest(request));
    if (!pixels)
        return false;
    {
        const std::lock_guard guard(out.bitmap);
        out.bitmap.backend().adoptSurface(std::move(*pixels));
    }
    // The decoder turned the picture upright.
    out.orientation = 1;
    return true;
}

template <NewerFormat kFormat, std::optional<formats::FormatInfo> (*kInfo)(QByteArrayView)>
bool newerInfo(const DecodeRequest& request, PictureInfo& out)
{
    // The info path has no DecodeSource, so each newerInfo() opens the file again for its head.
    if (newerFormatOf(request.fileName, headOf(request.fileName)) != kFormat)
        return false;
    const std::optional<QByteArray> bytes = fileBytes(request.fileName);
    if (!bytes)
        return false;
    const std::optional<formats::FormatInfo> info = kInfo(*bytes);
    if (!info)
        return false;
    out = PictureInfo{info->format, info->size, info->bitsPerPixel};
    return true;
}

// The fast paths (libjpeg at a reduced scale, Qt's JPEG and PNG readers)
// and Qt's own readers stay in this process; the third-party decoders that
// parse whole files of many formats (Qt's image plugins, FreeImage) go to a
// helper.
constexpr std::array kChain{
    Decoder{"libjpeg scaled", decodeScaledJpeg, nullptr},
    Decoder{"Qt JPEG", decodeQtJpeg, nullptr},
    Decoder{"libheif", decodeNewer<NewerFormat::Heif, formats::decodeHeif>,
            newerInfo<NewerFormat::Heif, formats::readHeifInfo>},
    Decoder{"libjxl", decodeNewer<NewerFormat::JpegXl, formats::decodeJxl>,
            newerInfo<NewerFormat::JpegXl, formats::readJxlInfo>},
    Decoder{"LibRaw", decodeNewer<NewerFormat::Raw, formats::decodeRaw>,
            newerInfo<NewerFormat::Raw, formats::readRawInfo>},
    Decoder{"Qt", decodeQt, nullptr},
    Decoder{"Qt plugins", decodeQtPlugins, nullptr, Isolation::Helper},
    Decoder{"FreeImage", decodeFreeImage, freeImageInfo, Isolation::Helper},
};

std::vector<Decoder>& chain()
{
    // A copy, so that registerDecoder() can append. The static is initialised once, but later
    // push_back calls race with any thread iterating the chain.
    static std::vector<Decoder> decoders(kChain.begin(), kChain.end());
    return decoders;
}

bool inHelper(const Decoder& decoder)
{
    // decoderHelpersInUse() stays true after stopDecoderHelpers(), so Helper entries then return
    // Failed instead of running in this process.
    return decoder.isolation == Isolation::Helper && decoderHelpersInUse();
}

} // namespace

const QByteArray* DecodeSource::jpegBytes(qint64 maxBytes)
{
    // m_read stays true after a failed read, so a file that is not a JPEG is not read again by the
    // next decoder.
    if (!m_read) {
        m_read = true;
        m_jpeg = ReadJpegFile(m_fileName, maxBytes);
    }
    return m_jpeg ? &*m_jpeg : nullptr;
}

const QByteArray& DecodeSource::head()
{
    // An empty head is cached too; the optional marks whether the read has happened.
    if (!m_head)
        m_head = headOf(m_fileName);
    return *m_head;
}

const QByteArray& DecodeSource::qtFormat()
{
    if (!m_qtFormat)
        m_qtFormat = QImageReader(m_fileName).format().toLower();
    return *m_qtFormat;
}

std::span<const Decoder> decoderChain()
{
    return chain();
}

const Decoder* findDecoder(std::string_view name)
{
    // The first entry with a matching name wins, so a registered decoder that reuses an existing
    // name is never found.
    for (const Decoder& decoder : chain())
        if (name == decoder.name)
            return &decoder;
    return nullptr;
}

void registerDecoder(const Decoder& decoder)
{
    chain().push_back(decoder);
}

std::optional<DecodedPicture> decodePicture(const DecodeRequest& request)
{
    DecodeSource source(request.fileName);
    for (const Decoder& decoder : decoderChain()) {
        // Cancellation is checked only between decoders; within one decoder it is left to the
        // decoder itself.
        if (cancelled(request))
            return std::nullopt;
        DecodedPicture picture;
        if (inHelper(decoder)) {
            const HelperOutcome outcome = decodeInHelper(decoder.name, request, picture);
            // A helper failure ends the whole chain: the file counts as undecodable, and no later
            // decoder is tried.
            if (outcome == HelperOutcome::Failed)
                return std::nullopt;
            if (outcome == HelperOutcome::Declined)
                continue;
            // A covering size the picture cannot give refuses it, as in process.
            if (request.scale.covering && request.scale.covering(picture.bitmap.size()).isEmpty())
                return std::nullopt;
            // A Done answer with an empty bitmap falls through to the next decoder.
            if (!picture.bitmap.empty())
                return picture;
        } else if (decoder.decode(request, source, picture) && !picture.bitmap.empty()) {
            return picture;
        }
    }
    return std::nullopt;
}

int orientationToApply(const QString& fileName)
{
    // The newer formats come back upright from decodeNewer(), so their EXIF is ignored.
    if (newerFormatOf(fileName, headOf(fileName)) != NewerFormat::None)
        return 1;
    return platform::exif::readOrientationFromFile(fileName).value_or(1);
}

std::optional<PictureInfo> readPictureInfo(const DecodeRequest& request)
{
    for (const Decoder& decoder : decoderChain()) {
        if (!decoder.info)
            continue;
        PictureInfo info;
        if (inHelper(decoder)) {
            const HelperOutcome outcome = infoInHelper(decoder.name, request, info);
            // Declined moves on to the next decoder, while Failed gives up on the file.
            if (outcome == HelperOutcome::Failed)
                return std::nullopt;
            if (outcome == HelperOutcome::Done)
                return info;
        } else if (decoder.info(request, info)) {
            return info;
        }
    }
    return std::nullopt;
}

} // namespace imaging
