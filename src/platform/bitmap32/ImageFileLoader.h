#pragma once

#include "Bitmap32.h"

#include <QImage>
#include <QString>

namespace platform {

// Copies `image` into `bitmap` as 32-bit straight-alpha pixels; formats
// without alpha come out opaque. Returns false, leaving the bitmap as it
// was, for a null image or when the pixels cannot be had.
bool copyQImageToBitmap32(const QImage& image, Bitmap32& bitmap);

// The platform's generic picture loader: decodes the file with Qt's image
// readers (the format chosen by the file's extension, else by its content;
// BMP, ICO, JPEG, PNG, GIF (first frame), TIFF, WebP, TGA, WBMP, ICNS, ...).
// The picture comes as stored, without EXIF orientation applied. A picture
// whose 32-bit buffer would exceed kMaxBitmapBytes is refused before its
// pixels are decoded. Returns false for a file that is missing, unreadable,
// damaged or too large, leaving `bitmap` as it was; never throws.
bool loadBitmap32FromFile(const QString& fileName, Bitmap32& bitmap);

// The picture size a file declares in its header, read without decoding
// pixels; an invalid size when Qt cannot tell.
QSize pictureHeaderSize(const QString& fileName);

} // namespace platform
