#include "PicturePipeline.h"

#include "Resizer.h"
#include "imaging/FreeImageLoader.h"
#include "imaging/ScaledJpeg.h"
#include "platform/bitmap32/ImageFileLoader.h"
#include "platform/bitmap32/Transforms.h"
#include "platform/exif/ExifReader.h"

#include <QFileInfo>
#include <QImageReader>
#include <mutex>

namespace viewer {

namespace {

bool swapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// The largest JPEG reduction (2, 4 or 8) whose decoded picture still covers
// `needed` in both directions, or 1 when none does. Only reductions that
// divide both sides exactly are taken: for those Qt's reader asks libjpeg
// for exactly that scale and hands the result over unchanged, while any
// other requested size makes it decode larger and scale again.
int jpegReduction(QSize stored, QSize needed)
{
    int best = 1;
    for (int d = 2; d <= 8; d *= 2) {
        if (stored.width() % d != 0 || stored.height() % d != 0)
            break;
        if (stored.width() / d < needed.width() || stored.height() / d < needed.height())
            break;
        best = d;
    }
    return best;
}

// Qt's reader refuses pictures above its own allocation limit; it is held at
// the bitmap layer's limit, as the generic loader holds it.
void ensureAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        QImageReader::setAllocationLimit(int(platform::kMaxBitmapBytes / (1024 * 1024)));
    });
}

// Decodes with `reader` straight into the bitmap's own pixels when the
// reader delivers 32-bit RGB of `size`, else through a copy. Qt's JPEG
// reader fills a picture handed to it that already has the right size and
// format; whether it did is checked, not assumed.
bool readInto(QImageReader& reader, QSize size, platform::Bitmap32& bitmap)
{
    if (reader.imageFormat() != QImage::Format_RGB32) {
        QImage image;
        return reader.read(&image) && image.size() == size &&
               platform::copyQImageToBitmap32(image, bitmap);
    }
    platform::Bitmap32 pixels;
    pixels.backend().adoptSurface(
        platform::PixelBuffer::allocate(size.width(), size.height(), false));
    QImage image(reinterpret_cast<uchar*>(pixels.bits()), size.width(), size.height(),
                 qsizetype(size.width()) * 4, QImage::Format_RGB32);
    if (!reader.read(&image) || image.size() != size)
        return false;
    if (image.constBits() != reinterpret_cast<const uchar*>(pixels.bits()) ||
        image.format() != QImage::Format_RGB32)
        return platform::copyQImageToBitmap32(image, bitmap);
    // RGB32 keeps 0xFF in every alpha byte: the pixels are ours as they are.
    const std::lock_guard guard(bitmap);
    pixels.moveContentTo(bitmap);
    return true;
}

// The size of the stored picture (before its orientation is applied) that
// covers the part of `target` it will fill once turned.
QSize coveredSize(QSize stored, QSize target, int orientation)
{
    const QSize shown = swapsSides(orientation) ? stored.transposed() : stored;
    QSize needed = fittedRect(shown, target.width(), target.height()).size();
    if (swapsSides(orientation))
        needed.transpose();
    return needed;
}

// A JPEG larger than the part of `target` it fills, decoded by libjpeg at
// the smallest n/8 scale that still covers that part, straight into 32-bit
// pixels. False for everything else (no JPEG, full scale needed, a colour
// space or damage that decoder does not take): the other loaders follow.
bool loadScaledJpeg(const QString& fileName, QSize target, int orientation,
                    platform::Bitmap32& bitmap)
{
    // Larger files than a picture within the bitmap limit makes are left
    // to the other loaders.
    constexpr qint64 kMaxJpegFileBytes = platform::kMaxBitmapBytes / 2;
    const std::optional<QByteArray> bytes = imaging::ReadJpegFile(fileName, kMaxJpegFileBytes);
    if (!bytes)
        return false;
    std::optional<platform::PixelBuffer> pixels =
        imaging::DecodeJpegCovering(*bytes, [&](QSize stored) {
            // Pictures beyond the limit are refused at any scale, as
            // the other loaders refuse them.
            if (!platform::fitsBitmapLimit(stored.width(), stored.height()))
                return QSize();
            return coveredSize(stored, target, orientation);
        });
    if (!pixels)
        return false;
    const std::lock_guard guard(bitmap);
    bitmap.backend().adoptSurface(std::move(*pixels));
    return true;
}

// Decodes a JPEG at the reduced DCT scale that still covers the part of
// `target` it will fill (at full scale when none does). False when the file
// is no JPEG, its size is unknown or too large, or the decoder fails; the
// caller then tries the other loaders.
bool loadJpeg(const QString& fileName, QSize target, int orientation, platform::Bitmap32& bitmap)
{
    ensureAllocationLimit();
    QImageReader reader(fileName);
    reader.setAutoTransform(false);
    if (reader.format() != "jpeg")
        return false;
    const QSize stored = reader.size();
    if (stored.isEmpty() || !platform::fitsBitmapLimit(stored.width(), stored.height()))
        return false;
    const int d = jpegReduction(stored, coveredSize(stored, target, orientation));
    if (d > 1)
        reader.setScaledSize(stored / d);
    return readInto(reader, stored / d, bitmap);
}

std::optional<platform::Bitmap32> decode(const QString& fileName, QSize target, int orientation)
{
    platform::Bitmap32 bitmap;
    if (loadScaledJpeg(fileName, target, orientation, bitmap) ||
        loadJpeg(fileName, target, orientation, bitmap) ||
        platform::loadBitmap32FromFile(fileName, bitmap) ||
        imaging::LoadImageToBitmap(fileName, bitmap))
        return bitmap;
    return std::nullopt;
}

} // namespace

std::optional<platform::Bitmap32> preparePicture(const QString& fileName, QSize target,
                                                 const WatermarkSettings* watermark)
{
    try {
        if (target.isEmpty() || !QFileInfo(fileName).isFile())
            return std::nullopt;
        const int orientation = platform::exif::readOrientationFromFile(fileName).value_or(1);
        std::optional<platform::Bitmap32> decoded = decode(fileName, target, orientation);
        if (!decoded || decoded->empty())
            return std::nullopt;
        applyExifOrientation(*decoded, orientation);
        platform::Bitmap32 fitted;
        ResizeBitmapToFit(*decoded, fitted, target.width(), target.height());
        decoded.reset();
        if (watermark)
            WatermarkImage(
                fitted, GetPhotoName(fileName, watermark->textOffsetStart, watermark->textLength),
                *watermark);
        return fitted;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace viewer
