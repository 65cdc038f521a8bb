// vistrello-bench thumbnails DIR --size WxH [--workers N] [--repeats N]
//                            [--vipsthumbnail] [--rss N] [--scroll N] [--cache]
// Thumbnails of every picture in DIR made through the list's real queue, worker
// pool and store, with a thumbnail view showing them, as the main window does:
//   thumbnails_per_s      pictures a second from the first request to the last
//                         result placed (median of the runs), printed last;
//   max_main_thread_gap_ms  the longest time between two ticks of a 5 ms timer
//                         on the GUI thread while the slots filled (all runs);
//   idle_main_thread_gap_ms  the same before any work, for 5 s: the floor
//                         that the machine itself sets;
//   --cache               with the desktop's thumbnail cache, in a temporary
//                         folder that starts empty: the first run is cold (it
//                         makes every thumbnail and keeps it there), the runs
//                         after it warm (every still picture's thumbnail comes
//                         from the cache); prints cold_thumbnails_per_s,
//                         warm_to_cold, the thumbnails kept and the
//                         processor time of a warm thumbnail, and
//                         thumbnails_per_s is the warm runs' median. Without
//                         it the cache is not used;
//   --vipsthumbnail       also two `vipsthumbnail -s WxH` processes, each
//                         given half of the files, timed in turn with ours;
//   --rss N               afterwards a list of N entries (the files of DIR
//                         over and over) whose thumbnails are all made, and
//                         the resident size of the process then;
//   --scroll N            afterwards a list of N entries scrolled a few rows
//                         every 16 ms, top to bottom and back, while the
//                         workers fill it: the longest scroll step (scroll
//                         and paint) and the longest GUI-thread gap.

#include "BenchMain.h"
#include "imagelist/ImageListModel.h"
#include "imaging/FreeImageLoader.h"
#include "platform/DesktopThumbnailCache.h"
#include "thumbnails/ListThumbnails.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QListView>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

struct Fill
{
    double seconds = 0;
    double maxGapMs = 0;
    double maxCpuGapMs = 0;
    // Processor time of the whole process (every thread) meanwhile.
    double cpuSeconds = 0;
};

struct Scroll
{
    int steps = 0;
    double maxStepMs = 0;
    double maxGapMs = 0;
    double maxCpuGapMs = 0;
    int placedMeanwhile = 0;
    double addMs = 0;
};

// The GUI thread's processor time in milliseconds.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// The longest time between two ticks of a 5 ms timer on the GUI thread
// since start(), and the most processor time the GUI thread used in one such
// gap: on a loaded machine the first also holds the waits for a processor,
// the second only the GUI thread's own work.
class GapWatch
{
public:
    GapWatch()
    {
        m_ticker.setInterval(5);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_max = std::max(m_max, m_gap.nsecsElapsed() / 1e6);
            m_gap.restart();
            const double cpu = threadCpuMs();
            m_maxCpu = std::max(m_maxCpu, cpu - m_cpu);
            m_cpu = cpu;
        });
    }
    void start()
    {
        m_gap.start();
        m_cpu = threadCpuMs();
        m_ticker.start();
    }
    double maxMs() const { return m_max; }
    double maxCpuMs() const { return m_maxCpu; }

private:
    QTimer m_ticker;
    QElapsedTimer m_gap;
    double m_max = 0;
    double m_cpu = 0;
    double m_maxCpu = 0;
};

class Bench
{
public:
    Bench(QSize size, int workers)
        : thumbs(
              &model, [this] { return listing; }, [] { return true; })
    {
        if (workers > 0)
            thumbs.setWorkerCount(workers);
        thumbs.SetThumbnailSize(size);
        thumbs.BuildPlaceholders(8);
        model.setDecorationSource([this](int slot) -> QVariant {
            const QPixmap p = thumbs.store().pixmap(slot);
            return p.isNull() ? QVariant() : QVariant(p);
        });
        view.setViewMode(QListView::IconMode);
        view.setMovement(QListView::Static);
        view.setResizeMode(QListView::Adjust);
        view.setUniformItemSizes(true);
        view.setSpacing(6);
        view.setLayoutMode(QListView::Batched);
        view.setBatchSize(500);
        view.setIconSize(size);
        view.setModel(&model);
        view.resize(1200, 900);
        view.show();
        QObject::connect(&thumbs, &app::ListThumbnails::thumbnailArrived,
                         [this](int, bool placed) { arrived += placed ? 1 : 0; });
    }

    // Empties the list and adds `count` entries (the files over and over).
    void add(const QStringList& files, int count)
    {
        thumbs.Clear();
        model.clear();
        ++listing;
        arrived = 0;
        for (int i = 0; i < count; ++i) {
            auto data = std::make_shared<TFileData>();
            data->FileName = files[i % files.size()];
            data->ThumbnailIndex = thumbs.CreateThumbnail(data->FileName);
            model.append(imagelist::makeEntry(std::move(data), true));
        }
    }

    // Adds `count` entries and waits until every thumbnail is placed.
    Fill fill(const QStringList& files, int count)
    {
        QElapsedTimer clock;
        clock.start();
        const double cpu = processCpuSeconds();
        add(files, count);
        GapWatch gaps;
        gaps.start();
        while (arrived < count)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return {clock.nsecsElapsed() / 1e9, gaps.maxMs(), gaps.maxCpuMs(),
                processCpuSeconds() - cpu};
    }

    // Adds `count` entries, lets the view lay them out, then scrolls it
    // three rows at a time every 16 ms down to the end and back up while
    // the workers go on.
    Scroll scroll(const QStringList& files, int count)
    {
        Scroll result;
        QElapsedTimer clock;
        clock.start();
        add(files, count);
        QScrollBar* bar = view.verticalScrollBar();
        while (bar->maximum() == 0 || view.model()->rowCount() != count)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();
        result.addMs = clock.nsecsElapsed() / 1e6;
        const int placedBefore = arrived;
        GapWatch gaps;
        gaps.start();
        const int stride = std::max(1, view.iconSize().height()) * 3;
        int direction = 1;
        int passes = 0;
        QTimer stepper;
        stepper.setInterval(16);
        QObject::connect(&stepper, &QTimer::timeout, [&] {
            QElapsedTimer step;
            step.start();
            int next = bar->value() + direction * stride;
            if (next >= bar->maximum() || next <= bar->minimum()) {
                next = std::clamp(next, bar->minimum(), bar->maximum());
                direction = -direction;
                ++passes;
            }
            bar->setValue(next);
            view.viewport()->repaint();
            result.maxStepMs = std::max(result.maxStepMs, step.nsecsElapsed() / 1e6);
            ++result.steps;
        });
        stepper.start();
        while (passes < 2)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        stepper.stop();
        result.maxGapMs = gaps.maxMs();
        result.maxCpuGapMs = gaps.maxCpuMs();
        result.placedMeanwhile = arrived - placedBefore;
        return result;
    }

    imagelist::ImageListModel model;
    std::uint32_t listing = 0;
    app::ListThumbnails thumbs;
    QListView view;
    int arrived = 0;
};

// Seconds for two vipsthumbnail processes, each given half of the files.
double vipsthumbnailSeconds(const QStringList& files, QSize size)
{
    QTemporaryDir out;
    const QString format = out.filePath(QStringLiteral("%s.jpg"));
    const QString geometry = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    QElapsedTimer clock;
    clock.start();
    QProcess halves[2];
    for (int h = 0; h < 2; ++h) {
        QStringList args{QStringLiteral("-s"), geometry, QStringLiteral("-o"), format};
        for (int i = h; i < files.size(); i += 2)
            args << files[i];
        halves[h].start(QStringLiteral("vipsthumbnail"), args);
    }
    bool ok = true;
    for (QProcess& p : halves)
        ok = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
             ok;
    return ok ? clock.nsecsElapsed() / 1e9 : -1;
}

// How long the GUI thread's timer is watched with no work to do.
constexpr int kIdleWatchMs = 5000;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int runThumbnails(const std::vector<std::string>& args)
{
    const std::vector<std::string> dirs =
        bench::positional(args, {"--size", "--workers", "--repeats", "--rss", "--scroll"});
    QSize size;
    const QStringList wh =
        QString::fromStdString(bench::option(args, "--size", "160x120")).split(QLatin1Char('x'));
    if (wh.size() == 2)
        size = QSize(wh[0].toInt(), wh[1].toInt());
    if (dirs.size() != 1 || size.isEmpty()) {
        std::fprintf(stderr, "thumbnails: give one folder and --size WxH\n");
        return 2;
    }
    const QDir dir(QString::fromStdString(dirs.front()));
    QStringList files;
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        files << dir.filePath(name);
    if (files.isEmpty()) {
        std::fprintf(stderr, "thumbnails: no files in %s\n", dirs.front().c_str());
        return 1;
    }
    imaging::LoadFreeImageLibrary();
    std::printf("decoders: %s\n", bench::chooseDecoderPlace(args));
    const int workers = std::stoi(bench::option(args, "--workers", "0"));
    const int repeats = std::max(1, std::stoi(bench::option(args, "--repeats", "3")));
    const int rssEntries = std::stoi(bench::option(args, "--rss", "0"));
    const int scrollEntries = std::stoi(bench::option(args, "--scroll", "0"));
    const bool peer = std::find(args.begin(), args.end(), "--vipsthumbnail") != args.end();
    const bool cached = std::find(args.begin(), args.end(), "--cache") != args.end();

    Bench bench(size, workers);
    QTemporaryDir cacheHome;
    if (cached) {
        qputenv("XDG_CACHE_HOME", cacheHome.path().toUtf8());
        bench.thumbs.UseDesktopCache(true, QStringLiteral("vistrello-bench"));
    }
    // The same watch with nothing to do first: what the machine alone costs
    // the GUI thread's timer (on a virtual machine whose processors are
    // shared, far more than a thumbnail worker does).
    double idleGap = 0;
    {
        GapWatch idle;
        idle.start();
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kIdleWatchMs)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        idleGap = idle.maxMs();
        std::printf("longest main-thread gap with no work, over %d s: %.1f ms\n",
                    kIdleWatchMs / 1000, idleGap);
    }
    std::vector<double> ours, theirs, cpuMs;
    double maxGap = 0, maxCpuGap = 0;
    double cold = 0;
    if (cached) {
        const Fill fill = bench.fill(files, int(files.size()));
        cold = files.size() / fill.seconds;
        std::printf("cold run: %.1f thumbnails/s, longest main-thread gap %.1f ms\n", cold,
                    fill.maxGapMs);
        std::fflush(stdout);
    }
    for (int r = 0; r < repeats; ++r) {
        const Fill fill = bench.fill(files, int(files.size()));
        ours.push_back(files.size() / fill.seconds);
        cpuMs.push_back(fill.cpuSeconds * 1e3 / files.size());
        maxGap = std::max(maxGap, fill.maxGapMs);
        maxCpuGap = std::max(maxCpuGap, fill.maxCpuGapMs);
        std::printf("run %d: %.1f thumbnails/s, longest main-thread gap %.1f ms (%.1f ms of "
                    "its own processor time)\n",
                    r + 1, ours.back(), fill.maxGapMs, fill.maxCpuGapMs);
        if (peer) {
            const double s = vipsthumbnailSeconds(files, size);
            if (s > 0) {
                theirs.push_back(files.size() / s);
                std::printf("run %d: %.1f vipsthumbnail/s\n", r + 1, theirs.back());
            }
        }
        std::fflush(stdout);
    }
    std::printf("pictures: %lld, size %dx%d, workers %d\n", qlonglong(files.size()), size.width(),
                size.height(), bench.thumbs.workerCount());
    if (rssEntries > 0) {
        const Fill fill = bench.fill(files, rssEntries);
        std::printf("rss: %d entries made in %.0f s; resident %.0f MiB\n", rssEntries, fill.seconds,
                    bench::procStatusMiB("VmRSS:"));
    }
    if (scrollEntries > 0) {
        const Scroll scroll = bench.scroll(files, scrollEntries);
        std::printf(
            "scroll: %d entries added and laid out in %.0f ms; %d steps, longest step "
            "%.1f ms, longest main-thread gap %.1f ms (%.1f ms of its own processor time), %d "
            "thumbnails placed meanwhile\n",
            scrollEntries, scroll.addMs, scroll.steps, scroll.maxStepMs, scroll.maxGapMs,
            scroll.maxCpuGapMs, scroll.placedMeanwhile);
    }
    std::printf("max_main_thread_cpu_in_gap_ms: %.1f\n", maxCpuGap);
    std::printf("idle_main_thread_gap_ms: %.1f\n", idleGap);
    std::printf("max_main_thread_gap_ms: %.1f\n", maxGap);
    if (cached) {
        int kept = 0;
        for (QDirIterator it(platform::DesktopThumbnailCache::defaultFolder(),
                             {QStringLiteral("*.png")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext(); it.next())
            ++kept;
        std::printf("thumbnails kept in the cache: %d of %lld pictures\n", kept,
                    qlonglong(files.size()));
        std::printf("cold_thumbnails_per_s: %.2f\n", cold);
        std::printf("warm_to_cold: %.1f\n", median(ours) / cold);
        // On a machine that other work shares, the rate above is what the
        // processors left; the processor time tells what the work costs.
        std::printf("warm_cpu_ms_per_thumbnail: %.2f (all threads)\n", median(cpuMs));
    }
    if (!theirs.empty()) {
        std::printf("vipsthumbnail_per_s: %.2f (two processes)\n", median(theirs));
        std::printf("ratio_to_vipsthumbnail: %.2f\n", median(ours) / median(theirs));
    }
    std::printf("thumbnails_per_s: %.2f\n", median(ours));
    return 0;
}

const BenchCommand kThumbnails{"thumbnails",
                               "DIR --size WxH [--workers N] [--repeats N] [--vipsthumbnail] "
                               "[--rss N] [--scroll N] [--in-process] [--cache]",
                               runThumbnails};

} // namespace
