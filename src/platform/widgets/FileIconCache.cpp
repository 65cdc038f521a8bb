/*
 * Maps file names to slots of an ImageStore of theme icons. It looks up the lower-case suffix
 * first and the MIME icon name second, so each distinct icon is rendered and stored once, and a
 * name whose suffix is already known skips the MIME database.
 */
#include "FileIconCache.h"

#include <QFileIconProvider>
#include <QIcon>

namespace platform {

FileIconCache::FileIconCache(int iconSize)
    : m_iconSize(iconSize), m_store(QSize(iconSize, iconSize))
{}

void FileIconCache::reset(int iconSize)
{
    m_iconSize = iconSize;
    m_store.reset(QSize(iconSize, iconSize));
    m_byIconName.clear();
    m_bySuffix.clear();
}

int FileIconCache::iconIndex(const QString& fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // A dot before the last slash belongs to a directory: "a.d/readme" has dot 3 < slash 3 fails,
    // so it and names without a dot share the empty suffix.
    const QString suffix = dot > slash ? fileName.mid(dot + 1).toLower() : QString();
    if (const auto it = m_bySuffix.constFind(suffix); it != m_bySuffix.cend())
        return it.value();

    const QMimeType type = m_mimeTypes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    const QString iconName = type.iconName();
    int index;
    if (const auto it = m_byIconName.constFind(iconName); it != m_byIconName.cend()) {
        index = it.value();
    } else {
        // One static provider serves every cache; a missing theme icon falls back to its generic
        // icon and then to the provider's plain file icon.
        static const QFileIconProvider provider;
        const QIcon fallback = provider.icon(QFileIconProvider::File);
        const QIcon icon =
            QIcon::fromTheme(iconName, QIcon::fromTheme(type.genericIconName(), fallback));
        index = m_store.add(icon.pixmap(m_iconSize, m_iconSize));
        m_byIconName.insert(iconName, index);
    }
    // Cached even when the slot came from the icon name, so every later name with this suffix, the
    // empty one included, returns this slot without the MIME lookup.
    m_bySuffix.insert(suffix, index);
    return index;
}

} // namespace platform
