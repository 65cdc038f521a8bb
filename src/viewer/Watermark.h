#pragma once

#include "platform/bitmap32/Bitmap32.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>

namespace viewer {

// What the watermark looks like and where it goes; the running values come
// from the settings dialog at the moment a picture is prepared.
struct WatermarkSettings
{
    QFont font; // face, size in points and style (bold, italic, ...)
    QColor color = Qt::white;
    int sizeMultiplier = 3;  // the font's point size is multiplied by this
    int position = 3;        // 0 top left, 1 top right, 2 bottom left, 3 bottom right, -1 none
    int xOffset = 0;         // added to the horizontal position in every corner
    int yOffset = 0;         // added to the vertical position in every corner
    bool shadow = true;      // opaque black copy 5 px right of and below the text
    int textOffsetStart = 5; // first character of the file name taken, counted from 1
    int textLength = 4;      // number of characters taken

    bool operator==(const WatermarkSettings& other) const = default;
};

// The watermark text of a file: `length` characters of the file-name part
// from character `start` (counted from 1; below 1 counts as 1); empty when
// the start lies past the end; stops at the end.
QString GetPhotoName(const QString& fileName, int start, int length);

// Top-left corner of a text of size `text` in a picture of size `picture`.
QPoint watermarkPosition(QSize picture, QSize text, const WatermarkSettings& settings);

// Draws `text` on the picture in place (shadow first, then the text), both
// opaque and anti-aliased, clipped to the picture. The font's size in points
// times the multiplier is taken at 96 pixels per inch (24 points are 32
// pixels) whatever the screen's resolution. Returns true.
bool WatermarkImage(platform::Bitmap32& image, const QString& text,
                    const WatermarkSettings& settings);

} // namespace viewer
