#pragma once

#include "platform/bitmap32/Bitmap32.h"

#include <QSize>
#include <QString>
#include <optional>

namespace imaging {

// A toolbar picture for an image list of `listSize` pictures. The picture
// `resourceName` is one of the program's icon resources by name ("07PLAY"
// reads ":/icons/07PLAY.png"), or any resource path or file path; it is decoded with its alpha at
// its own size, through FreeImage when it is loaded and through the platform's decoders otherwise,
// and resampled with Lanczos to exactly listSize. A picture that cannot be read or decoded gives a
// fully transparent picture of listSize, so that the positions of the pictures after it in the list
// stay the same. nullopt only when memory runs out; the caller then appends nothing.
std::optional<platform::Bitmap32> LoadButtonIcon(const QString& resourceName, QSize listSize);

} // namespace imaging
