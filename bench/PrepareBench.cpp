// vistrello-bench prepare: how long the slideshow takes to turn a picture
// file into a display-ready bitmap (decode, EXIF orientation, letterbox,
// optionally the watermark), optionally side by side with vipsthumbnail
// fitting the same file into the same box in the same run.

#include "BenchMain.h"
#include "imaging/FreeImageLoader.h"
#include "viewer/PicturePipeline.h"

#include <QFont>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool parseSize(const std::string& text, int& w, int& h)
{
    return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

bool hasFlag(const std::vector<std::string>& args, const char* flag)
{
    return std::find(args.begin(), args.end(), flag) != args.end();
}

// Median wall time of `vipsthumbnail -s WxH FILE`, process start included,
// writing its JPEG into a temporary folder; -1 when it cannot run.
double vipsthumbnailMedianMs(const QString& file, int w, int h, int repeats)
{
    QTemporaryDir dir;
    const QStringList args{QStringLiteral("-s"), QStringLiteral("%1x%2").arg(w).arg(h),
                           QStringLiteral("-o"), dir.filePath(QStringLiteral("%s.jpg")), file};
    bool ok = true;
    const double ms = bench::medianMs(repeats, [&] {
        QProcess vips;
        vips.start(QStringLiteral("vipsthumbnail"), args);
        ok = ok && vips.waitForFinished(-1) && vips.exitStatus() == QProcess::NormalExit &&
             vips.exitCode() == 0;
    });
    return ok ? ms : -1;
}

int runPrepare(const std::vector<std::string>& args)
{
    const std::vector<std::string> files =
        bench::positional(args, {"--display", "--repeat", "--decoders"});
    int w = 0, h = 0;
    if (files.size() != 1 || !parseSize(bench::option(args, "--display", "1920x1080"), w, h)) {
        std::fprintf(stderr, "prepare: give one picture file and --display WxH\n");
        return 2;
    }
    const QString file = QString::fromStdString(files.front());
    const int repeats = std::stoi(bench::option(args, "--repeat", "7"));
    // As at the program's start: the second decoder is there when installed.
    imaging::LoadFreeImageLibrary();
    // --decoders both times the decoders in this process and in warm
    // helpers, one after the other in the same run.
    const std::string place = bench::option(args, "--decoders", "helper");
    std::vector<bool> places;
    if (place == "both")
        places = {false, true};
    else
        places = {place != "in-process" && !hasFlag(args, "--in-process")};

    viewer::WatermarkSettings watermark;
    watermark.font = QFont(QStringLiteral("Tahoma"));
    watermark.font.setPointSize(8);
    const bool withWatermark = hasFlag(args, "--watermark");

    bool ok = true;
    QSize made;
    double ms = 0, inProcessMs = 0;
    for (const bool inHelpers : places) {
        bench::placeDecoders(inHelpers);
        const auto prepare = [&] {
            const auto picture =
                viewer::preparePicture(file, QSize(w, h), withWatermark ? &watermark : nullptr);
            ok = ok && picture.has_value();
            made = picture ? picture->size() : QSize();
        };
        // The helpers start warm: the first call starts one.
        prepare();
        ms = bench::medianMs(repeats, prepare);
        std::printf("prepare_ms_median_%s: %.2f\n", inHelpers ? "helper" : "in_process", ms);
        if (!inHelpers)
            inProcessMs = ms;
    }
    if (places.size() == 2 && inProcessMs > 0)
        std::printf("helper_to_in_process: %.3f\n", ms / inProcessMs);
    if (!ok) {
        std::fprintf(stderr, "prepare: cannot prepare %s\n", files.front().c_str());
        return 1;
    }
    std::printf("picture: %s -> %dx%d%s\n", files.front().c_str(), made.width(), made.height(),
                withWatermark ? ", watermarked" : "");
    if (hasFlag(args, "--vipsthumbnail")) {
        const double vips = vipsthumbnailMedianMs(file, w, h, repeats);
        if (vips > 0) {
            std::printf("vipsthumbnail_ms_median: %.2f (vipsthumbnail -s %dx%d)\n", vips, w, h);
            std::printf("ratio_to_vipsthumbnail: %.2f\n", ms / vips);
        } else {
            std::printf("vipsthumbnail: not available\n");
        }
    }
    std::printf("prepare_ms_median: %.2f\n", ms);
    return 0;
}

const BenchCommand kPrepare{"prepare",
                            "FILE --display WxH [--repeat N] [--watermark] [--vipsthumbnail] "
                            "[--decoders helper|in-process|both]",
                            runPrepare};

} // namespace
