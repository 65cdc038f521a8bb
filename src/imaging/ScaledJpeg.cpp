#include "ScaledJpeg.h"

#include "FreeImageLoader.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace imaging {

namespace {

// More scans than any encoder writes: a file with more is made to keep a
// progressive decoder busy.
constexpr int kMaxScans = 1000;

struct ErrorManager
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings (damaged data the decoder gets past) are not printed.
void outputMessage(j_common_ptr) {}

struct Progress
{
    jpeg_progress_mgr pub;
    const std::atomic<bool>* cancel = nullptr;
};

// Called by libjpeg every few rows: gives up on files with too many scans
// and when the caller cancels.
void watchProgress(j_common_ptr cinfo)
{
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    const auto* progress = reinterpret_cast<const Progress*>(cinfo->progress);
    if (d->input_scan_number > kMaxScans ||
        (progress->cancel && progress->cancel->load(std::memory_order_relaxed)))
        errorExit(cinfo);
}

// Everything the decoding touches lives here, outside the frame that calls
// setjmp, so that a jump out of libjpeg leaves nothing half-known.
struct Job
{
    jpeg_decompress_struct cinfo{};
    ErrorManager error{};
    Progress progress{};
    platform::PixelBuffer pixels;
    // The stream without the scans the chosen scale does not read.
    QByteArray thinned;
    bool created = false;

    ~Job()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

std::uint16_t bigEndian16(const unsigned char* p)
{
    return std::uint16_t(p[0] << 8 | p[1]);
}

} // namespace

std::optional<QByteArray> WithoutScans(QByteArrayView jpeg, const std::vector<int>& components)
{
    const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
    const qsizetype size = jpeg.size();
    if (!looksLikeJpeg(jpeg))
        return std::nullopt;
    QByteArray out;
    out.reserve(size);
    out.append(jpeg.first(2));
    bool dropped = false;
    qsizetype pos = 2;
    for (;;) {
        // A marker, after any fill bytes.
        if (pos >= size || data[pos] != 0xFF)
            return std::nullopt;
        while (pos < size && data[pos] == 0xFF)
            ++pos;
        if (pos >= size)
            return std::nullopt;
        const unsigned char marker = data[pos++];
        if (marker == 0xD9)
            break;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            return std::nullopt;
        if (size - pos < 2)
            return std::nullopt;
        const qsizetype length = bigEndian16(data + pos);
        if (length < 2 || size - pos < length)
            return std::nullopt;
        const qsizetype segmentStart = pos - 2;
        qsizetype end = pos + length;
        bool keep = true;
        if (marker == 0xDA) {
            // Ns, Ns x (Cs, Td:Ta), Ss, Se, Ah:Al.
            const int count = data[pos + 2];
            if (length != 6 + 2 * count)
                return std::nullopt;
            const int spectralStart = data[pos + 3 + 2 * count];
            if (count == 1 && spectralStart > 0)
                keep = std::find(components.begin(), components.end(), int(data[pos + 3])) ==
                       components.end();
            // The entropy-coded data runs to the next marker that is neither
            // a stuffed 0xFF nor a restart marker.
            for (;;) {
                const void* ff = std::memchr(data + end, 0xFF, std::size_t(size - end));
                if (!ff) {
                    end = size;
                    break;
                }
                end = static_cast<const unsigned char*>(ff) - data;
                if (end + 1 >= size) {
                    end = size;
                    break;
                }
                const unsigned char next = data[end + 1];
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                    end += next == 0xFF ? 1 : 2;
                    continue;
                }
                break;
            }
        }
        if (keep)
            out.append(jpeg.sliced(segmentStart, end - segmentStart));
        else
            dropped = true;
        pos = end;
        if (pos >= size)
            break;
    }
    if (!dropped)
        return std::nullopt;
    out.append("\xFF\xD9", 2);
    return out;
}

namespace {

bool takenColourSpace(J_COLOR_SPACE space)
{
    return space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB;
}

// The scale the stored picture is decoded at, as libjpeg's numerator over
// denominator; a numerator of 0 declines the picture. The decoded picture
// must cover `cover`, else the decoding is declined too.
struct Scale
{
    unsigned int num = 1;
    unsigned int denom = 1;
    QSize cover;
};
using ScaleChoice = std::function<Scale(QSize stored)>;

// False when libjpeg gave up or the picture is not one this path takes.
// Allocates job.pixels only after the header has been checked.
bool run(Job& job, const unsigned char* data, unsigned long size, const ScaleChoice& chooseScale,
         bool allScans)
{
    jpeg_decompress_struct& cinfo = job.cinfo;
    cinfo.err = jpeg_std_error(&job.error.pub);
    job.error.pub.error_exit = errorExit;
    job.error.pub.output_message = outputMessage;
    if (setjmp(job.error.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    job.created = true;
    // Without a backing store, libjpeg fails where it would need more.
    cinfo.mem->max_memory_to_use = long(platform::kMaxBitmapBytes);
    job.progress.pub.progress_monitor = watchProgress;
    cinfo.progress = &job.progress.pub;
    jpeg_mem_src(&cinfo, data, size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
        !takenColourSpace(cinfo.jpeg_color_space) || cinfo.data_precision != 8)
        return false;

    const Scale scale = chooseScale(QSize(int(cinfo.image_width), int(cinfo.image_height)));
    if (scale.num == 0)
        return false;
    cinfo.scale_num = scale.num;
    cinfo.scale_denom = scale.denom;
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&cinfo);

    // A progressive JPEG keeps the coefficients of each component in scans
    // of their own: the AC scans of a component that is decoded at one
    // pixel a block (its DC coefficient alone) are left out unread, which
    // makes such a file several times faster at 1/8 scale. The pixels are
    // those of the whole stream, as long as nothing guesses the missing
    // coefficients.
    if (cinfo.progressive_mode && !allScans) {
        std::vector<int> dcOnly;
        for (int ci = 0; ci < cinfo.num_components; ++ci)
            if (cinfo.comp_info[ci].DCT_scaled_size == 1)
                dcOnly.push_back(cinfo.comp_info[ci].component_id);
        std::optional<QByteArray> thinned;
        if (!dcOnly.empty())
            thinned = WithoutScans(QByteArrayView(data, qsizetype(size)), dcOnly);
        if (thinned) {
            job.thinned = std::move(*thinned);
            jpeg_abort_decompress(&cinfo);
            jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(job.thinned.constData()),
                         (unsigned long)(job.thinned.size()));
            if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || !cinfo.progressive_mode)
                return false;
            cinfo.scale_num = scale.num;
            cinfo.scale_denom = scale.denom;
            cinfo.out_color_space = JCS_EXT_BGRA;
            cinfo.do_block_smoothing = FALSE;
            jpeg_calc_output_dimensions(&cinfo);
        }
    }

    const int w = int(cinfo.output_width);
    const int h = int(cinfo.output_height);
    if (w <= 0 || h <= 0 || !platform::fitsBitmapLimit(w, h) || cinfo.output_components != 4 ||
        w < scale.cover.width() || h < scale.cover.height())
        return false;
    job.pixels = platform::PixelBuffer::allocate(w, h, false);

    jpeg_start_decompress(&cinfo);
    if (int(cinfo.output_width) != w || int(cinfo.output_height) != h)
        return false;
    JSAMPROW rows[16];
    const int batch = std::clamp(cinfo.rec_outbuf_height, 1, 16);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int first = int(cinfo.output_scanline);
        const int n = std::min(batch, h - first);
        for (int i = 0; i < n; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(job.pixels.data() + std::size_t(first + i) * w);
        if (jpeg_read_scanlines(&cinfo, rows, JDIMENSION(n)) == 0)
            return false;
    }
    // Trailing damage after the last row does not spoil the picture.
    jpeg_abort_decompress(&cinfo);
    return true;
}

} // namespace

bool looksLikeJpeg(QByteArrayView bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 &&
           uchar(bytes[2]) == 0xFF;
}

namespace {

std::optional<platform::PixelBuffer> decode(QByteArrayView bytes, const ScaleChoice& chooseScale,
                                            bool allScans, const std::atomic<bool>* cancel)
{
    if (!looksLikeJpeg(bytes))
        return std::nullopt;
    try {
        Job job;
        job.progress.cancel = cancel;
        if (!run(job, reinterpret_cast<const unsigned char*>(bytes.data()),
                 (unsigned long)(bytes.size()), chooseScale, allScans))
            return std::nullopt;
        return std::move(job.pixels);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// ceil(side * n / 8), the size libjpeg gives a side decoded at n/8.
std::int64_t eighths(int side, int n)
{
    return (std::int64_t(side) * n + 7) / 8;
}

} // namespace

int coveringEighths(QSize stored, QSize needed)
{
    if (stored.isEmpty() || needed.isEmpty())
        return 8;
    for (int n = 1; n < 8; ++n)
        if (eighths(stored.width(), n) >= needed.width() &&
            eighths(stored.height(), n) >= needed.height())
            return n;
    return 8;
}

std::optional<platform::PixelBuffer> DecodeJpegScaled(QByteArrayView bytes, int sizeHint,
                                                      bool allScans,
                                                      const std::atomic<bool>* cancel)
{
    sizeHint = std::max(0, sizeHint);
    return decode(
        bytes,
        [sizeHint](QSize stored) {
            return Scale{1, unsigned(jpegScaleDenominator(stored, sizeHint))};
        },
        allScans, cancel);
}

std::optional<platform::PixelBuffer> DecodeJpegCovering(QByteArrayView bytes,
                                                        const std::function<QSize(QSize)>& needed,
                                                        const std::atomic<bool>* cancel)
{
    return decode(
        bytes,
        [&](QSize stored) {
            const QSize cover = needed(stored);
            const int n = coveringEighths(stored, cover);
            if (cover.isEmpty() || n >= 8)
                return Scale{0, 8, cover};
            return Scale{unsigned(n), 8, cover};
        },
        false, cancel);
}

std::optional<QByteArray> ReadJpegFile(const QString& fileName, qint64 maxBytes)
{
    const std::unique_ptr<QFile> file = platform::openRegularFile(fileName);
    if (!file || file->size() > maxBytes)
        return std::nullopt;
    char head[3];
    if (file->peek(head, 3) != 3 || !looksLikeJpeg(QByteArrayView(head, 3)))
        return std::nullopt;
    QByteArray bytes = file->read(std::min(file->size(), maxBytes) + 1);
    if (file->error() != QFileDevice::NoError || bytes.size() > maxBytes || !looksLikeJpeg(bytes))
        return std::nullopt;
    return bytes;
}

} // namespace imaging
