/*
 * Holds packed pictures in a vector of slots, with a least-recently-used cache of unpacked pixmaps
 * keyed by PackedImage id. The cache is a list ordered most recent first, a map from id to list
 * position, and a byte total checked against a limit. pixmap() moves a hit to the front, or
 * unpacks and caches on a miss; replace, cache and uncache keep the three in step.
 */
#include "CompressedImageStore.h"

namespace platform {

namespace {

std::int64_t bytesOf(const QPixmap& pixmap)
{
    // Four bytes per pixel whatever the pixmap's real format: a 16 by 16 pixmap counts as 1024
    // bytes.
    return std::int64_t(pixmap.width()) * pixmap.height() * 4;
}

} // namespace

CompressedImageStore::CompressedImageStore(QSize imageSize, std::int64_t cacheBytes)
    : m_size(imageSize), m_cacheLimit(cacheBytes)
{
}

void CompressedImageStore::reset(QSize imageSize)
{
    m_size = imageSize;
    clear();
}

void CompressedImageStore::clear()
{
    m_slots.clear();
    m_cache.clear();
    m_cacheIndex.clear();
    m_cacheBytes = 0;
}

int CompressedImageStore::add(const PackedImage& image)
{
    m_slots.push_back(image);
    return int(m_slots.size()) - 1;
}

bool CompressedImageStore::replace(int index, const PackedImage& image)
{
    if (index < 0 || index >= count())
        return false;
    PackedImage& slot = m_slots[size_t(index)];
    // The cached pixmap of the old id is dropped only when the id changes and isUnique() holds, so
    // other slots sharing that id keep it.
    if (slot.id() != image.id() && slot.isUnique())
        uncache(slot.id());
    slot = image;
    return true;
}

bool CompressedImageStore::replace(int index, const QImage& image)
{
    if (index < 0 || index >= count())
        return false;
    // The pixmap is then made from this QImage directly, so the first paint needs no unpacking.
    return replace(index, PackedImage::pack(image), image);
}

bool CompressedImageStore::replace(int index, const PackedImage& image, const QImage& shown)
{
    if (!replace(index, image))
        return false;
    if (!image.isNull() && !shown.isNull())
        cache(image.id(), QPixmap::fromImage(shown));
    return true;
}

QPixmap CompressedImageStore::pixmap(int index) const
{
    if (index < 0 || index >= count())
        return {};
    const PackedImage& slot = m_slots[size_t(index)];
    if (slot.isNull())
        return {};
    const auto found = m_cacheIndex.find(slot.id());
    if (found != m_cacheIndex.end()) {
        // splice moves the hit to the front without copying, and the iterator stored in the index
        // stays valid.
        m_cache.splice(m_cache.begin(), m_cache, found->second);
        return found->second->second;
    }
    const QPixmap pixmap = QPixmap::fromImage(slot.unpack());
    // A failed unpack is not cached, so the next call tries again.
    if (!pixmap.isNull())
        cache(slot.id(), pixmap);
    return pixmap;
}

PackedImage CompressedImageStore::image(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_slots[size_t(index)];
}

void CompressedImageStore::cache(std::uint64_t id, const QPixmap& pixmap) const
{
    // Dropping an older entry for the same id first keeps the byte total from counting it twice.
    uncache(id);
    m_cache.emplace_front(id, pixmap);
    m_cacheIndex[id] = m_cache.begin();
    m_cacheBytes += bytesOf(pixmap);
    // The newest pixmap stays even when it alone is over the limit.
    while (m_cacheBytes > m_cacheLimit && m_cache.size() > 1) {
        // Evicts from the back, the least recently used: with a limit of 1000, holding 600 and
        // adding 600 gives 1200, so the older 600 goes and 600 remain.
        m_cacheBytes -= bytesOf(m_cache.back().second);
        m_cacheIndex.erase(m_cache.back().first);
        m_cache.pop_back();
    }
}

void CompressedImageStore::uncache(std::uint64_t id) const
{
    const auto found = m_cacheIndex.find(id);
    if (found == m_cacheIndex.end())
        return;
    m_cacheBytes -= bytesOf(found->second->second);
    m_cache.erase(found->second);
    m_cacheIndex.erase(found);
}

} // namespace platform
