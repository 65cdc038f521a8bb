#pragma once

#include "platform/widgets/ImageStore.h"

#include <QHash>
#include <QMimeDatabase>
#include <QString>

namespace platform {

// File icons by the type a file name suggests, kept once per icon name in an
// ImageStore, so that an entry holds a plain index. Only the name is looked
// at: no file is opened or read to choose its icon. GUI thread only.
class FileIconCache
{
public:
    explicit FileIconCache(int iconSize = 16);

    // Empties the cache and the store and sets the icon size.
    void reset(int iconSize);

    // The slot of the icon for this file name, adding it on first use.
    int iconIndex(const QString& fileName);

    const ImageStore& store() const { return m_store; }

private:
    int m_iconSize;
    ImageStore m_store;
    QMimeDatabase m_mimeTypes;
    QHash<QString, int> m_byIconName; // icon name -> slot
    QHash<QString, int> m_bySuffix;   // lower-case suffix -> slot
};

} // namespace platform
