/*
 * Implements the bitmap's life cycle and drawing on top of its MemoryBackend. The backend owns the
 * pixel surface and therefore the size, while the bitmap keeps the resampler, draw mode and master
 * alpha. Moves and moveContentTo hand the surface over without copying, and assign copies the
 * pixels. Drawing uses blockTransfer when the target rectangle has the bitmap's own size and
 * stretchTransfer otherwise, each time with this bitmap's draw mode and master alpha.
 */
#include "Bitmap32.h"

#include "Blend.h"
#include "Resample.h"

#include <algorithm>
#include <cstring>

namespace platform {

Bitmap32::Bitmap32() : m_backend(std::make_unique<MemoryBackend>()) {}

// A null backend is replaced by a plain MemoryBackend, so m_backend is never null and every
// accessor can dereference it.
Bitmap32::Bitmap32(std::unique_ptr<MemoryBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_unique<MemoryBackend>())
{}

Bitmap32::Bitmap32(int width, int height) : Bitmap32()
{
    setSize(width, height);
}

Bitmap32::~Bitmap32() = default;

// The moved-from bitmap gets a fresh empty backend rather than a null pointer, which keeps that
// rule. The mutex is not moved: each bitmap keeps its own default-constructed lock.
Bitmap32::Bitmap32(Bitmap32&& other) noexcept
    : m_backend(std::exchange(other.m_backend, std::make_unique<MemoryBackend>())),
      m_resampler(other.m_resampler), m_drawMode(other.m_drawMode),
      m_masterAlpha(other.m_masterAlpha)
{}

Bitmap32& Bitmap32::operator=(Bitmap32&& other) noexcept
{
    if (this != &other) {
        m_backend = std::exchange(other.m_backend, std::make_unique<MemoryBackend>());
        m_resampler = other.m_resampler;
        m_drawMode = other.m_drawMode;
        m_masterAlpha = other.m_masterAlpha;
    }
    return *this;
}

void Bitmap32::assign(const Bitmap32& other)
{
    if (this == &other)
        return;
    // The buffer is reallocated only when the sizes differ, and without clearing, because the
    // memcpy below overwrites every byte. An equal size reuses the existing buffer.
    if (size() != other.size())
        m_backend->initializeSurface(other.width(), other.height(), false);
    if (!other.empty())
        std::memcpy(bits(), other.bits(), std::size_t(width()) * std::size_t(height()) * 4);
    m_resampler = other.m_resampler;
    m_drawMode = other.m_drawMode;
    m_masterAlpha = other.m_masterAlpha;
}

void Bitmap32::setSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    // A request such as 0 x 5, or a negative size clamped above, drops the surface and leaves an
    // empty 0 x 0 bitmap.
    if (width == 0 || height == 0) {
        m_backend->finalizeSurface();
        return;
    }
    if (width == this->width() && height == this->height())
        return;
    m_backend->initializeSurface(width, height, true);
}

void Bitmap32::clear(Color32 color)
{
    if (empty())
        return;
    std::fill_n(bits(), std::size_t(width()) * std::size_t(height()), color);
}

void Bitmap32::moveContentTo(Bitmap32& target)
{
    if (this == &target)
        return;
    target.m_backend->adoptSurface(m_backend->takeSurface());
    target.m_resampler = m_resampler;
    target.m_drawMode = m_drawMode;
    target.m_masterAlpha = m_masterAlpha;
}

void Bitmap32::drawTo(Bitmap32& dst, int x, int y) const
{
    blockTransfer(dst, x, y, *this, m_drawMode, m_masterAlpha);
}

void Bitmap32::drawTo(Bitmap32& dst, const QRect& dstRect) const
{
    // An equal size needs no resampling, so the unscaled path is taken and no filter is set up.
    if (dstRect.size() == size()) {
        drawTo(dst, dstRect.left(), dstRect.top());
        return;
    }
    if (m_resampler) {
        const ResampleFilter filter = ResampleFilter::fromKernel(*m_resampler);
        stretchTransfer(dst, dstRect, *this, &filter, m_drawMode, m_masterAlpha);
    } else {
        stretchTransfer(dst, dstRect, *this, nullptr, m_drawMode, m_masterAlpha);
    }
}

QImage Bitmap32::wrapAsQImage()
{
    if (empty())
        return {};
    // The stride is width * 4 because rows have no padding. The QImage does not own these pixels.
    return QImage(reinterpret_cast<uchar*>(bits()), width(), height(), width() * 4,
                  QImage::Format_ARGB32);
}

QImage Bitmap32::toQImage() const
{
    if (empty())
        return {};
    QImage image(width(), height(), QImage::Format_ARGB32);
    if (image.isNull())
        return {};
    // Copies one row at a time through scanLine, so the result does not depend on QImage's row
    // stride.
    for (int y = 0; y < height(); ++y)
        std::memcpy(image.scanLine(y), scanLine(y), std::size_t(width()) * 4);
    return image;
}

} // namespace platform
