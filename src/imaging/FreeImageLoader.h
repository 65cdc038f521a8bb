#pragma once

#include "platform/bitmap32/Bitmap32.h"

#include <QSize>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace imaging {

// FreeImage format identifiers the loader sets or tests; -1 means none.
inline constexpr int FIF_UNKNOWN = -1;
inline constexpr int FIF_JPEG = 2;
inline constexpr int FIF_MNG = 6;
inline constexpr int FIF_PCD = 9;
inline constexpr int FIF_TARGA = 17;
inline constexpr int FIF_WBMP = 19;
inline constexpr int FIF_CUT = 21;

// The file name under which the decoder library is looked for.
inline constexpr const char* kFreeImageLibraryName = "libfreeimage.so.3";

// Binds the FreeImage library at run time: `fileName` (by default the
// system's FreeImage) is looked for in the executable's folder first, then
// by the system's search; a name with a slash is taken as a path. True only
// when the library loaded and every entry point the loader needs was found;
// binding again replaces the earlier binding. Call before the threads that
// decode exist.
bool LoadFreeImageLibrary();
bool LoadFreeImageLibrary(const QString& fileName);
// Releases the library; true when one was loaded and is released now.
bool UnloadFreeImageLibrary();
// True while the library is loaded and completely bound.
bool FreeImageLoaded();

// The FreeImage format of a file: from its content, else from its
// extension, else from the loader's own table (.tga and .targa Targa, .mng,
// .pcd, .wbmp, .cut). Icons and animated cursors (.ico, .ani) always give -1,
// as does any file when FreeImage is not loaded. Extensions are compared
// without regard to case.
int GetFreeImageFileType(const QString& fileName);

// Decodes a picture file into `bitmap` as 32-bit pixels, rows top-down.
// 32-bit pictures keep their alpha; other 8-bit-per-channel pictures come
// out opaque; 16-bit-per-channel pictures with alpha keep it. A JPEG with a
// sizeHint other than 0 may decode at a reduced scale that still covers
// sizeHint pixels; fullWidth and fullHeight then give the picture's
// undecoded size (the decoded size when the decoder does not report it), in
// every other case the decoded size. On success the bitmap, format,
// fullWidth and fullHeight are written and the result is true. On failure
// (FreeImage not loaded, format unknown, damaged file, picture whose 32-bit
// buffer would exceed platform::kMaxBitmapBytes) nothing is written and the
// result is false; no exception leaves.
bool LoadImageToBitmap32(const QString& fileName, platform::Bitmap32& bitmap, int& format,
                         int& fullWidth, int& fullHeight, int sizeHint);

// How many pictures FreeImage was asked to decode with their pixels, since
// the process started (any thread).
std::uint64_t FreeImagePixelLoads();

// LoadImageToBitmap32 at full scale, without the size outputs.
bool LoadImageToBitmap(const QString& fileName, platform::Bitmap32& bitmap);

// Decodes a picture held in memory (its format from its content alone, so
// icon data is accepted) into `bitmap`, as LoadImageToBitmap32 does.
bool LoadImageFromMemoryToBitmap32(const void* data, std::size_t size, platform::Bitmap32& bitmap,
                                   int sizeHint);

// Format, size and bits per pixel of a picture file: from its header where
// the format's reader can read the header alone, else decoded at the reduced
// scale that sizeHint allows for JPEG (for such a JPEG the size is the full
// one). False, with nothing written, when the file cannot be read.
bool GetImageInfo(const QString& fileName, int& format, int& width, int& height, int& bitsPerPixel,
                  int sizeHint);

// The size a JPEG of `full` size decodes to with `sizeHint`: the largest
// scale down by 2, 4 or 8 that keeps the longer side at sizeHint or more.
QSize jpegDecodedSize(QSize full, int sizeHint);
// The scale down (1, 2, 4 or 8) of that size.
int jpegScaleDenominator(QSize full, int sizeHint);

} // namespace imaging
