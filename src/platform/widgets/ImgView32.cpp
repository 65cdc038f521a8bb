#include "ImgView32.h"

#include "platform/bitmap32/Kernels.h"
#include "platform/bitmap32/Resample.h"

#include <QPainter>

namespace platform {

namespace {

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
QImage paintable(Bitmap32& bitmap)
{
    if (bitmap.empty())
        return {};
    if (isOpaque(bitmap))
        return QImage(reinterpret_cast<uchar*>(bitmap.bits()), bitmap.width(), bitmap.height(),
                      qsizetype(bitmap.width()) * 4, QImage::Format_RGB32);
    return bitmap.wrapAsQImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QRect fittedRect(QSize picture, QSize area)
{
    if (picture.isEmpty() || area.isEmpty())
        return {};
    const double scale =
        std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
    const int w = std::max(1, int(picture.width() * scale));
    const int h = std::max(1, int(picture.height() * scale));
    return {(area.width() - w) / 2, (area.height() - h) / 2, w, h};
}

} // namespace

ImgView32::ImgView32(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

ImgView32::~ImgView32() = default;

void ImgView32::invalidate()
{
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

void ImgView32::takeBitmap(Bitmap32&& picture)
{
    m_fitted = QImage();
    picture.moveContentTo(m_bitmap);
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
    // The layer's pixels move, so a picture painted from them stays valid.
    const bool reuse = m_layerImageValid && !m_layerImage.isNull() && m_layerLocation == rect() &&
                       m_layer->size() == size();
    QImage image = reuse ? m_layerImage : QImage();
    m_layerImage = QImage();
    m_fitted = QImage();
    m_layer->setDrawMode(DrawMode::Opaque);
    m_layer->setMasterAlpha(255);
    m_layer->moveContentTo(m_bitmap);
    m_layer.reset();
    m_layerImageValid = false;
    if (reuse) {
        m_fitted = image;
        m_fittedRect = rect();
        m_fittedValid = true;
    } else {
        m_fittedValid = false;
    }
    invalidate();
}

Bitmap32& ImgView32::addLayer(const QRect& location)
{
    m_layerImage = QImage();
    m_layer = std::make_unique<Bitmap32>();
    m_layerLocation = location;
    m_layerImageValid = false;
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
    invalidate();
}

void ImgView32::layerChanged()
{
    m_layerImage = QImage();
    m_layerImageValid = false;
    invalidate();
}

void ImgView32::layerAlphaChanged()
{
    invalidate();
}

void ImgView32::beginUpdate()
{
    ++m_updateDepth;
}

void ImgView32::endUpdate()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0 && m_updatePending) {
        m_updatePending = false;
        update();
    }
}

void ImgView32::resizeEvent(QResizeEvent* event)
{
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
        m_fitted = paintable(m_bitmap);
    } else {
        m_scaled.setSize(m_fittedRect.width(), m_fittedRect.height());
        const ResampleFilter lanczos = ResampleFilter::fromKernel(kernelOf(KernelType::Lanczos));
        stretchTransfer(m_scaled, m_scaled.boundsRect(), m_bitmap, &lanczos, DrawMode::Opaque, 255);
        m_fitted = paintable(m_scaled);
    }
    return m_fitted;
}

void ImgView32::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage& picture = fittedImage();
    if (picture.isNull()) {
        painter.fillRect(rect(), Qt::black);
    } else {
        // Black bars around the picture, the picture itself without blending.
        const QRegion bars = QRegion(rect()) - QRegion(m_fittedRect);
        for (const QRect& r : bars)
            painter.fillRect(r, Qt::black);
        if (picture.hasAlphaChannel())
            painter.fillRect(m_fittedRect, Qt::black);
        painter.drawImage(m_fittedRect.topLeft(), picture);
    }
    if (m_layer && !m_layer->empty() && m_layer->masterAlpha() > 0) {
        if (!m_layerImageValid) {
            m_layerImage = paintable(*m_layer);
            m_layerImageValid = true;
        }
        painter.setOpacity(m_layer->masterAlpha() / 255.0);
        painter.drawImage(m_layerLocation, m_layerImage);
    }
}

} // namespace platform
