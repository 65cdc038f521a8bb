/*
 * Renders and measures text with Qt: drawText paints with a QPainter on the image returned by
 * wrapAsQImage, and textExtent asks QFontMetrics for the laid-out size.
 */
#include "TextDrawing.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>

namespace platform {

void drawText(Bitmap32& bitmap, const QRect& rect, int flags, const QString& text,
              const QFont& font, Color32 color)
{
    if (bitmap.empty() || text.isEmpty())
        return;
    QImage image = bitmap.wrapAsQImage();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(color));
    painter.drawText(rect, flags, text);
}

QSize textExtent(const QFont& font, const QString& text, int flags, int maxWidth)
{
    const QFontMetrics metrics(font);
    // A zero maxWidth becomes 2^20 pixels, and the height is always 2^20, so the layout box
    // practically never limits the text.
    const QRect bounds(0, 0, maxWidth > 0 ? maxWidth : 1 << 20, 1 << 20);
    return metrics.boundingRect(bounds, flags, text).size();
}

} // namespace platform
