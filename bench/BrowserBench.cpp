// The integrated browser with a large folder, through the main window as the
// user drives it: typing the folder into the browser's path field until every
// file is listed, then "Add all" until every file is on the image list, then
// "Add all" again with Cancel pressed halfway. After the listing, a click on
// the name column's title sorts the list the other way round, and the folder
// is opened in the folder tree, and a file appears and vanishes again with
// every row selected. The event loop is watched all the while (a
// 5 ms timer) for its longest wait.
//   vistrello-bench browser [--count N] [--repeats R] [--list-only]
// prints browser_list_ms_median, browser_addall_ms_median and, as the last
// line, browser_median (listing plus adding). With --list-only nothing is
// added, and the last line is browser_list_ms_median.

#include "BenchMain.h"
#include "app/dialogs/ProgressWindow.h"
#include "app/mainwindow/UnitMain.h"
#include "browser/BrovexDll.h"
#include "imagelist/ImageListModel.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Processor time of the calling thread.
double threadCpuMs()
{
    timespec ts = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void postClick(QWidget* button, std::optional<QPoint> point = std::nullopt)
{
    const QPointF at = point ? QPointF(*point) : QRectF(button->rect()).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            button,
            new QMouseEvent(type, at, button->mapToGlobal(at), Qt::LeftButton,
                            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                            Qt::NoModifier));
}

int run(const std::vector<std::string>& args)
{
    const int count = std::stoi(bench::option(args, "--count", "10000"));
    const int repeats = std::stoi(bench::option(args, "--repeats", "5"));
    const bool listOnly = std::find(args.begin(), args.end(), "--list-only") != args.end();
    QTemporaryDir home;
    QTemporaryDir pictures;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    QByteArray jpeg;
    {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG");
    }
    for (int i = 0; i < count; ++i) {
        QFile f(
            pictures.filePath(QStringLiteral("picture %1.jpg").arg(i, 6, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size()) {
            std::fprintf(stderr, "cannot write the pictures\n");
            return 1;
        }
    }
    if (!browser::LoadBrovexLibrary()) {
        std::fprintf(stderr, "the browser library is not available\n");
        return 1;
    }

    std::vector<double> listMs, addMs, cancelMs, stallMs, busyMs, sortMs, sortStallMs, sortBusyMs,
        treeStallMs, treeBusyMs, watchMs, watchStallMs, watchBusyMs;
    const QString folder = pictures.path();
    int progressSteps = 0, afterCancel = -1, keptAtCancel = 0;
    for (int r = 0; r < repeats; ++r) {
        auto main = std::make_unique<app::TFormMain>();
        auto progress = std::make_unique<app::TFormProgress>(main.get());
        main->setProgressWindow(progress.get());
        main->show();
        QCoreApplication::processEvents();
        auto* path = main->PanelBrovex->findChild<QLineEdit*>(QStringLiteral("BrovexPath"));
        auto* files = main->PanelBrovex->findChild<QTreeView*>(QStringLiteral("BrovexFiles"));
        auto* addAll = main->PanelBrovex->findChild<QPushButton*>(QStringLiteral("BrovexAddAll"));
        if (!path || !files || !addAll) {
            std::fprintf(stderr, "the browser has no path field, file list or add-all button\n");
            return 1;
        }

        // The longest time the event loop did not come round while listing,
        // and the most processor time the interface thread spent in one such
        // wait: on a loaded machine a wait is often the thread waiting for a
        // processor, not working.
        QElapsedTimer sinceTick;
        qint64 longestStall = 0;
        double longestBusy = 0;
        double busyAtTick = threadCpuMs();
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, sinceTick.restart());
            const double now = threadCpuMs();
            longestBusy = std::max(longestBusy, now - busyAtTick);
            busyAtTick = now;
        });
        QElapsedTimer t;
        t.start();
        sinceTick.start();
        busyAtTick = threadCpuMs();
        ticker.start();
        path->setText(pictures.path());
        QMetaObject::invokeMethod(path, "returnPressed");
        const auto listed = [&] { return files->model()->rowCount(files->rootIndex()); };
        if (!waitUntil([&] { return listed() == count; }, 60000)) {
            std::fprintf(stderr, "listed %d of %d\n", listed(), count);
            return 1;
        }
        listMs.push_back(double(t.nsecsElapsed()) / 1e6);
        stallMs.push_back(double(longestStall));
        busyMs.push_back(longestBusy);

        // A click on the name column's title: the last name comes first.
        longestStall = 0;
        longestBusy = 0;
        QHeaderView* header = files->header();
        const QString last = files->model()->index(count - 1, 0).data().toString();
        t.restart();
        postClick(header->viewport(),
                  QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
        if (!waitUntil([&] { return files->model()->index(0, 0).data().toString() == last; },
                       60000)) {
            std::fprintf(stderr, "the list was not sorted again\n");
            return 1;
        }
        sortMs.push_back(double(t.nsecsElapsed()) / 1e6);
        sortStallMs.push_back(double(longestStall));
        sortBusyMs.push_back(longestBusy);

        // The folder opened in the folder tree, whose model reads it too
        // (for its subfolders); watched until a second after the tree has
        // read it. The tree's current row is the shown folder.
        longestStall = 0;
        longestBusy = 0;
        auto* tree = main->PanelBrovex->findChild<QTreeView*>(QStringLiteral("BrovexFolders"));
        const QPersistentModelIndex inTree(tree ? tree->currentIndex() : QModelIndex());
        if (inTree.data(Qt::UserRole + 1).toString() != folder) {
            std::fprintf(stderr, "the folder tree does not show the folder\n");
            return 1;
        }
        tree->expand(inTree);
        if (!waitUntil([&] { return !tree->model()->hasChildren(inTree); }, 60000)) {
            std::fprintf(stderr, "the folder tree did not read the folder\n");
            return 1;
        }
        waitUntil([] { return false; }, 1000);
        treeStallMs.push_back(double(longestStall));
        treeBusyMs.push_back(longestBusy);

        // A file that appears in the shown folder and vanishes again, with
        // every row selected: the list and the tree follow the disk.
        longestStall = 0;
        longestBusy = 0;
        files->selectAll();
        const QString extra = pictures.filePath(QStringLiteral("picture extra.jpg"));
        t.restart();
        {
            QFile f(extra);
            if (!f.open(QIODevice::WriteOnly) || f.write(jpeg) != jpeg.size()) {
                std::fprintf(stderr, "cannot write a picture\n");
                return 1;
            }
        }
        if (!waitUntil([&] { return listed() == count + 1; }, 60000)) {
            std::fprintf(stderr, "the new file did not show\n");
            return 1;
        }
        watchMs.push_back(double(t.nsecsElapsed()) / 1e6);
        QFile::remove(extra);
        if (!waitUntil([&] { return listed() == count; }, 60000)) {
            std::fprintf(stderr, "the removed file did not go\n");
            return 1;
        }
        waitUntil([] { return false; }, 1000);
        ticker.stop();
        files->clearSelection();
        watchStallMs.push_back(double(longestStall));
        watchBusyMs.push_back(longestBusy);
        if (listOnly)
            continue;

        progressSteps = 0;
        const auto stepCounter = QObject::connect(
            progress->ProgressBar, &QProgressBar::valueChanged, [&] { ++progressSteps; });
        t.restart();
        addAll->click();
        addMs.push_back(double(t.nsecsElapsed()) / 1e6);
        QObject::disconnect(stepCounter);
        if (main->listModel()->count() != count) {
            std::fprintf(stderr, "added %d of %d\n", main->listModel()->count(), count);
            return 1;
        }

        // Cancel pressed when half the files are on the list.
        main->ToolButtonListClearClick();
        QElapsedTimer sinceCancel;
        const auto canceller =
            QObject::connect(main->listModel(), &QAbstractItemModel::rowsInserted, [&] {
                if (main->listModel()->count() == count / 2) {
                    keptAtCancel = main->listModel()->count();
                    sinceCancel.start();
                    postClick(progress->ButtonCancel);
                }
            });
        addAll->click();
        cancelMs.push_back(double(sinceCancel.nsecsElapsed()) / 1e6);
        QObject::disconnect(canceller);
        afterCancel = main->listModel()->count() - keptAtCancel;
    }

    std::printf("files: %d (loaded machine figures are medians of %d runs)\n", count, repeats);
    std::printf("longest wait of the event loop while listing: %.0f ms (at most %.1f ms of it "
                "busy)\n",
                median(stallMs), median(busyMs));
    std::printf("sorting again by a click on a column's title: %.1f ms, longest wait %.0f ms "
                "(at most %.1f ms of it busy)\n",
                median(sortMs), median(sortStallMs), median(sortBusyMs));
    std::printf("the folder opened in the folder tree: longest wait %.0f ms (at most %.1f ms of "
                "it busy)\n",
                median(treeStallMs), median(treeBusyMs));
    std::printf("a file appearing and vanishing, every row selected: shown after %.0f ms, "
                "longest wait %.0f ms (at most %.1f ms of it busy)\n",
                median(watchMs), median(watchStallMs), median(watchBusyMs));
    if (listOnly) {
        std::printf("browser_list_ms_median: %.1f\n", median(listMs));
        browser::UnloadBrovexLibrary();
        return 0;
    }
    std::printf("progress steps during add all: %d\n", progressSteps);
    std::printf("files added after Cancel was pressed: %d, Cancel answered in %.1f ms\n",
                afterCancel, median(cancelMs));
    std::printf("browser_list_ms_median: %.1f\n", median(listMs));
    std::printf("browser_addall_ms_median: %.1f\n", median(addMs));
    std::vector<double> total;
    for (size_t i = 0; i < listMs.size(); ++i)
        total.push_back(listMs[i] + addMs[i]);
    std::printf("browser_median: %.1f\n", median(total));
    browser::UnloadBrovexLibrary();
    return 0;
}

const BenchCommand kBrowser{"browser", "[--count N] [--repeats R] [--list-only]", run};

} // namespace
