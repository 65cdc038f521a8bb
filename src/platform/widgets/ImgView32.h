#pragma once

#include "platform/bitmap32/Bitmap32.h"

#include <QImage>
#include <QRect>
#include <QWidget>
#include <memory>

namespace platform {

// Shows a 32-bit bitmap fitted to the widget (scaled proportionally to fill
// one dimension, centred in the other, resampled with Lanczos) on black,
// with at most one bitmap layer drawn over it in blend mode with the layer
// bitmap's master alpha. Changes made between beginUpdate() and endUpdate()
// are painted once, at the end.
class ImgView32 : public QWidget
{
    Q_OBJECT
public:
    explicit ImgView32(QWidget* parent = nullptr);
    ~ImgView32() override;

    // The view's own bitmap. Call bitmapChanged() after changing it in place
    // (the view may paint straight from its pixels).
    Bitmap32& bitmap() { return m_bitmap; }
    const Bitmap32& bitmap() const { return m_bitmap; }
    void bitmapChanged();
    // Copies `picture` into the view's bitmap.
    void setBitmap(const Bitmap32& picture);
    void clearBitmap();

    // The layer: none, or one bitmap at `location` (view pixels).
    int layerCount() const { return m_layer ? 1 : 0; }
    Bitmap32& addLayer(const QRect& location);
    Bitmap32* layer() { return m_layer.get(); }
    const QRect& layerLocation() const { return m_layerLocation; }
    void removeLayers();
    // Makes the layer's bitmap the view's own and removes the layer, without
    // copying pixels.
    void takeLayerAsBitmap();
    // Call after changing the layer's pixels; a master alpha change needs only
    // layerAlphaChanged().
    void layerChanged();
    void layerAlphaChanged();

    void beginUpdate();
    void endUpdate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class LayerOpacity
    {
        Unknown,
        Opaque,
        Translucent
    };

    void invalidate();
    const QImage& fittedImage();
    const QImage& layerImage();
    // Paints a frame of a fade with an opaque layer straight into the
    // window's raster backing store, one pass for picture, layer and bars.
    // False when that does not apply: then nothing useful was painted.
    bool paintFadeFrame(const QRegion& region);

    Bitmap32 m_bitmap;
    Bitmap32 m_scaled; // m_bitmap resampled to the view when their sizes differ
    QImage m_fitted;   // what is painted: m_bitmap or m_scaled, possibly on their own pixels
    QRect m_fittedRect;
    bool m_fittedValid = false;

    std::unique_ptr<Bitmap32> m_layer;
    QRect m_layerLocation;
    QImage m_layerImage; // the layer as painted: its own pixels, or a premultiplied copy
    bool m_layerImageValid = false;
    LayerOpacity m_layerOpacity = LayerOpacity::Unknown;

    int m_updateDepth = 0;
    bool m_updatePending = false;
};

} // namespace platform
