// The integrated browser with a large folder, through the main window as the
// user drives it: typing the folder into the browser's path field until every
// file is listed, then "Add all" until every file is on the image list, then
// "Add all" again with Cancel pressed halfway.
//   vistrello-bench browser [--count N] [--repeats R]
// prints browser_list_ms_median, browser_addall_ms_median and, as the last
// line, browser_median (listing plus adding).

#include "BenchMain.h"
#include "app/ProgressWindow.h"
#include "app/UnitMain.h"
#include "browser/BrovexDll.h"
#include "imagelist/ImageListModel.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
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
#include <memory>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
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

void postClick(QWidget* button)
{
    const QPointF at = QRectF(button->rect()).center();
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

    std::vector<double> listMs, addMs, cancelMs, stallMs;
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

        // The longest time the event loop did not come round while listing.
        QElapsedTimer sinceTick;
        qint64 longestStall = 0;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
        QElapsedTimer t;
        t.start();
        sinceTick.start();
        ticker.start();
        path->setText(pictures.path());
        QMetaObject::invokeMethod(path, "returnPressed");
        const auto listed = [&] { return files->model()->rowCount(files->rootIndex()); };
        if (!waitUntil([&] { return listed() == count; }, 60000)) {
            std::fprintf(stderr, "listed %d of %d\n", listed(), count);
            return 1;
        }
        listMs.push_back(double(t.nsecsElapsed()) / 1e6);
        ticker.stop();
        stallMs.push_back(double(longestStall));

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
    std::printf("progress steps during add all: %d\n", progressSteps);
    std::printf("files added after Cancel was pressed: %d, Cancel answered in %.1f ms\n",
                afterCancel, median(cancelMs));
    std::printf("longest wait of the event loop while listing: %.0f ms\n", median(stallMs));
    std::printf("browser_list_ms_median: %.1f\n", median(listMs));
    std::printf("browser_addall_ms_median: %.1f\n", median(addMs));
    std::vector<double> total;
    for (size_t i = 0; i < listMs.size(); ++i)
        total.push_back(listMs[i] + addMs[i]);
    std::printf("browser_median: %.1f\n", median(total));
    browser::UnloadBrovexLibrary();
    return 0;
}

const BenchCommand kBrowser{"browser", "[--count N] [--repeats R]", run};

} // namespace
