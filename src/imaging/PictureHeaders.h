#pragma once

#include <QByteArrayView>
#include <QSize>
#include <optional>

namespace imaging {

// What a picture file declares before any pixel is decoded: its size and the
// bits per pixel of the buffer the decoder fills.
struct DeclaredPicture
{
    QSize size;
    int bitsPerPixel = 0;
};

// FreeImage can read these formats' headers only by decoding the picture, and
// Qt cannot read them at all: IFF, Multiple Network Graphics, DDS, SGI,
// JPEG 2000 (codestream and JP2) and PICT. Their size is read here from a few
// fixed fields, so that a hostile header cannot make the decoder allocate what
// it claims; a picture of them whose header is not understood is not decoded.
bool needsOwnHeaderReader(int format);

// Reads the header of a picture of FreeImage format `format` from `head`, the
// file's first bytes (kHeadBytes of them suffice). Nullopt when the format is
// not one of those above, or the header is damaged or declares no size.
std::optional<DeclaredPicture> readPictureHeader(int format, QByteArrayView head);

inline constexpr qsizetype kHeadBytes = 64 * 1024;

} // namespace imaging
