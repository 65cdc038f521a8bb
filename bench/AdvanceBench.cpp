// vistrello-bench advance: how long a move of the slideshow takes, from the
// "Slideshow next" command to the first fade frame painted on the viewer,
// with the neighbouring pictures prepared ahead (the worker had the time a
// picture stays on show) or, with --no-prefetch, prepared on the spot. The
// operator's console follows the show and is painted with it, unless
// --no-console; with it, the delay from the picture's arrival to the
// console's live picture painted is told as well.
//   vistrello-bench advance --display WxH [--no-prefetch] [--no-console] [--repeat N] FILES...
// prints advance_ms_median last.

#include "BenchMain.h"
#include "app/mainwindow/UnitMain.h"
#include "app/settings/Settings.h"
#include "console/OperatorConsole.h"
#include "imaging/FreeImageLoader.h"
#include "platform/widgets/ImgView32.h"
#include "viewer/PicturePrefetcher.h"
#include "viewer/Slideshow.h"
#include "viewer/ViewForm.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <qpa/qplatformnativeinterface.h>

namespace {

// Two displays on the offscreen platform: the operator's and the show's of
// the size asked for.
bool setDisplays(int w, int h)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    using Get = QJsonObject (*)(QPlatformNativeInterface*);
    using Set = void (*)(const QJsonObject&, QPlatformNativeInterface*);
    const auto get =
        native ? reinterpret_cast<Get>(native->nativeResourceForIntegration("configuration"))
               : nullptr;
    const auto set =
        native ? reinterpret_cast<Set>(native->nativeResourceForIntegration("setConfiguration"))
               : nullptr;
    if (!get || !set)
        return false;
    QJsonObject configuration = get(native);
    configuration[QStringLiteral("screens")] = QJsonArray{
        QJsonObject{{"name", "operator"}, {"x", 0}, {"y", 0}, {"width", 1280}, {"height", 800}},
        QJsonObject{{"name", "show"}, {"x", 1280}, {"y", 0}, {"width", w}, {"height", h}}};
    set(configuration, native);
    QCoreApplication::processEvents();
    return true;
}

int runAdvance(const std::vector<std::string>& args)
{
    const std::vector<std::string> files = bench::positional(args, {"--display", "--repeat"});
    int w = 0, h = 0;
    if (files.size() < 3 ||
        std::sscanf(bench::option(args, "--display", "1920x1080").c_str(), "%dx%d", &w, &h) != 2 ||
        w <= 0 || h <= 0) {
        std::fprintf(stderr, "advance: give --display WxH and three or more picture files\n");
        return 2;
    }
    if (QGuiApplication::platformName() != QLatin1String("offscreen") || !setDisplays(w, h)) {
        std::fprintf(stderr, "advance: runs on the offscreen platform only\n");
        return 2;
    }
    const bool prefetch = std::find(args.begin(), args.end(), "--no-prefetch") == args.end();
    const int repeats = std::stoi(bench::option(args, "--repeat", "12"));
    QTemporaryDir home; // the program's per-user files stay out of the user's
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    imaging::LoadFreeImageLibrary();

    app::TFormMain main;
    app::TFormSettings settings(&main);
    main.setGeometry(0, 0, 1280, 800);
    main.show();
    QCursor::setPos(100, 100);
    for (const std::string& file : files)
        main.AddFileInfo(QString::fromStdString(file));
    main.ToolButtonPlaySlideshowClick();
    main.slideshow().TimerSlideShow.stop(); // the moves are the bench's
    viewer::TFormViewer* viewer = main.slideshow().slideshowViewer();
    viewer->Timer1.stop(); // and so are the fade steps
    viewer->TimerGIF.stop();
    const bool withConsole = std::find(args.begin(), args.end(), "--no-console") == args.end();
    console::ConsoleDock* dock = main.operatorConsole();
    console::OperatorConsole* panel = dock->console();
    if (!withConsole) {
        // The console hears nothing of the show and is off the screen.
        QObject::disconnect(&main.slideshow(), nullptr, panel, nullptr);
        QObject::disconnect(&main.slideshow(), nullptr, dock, nullptr);
        dock->hide();
    }
    QCoreApplication::processEvents();
    std::printf("display %dx%d, %zu pictures, %s, %s\n", viewer->ImgView32Preview->width(),
                viewer->ImgView32Preview->height(), files.size(),
                prefetch ? "prefetching" : "no prefetching",
                withConsole ? "console shown" : "no console");
    // From the fade's first frame to the console's live picture made and painted.
    QElapsedTimer clock;
    clock.start();
    qint64 made = 0;
    QObject::connect(panel, &console::OperatorConsole::liveChanged,
                     [&] { made = clock.nsecsElapsed(); });
    std::vector<double> delays;

    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        // The picture on show has finished fading in and stayed its time.
        while (viewer->ImgView32Preview->layerCount() > 0)
            viewer->Timer1Timer();
        viewer->ImgView32Preview->repaint();
        QCoreApplication::processEvents();
        if (!prefetch)
            main.slideshow().picturePrefetcher().clear();
        main.slideshow().picturePrefetcher().waitUntilIdle();
        times.push_back(bench::medianMs(1, [&] {
            main.ToolButtonSlideshowNextClick();
            // A picture prepared ahead takes its first fade step with the
            // command; one prepared on the spot waits for the next step of
            // the fade's timer, taken here at once.
            if (const platform::Bitmap32* layer = viewer->ImgView32Preview->layer();
                layer && layer->masterAlpha() == 0)
                viewer->Timer1Timer();
            viewer->ImgView32Preview->repaint();
        }));
        if (withConsole) {
            // The console makes its picture from the event loop right after
            // the fade's first frame is up; the delay counts from that frame.
            const qint64 fadeStarted = clock.nsecsElapsed();
            made = 0;
            QCoreApplication::processEvents();
            panel->LabelLive->repaint();
            panel->ButtonNext->repaint();
            if (made > 0)
                delays.push_back((clock.nsecsElapsed() - fadeStarted) / 1e6);
        }
    }
    if (!delays.empty()) {
        std::sort(delays.begin(), delays.end());
        std::printf("console_delay_ms_median: %.2f (slowest %.2f)\n", delays[delays.size() / 2],
                    delays.back());
    }
    const auto counts = main.slideshow().picturePrefetcher().counts();
    std::printf("handed over: %d, prepared on the spot: %d\n", counts.handedOver,
                counts.preparedInPlace);
    std::vector<double> sorted = times;
    std::sort(sorted.begin(), sorted.end());
    std::printf("slowest: %.1f ms\n", sorted.back());
    const size_t n = sorted.size();
    std::printf("advance_ms_median: %.2f\n",
                n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2);
    return 0;
}

const BenchCommand kAdvance{"advance", "--display WxH [--no-prefetch] [--repeat N] FILES...",
                            runAdvance};

} // namespace
