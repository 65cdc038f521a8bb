#pragma once

#include "PackedImage.h"

#include <QPixmap>
#include <QSize>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

namespace platform {

// An indexed store of 32-bit pictures with alpha for a list view: add()
// appends a slot and returns its number; slots keep their numbers until the
// store is cleared. Slots hold packed pictures (see PackedImage), so a store
// of tens of thousands of thumbnails stays small; the pixmaps of the pictures
// drawn last are kept ready in a cache of bounded size. Slots that hold the
// same PackedImage share its bytes and its cached pixmap. GUI thread only.
class CompressedImageStore
{
public:
    static constexpr std::int64_t kDefaultCacheBytes = std::int64_t(64) * 1024 * 1024;

    explicit CompressedImageStore(QSize imageSize = QSize(16, 16),
                                  std::int64_t cacheBytes = kDefaultCacheBytes);

    QSize imageSize() const { return m_size; }
    // Empties the store and sets the size of later images.
    void reset(QSize imageSize);
    void clear();
    int count() const { return int(m_slots.size()); }

    // Appends a slot holding `image`; returns its number.
    int add(const PackedImage& image);
    // Replaces the picture of an existing slot; false when there is no such
    // slot. The QImage form packs the picture and keeps its pixmap ready.
    bool replace(int index, const PackedImage& image);
    bool replace(int index, const QImage& image);
    // Replaces the picture with one packed already; `shown` (the same
    // pixels, unpacked) goes into the cache so that the next paint needs no
    // unpacking. A null `shown` caches nothing.
    bool replace(int index, const PackedImage& image, const QImage& shown);

    // The picture of a slot, or a null pixmap when the index names none.
    QPixmap pixmap(int index) const;
    // The packed picture of a slot; null when the index names none.
    PackedImage image(int index) const;

private:
    using CacheList = std::list<std::pair<std::uint64_t, QPixmap>>;
    void cache(std::uint64_t id, const QPixmap& pixmap) const;
    void uncache(std::uint64_t id) const;

    QSize m_size;
    std::int64_t m_cacheLimit;
    std::vector<PackedImage> m_slots;
    // Most recently used first, by PackedImage id.
    mutable CacheList m_cache;
    mutable std::unordered_map<std::uint64_t, CacheList::iterator> m_cacheIndex;
    mutable std::int64_t m_cacheBytes = 0;
};

} // namespace platform
