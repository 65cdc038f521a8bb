#pragma once

#include "PixelBuffer.h"

namespace platform {

// Pixel storage of a Bitmap32 in process memory. A bitmap asks its backend
// for room whenever its size changes; derived backends change how that room
// is provided (not cleared, handed over to another owner, ...).
class MemoryBackend
{
public:
    MemoryBackend() = default;
    MemoryBackend(const MemoryBackend&) = delete;
    MemoryBackend& operator=(const MemoryBackend&) = delete;
    virtual ~MemoryBackend() = default;

    // Replaces the surface with room for newWidth x newHeight pixels, set to
    // 0 when clearBuffer is true. A size of 0 in either direction leaves no
    // surface. Throws std::bad_alloc when the room cannot be had; the old
    // surface is gone either way.
    virtual void initializeSurface(int newWidth, int newHeight, bool clearBuffer);

    // Releases the surface.
    void finalizeSurface() { m_surface = PixelBuffer(); }

    // Hands the surface over to the caller, leaving the backend without
    // pixels. Nothing is copied.
    PixelBuffer takeSurface() { return std::move(m_surface); }

    // Takes over `surface` as the backend's pixels.
    void adoptSurface(PixelBuffer surface) { m_surface = std::move(surface); }

    Color32* bits() { return m_surface.data(); }
    const Color32* bits() const { return m_surface.data(); }
    int width() const { return m_surface.width(); }
    int height() const { return m_surface.height(); }

protected:
    PixelBuffer m_surface;
};

} // namespace platform
