#pragma once

#include "FormatDecoding.h"

#include <QString>

namespace imaging::formats {

// Whether a file of this name is taken for a camera raw file (DNG, CR2,
// CR3, NEF, ARW, RAF, ORF, RW2, PEF and a few kin), by its suffix: most raw
// formats are TIFF files underneath and cannot be told from one by their
// first bytes.
bool hasRawSuffix(const QString& fileName);

// A camera raw file by LibRaw: the largest JPEG preview the camera embedded
// when it covers the size the request needs (decoded at the smallest DCT
// scale that still covers it), else the raw data developed at half size.
// Turned as the raw file's orientation says; sRGB at 8 bits. Nothing when
// LibRaw does not take the file, the data is damaged, or a size in the
// header exceeds the request's bound (checked before any pixel is decoded).
std::optional<platform::PixelBuffer> decodeRaw(QByteArrayView bytes, const FormatRequest& request);

// Format (kFormatRaw), upright size of the developed picture and bits per
// pixel of the sensor data, from the header.
std::optional<FormatInfo> readRawInfo(QByteArrayView bytes);

} // namespace imaging::formats
