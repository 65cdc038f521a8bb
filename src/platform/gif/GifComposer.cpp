/*
 * Keeps a canvas of the logical screen and paints GIF frames onto it, either from decoded Frame
 * pixels or straight from palette indices. Each draw first calls prepare, which applies the
 * disposal recorded for the previous frame to that frame's area. When the new frame restores to
 * previous, prepare also saves the canvas under it, and the frame is then painted with its
 * transparent pixels skipped. The free functions paint a frame or build a single-frame picture
 * without touching a composer's disposal state.
 */
#include "GifComposer.h"

#include <algorithm>

namespace platform::gif {

namespace {

// Copies `rows` of `src` (of `area`'s size) to `area` of `dst`, skipping
// transparent pixels when `skipTransparent` is set.
void put(Bitmap32& dst, const QRect& area, const Bitmap32& src, bool skipTransparent)
{
    for (int y = 0; y < area.height(); ++y) {
        const Color32* in = src.scanLine(y);
        Color32* out = dst.scanLine(area.top() + y) + area.left();
        if (!skipTransparent) {
            std::copy(in, in + area.width(), out);
            continue;
        }
        // A pixel counts as transparent only when its alpha is 0; such pixels keep the canvas
        // value.
        for (int x = 0; x < area.width(); ++x)
            out[x] = alphaOf(in[x]) != 0 ? in[x] : out[x]; // a select, so it vectorises
    }
}

void fill(Bitmap32& dst, const QRect& area, Color32 color)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::fill_n(dst.scanLine(y) + area.left(), area.width(), color);
}

} // namespace

GifComposer::GifComposer(QSize screen)
{
    m_canvas.setSize(screen.width(), screen.height());
}

void GifComposer::reset()
{
    m_canvas.clear(0);
    m_lastArea = QRect();
    m_lastDisposal = Disposal::Unspecified;
}

void GifComposer::prepare(const QRect& area, Disposal disposal)
{
    if (!m_lastArea.isEmpty()) {
        // A frame is disposed of only when the next frame arrives, using the area and mode
        // recorded for it then; Keep and Unspecified leave the canvas as it is.
        if (m_lastDisposal == Disposal::RestoreBackground)
            fill(m_canvas, m_lastArea, 0);
        else if (m_lastDisposal == Disposal::RestorePrevious && m_saved.size() == m_lastArea.size())
            put(m_canvas, m_lastArea, m_saved, false);
    }
    // Saved after the previous frame's disposal, so restoring later brings back the canvas as this
    // frame found it.
    if (disposal == Disposal::RestorePrevious && !area.isEmpty()) {
        m_saved.setSize(area.width(), area.height());
        for (int y = 0; y < area.height(); ++y) {
            const Color32* in = m_canvas.scanLine(area.top() + y) + area.left();
            std::copy(in, in + area.width(), m_saved.scanLine(y));
        }
    }
    m_lastArea = area;
    m_lastDisposal = disposal;
}

void GifComposer::draw(const Frame& frame)
{
    prepare(frame.area, frame.info.disposal);
    // prepare runs even for an off-screen frame or one whose pixels do not match its area, so its
    // disposal is still recorded for the next frame.
    if (!frame.area.isEmpty() && frame.pixels.size() == frame.area.size())
        put(m_canvas, frame.area, frame.pixels, true);
}

void GifComposer::draw(const RawFrame& raw, const std::uint8_t* indices)
{
    prepare(areaOnScreen(raw), raw.info.disposal);
    drawFrame(m_canvas, raw, indices);
}

void drawFrame(Bitmap32& canvas, const RawFrame& raw, const std::uint8_t* indices)
{
    const QRect area = areaOnScreen(raw);
    const int transparent = raw.info.transparentIndex;
    forEachRowOnScreen(raw, indices, [&](int y, const std::uint8_t* in) {
        Color32* out = canvas.scanLine(y) + area.left();
        // An index outside 0..255 means no transparent colour, so every pixel is copied from the
        // palette.
        if (transparent < 0 || transparent > 255) {
            for (int x = 0; x < area.width(); ++x)
                out[x] = raw.palette[in[x]];
        } else {
            for (int x = 0; x < area.width(); ++x)
                out[x] = in[x] == transparent ? out[x] : raw.palette[in[x]];
        }
    });
}

bool coversScreen(const RawFrame& raw)
{
    return areaOnScreen(raw) == QRect(QPoint(0, 0), raw.screen) &&
           (raw.info.transparentIndex < 0 || raw.info.transparentIndex > 255);
}

Bitmap32 framePicture(QSize screen, const Frame& frame)
{
    Bitmap32 picture(screen.width(), screen.height());
    // Copied without skipping, so the transparent pixels of frame.pixels are written as they are.
    if (!frame.area.isEmpty() && frame.pixels.size() == frame.area.size())
        put(picture, frame.area, frame.pixels, false);
    return picture;
}

Bitmap32 framePicture(const RawFrame& raw, const std::uint8_t* indices)
{
    Bitmap32 picture(raw.screen.width(), raw.screen.height());
    const QRect area = areaOnScreen(raw);
    forEachRowOnScreen(raw, indices, [&](int y, const std::uint8_t* in) {
        Color32* out = picture.scanLine(y) + area.left();
        for (int x = 0; x < area.width(); ++x)
            out[x] = raw.palette[in[x]];
    });
    return picture;
}

} // namespace platform::gif
