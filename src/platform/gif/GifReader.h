#pragma once

#include "platform/bitmap32/Bitmap32.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::gif {

// What happens to a frame's area before the next frame is drawn.
enum class Disposal
{
    Unspecified = 0,       // as Keep
    Keep = 1,              // the frame stays
    RestoreBackground = 2, // its rectangle becomes transparent
    RestorePrevious = 3,   // its rectangle goes back to what was there before it
};

// One frame as the file describes it.
struct FrameInfo
{
    QRect rect;              // on the logical screen, as stored (may reach outside it)
    bool hasControl = false; // a graphic control extension came before the frame
    int delayHundredths = 0; // from that extension; 0 without one
    Disposal disposal = Disposal::Unspecified;
    int transparentIndex = -1; // palette index drawn as transparent; -1 for none
};

// One decoded frame: its description and its own pixels, the part of
// info.rect that lies on the logical screen (`area`), transparent pixels 0.
struct Frame
{
    FrameInfo info;
    QRect area;
    Bitmap32 pixels; // area.size(); empty when the frame lies off the screen
};

// One frame as read but not yet decompressed: all decodeRaw() needs, so
// that frames can be decompressed on several threads at once.
struct RawFrame
{
    FrameInfo info;
    QSize screen;
    bool interlace = false;
    int codeSize = 0;
    std::vector<std::uint8_t> code; // the compressed data, blocks joined
    Color32 palette[256] = {};      // the frame's colours, transparency applied
};

// Reads a GIF frame by frame, in file order, from a file or from memory.
// Frames are decoded one at a time, so memory stays at one frame whatever
// the number of frames. Damaged input never makes it read outside its
// input: a frame whose data is cut short or does not decode is an error,
// and the reader stops there.
//
// Limits, so that a hostile header cannot exhaust memory or time: the
// logical screen and every frame must fit kMaxBitmapBytes as 32-bit pixels,
// and at most kMaxFrames frames are read.
class GifReader
{
public:
    static constexpr int kMaxFrames = 100000;

    // nullptr when the file cannot be opened, is not a GIF or breaks the
    // limits above.
    static std::unique_ptr<GifReader> openFile(const QString& fileName);
    // Reads from `size` bytes at `data`, which must outlive the reader.
    static std::unique_ptr<GifReader> openMemory(const std::uint8_t* data, std::size_t size);
    ~GifReader();
    GifReader(const GifReader&) = delete;
    GifReader& operator=(const GifReader&) = delete;

    // The logical screen.
    QSize screenSize() const;

    enum class Result
    {
        Frame, // `frame` holds the next frame
        End,   // the trailer, or the end of the data after a whole frame
        Error, // damaged data; nothing further can be read
    };
    // Reads and decodes the next frame. With `frame` null the pixels are
    // decoded and checked but not kept. Throws std::bad_alloc only when
    // memory runs out within the limits.
    Result next(Frame* frame);
    // Like next() but does not decompress the pixels; `info` only.
    Result skip(FrameInfo& info);
    // Like next() but leaves the decompression to decodeRaw().
    Result readRaw(RawFrame& raw);
    // Decompresses a frame that readRaw() gave into `frame` (with `frame`
    // null: only checks it decodes); `indices` receives its palette
    // indices, rows in file order. False for damaged data. Touches nothing
    // else: safe on any thread.
    static bool decodeRaw(const RawFrame& raw, Frame* frame, std::vector<std::uint8_t>& indices);

    // Frames read so far.
    int framesRead() const { return m_framesRead; }

    struct Source; // where the bytes come from

private:
    explicit GifReader(std::unique_ptr<Source> source);
    bool open();
    Result readUpToImage(FrameInfo& info);
    bool readCode(const FrameInfo& info, RawFrame& raw);

    std::unique_ptr<Source> m_source;
    void* m_gif = nullptr; // GifFileType
    int m_framesRead = 0;
    bool m_failed = false;
    RawFrame m_raw;                      // next()'s frame before decoding
    std::vector<std::uint8_t> m_indices; // next()'s palette indices
};

// The part of `raw`'s frame that lies on its logical screen.
inline QRect areaOnScreen(const RawFrame& raw)
{
    return raw.info.rect.intersected(QRect(QPoint(0, 0), raw.screen));
}

// Calls paint(y, row) for every row of `raw`'s frame that lies on the
// screen, in file order: y on the screen, row its areaOnScreen().width()
// palette indices from the left of that area. `indices` are the frame's, as
// decodeRaw() decoded them.
template <typename Paint>
void forEachRowOnScreen(const RawFrame& raw, const std::uint8_t* indices, Paint&& paint)
{
    const QRect rect = raw.info.rect;
    const QRect area = areaOnScreen(raw);
    if (area.isEmpty())
        return;
    // Rows in file order: four passes for an interlaced frame, else one.
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    const int passes = raw.interlace ? 4 : 1;
    const std::uint8_t* line = indices + (area.left() - rect.left());
    for (int pass = 0; pass < passes; ++pass) {
        const int step = passes == 1 ? 1 : kStep[pass];
        for (int row = passes == 1 ? 0 : kStart[pass]; row < rect.height();
             row += step, line += rect.width()) {
            const int y = rect.top() + row;
            if (y >= area.top() && y <= area.bottom())
                paint(y, line);
        }
    }
}

// Number of frames that decode completely, from the start of the file,
// counting no further than `upTo`; 0 when it is no GIF or cannot be read.
int countDecodableFrames(const QString& fileName, int upTo = GifReader::kMaxFrames);

} // namespace platform::gif
