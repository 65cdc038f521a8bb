#pragma once

#include "ExifData.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace platform::exif {

// Reads the EXIF block of a picture file:
// - JPEG: the first APP1 segment that starts with "Exif", looked for only
//   among the segments before the image data (the scan stops at the start of
//   scan or end of image); the picture data is never read;
// - PNG: the eXIf chunk, found by reading chunk headers and skipping over
//   chunk data;
// - TIFF: the file itself, read directory by directory, also with the marks
//   of the raw files built on it (Olympus, Panasonic) in place of 42;
// - HEIF and AVIF: the Exif item that the meta box's item information names,
//   at the place its location table gives in the file;
// - JPEG XL: the container's Exif box (not a Brotli-compressed one).
// Nullopt when the path names no regular file, the file cannot be opened, is
// none of these formats or holds no EXIF block, or the block does not start
// with a TIFF header. Damage after the header is reported through ExifData's
// load errors instead. Never throws.
std::optional<ExifData> readExifFromFile(const QString& path);

// The same for a picture in memory. Also takes a bare block: "Exif\0" and
// one more byte followed by a TIFF structure, or a TIFF structure alone.
// `bytes` is only read during the call.
std::optional<ExifData> readExifFromBuffer(QByteArrayView bytes);

// The Orientation (1 to 8) of a picture file; nullopt when it has none or
// an undefined value.
std::optional<int> readOrientationFromFile(const QString& path);

} // namespace platform::exif
