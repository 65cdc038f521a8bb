// Image list timings: adding files, sorting and loading list files through
// the main window, as the user would.
//   vistrello-bench addfiles [--count N]        prints addfiles_ms_median
//   vistrello-bench sort [--count N]            prints sort_ms_median (every column, both ways)
//   vistrello-bench loadlist [--count N]        prints loadlist_ms_median
//   vistrello-bench savelist [--count N]        prints savelist_ms_median
// Each also tells the interface thread's own processor time, which a
// machine busy with other work does not lengthen.

#include "BenchMain.h"
#include "app/dialogs/ProgressWindow.h"
#include "app/mainwindow/UnitMain.h"
#include "imagelist/ImageListFile.h"
#include "imagelist/ImageListModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

struct Fixture
{
    QTemporaryDir home;
    QTemporaryDir pictures;
    QStringList paths;

    explicit Fixture(int count)
    {
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
        const char* kinds[] = {"jpg", "png", "gif", "tif", "JPG", "bmp"};
        for (int i = 0; i < count; ++i) {
            const QString path = pictures.filePath(QStringLiteral("picture %1.%2")
                                                       .arg(i, 5, 10, QLatin1Char('0'))
                                                       .arg(QLatin1String(kinds[i % 6])));
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.resize((i * 7919) % 5000000);
            paths << path;
        }
    }
};

struct Windows
{
    std::unique_ptr<app::TFormMain> main = std::make_unique<app::TFormMain>();
    std::unique_ptr<app::TFormProgress> progress = std::make_unique<app::TFormProgress>(main.get());
    Windows() { main->setProgressWindow(progress.get()); }
};

// Processor time of the calling thread, in milliseconds.
double threadCpuMs()
{
    timespec ts = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The median of `repeats` runs of `fn`, wall time; the median of the
// thread's processor time in `cpuMs`.
double medianWithCpu(int repeats, const std::function<void()>& fn, double& cpuMs)
{
    std::vector<double> cpu;
    const double ms = bench::medianMs(repeats, [&] {
        const double start = threadCpuMs();
        fn();
        cpu.push_back(threadCpuMs() - start);
    });
    std::sort(cpu.begin(), cpu.end());
    cpuMs = cpu[cpu.size() / 2];
    return ms;
}

int count(const std::vector<std::string>& args)
{
    return std::stoi(bench::option(args, "--count", "10000"));
}

const BenchCommand kAddFiles{"addfiles", "[--count N]", [](const std::vector<std::string>& args) {
                                 Fixture fixture(count(args));
                                 double cpu = 0;
                                 const double ms = medianWithCpu(
                                     5,
                                     [&] {
                                         Windows w;
                                         for (const QString& p : fixture.paths)
                                             w.main->AddFileInfo(p);
                                         QCoreApplication::processEvents();
                                     },
                                     cpu);
                                 std::printf("files: %d\ninterface thread processor time: %.1f "
                                             "ms\naddfiles_ms_median: %.1f\n",
                                             int(fixture.paths.size()), cpu, ms);
                                 return 0;
                             }};

const BenchCommand kSort{"sort", "[--count N]", [](const std::vector<std::string>& args) {
                             Fixture fixture(count(args));
                             Windows w;
                             for (const QString& p : fixture.paths)
                                 w.main->AddFileInfo(p);
                             w.main->show();
                             QCoreApplication::processEvents();
                             double worst = 0;
                             for (int column = 0; column < 4; ++column) {
                                 for (int dir = 0; dir < 2; ++dir) {
                                     const double ms = bench::medianMs(5, [&] {
                                         w.main->ListerColumnClick(column);
                                         QCoreApplication::processEvents();
                                     });
                                     std::printf("column %d, click %d: %.2f ms\n", column, dir + 1,
                                                 ms);
                                     worst = std::max(worst, ms);
                                 }
                             }
                             // A resize with a sort column set re-sorts; the order is already
                             // right.
                             const double resize = bench::medianMs(9, [&] {
                                 w.main->resize(w.main->width() + 10, w.main->height());
                                 QCoreApplication::processEvents();
                             });
                             std::printf("window resize, sorted list: %.2f ms\n", resize);
                             std::printf("sort_ms_median: %.2f\n", worst);
                             return 0;
                         }};

// Peak resident size of the process since the last reset, in MiB.
double peakResidentMiB()
{
    return bench::procStatusMiB("VmHWM:");
}

// Starts a new peak (Linux: "5" to clear_refs resets VmHWM to the current size).
void resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// Loads a list file of `mib` MiB of empty lines (LF alone, the most lines a
// byte) and reports the rise of the peak resident size and the time taken.
void loadEmptyLines(const QString& folder, int mib)
{
    const QString list = folder + QStringLiteral("/empty-lines.txt");
    {
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(1024 * 1024, '\n');
        for (int i = 0; i < mib; ++i)
            f.write(block);
    }
    Windows w;
    QCoreApplication::processEvents();
    resetPeakResident();
    const double before = peakResidentMiB();
    QElapsedTimer timer;
    timer.start();
    w.main->LoadImageList(list);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const double peak = peakResidentMiB();
    QFile::remove(list);
    std::printf("empty lines: %d MiB list file loaded in %.0f ms; peak resident %.1f MiB "
                "(%.1f MiB before the load, rise %.1f MiB)\n",
                mib, ms, peak, before, peak - before);
}

const BenchCommand kLoadList{
    "loadlist", "[--count N] [--empty-mib M (default 200, 0 skips)]",
    [](const std::vector<std::string>& args) {
        Fixture fixture(std::stoi(bench::option(args, "--count", "20000")));
        const QString list = fixture.home.filePath(QStringLiteral("list.txt"));
        imagelist::writeImageListFile(list, fixture.paths);
        const int emptyMib = std::stoi(bench::option(args, "--empty-mib", "200"));
        if (emptyMib > 0)
            loadEmptyLines(fixture.home.path(), emptyMib);
        double cpu = 0;
        const double ms = medianWithCpu(
            5,
            [&] {
                Windows w;
                w.main->LoadImageList(list);
            },
            cpu);
        std::printf("files: %d\ninterface thread processor time: %.1f ms\nloadlist_ms_median: "
                    "%.1f\n",
                    int(fixture.paths.size()), cpu, ms);
        return 0;
    }};

// The list saved through the main window, as on quitting: the last list.
const BenchCommand kSaveList{
    "savelist", "[--count N]", [](const std::vector<std::string>& args) {
        Fixture fixture(std::stoi(bench::option(args, "--count", "20000")));
        Windows w;
        for (const QString& p : fixture.paths)
            w.main->AddFileInfo(p);
        const QString list = fixture.home.filePath(QStringLiteral("saved.txt"));
        double cpu = 0;
        const double ms = medianWithCpu(
            5, [&] { w.main->SaveImageList(list); }, cpu);
        std::printf("files: %d, list file %lld bytes\ninterface thread processor time: %.1f "
                    "ms\nsavelist_ms_median: %.1f\n",
                    int(fixture.paths.size()), qlonglong(QFileInfo(list).size()), cpu, ms);
        return 0;
    }};

} // namespace
