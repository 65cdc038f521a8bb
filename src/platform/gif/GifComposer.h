#pragma once

#include "GifReader.h"

namespace platform::gif {

// Draws the frames of a GIF in order onto a transparent canvas of the
// logical screen, honouring each frame's disposal before the next one is
// drawn, so that the canvas shows the animation as it looks at each frame.
class GifComposer
{
public:
    // Throws std::bad_alloc when the canvas cannot be had.
    explicit GifComposer(QSize screen);

    // Disposes of the frame drawn before, then draws `frame` over the
    // canvas: its transparent pixels leave the canvas as it was.
    void draw(const Frame& frame);
    // The same straight from a frame's palette indices, as decodeRaw()
    // gave them for `raw`.
    void draw(const RawFrame& raw, const std::uint8_t* indices);
    const Bitmap32& canvas() const { return m_canvas; }
    // Back to the empty canvas, before the first frame.
    void reset();

private:
    // Disposes of the frame before and keeps what `area` covers when the
    // frame to be drawn there restores to previous.
    void prepare(const QRect& area, Disposal disposal);

    Bitmap32 m_canvas;
    Bitmap32 m_saved; // the area under a frame that restores to previous
    QRect m_lastArea;
    Disposal m_lastDisposal = Disposal::Unspecified;
};

// Draws the frame of `raw` and `indices` (as decodeRaw() gave them) over
// `canvas`, a picture of the logical screen, as GifComposer does but
// disposing of nothing: its transparent pixels leave the canvas as it was.
void drawFrame(Bitmap32& canvas, const RawFrame& raw, const std::uint8_t* indices);
// True when the frame of `raw` covers the whole logical screen and has no
// transparent colour: drawn, it leaves nothing of what was under it.
bool coversScreen(const RawFrame& raw);

// A frame on its own: a transparent picture of the logical screen with only
// `frame`'s pixels at their place.
Bitmap32 framePicture(QSize screen, const Frame& frame);
Bitmap32 framePicture(const RawFrame& raw, const std::uint8_t* indices);

} // namespace platform::gif
