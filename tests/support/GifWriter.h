#pragma once

#include <QByteArray>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <cstdint>
#include <vector>

namespace testsupport {

// One frame of a GIF written by the tests.
struct GifFrameSpec
{
    QRect rect;                        // on the logical screen
    std::vector<std::uint8_t> indices; // rect.width() x rect.height(), rows top-down
    bool control = true;               // write a graphic control extension
    int delayHundredths = 10;
    int disposal = 1;
    int transparentIndex = -1;
    bool interlace = false;
    std::vector<QRgb> localPalette; // empty: the global palette
};

// A frame of `rect` whose pixels are all `index`.
GifFrameSpec solidGifFrame(const QRect& rect, std::uint8_t index);

// Encodes a GIF with giflib: logical screen `screen`, a global palette of up
// to 256 colours, the frames in order. Empty on an encoder error.
QByteArray encodeGif(QSize screen, const std::vector<QRgb>& palette,
                     const std::vector<GifFrameSpec>& frames);

} // namespace testsupport
