/*
 * Shows the view's bitmap fitted into the widget on black, with an optional layer drawn over it at
 * the layer's master alpha. The fitted picture and the layer's paintable image are cached and
 * rebuilt lazily at paint time once their validity flags are cleared. These images may point
 * straight into m_bitmap, m_scaled or the layer's pixels, so any change to those pixels drops the
 * image first. paintEvent first tries paintFadeFrame, which writes a fade of an opaque layer
 * directly into the window's raster backing store, and falls back to QPainter when that does not
 * apply. Repaints requested between beginUpdate and endUpdate are folded into one.
 */
#include "ImgView32.h"

#include "platform/bitmap32/Kernels.h"
#include "platform/bitmap32/Resample.h"
#include "platform/geometry/Fitting.h"
#include "platform/widgets/FadeFrame.h"

#include <QPaintEvent>
#include <QPainter>

namespace platform {

namespace {

// ANDs every pixel, so the alpha byte stays 0xFF only when every pixel has alpha 0xFF; an empty
// bitmap counts as opaque.
bool isOpaque(const Bitmap32& bitmap)
{
    const Color32* p = bitmap.bits();
    const std::size_t n = std::size_t(bitmap.width()) * std::size_t(bitmap.height());
    Color32 all = 0xFF000000u;
    for (std::size_t i = 0; i < n; ++i)
        all &= p[i];
    return (all >> 24) == 0xFF;
}

// The bitmap as a picture that paints fast. An opaque bitmap is painted
// straight from its own pixels as RGB32, without a copy or blending; the
// bitmap must then keep its pixels while the picture is in use. Any other
// bitmap is copied premultiplied.
QImage paintable(Bitmap32& bitmap, bool opaque)
{
    if (bitmap.empty())
        return {};
    if (opaque)
        return QImage(reinterpret_cast<uchar*>(bitmap.bits()), bitmap.width(), bitmap.height(),
                      qsizetype(bitmap.width()) * 4, QImage::Format_RGB32);
    return bitmap.wrapAsQImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QRect fittedRect(QSize picture, QSize area)
{
    return fitRect(picture, area, {FitRounding::Truncate, FitCentring::WholePixels, true, 1});
}

} // namespace

ImgView32::ImgView32(QWidget* parent) : QWidget(parent)
{
    // Both paint paths cover every pixel of the painted region, with black for bars, so Qt need
    // not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

ImgView32::~ImgView32() = default;

void ImgView32::invalidate()
{
    // Inside a beginUpdate/endUpdate bracket, only records that a repaint is owed.
    if (m_updateDepth > 0) {
        m_updatePending = true;
        return;
    }
    update();
}

void ImgView32::bitmapChanged()
{
    m_fittedValid = false;
    invalidate();
}

void ImgView32::setBitmap(const Bitmap32& picture)
{
    m_fitted = QImage(); // it may paint from the pixels about to be replaced
    m_bitmap.assign(picture);
    bitmapChanged();
}

void ImgView32::clearBitmap()
{
    m_fitted = QImage();
    m_bitmap.setSize(0, 0);
    bitmapChanged();
}

void ImgView32::takeLayerAsBitmap()
{
    if (!m_layer)
        return;
    // The layer's pixels move, so a picture painted from them stays valid;
    // an opaque layer that fills the view is painted from them as they are.
    const bool fills = m_layerLocation == rect() && m_layer->size() == size();
    const bool reuse = fills && m_layerImageValid && !m_layerImage.isNull();
    const bool opaque = fills && m_layerOpacity == LayerOpacity::Opaque;
    // Takes the handle before m_layerImage is dropped; it stays usable because the pixels it may
    // point at move into m_bitmap rather than being freed.
    QImage image = reuse ? m_layerImage : QImage();
    m_layerImage = QImage();
    m_fitted = QImage();
    m_layer->setDrawMode(DrawMode::Opaque);
    m_layer->setMasterAlpha(255);
    m_layer->moveContentTo(m_bitmap);
    m_layer.reset();
    m_layerImageValid = false;
    m_layerOpacity = LayerOpacity::Unknown;
    if (reuse || opaque) {
        // An opaque layer without a cached image is wrapped directly as RGB32, since its opacity
        // is already known.
        m_fitted = reuse ? image : paintable(m_bitmap, true);
        m_fittedRect = rect();
        m_fittedValid = true;
    } else {
        // Any other case is rebuilt by fittedImage on the next paint.
        m_fittedValid = false;
    }
    invalidate();
}

// Replaces any existing layer with a fresh Bitmap32; the reference is valid until removeLayers,
// takeLayerAsBitmap or another addLayer.
Bitmap32& ImgView32::addLayer(const QRect& location)
{
    m_layerImage = QImage();
    m_layer = std::make_unique<Bitmap32>();
    m_layerLocation = location;
    m_layerImageValid = false;
    m_layerOpacity = LayerOpacity::Unknown;
    invalidate();
    return *m_layer;
}

void ImgView32::removeLayers()
{
    if (!m_layer)
        return;
    m_layerImage = QImage();
    m_layer.reset();
    m_layerImageValid = false;
    m_layerOpacity = LayerOpacity::Unknown;
    invalidate();
}

void ImgView32::layerChanged()
{
    // New pixels may change both the cached image and the opacity, so both are forgotten.
    m_layerImage = QImage();
    m_layerImageValid = false;
    m_layerOpacity = LayerOpacity::Unknown;
    invalidate();
}

void ImgView32::layerAlphaChanged()
{
    // Master alpha is read only at paint time, so no cached image depends on it.
    invalidate();
}

void ImgView32::beginUpdate()
{
    ++m_updateDepth;
}

void ImgView32::endUpdate()
{
    // Unmatched calls are ignored; only the outermost endUpdate repaints, and only if something
    // was invalidated meanwhile.
    if (m_updateDepth > 0 && --m_updateDepth == 0 && m_updatePending) {
        m_updatePending = false;
        update();
    }
}

void ImgView32::resizeEvent(QResizeEvent* event)
{
    // The fitted rectangle, and perhaps the resampled copy, depend on the widget size.
    m_fitted = QImage();
    m_fittedValid = false;
    QWidget::resizeEvent(event);
}

const QImage& ImgView32::fittedImage()
{
    if (m_fittedValid)
        return m_fitted;
    m_fittedValid = true;
    m_fitted = QImage();
    m_fittedRect = fittedRect(m_bitmap.size(), size());
    if (m_fittedRect.isEmpty()) {
        m_fitted = QImage();
    } else if (m_fittedRect.size() == m_bitmap.size()) {
        m_fitted = paintable(m_bitmap, isOpaque(m_bitmap));
    } else {
        // Otherwise m_bitmap is resampled with a Lanczos filter into m_scaled at the fitted size,
        // and m_scaled is painted.
        m_scaled.setSize(m_fittedRect.width(), m_fittedRect.height());
        const ResampleFilter lanczos = ResampleFilter::fromKernel(kernelOf(KernelType::Lanczos));
        stretchTransfer(m_scaled, m_scaled.boundsRect(), m_bitmap, &lanczos, DrawMode::Opaque, 255);
        m_fitted = paintable(m_scaled, isOpaque(m_scaled));
    }
    return m_fitted;
}

const QImage& ImgView32::layerImage()
{
    // Needs a layer. Opacity may already be known from paintFadeFrame, which spares the isOpaque
    // pass.
    if (!m_layerImageValid) {
        if (m_layerOpacity == LayerOpacity::Unknown)
            m_layerOpacity = isOpaque(*m_layer) ? LayerOpacity::Opaque : LayerOpacity::Translucent;
        m_layerImage = paintable(*m_layer, m_layerOpacity == LayerOpacity::Opaque);
        m_layerImageValid = true;
    }
    return m_layerImage;
}

bool ImgView32::paintFadeFrame(const QRegion& region)
{
    // Applies only to a fade in progress (master alpha strictly between 0 and 255), with a layer
    // not known to be translucent and placed at its own size; everything else goes through
    // QPainter.
    if (!m_layer || m_layer->empty() || m_layer->masterAlpha() == 0 ||
        m_layer->masterAlpha() == 255 || m_layerOpacity == LayerOpacity::Translucent ||
        m_layerLocation.size() != m_layer->size())
        return false;
    // The backing store this paint goes to, and where the view lies in it.
    QPoint offset;
    QPaintDevice* device = redirected(&offset);
    if (!device || device->devType() != QInternal::Image)
        return false;
    QImage& target = *static_cast<QImage*>(device);
    const QPoint origin = -offset;
    // The rows are written as Color32, so the target must be one of these 32-bit formats,
    // unscaled, with the view lying wholly inside it where the window places it.
    if ((target.format() != QImage::Format_RGB32 &&
         target.format() != QImage::Format_ARGB32_Premultiplied) ||
        target.devicePixelRatio() != 1.0 || origin != mapTo(window(), QPoint()) ||
        !target.rect().contains(rect().translated(origin)))
        return false;
    const QImage& base = fittedImage();
    // A null picture is allowed; its spans simply become black.
    if (!base.isNull() && base.format() != QImage::Format_RGB32 &&
        base.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QRegion area = region & rect();
    const QRect layerRect = m_layerLocation & rect();
    // The pass below learns the layer's opacity on its way only when it
    // reads all of the layer.
    if (m_layerOpacity == LayerOpacity::Unknown && !area.contains(layerRect)) {
        // Checked up front here because a partial pass could leave a translucent layer undetected.
        m_layerOpacity = isOpaque(*m_layer) ? LayerOpacity::Opaque : LayerOpacity::Translucent;
        if (m_layerOpacity == LayerOpacity::Translucent)
            return false;
    }

    const int weight = fadeWeight(m_layer->masterAlpha());
    // An empty rectangle has bottom below top, so no row counts as a picture row.
    const QRect baseRect = base.isNull() ? QRect() : m_fittedRect;
    uchar* const pixels = target.bits(); // detaches, as a painter would
    const qsizetype stride = target.bytesPerLine();
    Color32 layerAnd = 0xFFFFFFFFu;
    for (const QRect& r : area) {
        // QRect's bottom and right are inclusive, hence <= here and the + 1 in the cuts.
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* out = reinterpret_cast<Color32*>(pixels + (y + origin.y()) * stride) + origin.x();
            const bool baseRow = y >= baseRect.top() && y <= baseRect.bottom();
            const bool layerRow = y >= layerRect.top() && y <= layerRect.bottom();
            // Runs of the row where the picture and the layer each cover
            // all or nothing.
            int cuts[6] = {r.left(), r.right() + 1, r.left(), r.left(), r.left(), r.left()};
            if (baseRow) {
                cuts[2] = std::clamp(baseRect.left(), r.left(), r.right() + 1);
                cuts[3] = std::clamp(baseRect.right() + 1, r.left(), r.right() + 1);
            }
            if (layerRow) {
                cuts[4] = std::clamp(layerRect.left(), r.left(), r.right() + 1);
                cuts[5] = std::clamp(layerRect.right() + 1, r.left(), r.right() + 1);
            }
            std::sort(std::begin(cuts), std::end(cuts));
            for (int i = 0; i + 1 < 6; ++i) {
                const int x0 = cuts[i];
                const int n = cuts[i + 1] - x0;
                if (n <= 0)
                    continue;
                // Each run lies wholly inside or outside each rectangle, so its first pixel
                // decides.
                const bool inBase = baseRow && x0 >= baseRect.left() && x0 <= baseRect.right();
                const bool inLayer = layerRow && x0 >= layerRect.left() && x0 <= layerRect.right();
                const auto* basePixels =
                    inBase
                        ? reinterpret_cast<const Color32*>(base.constScanLine(y - baseRect.top())) +
                              (x0 - baseRect.left())
                        : nullptr;
                const Color32* layerPixels = inLayer
                                                 ? m_layer->scanLine(y - m_layerLocation.top()) +
                                                       (x0 - m_layerLocation.left())
                                                 : nullptr;
                if (inLayer && inBase)
                    layerAnd &= blendFadeRow(out + x0, basePixels, layerPixels, n, weight);
                else if (inLayer)
                    layerAnd &= blendFadeRowOverBlack(out + x0, layerPixels, n, weight);
                else if (inBase)
                    copyOpaqueRow(out + x0, basePixels, n);
                else
                    std::fill_n(out + x0, n, Color32(0xFF000000u));
            }
        }
    }
    // A translucent layer pixel means the blend was wrong; returning false makes paintEvent
    // repaint the same region with QPainter over it.
    if ((layerAnd >> 24) != 0xFF) {
        m_layerOpacity = LayerOpacity::Translucent;
        return false;
    }
    m_layerOpacity = LayerOpacity::Opaque;
    return true;
}

void ImgView32::paintEvent(QPaintEvent* event)
{
    if (paintFadeFrame(event->region()))
        return;
    QPainter painter(this);
    const QImage& picture = fittedImage();
    if (picture.isNull()) {
        painter.fillRect(rect(), Qt::black);
    } else {
        // Black bars around the picture, the picture itself without blending.
        const QRegion bars = QRegion(rect()) - QRegion(m_fittedRect);
        for (const QRect& r : bars)
            painter.fillRect(r, Qt::black);
        // An image with alpha is a premultiplied copy, so black is filled under it to give it the
        // same background as the bars.
        if (picture.hasAlphaChannel())
            painter.fillRect(m_fittedRect, Qt::black);
        painter.drawImage(m_fittedRect.topLeft(), picture);
    }
    if (m_layer && !m_layer->empty() && m_layer->masterAlpha() > 0) {
        // This is the opacity that fadeWeight reproduces in the direct path, so both paths give
        // the same frame.
        painter.setOpacity(m_layer->masterAlpha() / 255.0);
        painter.drawImage(m_layerLocation, layerImage());
    }
}

} // namespace platform
