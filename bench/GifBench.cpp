// vistrello-bench gif: how long the viewer takes to turn an animated GIF
// into its frame list (LoadGIFFramesList for the display, with the same
// memory bound as the viewer; the animation test that comes before it,
// CountGIFFrames up to 2 frames as the viewer's decide thread runs it, is
// timed on its own), optionally side by side with
// `vips copy 'FILE[n=-1]'` decoding every frame of the same file in the same
// run. With --play it then steps through every frame once, as the viewer's
// animation timer does, and reports the peak resident memory.
//
// vistrello-bench makegif: writes a test animation with giflib (a pattern of
// bands that moves with every frame), for instance a long full-HD one to
// measure the memory bound on.

#include "BenchMain.h"
#include "imaging/GIFAnimations32.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <gif_lib.h>
#include <sys/resource.h>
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

// Processor time of this process (all its threads), in milliseconds.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Processor time of the finished child processes, in milliseconds.
double childrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) * 1e3 +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1e3;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double peakResidentMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// Median wall time of `vips copy 'FILE[n=-1]' out.v`, process start
// included; -1 when it cannot run. The processor time of each run goes to
// `cpuMs`.
double vipsCopyMedianMs(const QString& file, int repeats, std::vector<double>& cpuMs)
{
    QTemporaryDir dir;
    const QStringList args{QStringLiteral("copy"), file + QStringLiteral("[n=-1]"),
                           dir.filePath(QStringLiteral("out.v"))};
    bool ok = true;
    const double ms = bench::medianMs(repeats, [&] {
        const double cpu = childrenCpuMs();
        QProcess vips;
        vips.start(QStringLiteral("vips"), args);
        ok = ok && vips.waitForFinished(-1) && vips.exitStatus() == QProcess::NormalExit &&
             vips.exitCode() == 0;
        cpuMs.push_back(childrenCpuMs() - cpu);
    });
    return ok ? ms : -1;
}

int runGif(const std::vector<std::string>& args)
{
    const std::vector<std::string> files = bench::positional(args, {"--display", "--repeat"});
    int w = 0, h = 0;
    if (files.size() != 1 || !parseSize(bench::option(args, "--display", "1920x1080"), w, h)) {
        std::fprintf(stderr, "gif: give one GIF file and --display WxH\n");
        return 2;
    }
    const QString file = QString::fromStdString(files.front());
    const int repeats = std::stoi(bench::option(args, "--repeat", "7"));

    bool ok = true;
    std::unique_ptr<imaging::TGIFFramesList> list;
    std::vector<double> countMs;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer t;
        t.start();
        ok = ok && imaging::CountGIFFrames(file, 2) > 1;
        countMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::vector<double> loadCpuMs;
    const double ms = bench::medianMs(repeats, [&] {
        list.reset();
        const double cpu = processCpuMs();
        try {
            list = imaging::LoadGIFFramesList(file, w, h, false, false);
        } catch (const std::exception&) {
            list.reset();
        }
        ok = ok && list != nullptr;
        loadCpuMs.push_back(processCpuMs() - cpu);
    });
    if (!ok) {
        std::fprintf(stderr, "gif: %s is no animated GIF that decodes\n", files.front().c_str());
        return 1;
    }
    const QSize frameSize = list->frame(0).size();
    std::printf("gif: %s, %d frames of %dx%d, %s, pictures %.1f MiB\n", files.front().c_str(),
                list->frameCount(), frameSize.width(), frameSize.height(),
                list->isStreamed() ? "streamed" : "held", double(list->pictureBytes()) / 1048576.0);
    std::printf("animation_test_ms_median: %.2f\n", median(countMs));
    std::printf("gif_cpu_ms_median: %.2f (processor time, all threads)\n", median(loadCpuMs));
    if (hasFlag(args, "--play")) {
        // Every frame once, in order, and back to the first.
        QElapsedTimer t;
        t.start();
        for (int i = 1; i <= list->frameCount(); ++i)
            list->frame(i % list->frameCount());
        std::printf("play_ms_per_frame: %.2f\n",
                    double(t.nsecsElapsed()) / 1e6 / list->frameCount());
        std::printf("peak_resident_mib: %.1f\n", peakResidentMiB());
    }
    if (hasFlag(args, "--vips")) {
        std::vector<double> vipsCpuMs;
        const double vips = vipsCopyMedianMs(file, repeats, vipsCpuMs);
        if (vips > 0) {
            std::printf("vips_copy_cpu_ms_median: %.2f\n", median(vipsCpuMs));
            std::printf("cpu_ratio_to_vips: %.3f\n", median(loadCpuMs) / median(vipsCpuMs));
            std::printf("vips_copy_ms_median: %.2f (vips copy '%s[n=-1]' out.v)\n", vips,
                        files.front().c_str());
            std::printf("ratio_to_vips: %.3f\n", ms / vips);
        } else {
            std::printf("vips: not available\n");
        }
    }
    std::printf("gif_ms_median: %.2f\n", ms);
    return 0;
}

const BenchCommand kGif{"gif", "FILE --display WxH [--repeat N] [--play] [--vips]", runGif};

int writeToFile(GifFileType* gif, const GifByteType* bytes, int length)
{
    return int(
        static_cast<QFile*>(gif->UserData)->write(reinterpret_cast<const char*>(bytes), length));
}

int runMakeGif(const std::vector<std::string>& args)
{
    const std::vector<std::string> files = bench::positional(args, {"--size", "--frames"});
    int w = 0, h = 0;
    const int frames = std::stoi(bench::option(args, "--frames", "300"));
    if (files.size() != 1 || !parseSize(bench::option(args, "--size", "1920x1080"), w, h) ||
        w > 65535 || h > 65535 || frames < 1) {
        std::fprintf(stderr, "makegif: give the output file, --size WxH and --frames N\n");
        return 2;
    }
    QFile out(QString::fromStdString(files.front()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, writeToFile, &error);
    if (!gif)
        return 1;
    EGifSetGifVersion(gif, true);
    std::vector<GifColorType> colors(256);
    for (int i = 0; i < 256; ++i)
        colors[std::size_t(i)] = i % 2 ? GifColorType{GifByteType(i), 40, GifByteType(255 - i)}
                                       : GifColorType{240, 240, GifByteType(i / 2)};
    ColorMapObject* map = GifMakeMapObject(256, colors.data());
    bool ok = EGifPutScreenDesc(gif, w, h, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    std::vector<GifPixelType> line(static_cast<std::size_t>(w));
    for (int f = 0; ok && f < frames; ++f) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;
        gcb.DelayTime = 4;
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        const size_t n = EGifGCBToExtension(&gcb, ext);
        ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < h; ++y) {
            for (int x = 0; x < w; ++x)
                line[std::size_t(x)] = GifPixelType(((x + 8 * f) / 32 + y / 32) & 0xFF);
            ok = EGifPutLine(gif, line.data(), w) == GIF_OK;
        }
    }
    if (EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    out.close();
    if (!ok) {
        std::fprintf(stderr, "makegif: writing failed\n");
        return 1;
    }
    std::printf("makegif: %s, %d frames of %dx%d, %lld bytes\n", files.front().c_str(), frames, w,
                h, static_cast<long long>(out.size()));
    return 0;
}

const BenchCommand kMakeGif{"makegif", "OUT --size WxH --frames N", runMakeGif};

} // namespace
