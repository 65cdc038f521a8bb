#include "QtJpegReader.h"

#include "platform/bitmap32/ImageFileLoader.h"

#include <QImageReader>
#include <mutex>

namespace imaging {

namespace {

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

} // namespace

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

namespace {

bool readReduced(QImageReader& reader, const std::function<QSize(QSize)>& needed,
                 platform::Bitmap32& bitmap)
{
    ensureAllocationLimit();
    reader.setAutoTransform(false);
    if (reader.format() != "jpeg")
        return false;
    const QSize stored = reader.size();
    if (stored.isEmpty() || !platform::fitsBitmapLimit(stored.width(), stored.height()))
        return false;
    const int d = jpegReduction(stored, needed(stored));
    if (d > 1)
        reader.setScaledSize(stored / d);
    return readInto(reader, stored / d, bitmap);
}

} // namespace

bool ReadJpegReduced(const QString& fileName, const std::function<QSize(QSize)>& needed,
                     platform::Bitmap32& bitmap)
{
    QImageReader reader(fileName);
    return readReduced(reader, needed, bitmap);
}

bool ReadJpegReduced(QIODevice* device, const std::function<QSize(QSize)>& needed,
                     platform::Bitmap32& bitmap)
{
    QImageReader reader(device);
    return readReduced(reader, needed, bitmap);
}

} // namespace imaging
