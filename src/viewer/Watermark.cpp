#include "Watermark.h"

#include "platform/bitmap32/TextDrawing.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <mutex>

namespace viewer {

namespace {

// Font sizes are designed at 96 pixels per inch: a point is 96 / 72 pixels
// whatever the display says, so the watermark has the same size in pixels
// on every machine.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

// The font the watermark is drawn and measured with: the settings' face and
// style at (points x multiplier) points, as a pixel size.
QFont watermarkFont(const WatermarkSettings& settings)
{
    QFont font = settings.font;
    const int multiplier = std::max(1, settings.sizeMultiplier);
    int pixels = 0;
    if (settings.font.pointSizeF() > 0) {
        const int points = int(std::lround(settings.font.pointSizeF())) * multiplier;
        pixels = int(std::lround(points * kPixelsPerPoint));
    } else if (settings.font.pixelSize() > 0) {
        pixels = settings.font.pixelSize() * multiplier;
    }
    font.setPixelSize(std::max(1, pixels));
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

QString GetPhotoName(const QString& fileName, int start, int length)
{
    const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype first = std::max(start, 1) - 1;
    if (length <= 0 || first >= name.size())
        return {};
    return name.mid(first, length);
}

QPoint watermarkPosition(QSize picture, QSize text, const WatermarkSettings& settings)
{
    const int xo = settings.xOffset;
    const int yo = settings.yOffset;
    const int left = xo + 2;
    const int right = picture.width() - text.width() + xo - 3;
    const int top = yo + 1;
    const int bottom = picture.height() - text.height() + yo - 3;
    switch (settings.position) {
    case 0:
        return {left, top};
    case 1:
        return {right, top};
    case 2:
        return {left, bottom};
    case 3:
        return {right, bottom};
    default:
        return {0, 0};
    }
}

bool WatermarkImage(platform::Bitmap32& image, const QString& text,
                    const WatermarkSettings& settings)
{
    if (text.isEmpty() || image.empty())
        return true;
    const QFont font = watermarkFont(settings);
    constexpr int kFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
    const QSize extent = platform::textExtent(font, text, kFlags);
    const std::lock_guard guard(image);
    const QPoint at = watermarkPosition(image.size(), extent, settings);
    // Text outside the picture is clipped by the painter, down to nothing.
    if (settings.shadow)
        platform::drawText(image, QRect(at + QPoint(5, 5), extent), kFlags, text, font,
                           platform::color32(0, 0, 0, 255));
    const QColor color = settings.color.isValid() ? settings.color : QColor(Qt::white);
    platform::drawText(image, QRect(at, extent), kFlags, text, font,
                       platform::color32(color.red(), color.green(), color.blue(), 255));
    return true;
}

} // namespace viewer
