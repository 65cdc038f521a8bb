#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <vector>

namespace platform {

// An indexed store of pictures of one size, standing in for a toolkit image
// list: add() appends a slot and returns its number; slots keep their numbers
// until the store is cleared. GUI thread only.
class ImageStore
{
public:
    explicit ImageStore(QSize imageSize = QSize(16, 16)) : m_size(imageSize) {}

    QSize imageSize() const { return m_size; }
    // Empties the store and sets the size of later images.
    void reset(QSize imageSize);

    int add(const QImage& image);
    int add(const QPixmap& pixmap);
    // Replaces the picture in an existing slot; false when there is no such slot.
    bool replace(int index, const QPixmap& pixmap);
    void clear() { m_pixmaps.clear(); }

    int count() const { return int(m_pixmaps.size()); }
    // The picture of a slot, or a null pixmap when the index names none.
    QPixmap pixmap(int index) const;

private:
    QSize m_size;
    std::vector<QPixmap> m_pixmaps;
};

} // namespace platform
