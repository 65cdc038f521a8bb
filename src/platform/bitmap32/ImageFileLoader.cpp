#include "ImageFileLoader.h"

#include <QImageReader>
#include <cstring>
#include <mutex>
#include <new>

namespace platform {

namespace {

// Qt refuses images above its own allocation limit (128 MiB by default);
// raise it to the bitmap limit so that pictures the program accepts are not
// refused by Qt, and large ones stay refused.
void ensureAllocationLimit()
{
    static std::once_flag once;
    std::call_once(once,
                   [] { QImageReader::setAllocationLimit(int(kMaxBitmapBytes / (1024 * 1024))); });
}

} // namespace

bool copyQImageToBitmap32(const QImage& image, Bitmap32& bitmap)
{
    if (image.isNull())
        return false;
    try {
        // RGB32 keeps 0xFF in its alpha byte, so it needs no conversion.
        const bool direct =
            image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32;
        const QImage argb = direct ? image : image.convertToFormat(QImage::Format_ARGB32);
        if (argb.isNull())
            return false;
        PixelBuffer pixels = PixelBuffer::allocate(argb.width(), argb.height(), false);
        for (int y = 0; y < argb.height(); ++y)
            std::memcpy(pixels.data() + std::ptrdiff_t(y) * argb.width(), argb.constScanLine(y),
                        std::size_t(argb.width()) * 4);
        const std::lock_guard guard(bitmap);
        bitmap.backend().adoptSurface(std::move(pixels));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool loadBitmap32FromFile(const QString& fileName, Bitmap32& bitmap)
{
    try {
        ensureAllocationLimit();
        QImageReader reader(fileName);
        reader.setAutoTransform(false);
        const QSize declared = reader.size();
        if (declared.isValid() && !fitsBitmapLimit(declared.width(), declared.height()))
            return false;
        QImage image;
        if (!reader.read(&image))
            return false;
        return copyQImageToBitmap32(image, bitmap);
    } catch (...) {
        return false;
    }
}

QSize pictureHeaderSize(const QString& fileName)
{
    QImageReader reader(fileName);
    return reader.canRead() ? reader.size() : QSize();
}

} // namespace platform
