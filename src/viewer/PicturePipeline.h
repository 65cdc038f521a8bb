#pragma once

#include "platform/bitmap32/Bitmap32.h"
#include "platform/bitmap32/Transforms.h"
#include "viewer/Watermark.h"

#include <QSize>
#include <QString>
#include <optional>

namespace viewer {

// Turns a still picture file into a display-ready bitmap of exactly
// `target` size: decoded by the decoders of imaging::decoderChain(), turned
// upright (imaging::orientationToApply), letterboxed, and watermarked with GetPhotoName of
// the file when `watermark` is given. A JPEG is decoded at the smallest DCT
// scale (n/8) that still covers the size it is fitted to, which gives the
// same picture sooner. nullopt when the file is missing or no decoder can
// decode it, or `target` is empty; never throws. Runs on any thread;
// touches no window.
std::optional<platform::Bitmap32> preparePicture(const QString& fileName, QSize target,
                                                 const WatermarkSettings* watermark);

using platform::applyExifOrientation;

} // namespace viewer
