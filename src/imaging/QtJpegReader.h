#pragma once

#include "platform/bitmap32/Bitmap32.h"

#include <QSize>
#include <QString>
#include <functional>

class QIODevice;

namespace imaging {

// The largest JPEG reduction (2, 4 or 8) whose decoded picture still covers
// `needed` in both directions, or 1 when none does. Only reductions that
// divide both sides exactly are taken: for those Qt's reader asks libjpeg
// for exactly that scale and hands the result over unchanged, while any
// other requested size makes it decode larger and scale again.
int jpegReduction(QSize stored, QSize needed);

// Decodes a JPEG file with Qt's reader at jpegReduction(stored,
// needed(stored)), straight into the bitmap's pixels when the reader
// delivers 32-bit RGB. False, with the bitmap untouched, when the file is no
// JPEG, its size is unknown or beyond the bitmap limit, or the reader fails.
bool ReadJpegReduced(const QString& fileName, const std::function<QSize(QSize)>& needed,
                     platform::Bitmap32& bitmap);
// The same from an open device (a JPEG read into memory already).
bool ReadJpegReduced(QIODevice* device, const std::function<QSize(QSize)>& needed,
                     platform::Bitmap32& bitmap);

} // namespace imaging
