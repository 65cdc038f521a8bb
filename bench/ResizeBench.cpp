// vistrello-bench resize: resampling speed, optionally side by side with
// `vips resize` on the same picture in the same run.

#include "BenchMain.h"
#include "imaging/FreeImageLoader.h"
#include "imaging/GR32_Resampler.h"
#include "imaging/GR32_Shadow.h"
#include "platform/bitmap32/ImageFileLoader.h"
#include "platform/bitmap32/Resample.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>

namespace {

// Both numbers must be read and positive: "1620x1080" gives 1620 and 1080, while "1620" or "0x10"
// fail.
bool parseSize(const std::string& text, int& w, int& h)
{
    return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

// A photo-like test picture: smooth gradients with grain, opaque.
platform::Bitmap32 syntheticPicture(int w, int h)
{
    platform::Bitmap32 b(w, h);
    // A fixed seed makes the picture, and so the work, the same on every run.
    std::mt19937 rng(1);
    for (int y = 0; y < h; ++y) {
        platform::Color32* line = b.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const int grain = int(rng() & 15);
            // Grain from 0 to 15 is added to each channel and wrapped with & 255. At x = w/2 red
            // is 127 plus grain. Blue divides before doubling, so it stays at or below 192 plus
            // grain.
            line[x] = platform::color32((x * 255 / w + grain) & 255, (y * 255 / h + grain) & 255,
                                        ((x + y) * 97 / (w + h) * 2 + grain) & 255);
        }
    }
    return b;
}

// Only kernels 1, 2, 5 and 6 have a vips counterpart here; every other number, the default 8
// included, is compared against lanczos3.
const char* vipsKernel(int kernel)
{
    switch (kernel) {
    case 1:
        return "nearest";
    case 2:
        return "linear";
    case 5:
        return "cubic";
    case 6:
        return "mitchell";
    default:
        return "lanczos3";
    }
}

// -1 marks a command that failed; runResize prints vips figures only when both fields are
// positive.
struct VipsTimes
{
    double total = -1;   // median wall time of the whole command
    double startup = -1; // the same command on an 8 x 8 picture
};

// Median wall time of `vips resize` on `picture`, written once as a vips
// file so that decoding is not counted. Starting the vips process takes a
// fixed time of its own, measured on a tiny picture with the same command.
VipsTimes vipsMedianMs(const platform::Bitmap32& picture, int dw, int dh, int kernel, int threads,
                       int repeats)
{
    // It holds the PPM, the .v copies and the outputs, and is removed when the function returns.
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without --threads vips keeps its own concurrency default.
    if (threads > 0)
        env.insert(QStringLiteral("VIPS_CONCURRENCY"), QString::number(threads));
    const auto timeOn = [&](const platform::Bitmap32& source, const QString& name, double sx,
                            double sy) {
        const QString ppm = dir.filePath(name + QStringLiteral(".ppm"));
        const QString v = dir.filePath(name + QStringLiteral(".v"));
        // The picture goes through PPM and `vips copy` into a native .v file, so the timed command
        // reads no compressed format. A failure at either step gives -1.
        if (!source.toQImage().convertToFormat(QImage::Format_RGB888).save(ppm, "PPM") ||
            QProcess::execute(QStringLiteral("vips"), {QStringLiteral("copy"), ppm, v}) != 0)
            return -1.0;
        // Seventeen significant digits pass the scale without rounding, for example 1620 / 6000 =
        // 0.27.
        const QStringList args{QStringLiteral("resize"),
                               v,
                               dir.filePath(name + QStringLiteral("-out.v")),
                               QString::number(sx, 'g', 17),
                               QStringLiteral("--vscale"),
                               QString::number(sy, 'g', 17),
                               QStringLiteral("--kernel"),
                               QString::fromLatin1(vipsKernel(kernel))};
        bool ok = true;
        const double ms = bench::medianMs(repeats, [&] {
            QProcess vips;
            vips.setProcessEnvironment(env);
            vips.start(QStringLiteral("vips"), args);
            // A nonzero exit in any repeat makes the whole measurement -1.
            ok = ok && vips.waitForFinished(-1) && vips.exitCode() == 0;
        });
        return ok ? ms : -1.0;
    };
    const double sx = double(dw) / picture.width();
    const double sy = double(dh) / picture.height();
    VipsTimes times;
    times.total = timeOn(picture, QStringLiteral("source"), sx, sy);
    // 8 x 8 halved to 4 x 4 is almost no work, so this time is mostly process start and file
    // handling.
    times.startup = timeOn(syntheticPicture(8, 8), QStringLiteral("tiny"), 0.5, 0.5);
    return times;
}

int runResize(const std::vector<std::string>& args)
{
    // The default kernel 8 is the Lanczos case used by BM_ResizeLanczos24MP.
    const int kernel = std::stoi(bench::option(args, "--kernel", "8"));
    const int repeats = std::stoi(bench::option(args, "--repeats", "7"));
    const int threads = std::stoi(bench::option(args, "--threads", "0"));
    const std::string image = bench::option(args, "--image");
    int sw = 6000, sh = 4000, dw = 1620, dh = 1080;
    if (!parseSize(bench::option(args, "--from", "6000x4000"), sw, sh) ||
        !parseSize(bench::option(args, "--to", "1620x1080"), dw, dh)) {
        std::fprintf(stderr, "resize: sizes are written WxH\n");
        return 2;
    }
    // Unknown numbers give null here and end the run with status 2.
    const platform::Kernel* k = platform::kernelByNumber(kernel);
    if (!k) {
        std::fprintf(stderr, "resize: kernel numbers are 1 to 14\n");
        return 2;
    }

    platform::Bitmap32 source;
    if (!image.empty()) {
        const QString file = QString::fromStdString(image);
        // The result is not checked; if the FreeImage decode fails, the generic loader is tried
        // next, and the picture's own size replaces --from.
        imaging::LoadFreeImageLibrary();
        if (!imaging::LoadImageToBitmap(file, source) &&
            !platform::loadBitmap32FromFile(file, source)) {
            std::fprintf(stderr, "resize: cannot decode %s\n", image.c_str());
            return 1;
        }
    } else {
        source = syntheticPicture(sw, sh);
    }

    // The target is made once, so allocation is not part of the timed resample.
    platform::Bitmap32 target(dw, dh);
    const platform::ResampleFilter filter = platform::ResampleFilter::fromKernel(*k);
    // threads 0 is passed through as is and printed as "auto".
    const double ms = bench::medianMs(repeats, [&] {
        platform::stretchTransfer(target, target.boundsRect(), source, &filter,
                                  platform::DrawMode::Opaque, 255, threads);
    });
    std::printf("picture: %dx%d -> %dx%d, kernel %d (%s), threads %s\n", source.width(),
                source.height(), dw, dh, kernel, k->name,
                threads > 0 ? std::to_string(threads).c_str() : "auto");
    if (std::find(args.begin(), args.end(), "--vips") != args.end()) {
        const VipsTimes vips = vipsMedianMs(source, dw, dh, kernel, threads, repeats);
        if (vips.total > 0 && vips.startup > 0) {
            // Subtracting the start-up time isolates the resize itself; when the difference is not
            // positive, the second ratio prints 0.
            const double net = vips.total - vips.startup;
            std::printf("vips_ms_median: %.2f (vips resize --kernel %s, VIPS_CONCURRENCY=%s)\n",
                        vips.total, vipsKernel(kernel),
                        threads > 0 ? std::to_string(threads).c_str() : "default");
            std::printf("vips_startup_ms_median: %.2f (same command on 8x8)\n", vips.startup);
            std::printf("ratio_to_vips: %.2f (whole command), %.2f (less its start-up)\n",
                        ms / vips.total, net > 0 ? ms / net : 0.0);
        } else {
            std::printf("vips: not available\n");
        }
    }
    std::printf("resize_ms_median: %.2f\n", ms);
    return 0;
}

const BenchCommand kResize{"resize",
                           "--kernel K --from WxH --to WxH [--threads N] [--repeats N] "
                           "[--image FILE (its size replaces --from)] [--vips]",
                           runResize};

// Built once on the first call and shared by every iteration and thread count; 6000 x 4000 is 24
// megapixels.
const platform::Bitmap32& bigPicture()
{
    static const platform::Bitmap32 picture = syntheticPicture(6000, 4000);
    return picture;
}

// Lanczos reduction of a 24-megapixel picture to a full-HD display, on a
// given number of threads.
void BM_ResizeLanczos24MP(benchmark::State& state)
{
    const platform::Bitmap32& source = bigPicture();
    platform::Bitmap32 target(1620, 1080);
    // Kernel 8 is known to exist, so the pointer is dereferenced without a check.
    const platform::ResampleFilter filter =
        platform::ResampleFilter::fromKernel(*platform::kernelByNumber(8));
    for (auto _ : state)
        platform::stretchTransfer(target, target.boundsRect(), source, &filter,
                                  platform::DrawMode::Opaque, 255, int(state.range(0)));
}
// The argument is the thread count given to stretchTransfer, 1 and then 2.
BENCHMARK(BM_ResizeLanczos24MP)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// What a thumbnail worker does after decoding with a size hint: fit into
// the thumbnail box with room for the shadow, then cast the shadow.
void BM_ThumbnailFitAndShadow(benchmark::State& state)
{
    // 750 x 500 stands in for a picture already reduced by a size hint during decoding.
    const platform::Bitmap32 decoded = syntheticPicture(750, 500);
    for (auto _ : state) {
        int w = 0, h = 0;
        // The same shadow numbers (2, 2, true, 13.0) are given to DropShadow below; the fitted
        // size comes back in w and h.
        imaging::GetShadowedFitSize(2, 2, true, 13.0, decoded.width(), decoded.height(), 160, 120,
                                    w, h);
        platform::Bitmap32 thumb;
        imaging::ResizeBitmap32(decoded, w, h, thumb, true, true, false, 8, 0);
        imaging::DropShadow(&thumb, 2, 2, true, 13.0, 164, 0);
        // Keeps the thumbnail's pixels alive, so the loop body is not optimised away.
        benchmark::DoNotOptimize(thumb.bits());
    }
}
// No UseRealTime here, so the reported time is the benchmark thread's processor time, in
// microseconds.
BENCHMARK(BM_ThumbnailFitAndShadow)->Unit(benchmark::kMicrosecond);

} // namespace
