// Writes the seed corpus of the GIF fuzz target with giflib: small
// animations with each disposal method, partial frames, local palettes,
// transparency, interlacing, 2-colour and 256-colour code sizes.
//   make_gif_seeds OUTDIR

#include <cstdio>
#include <gif_lib.h>
#include <string>
#include <vector>

namespace {

// One frame of an animation: its rectangle on the logical screen, its disposal method, its
// transparent index (-1 for none), interlacing, and the size of its own palette.
struct Frame
{
    int left, top, width, height;
    int disposal;
    int transparent;
    bool interlace;
    int localColours; // 0: the global palette
};

// Output callback for EGifOpen: writes to the FILE kept in UserData and returns the count written,
// which is short of length on a write error.
int toFile(GifFileType* gif, const GifByteType* bytes, int length)
{
    return int(std::fwrite(bytes, 1, size_t(length), static_cast<std::FILE*>(gif->UserData)));
}

// Fixed colour ramp; with 4 colours entry 1 is (1*255/4, 255-1, 1*7) = (63, 254, 7). Callers pass
// only powers of two, from 2 to 256.
ColorMapObject* palette(int colours)
{
    std::vector<GifColorType> c(static_cast<size_t>(colours));
    for (int i = 0; i < colours; ++i)
        c[size_t(i)] = {GifByteType(i * 255 / colours), GifByteType(255 - i), GifByteType(i * 7)};
    return GifMakeMapObject(colours, c.data());
}

// Writes one GIF; false when the file cannot be opened or any giflib step fails. Once opened, the
// file is closed on every path.
bool write(const std::string& path, int w, int h, int colours, const std::vector<Frame>& frames)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    int error = 0;
    GifFileType* gif = EGifOpen(out, toFile, &error);
    bool ok = gif != nullptr;
    if (ok) {
        EGifSetGifVersion(gif, true);
        ColorMapObject* global = palette(colours);
        ok = EGifPutScreenDesc(gif, w, h, 8, 0, global) == GIF_OK;
        GifFreeMapObject(global);
        int n = 0;
        for (const Frame& f : frames) {
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = f.disposal;
            // Delay in hundredths of a second grows with the frame: 5, 10, 15.
            gcb.DelayTime = 5 * (n + 1);
            gcb.TransparentColor = f.transparent;
            GifByteType ext[4];
            const size_t len = EGifGCBToExtension(&gcb, ext);
            ColorMapObject* local = f.localColours ? palette(f.localColours) : nullptr;
            // Chained with ok, so after a failed step the remaining calls are skipped.
            ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(len), ext) == GIF_OK &&
                 EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local) ==
                     GIF_OK;
            if (local)
                GifFreeMapObject(local);
            // Pixel values must stay below the palette the frame uses, the local one when present.
            const int count = f.localColours ? f.localColours : colours;
            std::vector<GifPixelType> line(static_cast<size_t>(f.width));
            for (int y = 0; ok && y < f.height; ++y) {
                for (int x = 0; x < f.width; ++x)
                    line[size_t(x)] = GifPixelType(((x / 3) ^ (y * 5) ^ n) % count);
                ok = EGifPutLine(gif, line.data(), f.width) == GIF_OK;
            }
            ++n;
        }
        // Closed even after a failure, releasing giflib's handle; a failed close also makes the
        // result false.
        if (EGifCloseFile(gif, &error) != GIF_OK)
            ok = false;
    }
    std::fclose(out);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_gif_seeds OUTDIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;
    // In each file only the middle frame uses the disposal under test, with transparent index 1;
    // the frames around it use disposal 1.
    for (int disposal = 0; disposal <= 3; ++disposal)
        ok = ok && write(dir + "/disposal" + std::to_string(disposal) + ".gif", 16, 12, 4,
                         {{0, 0, 16, 12, 1, -1, false, 0},
                          {4, 3, 6, 5, disposal, 1, false, 0},
                          {8, 6, 8, 6, 1, -1, false, 0}});
    ok = ok && write(dir + "/local-interlaced.gif", 20, 17, 2,
                     {{0, 0, 20, 17, 1, -1, true, 0}, {2, 2, 9, 13, 2, 3, true, 8}});
    ok = ok && write(dir + "/colours256.gif", 40, 30, 256,
                     {{0, 0, 40, 30, 1, -1, false, 0}, {0, 0, 40, 30, 1, 0, false, 0}});
    // The second frame spans (6,6) to (14,14), past the 10x10 screen.
    ok = ok && write(dir + "/outside.gif", 10, 10, 4,
                     {{0, 0, 10, 10, 1, -1, false, 0}, {6, 6, 8, 8, 1, -1, false, 0}});
    return ok ? 0 : 1;
}
