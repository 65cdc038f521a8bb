// Image list timings: adding files, sorting and loading list files through
// the main window, as the user would.
//   vistrello-bench addfiles [--count N]        prints addfiles_ms_median
//   vistrello-bench sort [--count N]            prints sort_ms_median (every column, both ways)
//   vistrello-bench loadlist [--count N]        prints loadlist_ms_median

#include "BenchMain.h"
#include "app/ProgressWindow.h"
#include "app/UnitMain.h"
#include "imagelist/ImageListFile.h"
#include "imagelist/ImageListModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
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

int count(const std::vector<std::string>& args)
{
    return std::stoi(bench::option(args, "--count", "10000"));
}

const BenchCommand kAddFiles{"addfiles", "[--count N]", [](const std::vector<std::string>& args) {
                                 Fixture fixture(count(args));
                                 const double ms = bench::medianMs(5, [&] {
                                     Windows w;
                                     for (const QString& p : fixture.paths)
                                         w.main->AddFileInfo(p);
                                     QCoreApplication::processEvents();
                                 });
                                 std::printf("files: %d\naddfiles_ms_median: %.1f\n",
                                             int(fixture.paths.size()), ms);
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

const BenchCommand kLoadList{
    "loadlist", "[--count N]", [](const std::vector<std::string>& args) {
        Fixture fixture(std::stoi(bench::option(args, "--count", "20000")));
        const QString list = fixture.home.filePath(QStringLiteral("list.txt"));
        imagelist::writeImageListFile(list, fixture.paths);
        const double ms = bench::medianMs(5, [&] {
            Windows w;
            w.main->LoadImageList(list);
        });
        std::printf("files: %d\nloadlist_ms_median: %.1f\n", int(fixture.paths.size()), ms);
        return 0;
    }};

} // namespace
