/*
 * Loads a toolbar icon from a resource or file path and resamples it to the image list's picture
 * size. FreeImage decoding comes first, with Qt's decoders as the fallback.
 */
#include "IconLoaderGR32FIHQ.h"

#include "FreeImageLoader.h"
#include "GR32_Resampler.h"
#include "platform/bitmap32/ImageFileLoader.h"

#include <QFile>

namespace imaging {

namespace {

constexpr int kLanczos = 8;

QString iconPath(const QString& resourceName)
{
    // A name that starts with ':' or contains '/' or '.' is used as a path; a bare name such as
    // "07PLAY" becomes ":/icons/07PLAY.png".
    if (resourceName.startsWith(QLatin1Char(':')) || resourceName.contains(QLatin1Char('/')) ||
        resourceName.contains(QLatin1Char('.')))
        return resourceName;
    return QStringLiteral(":/icons/%1.png").arg(resourceName);
}

} // namespace

std::optional<platform::Bitmap32> LoadButtonIcon(const QString& resourceName, QSize listSize)
{
    try {
        platform::Bitmap32 icon;
        QFile file(iconPath(resourceName));
        // An unopenable file or failed decode leaves icon empty, and the resize still yields a
        // picture of the list size.
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (!LoadImageFromMemoryToBitmap32(bytes.constData(), std::size_t(bytes.size()), icon,
                                               0))
                platform::copyQImageToBitmap32(QImage::fromData(bytes), icon);
        }
        platform::Bitmap32 result;
        // Each side is at least 1, so an empty listSize still gives a 1 x 1 picture.
        if (!ResizeBitmap32(icon, std::max(1, listSize.width()), std::max(1, listSize.height()),
                            result, false, false, false, kLanczos, 0))
            return std::nullopt;
        return result;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace imaging
