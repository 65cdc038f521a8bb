/*
 * Slot numbers are positions in a vector: add appends and returns the new position, and replace or
 * pixmap with an index outside 0..count()-1 does nothing and reports it.
 */
#include "ImageStore.h"

namespace platform {

void ImageStore::reset(QSize imageSize)
{
    m_size = imageSize;
    m_pixmaps.clear();
}

int ImageStore::add(const QImage& image)
{
    return add(QPixmap::fromImage(image));
}

int ImageStore::add(const QPixmap& pixmap)
{
    m_pixmaps.push_back(pixmap);
    return int(m_pixmaps.size()) - 1;
}

bool ImageStore::replace(int index, const QPixmap& pixmap)
{
    if (index < 0 || index >= count())
        return false;
    m_pixmaps[size_t(index)] = pixmap;
    return true;
}

QPixmap ImageStore::pixmap(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_pixmaps[size_t(index)];
}

} // namespace platform
