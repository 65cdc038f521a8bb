#pragma once

#include "Color32.h"
#include "Kernels.h"
#include "MemoryBackend.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <memory>
#include <mutex>

namespace platform {

// How a bitmap is drawn onto another one.
enum class DrawMode
{
    Opaque, // its pixels replace the destination's, alpha included
    Blend,  // composited over the destination ("over"), scaled by the master alpha
};

// A 32-bit picture: pixels B, G, R, A in memory, straight alpha, rows
// top-down without padding. Besides its pixels a bitmap carries how it is
// drawn: a resampler (a kernel, or none for nearest neighbour), a draw mode
// and a master alpha.
//
// A bitmap is not shared between threads by itself; code that lets several
// threads reach one bitmap holds its lock (recursive, usable with
// std::lock_guard) while it reads or changes it.
class Bitmap32
{
public:
    Bitmap32();
    explicit Bitmap32(std::unique_ptr<MemoryBackend> backend);
    // A width x height bitmap, every pixel 0 (transparent black).
    Bitmap32(int width, int height);
    ~Bitmap32();

    // Moving hands the pixel buffer over without copying; the moved-from
    // bitmap is left empty with a plain memory backend.
    Bitmap32(Bitmap32&& other) noexcept;
    Bitmap32& operator=(Bitmap32&& other) noexcept;
    Bitmap32(const Bitmap32&) = delete;
    Bitmap32& operator=(const Bitmap32&) = delete;

    // Becomes a copy of `other`: size, pixels and drawing properties.
    void assign(const Bitmap32& other);

    int width() const { return m_backend->width(); }
    int height() const { return m_backend->height(); }
    QSize size() const { return {width(), height()}; }
    QRect boundsRect() const { return {0, 0, width(), height()}; }
    bool empty() const { return width() <= 0 || height() <= 0; }

    Color32* bits() { return m_backend->bits(); }
    const Color32* bits() const { return m_backend->bits(); }
    Color32* scanLine(int y) { return bits() + std::ptrdiff_t(y) * width(); }
    const Color32* scanLine(int y) const { return bits() + std::ptrdiff_t(y) * width(); }
    Color32 pixel(int x, int y) const { return scanLine(y)[x]; }
    void setPixel(int x, int y, Color32 c) { scanLine(y)[x] = c; }

    // Gives the bitmap a new size through its backend (cleared to 0 unless the
    // backend says otherwise); the same size keeps the pixels. Throws
    // std::bad_alloc, leaving the bitmap empty, when the buffer cannot be had
    // or would exceed kMaxBitmapBytes.
    void setSize(int width, int height);
    void clear(Color32 color = 0);

    // Hands the pixel buffer and size over to `target` without copying,
    // together with the drawing properties; this bitmap is left empty.
    void moveContentTo(Bitmap32& target);

    MemoryBackend& backend() { return *m_backend; }
    const MemoryBackend& backend() const { return *m_backend; }

    // nullptr means nearest neighbour.
    const Kernel* resampler() const { return m_resampler; }
    void setResampler(const Kernel* kernel) { m_resampler = kernel; }
    DrawMode drawMode() const { return m_drawMode; }
    void setDrawMode(DrawMode mode) { m_drawMode = mode; }
    std::uint8_t masterAlpha() const { return m_masterAlpha; }
    void setMasterAlpha(std::uint8_t alpha) { m_masterAlpha = alpha; }

    void lock() { m_lock.lock(); }
    void unlock() { m_lock.unlock(); }
    bool try_lock() { return m_lock.try_lock(); }

    // Draws this bitmap unscaled with its top-left corner at (x, y) of `dst`,
    // with this bitmap's draw mode and master alpha; clipped to `dst`.
    void drawTo(Bitmap32& dst, int x, int y) const;
    // Draws this bitmap stretched into `dstRect` of `dst` through this
    // bitmap's resampler, with its draw mode and master alpha; clipped to
    // `dst`. `dst` must be another bitmap.
    void drawTo(Bitmap32& dst, const QRect& dstRect) const;

    // A QImage (Format_ARGB32) on the same pixels, for painting with
    // QPainter. Valid while the bitmap keeps its size and buffer.
    QImage wrapAsQImage();
    // A deep copy as a QImage of Format_ARGB32.
    QImage toQImage() const;

private:
    std::unique_ptr<MemoryBackend> m_backend;
    const Kernel* m_resampler = nullptr;
    DrawMode m_drawMode = DrawMode::Opaque;
    std::uint8_t m_masterAlpha = 255;
    std::recursive_mutex m_lock;
};

} // namespace platform
