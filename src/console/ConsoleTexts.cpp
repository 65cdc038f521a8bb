#include "ConsoleTexts.h"

#include "platform/bitmap32/Bitmap32.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstdint>

namespace console {

QString positionText(int row, int count)
{
    return QStringLiteral("%1 / %2")
        .arg(row >= 0 ? QString::number(row + 1) : QStringLiteral("\u2013"))
        .arg(count);
}

QString clockText(qint64 ms)
{
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QChar(u'0'))
            .arg(s, 2, 10, QChar(u'0'));
    return QStringLiteral("%1:%2").arg(m).arg(s, 2, 10, QChar(u'0'));
}

QString countdownText(int msLeft, bool automaticAdvance, bool waitingForAnimation)
{
    if (msLeft < 0)
        return automaticAdvance ? QCoreApplication::translate("console", "paused")
                                : QCoreApplication::translate("console", "manual");
    // To the nearest second: the timer's own rounding may add a millisecond.
    const QString left = clockText((qint64(msLeft) + 500) / 1000 * 1000);
    return waitingForAnimation
               ? QCoreApplication::translate("console", "%1 (the animation plays through)")
                     .arg(left)
               : left;
}

QImage consolePicture(const platform::Bitmap32& picture, QSize box)
{
    if (picture.empty() || box.isEmpty())
        return {};
    const QSize fitted = picture.size().scaled(box, Qt::KeepAspectRatio);
    if (fitted.isEmpty())
        return {};
    if (picture.width() < fitted.width() * 2 || picture.height() < fitted.height() * 2) {
        QImage whole(reinterpret_cast<const uchar*>(picture.bits()), picture.width(),
                     picture.height(), picture.width() * 4, QImage::Format_RGB32);
        return whole.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Each pixel the mean of a 2 x 2 block sampled where it falls, so that
    // the work follows the small picture's size and not the display's (a
    // large picture is read a few memory lines a pixel). The pixels are
    // B, G, R, A in memory, as Qt's RGB32 on a little-endian machine; the
    // fitted pictures are opaque.
    QImage small(fitted, QImage::Format_RGB32);
    for (int y = 0; y < fitted.height(); ++y) {
        const int sy = int(qint64(y) * (picture.height() - 1) / fitted.height());
        const platform::Color32* row0 = picture.scanLine(sy);
        const platform::Color32* row1 = picture.scanLine(sy + 1);
        auto* to = reinterpret_cast<platform::Color32*>(small.scanLine(y));
        for (int x = 0; x < fitted.width(); ++x) {
            const int sx = int(qint64(x) * (picture.width() - 1) / fitted.width());
            const platform::Color32 p[4] = {row0[sx], row0[sx + 1], row1[sx], row1[sx + 1]};
            platform::Color32 mean = 0xFF000000u;
            for (const int shift : {0, 8, 16}) {
                std::uint32_t sum = 0;
                for (const platform::Color32 c : p)
                    sum += (c >> shift) & 0xFF;
                mean |= ((sum + 2) / 4) << shift;
            }
            to[x] = mean;
        }
    }
    return small;
}

} // namespace console
