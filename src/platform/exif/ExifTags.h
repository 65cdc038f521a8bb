#pragma once

#include <QtGlobal>

// Numbers of the tags that the reader itself interprets, and of the common
// ones its users ask for. Any other number can be asked for just as well.
namespace platform::exif::tags {

// Main and thumbnail directories.
constexpr quint16 ImageDescription = 270;
constexpr quint16 Make = 271;
constexpr quint16 Model = 272;
constexpr quint16 StripOffsets = 273;
constexpr quint16 Orientation = 274;
constexpr quint16 StripByteCounts = 279;
constexpr quint16 XResolution = 282;
constexpr quint16 YResolution = 283;
constexpr quint16 ResolutionUnit = 296;
constexpr quint16 Software = 305;
constexpr quint16 DateTime = 306;
constexpr quint16 Artist = 315;
constexpr quint16 JpegInterchangeFormat = 513;
constexpr quint16 JpegInterchangeFormatLength = 514;
constexpr quint16 Copyright = 33432;
constexpr quint16 ExifIfdPointer = 34665;
constexpr quint16 GpsIfdPointer = 34853;
// Text written by Windows as UTF-16LE in BYTE fields.
constexpr quint16 XpTitle = 40091;
constexpr quint16 XpComment = 40092;
constexpr quint16 XpAuthor = 40093;
constexpr quint16 XpKeywords = 40094;
constexpr quint16 XpSubject = 40095;

// Exif directory.
constexpr quint16 ExposureTime = 33434;
constexpr quint16 FNumber = 33437;
constexpr quint16 IsoSpeedRatings = 34855;
constexpr quint16 ExifVersion = 36864;
constexpr quint16 DateTimeOriginal = 36867;
constexpr quint16 DateTimeDigitized = 36868;
constexpr quint16 ShutterSpeedValue = 37377;
constexpr quint16 Flash = 37385;
constexpr quint16 FocalLength = 37386;
constexpr quint16 MakerNote = 37500;
constexpr quint16 UserComment = 37510;
constexpr quint16 ColorSpace = 40961;
constexpr quint16 PixelXDimension = 40962;
constexpr quint16 PixelYDimension = 40963;
constexpr quint16 InteropIfdPointer = 40965;

// Interoperability directory.
constexpr quint16 InteropIndex = 1;
constexpr quint16 InteropVersion = 2;

// GPS directory.
constexpr quint16 GpsVersionId = 0;
constexpr quint16 GpsLatitudeRef = 1;
constexpr quint16 GpsLatitude = 2;
constexpr quint16 GpsLongitudeRef = 3;
constexpr quint16 GpsLongitude = 4;
constexpr quint16 GpsAltitudeRef = 5;
constexpr quint16 GpsAltitude = 6;
constexpr quint16 GpsTimeStamp = 7;
constexpr quint16 GpsProcessingMethod = 27;
constexpr quint16 GpsAreaInformation = 28;
constexpr quint16 GpsDateStamp = 29;

} // namespace platform::exif::tags
