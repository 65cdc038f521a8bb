/*
 * Scales a source bitmap into a destination rectangle, by separable filtering or, when no filter
 * is given, by nearest neighbour. stretchTransfer clips the rectangle to the destination and
 * builds one WeightTable per axis. Each table holds, for every visible output column or row, the
 * first source index, the tap count and normalised weights. The visible rows are split into bands
 * that run on threads. Each band sums source rows vertically into floats, filters those sums
 * horizontally, and writes the result through transferRow with the job's draw mode.
 */
#include "Resample.h"

#include "Blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <thread>

namespace platform {

ResampleFilter ResampleFilter::fromKernel(const Kernel& kernel)
{
    return {kernel.radius, kernel.weight};
}

WeightTable WeightTable::build(int srcSize, int dstSize, int outBegin, int outEnd,
                               const ResampleFilter& filter)
{
    WeightTable table;
    const int n = std::max(0, outEnd - outBegin);
    if (n == 0 || srcSize <= 0 || dstSize <= 0)
        return table;
    const double scale = double(dstSize) / double(srcSize);
    // When shrinking, filterScale widens the kernel so that each output averages every source
    // pixel it covers. For example, halving (scale 0.5) with Linear's radius 1 gives a support of
    // 2 source pixels each side. The 0.5 floor guarantees at least one source pixel.
    const double filterScale = std::min(1.0, scale);
    const double support = std::max(filter.radius / filterScale, 0.5);
    // stride bounds the taps of any output: 2 * support rounded up, plus 2. The
    // Linear-at-half-size example gives 6 slots.
    table.stride = int(std::ceil(2.0 * support)) + 2;
    table.first.resize(std::size_t(n));
    table.count.resize(std::size_t(n));
    table.weights.assign(std::size_t(n) * std::size_t(table.stride), 0.0f);

    std::vector<double> w(std::size_t(table.stride));
    for (int i = 0; i < n; ++i) {
        // This is the centre of output pixel i in source coordinates, mapping pixel centres to
        // pixel centres. At scale 0.5, output 0 lands on 0.5 / 0.5 - 0.5 = 0.5, between source
        // pixels 0 and 1.
        const double center = (outBegin + i + 0.5) / scale - 0.5;
        // Taps are clamped to the source, so fewer pixels contribute at the edges. Normalising by
        // their sum then keeps the brightness without reading past the border.
        const int lo = std::max(0, int(std::ceil(center - support)));
        const int hi = std::min(srcSize - 1, int(std::floor(center + support)));
        int m = 0;
        double sum = 0.0;
        // The m < stride test keeps writes within w's stride slots.
        for (int s = lo; s <= hi && m < table.stride; ++s, ++m) {
            w[std::size_t(m)] = filter.weight((s - center) * filterScale);
            sum += w[std::size_t(m)];
        }
        int a = 0;
        int b = m;
        // Zero weights at both ends are trimmed, so neither pass multiplies by them.
        while (a < b && w[std::size_t(a)] == 0.0)
            ++a;
        while (b > a && w[std::size_t(b - 1)] == 0.0)
            --b;
        float* out = &table.weights[std::size_t(i) * std::size_t(table.stride)];
        if (b == a || std::abs(sum) < 1e-9) {
            // No usable weight (cannot happen with the program's kernels):
            // take the nearest source pixel.
            table.first[std::size_t(i)] = std::clamp(int(std::lround(center)), 0, srcSize - 1);
            table.count[std::size_t(i)] = 1;
            out[0] = 1.0f;
            continue;
        }
        // first is the source index of the first kept weight. The weights are divided by sum, so
        // each output's stored weights add up to 1.
        table.first[std::size_t(i)] = lo + a;
        table.count[std::size_t(i)] = b - a;
        for (int k = a; k < b; ++k)
            out[k - a] = float(w[std::size_t(k)] / sum);
    }
    return table;
}

int resampleThreadLimit()
{
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when it cannot tell. The clamp turns that into 1 and caps the
    // count at 16.
    return std::clamp(int(n), 1, 16);
}

namespace {

using u8 = std::uint8_t;
using f4 = float __attribute__((vector_size(16)));

// Source bytes are summed in chunks small enough for the accumulators to stay
// in the first-level cache while every tap is added.
constexpr std::size_t kChunk = 2048;

// ANDing every pixel leaves an alpha of 0xFF only when each pixel's alpha is 0xFF. An empty row
// counts as opaque.
bool rowIsOpaque(const Color32* p, int n)
{
    Color32 all = 0xFFFFFFFFu;
    for (int i = 0; i < n; ++i)
        all &= p[i];
    return (all >> 24) == 0xFF;
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
// The hot loops are also built for AVX2 with FMA, chosen at load time on
// processors that have them. Not under ThreadSanitizer: it instruments the
// resolver that picks the clone, which the loader runs before the sanitizer
// has started, and the program crashes while it loads.
#define VISTRELLO_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define VISTRELLO_VECTOR_CLONES
#endif

VISTRELLO_VECTOR_CLONES
void accumulate1(float* __restrict acc, const u8* __restrict a, float wa, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        acc[i] += wa * float(a[i]);
}

// Takes four taps per pass, so each accumulator is loaded and stored once for four source rows.
VISTRELLO_VECTOR_CLONES
void accumulate4(float* __restrict acc, const u8* __restrict a, const u8* __restrict b,
                 const u8* __restrict c, const u8* __restrict d, const float* w, std::size_t n)
{
    const float wa = w[0], wb = w[1], wc = w[2], wd = w[3];
    for (std::size_t i = 0; i < n; ++i)
        acc[i] += wa * float(a[i]) + wb * float(b[i]) + wc * float(c[i]) + wd * float(d[i]);
}

// acc[i] = sum over taps of w[t] * rows[t][i], every byte taken as a number.
void verticalStraight(float* acc, const u8* const* rows, const float* w, int taps, std::size_t n)
{
    // Within each chunk, the accumulators are zeroed and then every tap is added, four at a time
    // and the remainder singly.
    for (std::size_t c0 = 0; c0 < n; c0 += kChunk) {
        const std::size_t m = std::min(kChunk, n - c0);
        float* a = acc + c0;
        std::memset(a, 0, m * sizeof(float));
        int t = 0;
        for (; t + 4 <= taps; t += 4)
            accumulate4(a, rows[t] + c0, rows[t + 1] + c0, rows[t + 2] + c0, rows[t + 3] + c0,
                        w + t, m);
        for (; t < taps; ++t)
            accumulate1(a, rows[t] + c0, w[t], m);
    }
}

// As verticalStraight, but each colour weighted by its pixel's alpha: the
// colour lanes sum w * a * c, the alpha lane sums w * a.
void verticalPremultiplied(float* acc, const u8* const* rows, const float* w, int taps, int pixels)
{
    // Works pixel by pixel because each colour byte needs its pixel's alpha byte s[3]. In memory,
    // bytes 0 to 2 are blue, green and red.
    std::memset(acc, 0, std::size_t(pixels) * 4 * sizeof(float));
    for (int t = 0; t < taps; ++t) {
        const u8* r = rows[t];
        const float wt = w[t];
        for (int p = 0; p < pixels; ++p) {
            const u8* s = r + 4 * p;
            const float wa = wt * float(s[3]);
            float* o = acc + 4 * p;
            o[0] += wa * float(s[0]);
            o[1] += wa * float(s[1]);
            o[2] += wa * float(s[2]);
            o[3] += wa;
        }
    }
}

inline int toByte(float v)
{
    // Rounds to the nearest value after clamping, because negative kernel lobes such as Lanczos's
    // can push sums outside 0 to 255.
    return int(std::clamp(v, 0.0f, 255.0f) + 0.5f);
}

inline Color32 packStraight(f4 s)
{
    // The lanes follow memory order: lane 0, blue, goes to bits 0 to 7, and lane 3, alpha, goes to
    // bits 24 to 31.
    return Color32(toByte(s[0])) | Color32(toByte(s[1])) << 8 | Color32(toByte(s[2])) << 16 |
           Color32(toByte(s[3])) << 24;
}

inline Color32 packPremultiplied(f4 s)
{
    const float a = s[3];
    // A summed alpha below half a level rounds to 0, so the pixel becomes transparent black
    // instead of being divided by a near-zero alpha.
    if (a < 0.5f)
        return 0;
    // Dividing by the summed w * a turns the alpha-weighted sums back into straight colour. The
    // alpha lane itself becomes the output alpha.
    const float inv = 1.0f / a;
    return Color32(toByte(s[0] * inv)) | Color32(toByte(s[1] * inv)) << 8 |
           Color32(toByte(s[2] * inv)) << 16 | Color32(toByte(a)) << 24;
}

// One output row from a row of vertical sums (4 floats a pixel, starting at
// source column colBegin).
VISTRELLO_VECTOR_CLONES
void horizontalPass(const float* row, int colBegin, const WeightTable& xw, Color32* out, int n,
                    bool premultiplied)
{
    const std::size_t stride = std::size_t(xw.stride);
    for (int x = 0; x < n; ++x) {
        const float* w = &xw.weights[std::size_t(x) * stride];
        // row starts at source column colBegin, so the taps for source column c begin at float 4 *
        // (c - colBegin).
        const float* p = row + 4 * std::ptrdiff_t(xw.first[std::size_t(x)] - colBegin);
        const int taps = xw.count[std::size_t(x)];
        f4 sum = {0, 0, 0, 0};
        for (int t = 0; t < taps; ++t) {
            f4 px;
            // memcpy assumes nothing about the alignment of p.
            std::memcpy(&px, p + 4 * t, sizeof px);
            sum += w[t] * px;
        }
        out[x] = premultiplied ? packPremultiplied(sum) : packStraight(sum);
    }
}

// Holds everything a band needs and is shared by all threads, which only read it. Each band writes
// only its own destination rows.
struct Job
{
    const Bitmap32& src;
    Bitmap32& dst;
    QRect visible;  // part of the destination rectangle inside dst
    WeightTable xw; // indexed by visible column
    WeightTable yw; // indexed by visible row
    // colBegin to colEnd is the span of source columns that any visible output column reads.
    // Vertical sums are made only for that span.
    int colBegin = 0;
    int colEnd = 0;
    DrawMode mode;
    int masterAlpha;
};

void runFilteredRows(const Job& job, int r0, int r1)
{
    const int cols = job.colEnd - job.colBegin;
    const int width = job.visible.width();
    // The scratch buffers are per band, so threads share no writable memory.
    std::vector<float> sums(std::size_t(cols) * 4);
    std::vector<Color32> out(static_cast<std::size_t>(width));
    std::vector<const u8*> rows(std::size_t(job.yw.stride));
    // Caches opacity per source row: -1 means untested, 0 or 1 means tested. A source row read by
    // several outputs is therefore scanned once per band.
    std::vector<signed char> opaque(std::size_t(job.src.height()), -1);

    for (int r = r0; r < r1; ++r) {
        const int first = job.yw.first[std::size_t(r)];
        const int taps = job.yw.count[std::size_t(r)];
        const float* w = &job.yw.weights[std::size_t(r) * std::size_t(job.yw.stride)];
        bool allOpaque = true;
        for (int t = 0; t < taps; ++t) {
            const Color32* line = job.src.scanLine(first + t) + job.colBegin;
            signed char& known = opaque[std::size_t(first + t)];
            if (known < 0)
                known = rowIsOpaque(line, cols) ? 1 : 0;
            // A single translucent tap row switches the whole output row to alpha-weighted sums,
            // so transparent pixels lend no colour.
            allOpaque = allOpaque && known;
            rows[std::size_t(t)] = reinterpret_cast<const u8*>(line);
        }
        if (allOpaque)
            verticalStraight(sums.data(), rows.data(), w, taps, std::size_t(cols) * 4);
        else
            verticalPremultiplied(sums.data(), rows.data(), w, taps, cols);
        // The horizontal pass unpremultiplies exactly when the vertical pass weighted by alpha.
        horizontalPass(sums.data(), job.colBegin, job.xw, out.data(), width, !allOpaque);
        // Band row r is visible row r, so it lands at visible.top() + r of dst.
        Color32* target = job.dst.scanLine(job.visible.top() + r) + job.visible.left();
        transferRow(target, out.data(), width, job.mode, job.masterAlpha);
    }
}

// Runs fn(r0, r1) over [0, rows) in `threads` bands; the calling thread takes
// the first band. An exception in any band is rethrown after all have ended.
template <typename Fn> void runBands(int rows, int threads, const Fn& fn)
{
    // There are never more threads than rows, so each band gets at least one row.
    threads = std::clamp(threads, 1, std::max(1, rows));
    if (threads == 1) {
        fn(0, rows);
        return;
    }
    std::vector<std::exception_ptr> errors(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    workers.reserve(std::size_t(threads - 1));
    const auto band = [&](int i) {
        try {
            // Band bounds are computed in 64-bit arithmetic. For example, 10 rows on 3 threads
            // give [0, 3), [3, 6) and [6, 10).
            fn(int(std::int64_t(rows) * i / threads), int(std::int64_t(rows) * (i + 1) / threads));
        } catch (...) {
            errors[std::size_t(i)] = std::current_exception();
        }
    };
    // std::thread's constructor throws when no thread can be started. Bands that were already
    // launched keep running.
    try {
        for (int i = 1; i < threads; ++i)
            workers.emplace_back(band, i);
    } catch (...) {
        // Fewer threads than planned: the bands not started run here.
        for (int i = int(workers.size()) + 1; i < threads; ++i)
            band(i);
    }
    // The caller runs band 0 and then joins every worker before rethrowing, so no thread outlives
    // the references it captured.
    band(0);
    for (auto& worker : workers)
        worker.join();
    // Only the first recorded exception, in band order, is rethrown.
    for (const auto& error : errors)
        if (error)
            std::rethrow_exception(error);
}

// Work of a filtered job in multiply-adds, to decide whether threads pay off.
double filteredWork(const Job& job)
{
    const double rows = job.visible.height();
    const double ytaps = job.yw.stride;
    const double xtaps = job.xw.stride;
    // Counts lanes times taps for each pass: for each row, cols * 4 vertical lanes and width * 4
    // horizontal lanes. The stride serves as the tap count.
    return rows * (double(job.colEnd - job.colBegin) * 4 * ytaps + job.visible.width() * 4 * xtaps);
}

void nearestTransfer(Bitmap32& dst, const QRect& dstRect, const QRect& visible, const Bitmap32& src,
                     DrawMode mode, int masterAlpha)
{
    const auto map = [](int o, int srcSize, int dstSize) {
        // Maps the centre of output pixel o to the source in integers as (2o + 1) * src / (2 *
        // dst). Enlarging 2 pixels to 4 sends outputs 0, 1, 2 and 3 to 0, 0, 1 and 1.
        const std::int64_t s = (2 * std::int64_t(o) + 1) * srcSize / (2 * std::int64_t(dstSize));
        return int(std::clamp<std::int64_t>(s, 0, srcSize - 1));
    };
    std::vector<int> xs(std::size_t(visible.width()));
    for (int x = 0; x < visible.width(); ++x)
        xs[std::size_t(x)] = map(visible.left() + x - dstRect.left(), src.width(), dstRect.width());
    std::vector<Color32> out(std::size_t(visible.width()));
    for (int y = visible.top(); y <= visible.bottom(); ++y) {
        const Color32* line = src.scanLine(map(y - dstRect.top(), src.height(), dstRect.height()));
        for (int x = 0; x < visible.width(); ++x)
            out[std::size_t(x)] = line[xs[std::size_t(x)]];
        // Pixels are gathered into out first, so transferRow copies or blends one contiguous run.
        transferRow(dst.scanLine(y) + visible.left(), out.data(), visible.width(), mode,
                    masterAlpha);
    }
}

} // namespace

void stretchTransfer(Bitmap32& dst, const QRect& dstRect, const Bitmap32& src,
                     const ResampleFilter* filter, DrawMode mode, std::uint8_t masterAlpha,
                     int threads)
{
    const QRect visible = dstRect.intersected(dst.boundsRect());
    // Nothing is drawn when src and dst are the same bitmap, because the passes read source rows
    // while writing destination rows.
    if (src.empty() || visible.isEmpty() || &src == &dst)
        return;
    // Blending at master alpha 0 changes nothing, so no work is done. Opaque mode still copies.
    if (mode == DrawMode::Blend && masterAlpha == 0)
        return;
    if (!filter) {
        nearestTransfer(dst, dstRect, visible, src, mode, masterAlpha);
        return;
    }
    // These are the offsets of the visible part within dstRect. The weight tables cover only those
    // outputs and are indexed from 0.
    const int ox = visible.left() - dstRect.left();
    const int oy = visible.top() - dstRect.top();
    Job job{src,
            dst,
            visible,
            WeightTable::build(src.width(), dstRect.width(), ox, ox + visible.width(), *filter),
            WeightTable::build(src.height(), dstRect.height(), oy, oy + visible.height(), *filter),
            0,
            0,
            mode,
            masterAlpha};
    // colBegin starts at src.width() and colEnd at 0, so the loop keeps the lowest first index and
    // the highest end.
    job.colBegin = src.width();
    for (std::size_t i = 0; i < job.xw.first.size(); ++i) {
        job.colBegin = std::min(job.colBegin, job.xw.first[i]);
        job.colEnd = std::max(job.colEnd, job.xw.first[i] + job.xw.count[i]);
    }
    if (threads <= 0) {
        // Below some 50 million multiply-adds (a few tens of milliseconds) a
        // second thread costs more than it saves.
        threads = filteredWork(job) > 5e7 ? resampleThreadLimit() : 1;
    }
    // Each band keeps at least 16 rows, so a 40-row area gets at most 2 threads.
    threads = std::min(threads, std::max(1, visible.height() / 16));
    runBands(visible.height(), threads, [&](int r0, int r1) { runFilteredRows(job, r0, r1); });
}

} // namespace platform
