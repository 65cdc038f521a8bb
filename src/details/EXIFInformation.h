#pragma once

#include "details/DetailsList.h"
#include "platform/exif/ExifData.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace details {

// The tables that turn enumerated EXIF numbers into words. Each answers the
// words for a number it lists, an empty text for a number that gives no row,
// and "<Unrecognised (N)>" for any other number (the resolution unit answers
// an empty text instead).
enum class ExifTable
{
    Orientation,
    ExposureProgramme,
    FileSource,
    GainControl,
    LightSource,
    MeteringMode,
    Rendering,
    SceneCaptureType,
    SceneType,
    SensingMethod,
    SubjectDistanceRange,
    WhiteBalance,
    GpsDifferential,
    ResolutionUnit,
};
QString exifWords(ExifTable table, qint64 number);

// True when the file has EXIF data to show: a block with at least one tag
// or one damaged directory.
bool hasExifData(const std::optional<platform::exif::ExifData>& exif);

// Adds the group "EXIF General", then one group per directory that holds a
// tag or has a load error, each opened by its "Loaded cleanly" row.
void AddExifToList(DetailsList& list, const platform::exif::ExifData& exif, const QLocale& locale);

// The group "EXIF details" with the single row "No Exif metadata found.".
void AddNoExifToList(DetailsList& list);

} // namespace details
