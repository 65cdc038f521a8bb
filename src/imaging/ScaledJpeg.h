#pragma once

#include "platform/bitmap32/PixelBuffer.h"

#include <QByteArrayView>
#include <QString>
#include <QSize>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace imaging {

// Whether `bytes` start as a JPEG does (a start-of-image marker followed by
// another marker).
bool looksLikeJpeg(QByteArrayView bytes);

// A JPEG decoded by libjpeg straight into 32-bit opaque pixels, rows
// top-down, at the smallest scale the DCT offers (1/8, 1/4, 1/2 or 1) whose
// longer side still covers `sizeHint` pixels, as jpegDecodedSize() gives it;
// a sizeHint of 0 decodes at full scale. Greyscale and colour JPEGs are
// taken. Nothing (no exception) for bytes this decoder does not take: not a
// JPEG, CMYK or other unusual colour spaces, precisions other than 8 bits,
// data damaged before the first row, a decoded picture beyond
// platform::kMaxBitmapBytes, or a decoder that would need more memory than
// that on the way. The caller then has the general loader try. Of a
// progressive JPEG only the scans that the scale reads are decoded, unless
// `allScans`; the pixels are the same either way. Setting `cancel` (from any
// thread) makes a decoding under way give up within a few rows.
std::optional<platform::PixelBuffer> DecodeJpegScaled(QByteArrayView bytes, int sizeHint,
                                                      bool allScans = false,
                                                      const std::atomic<bool>* cancel = nullptr);

// The smallest n from 1 to 7 for which the stored picture decoded at n/8
// (each side rounded up, as libjpeg does) covers `needed` in both
// directions; 8 when none does or either size is empty.
int coveringEighths(QSize stored, QSize needed);

// The decoding of DecodeJpegScaled() at the scale coveringEighths() gives
// for the size `needed` asks for, given the stored size once the header is
// read. Nothing, besides all that DecodeJpegScaled() declines, when
// `needed` gives an empty size (the picture is refused) or only the full
// scale covers it: the general loader is as quick there.
std::optional<platform::PixelBuffer> DecodeJpegCovering(QByteArrayView bytes,
                                                        const std::function<QSize(QSize)>& needed,
                                                        const std::atomic<bool>* cancel = nullptr);

// The JPEG stream without its AC scans (spectral start above 0, one
// component) of the components with the given ids, ended by an
// end-of-image marker; nothing when no scan was left out or the marker
// structure cannot be followed.
std::optional<QByteArray> WithoutScans(QByteArrayView jpeg, const std::vector<int>& components);

// The whole of a regular file of at most `maxBytes` bytes when it starts as
// a JPEG does; nothing otherwise (also for folders, FIFOs and devices, which
// are not waited for).
std::optional<QByteArray> ReadJpegFile(const QString& fileName, qint64 maxBytes);

} // namespace imaging
