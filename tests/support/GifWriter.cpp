/*
 * Builds GIF files in memory for tests with giflib: encodeGif opens an encoder whose output
 * callback appends to a QByteArray, then writes the logical screen with a global palette. For each
 * frame it writes an optional graphic control extension, an image descriptor with an optional
 * local palette, and then the frame's rows. Once any step fails, nothing more is written, but the
 * encoder is still closed and the result is empty.
 */
#include "GifWriter.h"

#include <gif_lib.h>

namespace testsupport {

namespace {

// Output callback for EGifOpen: UserData is the QByteArray passed there, and returning the full
// length reports every byte as written.
int appendBytes(GifFileType* gif, const GifByteType* bytes, int length)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), length);
    return length;
}

ColorMapObject* makeMap(const std::vector<QRgb>& palette)
{
    // Colour map sizes must be powers of two. The size grows from 2 until it holds the palette,
    // capped at 256, so 5 colours give 8 entries with the spare ones black, and colours past 256
    // are dropped.
    int size = 2;
    while (size < int(palette.size()) && size < 256)
        size *= 2;
    std::vector<GifColorType> colors(std::size_t(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size() && i < colors.size(); ++i)
        colors[i] = {GifByteType(qRed(palette[i])), GifByteType(qGreen(palette[i])),
                     GifByteType(qBlue(palette[i]))};
    return GifMakeMapObject(size, colors.data());
}

} // namespace

GifFrameSpec solidGifFrame(const QRect& rect, std::uint8_t index)
{
    GifFrameSpec f;
    f.rect = rect;
    f.indices.assign(std::size_t(rect.width()) * std::size_t(rect.height()), index);
    return f;
}

QByteArray encodeGif(QSize screen, const std::vector<QRgb>& palette,
                     const std::vector<GifFrameSpec>& frames)
{
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, appendBytes, &error);
    if (!gif)
        return {};
    // Selects GIF89, which the graphic control extensions need.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = makeMap(palette);
    bool ok = EGifPutScreenDesc(gif, screen.width(), screen.height(), 8, 0, global) == GIF_OK;
    GifFreeMapObject(global);
    for (const GifFrameSpec& f : frames) {
        if (!ok)
            break;
        if (f.control) {
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = f.disposal;
            gcb.DelayTime = f.delayHundredths;
            gcb.TransparentColor = f.transparentIndex;
            GifByteType ext[4];
            const size_t n = EGifGCBToExtension(&gcb, ext);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_OK;
        }
        ColorMapObject* local = f.localPalette.empty() ? nullptr : makeMap(f.localPalette);
        ok = ok && EGifPutImageDesc(gif, f.rect.x(), f.rect.y(), f.rect.width(), f.rect.height(),
                                    f.interlace, local) == GIF_OK;
        if (local)
            GifFreeMapObject(local);
        const int w = f.rect.width();
        const int h = f.rect.height();
        std::vector<int> rows;
        if (f.interlace) {
            // Interlaced rows go out in the four GIF passes: every 8th row from 0, every 8th from
            // 4, every 4th from 2, then every 2nd from 1. A 5-row frame is written as rows 0, 4,
            // 2, 1, 3.
            const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = start[p]; y < h; y += step[p])
                    rows.push_back(y);
        } else {
            for (int y = 0; y < h; ++y)
                rows.push_back(y);
        }
        for (int y : rows) {
            if (!ok)
                break;
            std::vector<GifPixelType> line(f.indices.begin() + std::ptrdiff_t(y) * w,
                                           f.indices.begin() + std::ptrdiff_t(y + 1) * w);
            ok = EGifPutLine(gif, line.data(), w) == GIF_OK;
        }
    }
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    return ok ? out : QByteArray();
}

} // namespace testsupport
