#pragma once

#include "GIFAnimations32.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace imaging {

// An animated thumbnail keeps at most this many pictures. Longer animations
// keep evenly spaced frames and run as long as before (PackForThumbnail):
// at 160 x 120 that is at most 4.9 MB of pictures unpacked, and mostly a
// fifth of that or less once packed.
inline constexpr int kMaxThumbnailGIFFrames = 64;
// While one animation is decoded, its pictures are held together only up to
// this many bytes; past it (or past kMaxThumbnailGIFFrames frames) they are
// made one at a time and thinned as they come, so that no GIF can make a
// worker hold more.
inline constexpr std::int64_t kThumbnailGIFHeldBytes = std::int64_t(32) * 1024 * 1024;

// Whether a file is one the thumbnail workers test for animation: its name
// ends in ".gif", in any letter case.
bool IsGIFFileName(const QString& fileName);

// The frame list of an animated GIF's thumbnail: every picture exactly
// width x height, fitted and centred with the thumbnail drop shadow, packed
// and thinned to kMaxThumbnailGIFFrames. Null when fewer than 2 frames
// decode (CountGIFFrames). Raises when the file cannot be read as a GIF or memory runs out.
// Touches only what it creates: safe on any thread.
std::unique_ptr<TGIFFramesList> LoadThumbnailGIFFrames(const QString& fileName, int width,
                                                       int height);

} // namespace imaging
