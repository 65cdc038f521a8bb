#include "ScaledJpeg.h"

#include "FreeImageLoader.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <memory>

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

void limitScans(j_common_ptr cinfo)
{
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans)
        errorExit(cinfo);
}

// Everything the decoding touches lives here, outside the frame that calls
// setjmp, so that a jump out of libjpeg leaves nothing half-known.
struct Job
{
    jpeg_decompress_struct cinfo{};
    ErrorManager error{};
    jpeg_progress_mgr progress{};
    platform::PixelBuffer pixels;
    bool created = false;

    ~Job()
    {
        if (created)
            jpeg_destroy_decompress(&cinfo);
    }
};

bool takenColourSpace(J_COLOR_SPACE space)
{
    return space == JCS_GRAYSCALE || space == JCS_YCbCr || space == JCS_RGB;
}

// False when libjpeg gave up or the picture is not one this path takes.
// Allocates job.pixels only after the header has been checked.
bool run(Job& job, const unsigned char* data, unsigned long size, int sizeHint)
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
    job.progress.progress_monitor = limitScans;
    cinfo.progress = &job.progress;
    jpeg_mem_src(&cinfo, data, size);
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
        !takenColourSpace(cinfo.jpeg_color_space) || cinfo.data_precision != 8)
        return false;

    cinfo.scale_num = 1;
    cinfo.scale_denom = unsigned(
        jpegScaleDenominator(QSize(int(cinfo.image_width), int(cinfo.image_height)), sizeHint));
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_calc_output_dimensions(&cinfo);
    const int w = int(cinfo.output_width);
    const int h = int(cinfo.output_height);
    if (w <= 0 || h <= 0 || !platform::fitsBitmapLimit(w, h) || cinfo.output_components != 4)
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

std::optional<platform::PixelBuffer> DecodeJpegScaled(QByteArrayView bytes, int sizeHint)
{
    if (!looksLikeJpeg(bytes))
        return std::nullopt;
    try {
        Job job;
        if (!run(job, reinterpret_cast<const unsigned char*>(bytes.data()),
                 (unsigned long)(bytes.size()), std::max(0, sizeHint)))
            return std::nullopt;
        return std::move(job.pixels);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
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
