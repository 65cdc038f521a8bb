#include "platform/widgets/FadeFrame.h"
#include "platform/widgets/ImgView32.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using platform::Bitmap32;
using platform::Color32;

namespace {

// What QPainter makes of `layer` drawn at `opacity` over `base` (both opaque
// RGB32), the way the view paints a fade without its own pass.
QImage painterBlend(const QImage& base, const QImage& layer, double opacity)
{
    QImage out = base.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&out);
    painter.setOpacity(opacity);
    painter.drawImage(0, 0, layer.convertToFormat(QImage::Format_RGB32));
    return out;
}

Bitmap32 noise(int w, int h, unsigned seed, Color32 alphaMask = 0xFF000000u)
{
    Bitmap32 b(w, h);
    unsigned state = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            state = state * 1103515245u + 12345u;
            b.setPixel(x, y, (state >> 8) | alphaMask);
        }
    return b;
}

int maxChannelDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

// Every channel value against every other, at opacities from the first fade
// step to the last: the row pass gives QPainter's result to the bit.
TEST(FadeFrame, RowsBlendAsQPainterDoes)
{
    Bitmap32 base(256 * 4 + 3, 1), layer(256 * 4 + 3, 1);
    for (int i = 0; i < base.width(); ++i) {
        const int v = i % 256, w = (i * 7 + 13) % 256;
        base.setPixel(i, 0, platform::color32(v, 255 - v, w));
        layer.setPixel(i, 0, platform::color32(w, v, 255 - w));
    }
    for (const int alpha : {1, 10, 20, 128, 245, 254}) {
        SCOPED_TRACE(alpha);
        const QImage expected = painterBlend(base.toQImage(), layer.toQImage(), alpha / 255.0);
        Bitmap32 out(base.width(), 1);
        platform::blendFadeRow(out.bits(), base.bits(), layer.bits(), std::size_t(out.width()),
                               platform::fadeWeight(alpha));
        EXPECT_EQ(maxChannelDifference(out.toQImage(), expected), 0);
        QImage blackFilled(base.width(), 1, QImage::Format_RGB32);
        blackFilled.fill(Qt::black);
        platform::blendFadeRowOverBlack(out.bits(), layer.bits(), std::size_t(out.width()),
                                        platform::fadeWeight(alpha));
        EXPECT_EQ(maxChannelDifference(out.toQImage(),
                                       painterBlend(blackFilled, layer.toQImage(), alpha / 255.0)),
                  0);
        for (int i = 0; i < out.width(); ++i)
            ASSERT_EQ(platform::alphaOf(out.pixel(i, 0)), 255);
    }
}

// A fade frame as it lands in the window's backing store: a letterboxed
// picture below, a layer covering part of the view above, the view placed
// inside its window. Opaque layers take the view's own pass, a translucent
// one QPainter's; both must show what QPainter would.
TEST(FadeFrame, ViewPaintsTheFadeAsQPainterWould)
{
    struct Case
    {
        const char* name;
        Color32 layerAlphaMask;
        int alpha;
    };
    const Case cases[] = {{"first step", 0xFF000000u, 10},
                          {"half way", 0xFF000000u, 130},
                          {"last step", 0xFF000000u, 250},
                          {"translucent layer", 0x80000000u, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setGeometry(0, 0, 220, 140);
        auto* view = new platform::ImgView32(&window);
        view->setGeometry(13, 7, 160, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const Bitmap32 picture = noise(120, 100, 7); // fitted at 20..139, bars beside
        view->setBitmap(picture);
        const QRect layerAt(30, 10, 100, 80);
        Bitmap32& layer = view->addLayer(layerAt);
        Bitmap32 layerPixels = noise(100, 80, 99, c.layerAlphaMask);
        QImage layerImage = layerPixels.toQImage().convertToFormat(
            c.layerAlphaMask == 0xFF000000u ? QImage::Format_RGB32
                                            : QImage::Format_ARGB32_Premultiplied);
        layerPixels.moveContentTo(layer);
        layer.setMasterAlpha(std::uint8_t(c.alpha));
        view->layerChanged();
        view->repaint();

        QImage expected(160, 100, QImage::Format_RGB32);
        expected.fill(Qt::black);
        {
            QPainter painter(&expected);
            painter.drawImage(20, 0, picture.toQImage().convertToFormat(QImage::Format_RGB32));
            painter.setOpacity(c.alpha / 255.0);
            painter.drawImage(layerAt.topLeft(), layerImage);
        }
        const QImage shown = QGuiApplication::primaryScreen()
                                 ->grabWindow(window.winId())
                                 .toImage()
                                 .copy(QRect(view->pos(), view->size()));
        ASSERT_EQ(shown.size(), expected.size());
        EXPECT_EQ(maxChannelDifference(shown, expected), 0);
    }
}
