#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace platform {
class Bitmap32;
}

namespace console {

// "12 / 80" for row 11 of 80; "– / 80" when the picture on show is on no row.
QString positionText(int row, int count);

// A duration as the console shows it: "0:07", "12:34", "1:02:03".
QString clockText(qint64 ms);

// What the console says of the next automatic advance: the time left,
// counting down ("0:07"), with a word when an animation holds it; "paused"
// when automatic advance is stopped, "manual" in manual advance.
QString countdownText(int msLeft, bool automaticAdvance, bool waitingForAnimation);

// A small picture of `picture` that fits `box`, made fast enough to follow a
// fade as it starts: sampled down to twice the size, then smoothed.
QImage consolePicture(const platform::Bitmap32& picture, QSize box);

} // namespace console
