#pragma once

#include "platform/bitmap32/Bitmap32.h"

#include <QImage>
#include <QString>
#include <atomic>

namespace imaging {

// The thumbnail drop shadow: offset 2, 2, blurred with radius 13, opacity
// 164 of 255. It adds a margin of 11 pixels on every side.
inline constexpr int kThumbShadowOffset = 2;
inline constexpr double kThumbShadowRadius = 13.0;
inline constexpr int kThumbShadowOpacity = 164;

// The caption of a slot whose thumbnail is still being made.
inline const QString kGeneratingCaption = QStringLiteral(" Generating...");

// Renders the thumbnail of a picture file into `thumbnail`, which becomes
// width x height, transparent where nothing is drawn: the picture decoded
// by the decoders of decoderChain() with the thumbnail's longer side as the
// scale, turned upright by its EXIF orientation, fitted without enlarging
// into the room the shadow leaves, given the drop shadow and centred. A file that cannot be decoded
// gets the "?" placeholder: a copy of `unreadable` when it is given and has
// the thumbnail's size, else drawn here. Returns true when something was
// drawn; raises when memory runs out. Touches nothing but its arguments, so
// several threads may run it at once. Once `cancel` is set (from any
// thread), a JPEG being decoded is given up within a few rows, no other
// loader is tried and false is returned with `thumbnail` untouched.
//
// With `forCache`, the picture is decoded at least at forCache->side, and
// forCache receives the picture upright, fitted without enlarging into
// side x side, for the desktop's thumbnail cache; or, when the file cannot
// be decoded, `undecodable` set.
struct CachePicture
{
    int side = 0;
    QImage picture;
    // The whole picture's size when `picture` is all of it (it is smaller
    // than side x side); else invalid.
    QSize imageSize;
    bool undecodable = false;
};
bool MakeThumbnail(const QString& fileName, platform::Bitmap32& thumbnail, int width, int height,
                   const platform::Bitmap32* unreadable = nullptr,
                   const std::atomic<bool>* cancel = nullptr, CachePicture* forCache = nullptr);

// The part of MakeThumbnail that follows the decoding: `picture`, upright,
// fitted without enlarging into the room the shadow leaves in width x
// height, given the drop shadow and centred on a transparent `thumbnail`.
// `picture` is used up. Raises when memory runs out.
void FrameThumbnail(platform::Bitmap32& picture, platform::Bitmap32& thumbnail, int width,
                    int height);

// The "?" placeholder of an unreadable picture, width x height: a large
// silver question mark centred on transparent pixels. Draws text, so it is
// best made once on the GUI thread and handed to the workers.
platform::Bitmap32 MakeUnreadablePlaceholder(int width, int height);

// Clears `bitmap` (keeping its size) and writes `caption` centred on it in
// bold Tahoma at `fontSize` points (at 96 dots an inch), a translucent dark
// grey; the size goes down a point at a time until the caption is narrower
// than the bitmap less 4 pixels (but not below 1 point). False on error.
bool DrawPlaceholderText(platform::Bitmap32& bitmap, const QString& caption, int fontSize);

} // namespace imaging
