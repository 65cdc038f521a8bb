#include "ConsoleTexts.h"

#include "platform/bitmap32/Bitmap32.h"

#include <QCoreApplication>
#include <algorithm>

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
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QChar(u'0')).arg(s, 2, 10, QChar(u'0'));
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
               ? QCoreApplication::translate("console", "%1 (the animation plays through)").arg(left)
               : left;
}

QImage consolePicture(const platform::Bitmap32& picture, QSize box)
{
    if (picture.empty() || box.isEmpty())
        return {};
    // The pixels are B, G, R, A in memory: Qt's ARGB32 on a little-endian
    // machine; the fitted pictures are opaque.
    const QImage wrapped(reinterpret_cast<const uchar*>(picture.bits()), picture.width(),
                         picture.height(), picture.width() * 4, QImage::Format_RGB32);
    const QSize fitted = wrapped.size().scaled(box, Qt::KeepAspectRatio);
    if (fitted.isEmpty())
        return {};
    QImage sampled = wrapped;
    if (wrapped.width() > fitted.width() * 2)
        sampled = wrapped.scaled(fitted * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return sampled.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace console
