/*
 * Turns picture files into framed thumbnails and draws the placeholders shown in their place.
 * MakeThumbnail decodes through decodePicture, turns the result upright and can also fill a
 * CachePicture; it then hands the picture to FrameThumbnail, which fits it into the room the drop
 * shadow leaves and draws it centred on a fresh canvas. Both placeholders go through fontAtPoints
 * and drawCentred. Every finished bitmap is written into `thumbnail` only while that bitmap's lock
 * is held.
 */
#include "ThumbnailsProcessing.h"

#include "DecoderPolicy.h"
#include "GR32_BackendRelease.h"
#include "GR32_Resampler.h"
#include "GR32_Shadow.h"
#include "platform/bitmap32/TextDrawing.h"
#include "platform/bitmap32/Transforms.h"
#include "platform/geometry/Fitting.h"

#include <QFont>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace imaging {

namespace {

// The resampling kind given to every ResizeBitmap32 call in this file.
constexpr int kLanczos = 8;
constexpr platform::Color32 kSilver = platform::color32(0xC0, 0xC0, 0xC0, 0xFF);
constexpr platform::Color32 kCaptionGrey = platform::color32(0x22, 0x22, 0x22, 0x44);
constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;

// Point sizes are meant at 96 dots an inch, whatever the display reports:
// the program scales its sizes itself.
QFont fontAtPoints(QFont font, int points)
{
    // For example, 55 points becomes lround(55 * 96 / 72) = lround(73.33) = 73 pixels; the result
    // is never below 1.
    font.setPixelSize(std::max(1, int(std::lround(points * 96.0 / 72.0))));
    return font;
}

// Draws `text` with its extent's top-left corner at the spot that centres it.
void drawCentred(platform::Bitmap32& bitmap, const QString& text, const QFont& font,
                 platform::Color32 color)
{
    const QSize extent = platform::textExtent(font, text, kTextFlags);
    // Integer halves: a 160-pixel bitmap and a 41-pixel extent give x = 80 - 20 = 60. Text wider
    // than the bitmap gives a negative x.
    const int x = bitmap.width() / 2 - extent.width() / 2;
    const int y = bitmap.height() / 2 - extent.height() / 2;
    platform::drawText(bitmap, QRect(QPoint(x, y), extent), kTextFlags, text, font, color);
}

} // namespace

platform::Bitmap32 MakeUnreadablePlaceholder(int width, int height)
{
    // Sizes of zero or below still give at least a 1 x 1 canvas.
    platform::Bitmap32 canvas(std::max(1, width), std::max(1, height));
    QFont font = fontAtPoints(QFont(), 55);
    font.setBold(true);
    drawCentred(canvas, QStringLiteral("?"), font, kSilver);
    return canvas;
}

bool MakeThumbnail(const QString& fileName, platform::Bitmap32& thumbnail, int width, int height,
                   const platform::Bitmap32* unreadable, const std::atomic<bool>* cancel,
                   CachePicture* forCache)
{
    width = std::max(1, width);
    height = std::max(1, height);
    const int side = forCache ? forCache->side : 0;
    // The scale is the largest of the three sizes: a 160 x 120 thumbnail with a cache side of 256
    // decodes at 256.
    std::optional<DecodedPicture> decoded =
        decodePicture({fileName, {std::max({width, height, side}), {}}, cancel});
    if (!decoded) {
        // Cancellation returns before `undecodable` is set, so a cancelled file is never recorded
        // as a failure.
        if (cancel && cancel->load(std::memory_order_relaxed))
            return false;
        if (forCache)
            forCache->undecodable = true;
        platform::Bitmap32 placeholder;
        // The prepared placeholder is used only at exactly the requested size; any other size is
        // drawn afresh.
        if (unreadable && unreadable->size() == QSize(width, height))
            placeholder.assign(*unreadable);
        else
            placeholder = MakeUnreadablePlaceholder(width, height);
        // The finished bitmap is moved in under the thumbnail's lock, as in FrameThumbnail.
        const std::lock_guard guard(thumbnail);
        placeholder.moveContentTo(thumbnail);
        return true;
    }

    platform::Bitmap32& source = decoded->bitmap;
    platform::applyExifOrientation(source, decoded->orientation ? *decoded->orientation
                                                                : orientationToApply(fileName));
    // imageSize stays invalid unless the decoded picture is smaller than `side` on both axes.
    if (side > 0) {
        // The picture decodes at least at `side` unless it is smaller: then
        // it is the whole picture.
        if (std::max(source.width(), source.height()) < side)
            forCache->imageSize = source.size();
        platform::Bitmap32 kept;
        // The cache copy is resized into a separate bitmap, so `source` keeps full detail for the
        // on-screen thumbnail. A failed resize is reported as out of memory.
        if (!ResizeBitmap32(source, side, side, kept, true, true, false, kLanczos, 0))
            throw std::bad_alloc();
        forCache->picture = kept.toQImage();
    }
    FrameThumbnail(source, thumbnail, width, height);
    return true;
}

void FrameThumbnail(platform::Bitmap32& source, platform::Bitmap32& thumbnail, int width,
                    int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    auto backend = std::make_unique<TGDIReleaseBackend>();
    TGDIReleaseBackend& canvasPixels = *backend;
    platform::Bitmap32 canvas(std::move(backend));
    canvas.setSize(width, height);

    // The room the picture keeps once the shadow's margins are added.
    int shadowedWidth = 0, shadowedHeight = 0;
    GetShadowedSize(kThumbShadowOffset, kThumbShadowOffset, true, kThumbShadowRadius, width, height,
                    shadowedWidth, shadowedHeight);
    int boxWidth = 0, boxHeight = 0;
    // The fit box is the canvas size less the margins that GetShadowedSize added, each kept at
    // least 1.
    GetShadowedFitSize(kThumbShadowOffset, kThumbShadowOffset, true, kThumbShadowRadius,
                       std::max(1, width - (shadowedWidth - width)),
                       std::max(1, height - (shadowedHeight - height)), width, height, boxWidth,
                       boxHeight);
    // The picture is resized in place, so the caller's bitmap is used up here.
    if (!ResizeBitmap32(source, boxWidth, boxHeight, source, true, true, false, kLanczos, 0))
        throw std::bad_alloc();
    DropShadow(&source, kThumbShadowOffset, kThumbShadowOffset, true, kThumbShadowRadius,
               kThumbShadowOpacity, 0);

    // Centred, scaled down only when the shadowed picture is larger than the
    // canvas; the drawn rectangle is 3 pixels narrower and shorter than the
    // scaled size, stretched by nearest neighbour.
    const QRect drawn = platform::fitRect(source.size(), {width, height},
                                          {platform::FitRounding::Truncate,
                                           platform::FitCentring::EdgesFromScale, false})
                            .adjusted(0, 0, -3, -3);
    // With a canvas of 3 pixels or less on either side, nothing is drawn and the thumbnail stays
    // transparent.
    if (!drawn.isEmpty()) {
        const std::scoped_lock locks(source, canvas);
        source.setResampler(nullptr);
        source.setDrawMode(platform::DrawMode::Blend);
        source.drawTo(canvas, drawn);
    }

    const std::lock_guard guard(thumbnail);
    // The canvas backend was moved into `canvas`, so the reference kept beforehand is used to
    // release its surface. The thumbnail adopts that surface without copying the pixels.
    thumbnail.backend().adoptSurface(canvasPixels.ReleaseHandle());
}

bool DrawPlaceholderText(platform::Bitmap32& bitmap, const QString& caption, int fontSize)
{
    try {
        bitmap.clear(0);
        QFont font(QStringLiteral("Tahoma"));
        font.setBold(true);
        int size = std::max(1, fontSize);
        QFont sized = fontAtPoints(font, size);
        // The size shrinks one point at a time until the caption is narrower than the bitmap less
        // 4 pixels, stopping at 1 point.
        while (size > 1 &&
               platform::textExtent(sized, caption, kTextFlags).width() >= bitmap.width() - 4)
            sized = fontAtPoints(font, --size);
        drawCentred(bitmap, caption, sized, kCaptionGrey);
        return true;
    } catch (...) {
        // Any exception, including failing to allocate, returns false and leaves the bitmap partly
        // drawn.
        return false;
    }
}

} // namespace imaging
