// vistrello-bench load: decoding speed of a picture file through FreeImage
// (with a JPEG size hint) or the generic loader.

#include "BenchMain.h"
#include "imaging/FreeImageLoader.h"
#include "platform/bitmap32/ImageFileLoader.h"

#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Decodes one file `repeats` times and reports the median wall time. The only value-taking options
// it reads are --hint and --repeats; --generic skips FreeImage entirely, so the library check
// below applies only without it.
int runLoad(const std::vector<std::string>& args)
{
    const std::vector<std::string> files = bench::positional(args, {"--hint", "--repeats"});
    if (files.size() != 1) {
        std::fprintf(stderr, "load: give one picture file\n");
        return 2;
    }
    const QString file = QString::fromStdString(files.front());
    // The hint goes to LoadImageToBitmap32 unchanged; the Google Benchmark case below times it at
    // 160 and at 0.
    const int hint = std::stoi(bench::option(args, "--hint", "0"));
    const int repeats = std::stoi(bench::option(args, "--repeats", "7"));
    const bool generic = std::find(args.begin(), args.end(), "--generic") != args.end();
    if (!generic && !imaging::LoadFreeImageLibrary()) {
        std::fprintf(stderr, "load: FreeImage is not available (try --generic)\n");
        return 1;
    }

    // `ok` is ANDed over every repeat, so a single failed decode fails the whole run; format and
    // the full size are left by the last FreeImage call.
    bool ok = true;
    int format = 0, fullWidth = 0, fullHeight = 0;
    QSize decoded;
    const double ms = bench::medianMs(repeats, [&] {
        // A fresh bitmap each repeat, so every decode starts from an empty target.
        platform::Bitmap32 picture;
        ok = ok && (generic ? platform::loadBitmap32FromFile(file, picture)
                            : imaging::LoadImageToBitmap32(file, picture, format, fullWidth,
                                                           fullHeight, hint));
        // The decoded size is printed next to the full size because a hint can make the two
        // differ.
        decoded = picture.size();
    });
    if (!ok) {
        std::fprintf(stderr, "load: cannot decode %s\n", files.front().c_str());
        return 1;
    }
    if (generic)
        std::printf("generic loader: decoded %dx%d\n", decoded.width(), decoded.height());
    else
        std::printf("FreeImage format %d, hint %d: decoded %dx%d, full size %dx%d\n", format, hint,
                    decoded.width(), decoded.height(), fullWidth, fullHeight);
    std::printf("load_ms_median: %.2f\n", ms);
    return 0;
}

const BenchCommand kLoad{"load", "FILE [--hint N] [--repeats N] [--generic]", runLoad};

// A 12-megapixel JPEG made once for the Google Benchmark cases.
const QString& sampleJpeg()
{
    // The static folder lives until the program exits, so the JPEG stays on disk for every
    // benchmark case; the lambda runs once, on the first call.
    static QTemporaryDir dir;
    static const QString file = [] {
        const QString path = dir.filePath(QStringLiteral("sample.jpg"));
        // 4000 x 3000 is 12,000,000 pixels; the red and green ramps run from 0 to 254 across and
        // down, and the XOR pattern gives blue fine detail for the encoder.
        QImage image(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x * 255 / 4000, y * 255 / 3000, (x ^ y) & 255));
        // The result of save is not checked; a missing file shows up as a failed decode in the
        // loop.
        image.save(path, "JPEG", 90);
        return path;
    }();
    return file;
}

void BM_LoadJpeg12MP(benchmark::State& state)
{
    if (!imaging::LoadFreeImageLibrary()) {
        state.SkipWithError("FreeImage is not available");
        return;
    }
    const QString& file = sampleJpeg();
    for (auto _ : state) {
        platform::Bitmap32 picture;
        int format = 0, w = 0, h = 0;
        // DoNotOptimize keeps the call and its result from being removed by the optimiser.
        benchmark::DoNotOptimize(
            imaging::LoadImageToBitmap32(file, picture, format, w, h, int(state.range(0))));
    }
}
// state.range(0) is the hint, 160 then 0; UseRealTime reports wall time rather than the main
// thread's processor time.
BENCHMARK(BM_LoadJpeg12MP)->Arg(160)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
