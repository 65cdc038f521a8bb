#pragma once

#include "platform/bitmap32/Bitmap32.h"
#include "platform/widgets/PackedImage.h"

#include <QString>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

namespace imaging {

class GIFFrameStream;

// Display time of each frame in milliseconds.
using TGIFFrameDelays = std::vector<int>;

// An animated GIF decoded ahead: one ready-to-show 32-bit picture and one
// delay per frame, and the animation's position. A list belongs to one
// thread at a time; it carries no lock.
//
// Pictures are normally held, all of them, in memory. A list whose pictures
// would pass platform::kMaxBitmapBytes together is streamed instead: it
// keeps the file open and decodes, composes and fits each picture when
// frame() asks for it, so its memory stays at a few pictures whatever the
// number of frames. Both kinds give the same pictures. A list packed for a
// thumbnail (PackForThumbnail) holds its pictures packed instead.
class TGIFFramesList
{
public:
    TGIFFramesList();
    ~TGIFFramesList();
    TGIFFramesList(const TGIFFramesList&) = delete;
    TGIFFramesList& operator=(const TGIFFramesList&) = delete;

    QString FileName; // the GIF the frames come from
    int Width = 0;    // the GIF's logical screen
    int Height = 0;
    int AnimationSpeed = 100; // a percentage; kept with the list, timing ignores it
    TGIFFrameDelays GIFFrameDelays;
    int CurrentFrameIndex = 0;
    // When the current frame went up, in gifClockMs(); 0 before the first step.
    std::int64_t LastUpdateTime = 0;

    int frameCount() const { return int(GIFFrameDelays.size()); }
    // The picture of frame `index` (0 <= index < frameCount()). A streamed
    // list makes it now (quickly for the frame after the last one asked
    // for); should the file fail it by then, the last picture made stands.
    const platform::Bitmap32& frame(int index);
    bool isStreamed() const { return m_stream != nullptr; }
    // The memory the held pictures take, or a streamed list's working set.
    std::int64_t pictureBytes() const;

    // Makes the list hold at most maxFrames pictures (at least 2), each
    // packed (platform::PackedImage), and nothing else: a list that stays
    // small beside thousands of thumbnails. A longer animation keeps evenly
    // spaced frames, each shown for the frames it stands for, so it runs as
    // long as before. Any thread; raises when memory runs out.
    void PackForThumbnail(int maxFrames);
    bool isPacked() const { return !m_packed.empty(); }
    // The packed picture of frame `index` of a packed list; null otherwise.
    platform::PackedImage packedFrame(int index) const;

private:
    friend std::unique_ptr<TGIFFramesList> LoadGIFFramesList(const QString&, int, int, bool, bool,
                                                             std::int64_t);

    const platform::Bitmap32& unpackedFrame(int index);
    std::int64_t packedBytes() const;

    std::vector<platform::Bitmap32> GIFFrames32;
    std::unique_ptr<GIFFrameStream> m_stream;
    std::vector<platform::PackedImage> m_packed;
    platform::Bitmap32 m_unpacked; // frame() of a packed list
    int m_unpackedIndex = -1;
};

// The number of frames of a GIF file that decode completely, counted from
// the first and no further than UpTo; 0 when it is no GIF, cannot be read
// or claims a logical screen too large to compose. Whether a GIF is animated
// needs UpTo 2 only, which spares decoding the rest of a long animation.
// Never throws. Safe on any thread.
int CountGIFFrames(const QString& FileName, int UpTo = INT_MAX);

// Decodes an animated GIF into a frame list whose pictures fit
// ThumbnailWidth x ThumbnailHeight (Lanczos, proportions kept, small
// pictures not enlarged; with StrictDimensions exactly that size, centred
// on transparent black). With DrawShadow room is left for the thumbnail
// drop shadow and every picture gets it. When any frame restores to the
// background or to the previous picture, each picture is its frame on its
// own; otherwise each picture is the animation composed up to its frame.
// Delays are the file's hundredths x 10, with 100 ms for 0 or none.
//
// Returns nullptr when fewer than 2 frames decode (frames after damaged
// data are dropped). Throws when the file cannot be opened or read as a GIF
// or memory runs out. Touches only what it creates: safe on any thread.
std::unique_ptr<TGIFFramesList> LoadGIFFramesList(const QString& FileName, int ThumbnailWidth,
                                                  int ThumbnailHeight, bool DrawShadow,
                                                  bool StrictDimensions);
// The same, streaming the list when its pictures would pass heldBytesLimit.
std::unique_ptr<TGIFFramesList> LoadGIFFramesList(const QString& FileName, int ThumbnailWidth,
                                                  int ThumbnailHeight, bool DrawShadow,
                                                  bool StrictDimensions,
                                                  std::int64_t heldBytesLimit);

// Milliseconds on a steady clock, never 0; the time base of LastUpdateTime.
std::int64_t gifClockMs();

// Moves `list` to its next frame (wrapping to 0) when the current one has
// been up for its delay at `nowMs`, or at once when none has gone up yet,
// and notes `nowMs` as the time the new frame went up. True when it moved.
bool StepGIFFrames(TGIFFramesList& list, std::int64_t nowMs);

} // namespace imaging
