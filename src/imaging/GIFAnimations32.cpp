#include "GIFAnimations32.h"

#include "GR32_Resampler.h"
#include "GR32_Shadow.h"
#include "platform/bitmap32/ImageFileLoader.h"
#include "platform/gif/GifComposer.h"

#include <QFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace imaging {

namespace {

using platform::Bitmap32;
using platform::gif::Disposal;
using platform::gif::FrameInfo;
using platform::gif::GifComposer;
using platform::gif::GifReader;
using platform::gif::RawFrame;

// The thumbnail drop shadow.
constexpr int kShadowOffset = 2;
constexpr double kShadowRadius = 13.0;
constexpr int kShadowOpacity = 164;
constexpr int kLanczos = 8;
// Frames decompressed together: enough to keep two threads busy and to
// start them seldom (16 measured faster than 8 on 56 frames of 400 x 300,
// 64 no faster), few enough that their palette indices, one byte a pixel,
// stay small beside the pictures.
constexpr int kBatch = 16;
// A file up to this size is read into memory before its frames are.
constexpr qint64 kReadWholeBytes = 64 * 1024 * 1024;

// How every picture of one list is made from the decoded frames.
struct PictureRecipe
{
    QSize screen;
    bool separate = false; // each frame on its own instead of composed
    int width = 0;         // the box the pictures are fitted to
    int height = 0;
    bool strict = false;
    bool shadow = false;

    // The picture after the frame of `raw` and `indices` was read (and,
    // composing, drawn on `composer`).
    Bitmap32 make(const RawFrame& raw, const std::uint8_t* indices,
                  const GifComposer* composer) const
    {
        if (!separate && !composer)
            return composeOn(nullptr, raw, indices); // standsAlone()
        Bitmap32 alone;
        if (separate)
            alone = platform::gif::framePicture(raw, indices);
        const Bitmap32& source = separate ? alone : composer->canvas();
        Bitmap32 picture;
        if (strict || source.width() > width || source.height() > height) {
            if (!ResizeBitmap32(source, width, height, picture, true, true, strict, kLanczos, 0))
                throw std::bad_alloc();
        } else if (separate) {
            picture = std::move(alone);
        } else {
            picture.assign(source);
        }
        if (shadow)
            DropShadow(&picture, kShadowOffset, kShadowOffset, true, kShadowRadius, kShadowOpacity,
                       0);
        return picture;
    }

    // True when each composed picture is the canvas as it stands, neither
    // fitted nor shadowed: then the picture before it can serve as canvas.
    bool picturesAreCanvas() const
    {
        return !separate && !strict && !shadow && screen.width() <= width &&
               screen.height() <= height;
    }

    // With picturesAreCanvas(): the picture after the frame of `raw` and
    // `indices` is drawn over `previous` (null for the first frame). A frame
    // that covers everything is drawn straight onto fresh memory.
    Bitmap32 composeOn(const Bitmap32* previous, const RawFrame& raw,
                       const std::uint8_t* indices) const
    {
        Bitmap32 picture;
        if (platform::gif::coversScreen(raw))
            picture.backend().initializeSurface(screen.width(), screen.height(), false);
        else if (previous)
            picture.assign(*previous);
        else
            picture.setSize(screen.width(), screen.height());
        platform::gif::drawFrame(picture, raw, indices);
        return picture;
    }

    // True when the picture after the frame of `raw` owes nothing to the
    // frames before it, so that it can be made on any thread with
    // make(raw, indices, nullptr).
    bool standsAlone(const RawFrame& raw) const
    {
        return separate || (picturesAreCanvas() && platform::gif::coversScreen(raw));
    }

    // The size every picture will have.
    QSize pictureSize() const
    {
        int w = width, h = height;
        if (!strict)
            FitSizeKeepAspect(screen.width(), screen.height(), true, w, h);
        if (shadow)
            GetShadowedSize(kShadowOffset, kShadowOffset, true, kShadowRadius, w, h, w, h);
        return {w, h};
    }
};

int delayOf(const FrameInfo& info)
{
    // The file counts hundredths; 0 or no control block means the usual 100 ms.
    return info.hasControl && info.delayHundredths > 0 ? info.delayHundredths * 10 : 100;
}

// Decompresses `raws` into their palette indices on up to two threads;
// returns how many frames from the first on decoded. The picture of a frame
// that stands alone (PictureRecipe::standsAlone) is made there too, into
// `pictures`; the others stay empty. Rethrows a failed allocation.
int decodeBatch(const std::vector<RawFrame>& raws, int count, const PictureRecipe& recipe,
                std::vector<std::vector<std::uint8_t>>& indices, std::vector<Bitmap32>& pictures)
{
    if (indices.size() < std::size_t(count))
        indices.resize(std::size_t(count));
    pictures.clear();
    pictures.resize(std::size_t(count));
    std::vector<char> ok(std::size_t(count), 0);
    std::atomic<int> nextIndex{0};
    std::exception_ptr error;
    std::mutex errorLock;
    const auto work = [&] {
        for (int i; (i = nextIndex++) < count;) {
            try {
                const RawFrame& raw = raws[std::size_t(i)];
                std::vector<std::uint8_t>& frameIndices = indices[std::size_t(i)];
                ok[std::size_t(i)] = GifReader::decodeRaw(raw, nullptr, frameIndices);
                if (ok[std::size_t(i)] && recipe.standsAlone(raw))
                    pictures[std::size_t(i)] = recipe.make(raw, frameIndices.data(), nullptr);
            } catch (...) {
                const std::lock_guard guard(errorLock);
                error = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    const int threads = std::min({QThread::idealThreadCount(), count, 2});
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& t : helpers)
        t.join();
    if (error)
        std::rethrow_exception(error);
    int good = 0;
    while (good < count && ok[std::size_t(good)])
        ++good;
    return good;
}

} // namespace

// Makes the pictures of a streamed list one at a time, reading the file
// from the start again when the animation wraps. While one picture is on
// show the next is made on a worker, so the owner's thread only waits when
// it asks out of order or sooner than the worker could keep up.
class GIFFrameStream
{
public:
    GIFFrameStream(QString fileName, PictureRecipe recipe, int frames)
        : m_fileName(std::move(fileName)), m_recipe(recipe), m_frames(frames)
    {}
    ~GIFFrameStream() { finishAhead(); }

    const Bitmap32& picture(int index)
    {
        if (index == m_currentIndex || index < 0 || index >= m_frames)
            return m_current;
        finishAhead();
        if (m_aheadIndex == index) {
            m_current = std::move(m_ahead);
            m_currentIndex = index;
        } else if (make(index, m_ahead)) {
            m_current = std::move(m_ahead);
            m_currentIndex = index;
        }
        m_aheadIndex = -1;
        const int next = (index + 1) % m_frames;
        m_worker = std::thread([this, next] {
            if (make(next, m_ahead))
                m_aheadIndex = next;
        });
        return m_current;
    }

    std::int64_t workingBytes() const
    {
        const std::int64_t screen =
            std::int64_t(m_recipe.screen.width()) * m_recipe.screen.height() * 4;
        const QSize picture = m_recipe.pictureSize();
        return (m_recipe.separate ? screen : 2 * screen) +
               2 * std::int64_t(picture.width()) * picture.height() * 4;
    }

private:
    void finishAhead()
    {
        if (m_worker.joinable())
            m_worker.join();
    }

    // Makes the picture of frame `index` into `out`; false when the file
    // fails (it is read afresh next time) or memory runs out.
    bool make(int index, Bitmap32& out)
    {
        try {
            if (!m_reader || index < m_nextIndex)
                rewind();
            while (m_nextIndex <= index) {
                const bool wanted = m_nextIndex == index;
                if (m_recipe.separate && !wanted) {
                    FrameInfo info;
                    if (m_reader->skip(info) != GifReader::Result::Frame)
                        return failed();
                } else {
                    if (m_reader->readRaw(m_raw) != GifReader::Result::Frame ||
                        !GifReader::decodeRaw(m_raw, nullptr, m_indices))
                        return failed();
                    if (m_composer)
                        m_composer->draw(m_raw, m_indices.data());
                }
                ++m_nextIndex;
                if (wanted)
                    out = m_recipe.make(m_raw, m_indices.data(), m_composer.get());
            }
            return true;
        } catch (const std::exception&) {
            return failed();
        }
    }

    void rewind()
    {
        m_reader.reset();
        m_nextIndex = 0;
        m_reader = GifReader::openFile(m_fileName);
        if (!m_reader || m_reader->screenSize() != m_recipe.screen)
            throw std::runtime_error("the file changed or went");
        if (!m_recipe.separate) {
            if (!m_composer)
                m_composer = std::make_unique<GifComposer>(m_recipe.screen);
            m_composer->reset();
        }
    }

    bool failed()
    {
        m_reader.reset();
        return false;
    }

    const QString m_fileName;
    const PictureRecipe m_recipe;
    const int m_frames;
    // Touched by the worker while it runs, else by the owner.
    std::unique_ptr<GifReader> m_reader;
    std::unique_ptr<GifComposer> m_composer;
    int m_nextIndex = 0;
    RawFrame m_raw;
    std::vector<std::uint8_t> m_indices;
    Bitmap32 m_ahead;
    int m_aheadIndex = -1;
    std::thread m_worker;
    // The owner's alone.
    Bitmap32 m_current;
    int m_currentIndex = -1;
};

TGIFFramesList::TGIFFramesList() = default;

TGIFFramesList::~TGIFFramesList()
{
    while (!GIFFrames32.empty())
        GIFFrames32.pop_back(); // last to first
}

const Bitmap32& TGIFFramesList::frame(int index)
{
    if (m_stream)
        return m_stream->picture(index);
    if (isPacked())
        return unpackedFrame(index);
    static const Bitmap32 none;
    if (index < 0 || index >= int(GIFFrames32.size()))
        return none;
    return GIFFrames32[std::size_t(index)];
}

std::int64_t TGIFFramesList::pictureBytes() const
{
    if (m_stream)
        return m_stream->workingBytes();
    if (isPacked())
        return packedBytes();
    std::int64_t bytes = 0;
    for (const Bitmap32& b : GIFFrames32)
        bytes += std::int64_t(b.width()) * b.height() * 4;
    return bytes;
}

void TGIFFramesList::PackForThumbnail(int maxFrames)
{
    const int count = frameCount();
    const int kept = std::min(count, std::max(2, maxFrames));
    std::vector<platform::PackedImage> packed;
    TGIFFrameDelays delays;
    packed.reserve(std::size_t(kept));
    delays.reserve(std::size_t(kept));
    // Kept picture j stands for frames [j * count / kept, (j + 1) * count / kept).
    for (int j = 0; j < kept; ++j) {
        const int first = int(std::int64_t(j) * count / kept);
        const int end = int(std::int64_t(j + 1) * count / kept);
        platform::PackedImage picture = isPacked()
                                            ? m_packed[std::size_t(first)]
                                            : platform::PackedImage::pack(frame(first).toQImage());
        if (picture.isNull())
            throw std::runtime_error("a picture of the animation could not be made");
        packed.push_back(std::move(picture));
        std::int64_t delay = 0;
        for (int i = first; i < end; ++i)
            delay += GIFFrameDelays[std::size_t(i)];
        delays.push_back(int(std::min<std::int64_t>(delay, INT_MAX)));
    }
    m_stream.reset();
    while (!GIFFrames32.empty())
        GIFFrames32.pop_back();
    m_packed = std::move(packed);
    if (count > 0)
        CurrentFrameIndex =
            int(std::int64_t(std::clamp(CurrentFrameIndex, 0, count - 1)) * kept / count);
    GIFFrameDelays = std::move(delays);
    m_unpacked = Bitmap32();
    m_unpackedIndex = -1;
}

platform::PackedImage TGIFFramesList::packedFrame(int index) const
{
    if (index < 0 || index >= int(m_packed.size()))
        return {};
    return m_packed[std::size_t(index)];
}

const Bitmap32& TGIFFramesList::unpackedFrame(int index)
{
    if (index >= 0 && index < int(m_packed.size()) && index != m_unpackedIndex &&
        platform::copyQImageToBitmap32(m_packed[std::size_t(index)].unpack(), m_unpacked))
        m_unpackedIndex = index;
    return m_unpacked;
}

std::int64_t TGIFFramesList::packedBytes() const
{
    std::int64_t bytes = 0;
    for (const platform::PackedImage& p : m_packed)
        bytes += std::int64_t(p.byteSize());
    return bytes;
}

int CountGIFFrames(const QString& FileName, int UpTo)
{
    return platform::gif::countDecodableFrames(FileName, UpTo);
}

std::unique_ptr<TGIFFramesList> LoadGIFFramesList(const QString& FileName, int ThumbnailWidth,
                                                  int ThumbnailHeight, bool DrawShadow,
                                                  bool StrictDimensions)
{
    return LoadGIFFramesList(FileName, ThumbnailWidth, ThumbnailHeight, DrawShadow,
                             StrictDimensions, platform::kMaxBitmapBytes);
}

std::unique_ptr<TGIFFramesList> LoadGIFFramesList(const QString& FileName, int ThumbnailWidth,
                                                  int ThumbnailHeight, bool DrawShadow,
                                                  bool StrictDimensions,
                                                  std::int64_t heldBytesLimit)
{
    if (ThumbnailWidth < 1 || ThumbnailHeight < 1)
        throw std::invalid_argument("empty target size");

    // The file is read twice: a file of usual size is read into memory once.
    QByteArray bytes;
    {
        QFile file(FileName);
        if (file.open(QIODevice::ReadOnly) && file.size() <= kReadWholeBytes)
            bytes = file.readAll();
    }
    const auto open = [&] {
        return bytes.isEmpty()
                   ? GifReader::openFile(FileName)
                   : GifReader::openMemory(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                           std::size_t(bytes.size()));
    };

    // First the frame records alone: their number, delays and disposals.
    std::unique_ptr<GifReader> reader = open();
    if (!reader)
        throw std::runtime_error("not a readable GIF");
    std::vector<FrameInfo> infos;
    for (FrameInfo info; reader->skip(info) == GifReader::Result::Frame;)
        infos.push_back(info);
    if (infos.size() < 2)
        return nullptr;

    PictureRecipe recipe;
    recipe.screen = reader->screenSize();
    for (const FrameInfo& info : infos) {
        if (info.hasControl && (info.disposal == Disposal::RestoreBackground ||
                                info.disposal == Disposal::RestorePrevious))
            recipe.separate = true;
    }
    recipe.width = ThumbnailWidth;
    recipe.height = ThumbnailHeight;
    if (DrawShadow) {
        int sw = 0, sh = 0;
        GetShadowedSize(kShadowOffset, kShadowOffset, true, kShadowRadius, ThumbnailWidth,
                        ThumbnailHeight, sw, sh);
        GetShadowedFitSize(kShadowOffset, kShadowOffset, true, kShadowRadius,
                           ThumbnailWidth - (sw - ThumbnailWidth),
                           ThumbnailHeight - (sh - ThumbnailHeight), ThumbnailWidth,
                           ThumbnailHeight, recipe.width, recipe.height);
    }
    recipe.strict = StrictDimensions;
    recipe.shadow = DrawShadow;

    auto list = std::make_unique<TGIFFramesList>();
    list->FileName = FileName;
    list->Width = recipe.screen.width();
    list->Height = recipe.screen.height();

    const std::int64_t pictureBytes =
        std::int64_t(recipe.pictureSize().width()) * recipe.pictureSize().height() * 4;
    reader = open();
    if (!reader)
        throw std::runtime_error("not a readable GIF");
    int decoded = 0;
    if (pictureBytes * std::int64_t(infos.size()) > heldBytesLimit) {
        // Too many to hold: check they decode, then make them when due.
        while (reader->next(nullptr) == GifReader::Result::Frame) {
        }
        decoded = std::min(reader->framesRead(), int(infos.size()));
        list->m_stream = std::make_unique<GIFFrameStream>(FileName, recipe, decoded);
    } else {
        // The pictures, in order, decompressed a few frames at a time on
        // two threads. Damaged data ends the animation there.
        std::unique_ptr<GifComposer> composer;
        if (!recipe.separate && !recipe.picturesAreCanvas())
            composer = std::make_unique<GifComposer>(recipe.screen);
        std::vector<RawFrame> raws(kBatch); // kept, so that their room is reused
        std::vector<std::vector<std::uint8_t>> indices;
        std::vector<Bitmap32> made;
        bool damaged = false;
        while (!damaged && decoded < int(infos.size())) {
            int count = 0;
            while (count < kBatch && decoded + count < int(infos.size())) {
                if (reader->readRaw(raws[std::size_t(count)]) != GifReader::Result::Frame) {
                    damaged = true;
                    break;
                }
                ++count;
            }
            const int good = decodeBatch(raws, count, recipe, indices, made);
            damaged = damaged || good < count;
            for (std::size_t i = 0; i < std::size_t(good); ++i, ++decoded) {
                std::vector<Bitmap32>& pictures = list->GIFFrames32;
                if (recipe.standsAlone(raws[i])) { // made by decodeBatch; needs no composer
                    pictures.push_back(std::move(made[i]));
                    continue;
                }
                if (recipe.picturesAreCanvas()) {
                    pictures.push_back(recipe.composeOn(
                        pictures.empty() ? nullptr : &pictures.back(), raws[i], indices[i].data()));
                    continue;
                }
                if (composer)
                    composer->draw(raws[i], indices[i].data());
                pictures.push_back(recipe.make(raws[i], indices[i].data(), composer.get()));
            }
        }
    }
    if (decoded < 2)
        return nullptr;
    for (int i = 0; i < decoded; ++i)
        list->GIFFrameDelays.push_back(delayOf(infos[std::size_t(i)]));
    return list;
}

std::int64_t gifClockMs()
{
    using namespace std::chrono;
    // One hour on, so that no time reads as 0, "never".
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() + 3600000;
}

bool StepGIFFrames(TGIFFramesList& list, std::int64_t nowMs)
{
    const int count = list.frameCount();
    if (count == 0)
        return false;
    if (list.CurrentFrameIndex < 0 || list.CurrentFrameIndex >= count)
        list.CurrentFrameIndex = 0;
    if (list.LastUpdateTime != 0 &&
        nowMs - list.LastUpdateTime < list.GIFFrameDelays[std::size_t(list.CurrentFrameIndex)])
        return false;
    list.CurrentFrameIndex = (list.CurrentFrameIndex + 1) % count;
    list.LastUpdateTime = nowMs;
    return true;
}

} // namespace imaging
