/*
 * Decodes a still picture at a reduced scale chosen from the target, turns it upright, letterboxes
 * it and optionally watermarks it. The decoder asks the covering callback what stored-orientation
 * size it must still cover, and coveredSize answers by fitting the picture as it will be shown and
 * turning the result back. Every failure, whether returned or thrown, ends as nullopt.
 */
#include "PicturePipeline.h"

#include "Resizer.h"
#include "imaging/DecoderPolicy.h"
#include "platform/bitmap32/Transforms.h"

#include <QFileInfo>

namespace viewer {

namespace {

bool swapsSides(int orientation)
{
    // EXIF orientations 5 to 8 include a quarter turn, so the shown width is the stored height.
    return orientation >= 5 && orientation <= 8;
}

// The size of the stored picture (before its orientation is applied) that
// covers the part of `target` it will fill once turned.
QSize coveredSize(QSize stored, QSize target, int orientation)
{
    // For example, a 4000x3000 stored picture with orientation 6 and a 1920x1080 target is shown
    // as 3000x4000. That fits to 810x1080, so turned back the decoder must cover 1080x810.
    const QSize shown = swapsSides(orientation) ? stored.transposed() : stored;
    QSize needed = fittedRect(shown, target.width(), target.height()).size();
    if (swapsSides(orientation))
        needed.transpose();
    return needed;
}

} // namespace

std::optional<platform::Bitmap32> preparePicture(const QString& fileName, QSize target,
                                                 const WatermarkSettings* watermark)
{
    try {
        if (target.isEmpty() || !QFileInfo(fileName).isFile())
            return std::nullopt;
        const int orientation = imaging::orientationToApply(fileName);
        imaging::DecodeRequest request{fileName, {}, nullptr};
        request.scale.covering = [&](QSize stored) {
            // Pictures beyond the limit are refused at any scale.
            if (!platform::fitsBitmapLimit(stored.width(), stored.height()))
                return QSize();
            return coveredSize(stored, target, orientation);
        };
        std::optional<imaging::DecodedPicture> decoded = imaging::decodePicture(request);
        if (!decoded)
            return std::nullopt;
        applyExifOrientation(decoded->bitmap, orientation);
        platform::Bitmap32 fitted;
        ResizeBitmapToFit(decoded->bitmap, fitted, target.width(), target.height());
        // The full decoded bitmap is released here, so the watermark step runs with only the
        // fitted bitmap held.
        decoded.reset();
        if (watermark)
            WatermarkImage(
                fitted, GetPhotoName(fileName, watermark->textOffsetStart, watermark->textLength),
                *watermark);
        return fitted;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace viewer
