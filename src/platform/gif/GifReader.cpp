/*
 * Reads GIF frames through giflib's record-level API, feeding it bytes from a file or a memory
 * block through a custom input callback. readUpToImage walks the records to the next image
 * descriptor and gathers the graphic control extension on the way. readCode then copies the
 * palette and joins the compressed sub-blocks into a RawFrame, which the static decodeRaw
 * decompresses with decodeLzw and turns into colours. m_failed latches after any error or the end
 * of the data, so later reads return Error; open must succeed before any read, and each next, skip
 * or readRaw that returns Frame consumes one image.
 */
#include "GifReader.h"

#include "LzwDecoder.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <new>
#include <vector>

namespace platform::gif {

// Where the bytes come from: a file or a block of memory.
struct GifReader::Source
{
    std::FILE* file = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;

    ~Source()
    {
        if (file)
            std::fclose(file);
    }

    int read(GifByteType* buffer, int length)
    {
        if (length <= 0)
            return 0;
        if (file)
            return int(std::fread(buffer, 1, std::size_t(length), file));
        // In memory mode the count is clamped to the bytes left, so pos never passes size, and a
        // count short of length is what giflib sees at the end of the data.
        const std::size_t n = std::min(std::size_t(length), size - pos);
        std::memcpy(buffer, data + pos, n);
        pos += n;
        return int(n);
    }
};

namespace {

GifFileType* asGif(void* p)
{
    return static_cast<GifFileType*>(p);
}

int readFromSource(GifFileType* gif, GifByteType* buffer, int length)
{
    return static_cast<GifReader::Source*>(gif->UserData)->read(buffer, length);
}

bool withinLimits(std::int64_t width, std::int64_t height)
{
    return width > 0 && height > 0 && fitsBitmapLimit(width, height);
}

// Skips the compressed data of the current image, block by block.
bool skipCode(GifFileType* gif)
{
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
        return false;
    // The first block comes from DGifGetCode; DGifGetCodeNext sets block to null after the last
    // one, which ends the loop.
    while (block) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

} // namespace

GifReader::GifReader(std::unique_ptr<Source> source) : m_source(std::move(source)) {}

GifReader::~GifReader()
{
    if (m_gif) {
        int error = 0;
        DGifCloseFile(asGif(m_gif), &error);
    }
}

bool GifReader::open()
{
    int error = 0;
    GifFileType* gif = DGifOpen(m_source.get(), readFromSource, &error);
    if (!gif)
        return false;
    // Stored before the limit check, so the destructor closes the handle even when open reports
    // failure.
    m_gif = gif;
    return withinLimits(gif->SWidth, gif->SHeight);
}

std::unique_ptr<GifReader> GifReader::openFile(const QString& fileName)
{
    auto source = std::make_unique<Source>();
    source->file = std::fopen(QFile::encodeName(fileName).constData(), "rb");
    if (!source->file)
        return nullptr;
    // Built with new because the constructor is private; the reader owns the Source, and the
    // Source closes the file.
    std::unique_ptr<GifReader> reader(new GifReader(std::move(source)));
    return reader->open() ? std::move(reader) : nullptr;
}

std::unique_ptr<GifReader> GifReader::openMemory(const std::uint8_t* data, std::size_t size)
{
    auto source = std::make_unique<Source>();
    source->data = data;
    source->size = data ? size : 0;
    std::unique_ptr<GifReader> reader(new GifReader(std::move(source)));
    return reader->open() ? std::move(reader) : nullptr;
}

QSize GifReader::screenSize() const
{
    return {asGif(m_gif)->SWidth, asGif(m_gif)->SHeight};
}

// Reads records up to and including the next image descriptor, taking the
// graphic control extension that comes before it.
GifReader::Result GifReader::readUpToImage(FrameInfo& info)
{
    if (m_failed)
        return Result::Error;
    if (m_framesRead >= kMaxFrames)
        return Result::End;
    GifFileType* gif = asGif(m_gif);
    // Reset so that a control extension from an earlier frame does not carry over to this one.
    info = FrameInfo{};
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            // Data that ends after a whole frame, without the trailer, ends
            // the animation; anything else is damage.
            m_failed = true;
            return gif->Error == D_GIF_ERR_READ_FAILED ? Result::End : Result::Error;
        }
        switch (type) {
        case IMAGE_DESC_RECORD_TYPE: {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                m_failed = true;
                return Result::Error;
            }
            const GifImageDesc& d = gif->Image;
            info.rect = QRect(d.Left, d.Top, d.Width, d.Height);
            // Negative sides, or a frame over the bitmap limit, stop the reader with Error.
            if (d.Width < 0 || d.Height < 0 || !fitsBitmapLimit(d.Width, d.Height)) {
                m_failed = true;
                return Result::Error;
            }
            return Result::Frame;
        }
        case EXTENSION_RECORD_TYPE: {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
                m_failed = true;
                return Result::Error;
            }
            // block[0] is the sub-block length, and a control extension needs four bytes; disposal
            // modes outside 0..3 become Unspecified.
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
                GraphicsControlBlock gcb{};
                if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) {
                    info.hasControl = true;
                    info.delayHundredths = gcb.DelayTime;
                    info.disposal = gcb.DisposalMode >= 0 && gcb.DisposalMode <= 3
                                        ? Disposal(gcb.DisposalMode)
                                        : Disposal::Unspecified;
                    info.transparentIndex = gcb.TransparentColor;
                }
            }
            // The remaining sub-blocks are read out so that the next record type is taken from the
            // right place.
            while (block) {
                if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                    m_failed = true;
                    return Result::Error;
                }
            }
            break;
        }
        case TERMINATE_RECORD_TYPE:
            m_failed = true; // nothing follows the trailer
            return Result::End;
        default:
            m_failed = true;
            return Result::Error;
        }
    }
}

bool GifReader::readCode(const FrameInfo& info, RawFrame& raw)
{
    GifFileType* gif = asGif(m_gif);
    raw.info = info;
    raw.interlace = gif->Image.Interlace;
    // A frame's local colour table wins over the global one; entries past its count are black.
    const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    for (int i = 0; i < 256; ++i) {
        if (!map)
            raw.palette[i] = color32(i, i, i); // no palette at all: grey levels
        else if (i < map->ColorCount)
            raw.palette[i] = color32(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
        else
            raw.palette[i] = color32(0, 0, 0);
    }
    // The transparent entry becomes 0, so decoded frames carry transparency as 0 without a further
    // test.
    if (info.transparentIndex >= 0 && info.transparentIndex < 256)
        raw.palette[info.transparentIndex] = 0;

    // giflib hands over the compressed data block by block; decodeRaw()
    // decompresses it in one go, several times faster than giflib's
    // line-by-line decoder, and on any thread.
    GifByteType* block = nullptr;
    raw.codeSize = 0;
    if (DGifGetCode(gif, &raw.codeSize, &block) == GIF_ERROR)
        return false;
    raw.code.clear();
    while (block) {
        raw.code.insert(raw.code.end(), block + 1, block + 1 + block[0]);
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return false;
    }
    return true;
}

GifReader::Result GifReader::readRaw(RawFrame& raw)
{
    FrameInfo info;
    const Result r = readUpToImage(info);
    if (r != Result::Frame)
        return r;
    if (!readCode(info, raw)) {
        m_failed = true;
        return Result::Error;
    }
    // The screen size is copied into the frame so that decodeRaw needs nothing from the reader;
    // the count rises only after the code was read.
    raw.screen = screenSize();
    ++m_framesRead;
    return Result::Frame;
}

bool GifReader::decodeRaw(const RawFrame& raw, Frame* frame, std::vector<std::uint8_t>& indices)
{
    const FrameInfo& info = raw.info;
    const QRect area = areaOnScreen(raw);
    if (frame) {
        frame->info = info;
        frame->area = area;
    }
    // Counted over the whole stored rectangle, not only the on-screen area, because the decoded
    // indices cover every row and column of it and forEachRowOnScreen steps by rect.width().
    const std::uint64_t pixelCount = std::uint64_t(std::max(0, info.rect.width())) *
                                     std::uint64_t(std::max(0, info.rect.height()));
    if (pixelCount > 0) {
        // The n-th code of a frame stands for at most n + 1 pixels (and
        // never more than 4096), so a frame that claims more pixels than its
        // data can give is damaged: refused before its room is allocated.
        const std::uint64_t codes = raw.code.size() * 8 / std::uint64_t(raw.codeSize + 1) + 1;
        // With 10 bytes and a code size of 2 there are at most 80 / 3 + 1 = 27 codes, giving a
        // bound of min(110592, 27 * 30 / 2 = 405), so a 20x21 frame of 420 pixels is refused.
        if (pixelCount > std::min(codes * 4096, codes * (codes + 3) / 2))
            return false;
        indices.resize(pixelCount);
        if (!decodeLzw(raw.codeSize, raw.code.data(), raw.code.size(), indices.data(),
                       indices.size()))
            return false;
    } else {
        indices.clear();
    }
    if (!frame)
        return true;
    // Every pixel of the area is written below: no need to clear it.
    if (area.isEmpty())
        frame->pixels.setSize(0, 0);
    else if (frame->pixels.size() != area.size())
        frame->pixels.backend().adoptSurface(
            PixelBuffer::allocate(area.width(), area.height(), false));
    // Rows are visited in file order and mapped to their screen row, and only the columns inside
    // the area are written; frame->pixels kept its buffer when it already had the area's size.
    forEachRowOnScreen(raw, indices.data(), [&](int y, const std::uint8_t* in) {
        Color32* out = frame->pixels.scanLine(y - area.top());
        for (int x = 0; x < area.width(); ++x)
            out[x] = raw.palette[in[x]];
    });
    return true;
}

GifReader::Result GifReader::next(Frame* frame)
{
    const Result r = readRaw(m_raw);
    if (r != Result::Frame)
        return r;
    if (!decodeRaw(m_raw, frame, m_indices)) {
        m_failed = true;
        // readRaw already counted this frame; taking it back keeps framesRead a count of frames
        // that decoded, which is what countDecodableFrames returns.
        --m_framesRead;
        return Result::Error;
    }
    return Result::Frame;
}

GifReader::Result GifReader::skip(FrameInfo& info)
{
    const Result r = readUpToImage(info);
    if (r != Result::Frame)
        return r;
    // The compressed data is only read past, not decompressed, so skip costs no pixel memory.
    if (!skipCode(asGif(m_gif))) {
        m_failed = true;
        return Result::Error;
    }
    ++m_framesRead;
    return Result::Frame;
}

int countDecodableFrames(const QString& fileName, int upTo)
{
    try {
        std::unique_ptr<GifReader> reader = GifReader::openFile(fileName);
        if (!reader)
            return 0;
        // Each next(nullptr) decodes and checks a frame without keeping its pixels; the loop stops
        // at upTo or at the first End or Error.
        while (reader->framesRead() < upTo && reader->next(nullptr) == GifReader::Result::Frame) {
        }
        return reader->framesRead();
    } catch (const std::bad_alloc&) {
        // Running out of memory reports 0, not the number of frames counted so far.
        return 0;
    }
}

} // namespace platform::gif
