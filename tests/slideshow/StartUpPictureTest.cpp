#include "app/startup/StartUpPicture.h"

#include "AppTestSupport.h"
#include "app/mainwindow/UnitMain.h"
#include "app/settings/Config.h"
#include "app/startup/AppPaths.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/ImgView32.h"
#include "thumbnails/ListThumbnails.h"
#include "viewer/PicturePipeline.h"
#include "viewer/PicturePrefetcher.h"
#include "viewer/Slideshow.h"
#include "viewer/ViewForm.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QImage>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <utility>

using namespace apptest;

namespace {

const QList<QRect> kDisplays = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
const QStringList kNames = {QStringLiteral("A"), QStringLiteral("B")};

class StartUpPicture : public ProgramTest
{
protected:
    StartUpPicture() { QCursor::setPos(100, 100); }

    std::optional<viewer::PreparedKey> keyFor(const QStringList& arguments)
    {
        return app::startUpPictureKey(arguments, kDisplays, kNames, QPoint(100, 100));
    }

    void writeSetting(auto key, auto value)
    {
        platform::IniFile ini(app::GetSettingsFileName());
        config::write(ini, key, value);
        ini.save();
    }

    // A prefetcher that counts what it prepares, file by file.
    std::unique_ptr<viewer::PicturePrefetcher> countingPrefetcher()
    {
        return std::make_unique<viewer::PicturePrefetcher>(
            [this](const QString& fileName, QSize target, const viewer::WatermarkSettings* w) {
                if (fileName.endsWith(QLatin1String("a.png")))
                    ++preparedA;
                return viewer::preparePicture(fileName, target, w);
            });
    }

    // A prefetcher whose preparation of a.png waits until `gateOpen` (or
    // three seconds, so that a show that blocks fails instead of hanging).
    std::unique_ptr<viewer::PicturePrefetcher> gatedPrefetcher()
    {
        return std::make_unique<viewer::PicturePrefetcher>(
            [this](const QString& fileName, QSize target, const viewer::WatermarkSettings* w) {
                if (fileName.endsWith(QLatin1String("a.png"))) {
                    ++preparedA;
                    for (int i = 0; i < 3000 && !gateOpen; ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                } else if (!gateOpen) {
                    ++othersBeforeGate;
                }
                return viewer::preparePicture(fileName, target, w);
            });
    }

    // Starts the show on a.png, b.png, c.png with a.png being prepared at
    // start-up behind the gate; `whileWaiting` runs from the event loop.
    viewer::TFormViewer* startGatedShow(const std::function<void()>& whileWaiting)
    {
        QStringList files;
        for (const auto& [name, color] :
             {std::pair{"a.png", Qt::red}, {"b.png", Qt::green}, {"c.png", Qt::blue}})
            files << picture(QLatin1String(name), color);
        auto prefetcher = gatedPrefetcher();
        prefetcher->prepareFirst(*viewer::PreparedKey::of(files[0], QSize(1280, 1024), nullptr));
        main.setPicturePrefetcher(std::move(prefetcher));
        for (const QString& file : files)
            main.AddFileInfo(file);
        QTimer::singleShot(0, &main, whileWaiting);
        main.ToolButtonPlaySlideshow->click();
        return main.slideshow().slideshowViewer();
    }

    static QColor shownColour(viewer::TFormViewer* viewer)
    {
        const platform::Bitmap32* layer = viewer->ImgView32Preview->layer();
        if (!layer)
            return {};
        return layer->toQImage().pixelColor(layer->width() / 2, layer->height() / 2);
    }

    std::atomic<int> preparedA{0};
    std::atomic<bool> gateOpen{false};
    std::atomic<int> othersBeforeGate{0}; // other pictures started while a.png waited
};

} // namespace

TEST_F(StartUpPicture, TheKeyIsTheFirstPictureOnTheShowsDisplayOrNone)
{
    const QString a = picture(QStringLiteral("a.png"));
    const QString gif = dir.file(QStringLiteral("g.gif"));
    {
        QFile out(gif);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("GIF89a");
    }
    const QString list = dir.file(QStringLiteral("list.txt"));
    {
        QFile out(list);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(a.toUtf8() + '\n');
    }
    const QString start = QStringLiteral("-autostartslideshow");
    const QString missing = dir.file(QStringLiteral("missing.png"));
    struct Case
    {
        const char* name;
        QStringList arguments;
        std::optional<QSize> target;
    };
    const Case cases[] = {
        {"picture, automatic display (not the cursor's)", {start, a}, QSize(1280, 1024)},
        {"a missing file first is no entry", {missing, a, start}, QSize(1280, 1024)},
        {"no automatic start", {a}, std::nullopt},
        {"an image list first", {start, list, a}, std::nullopt},
        {"a GIF first takes its own path", {start, gif, a}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<viewer::PreparedKey> key = keyFor(c.arguments);
        ASSERT_EQ(key.has_value(), c.target.has_value());
        if (key) {
            EXPECT_EQ(key->fileName, a);
            EXPECT_EQ(key->target, *c.target);
            EXPECT_FALSE(key->watermark);
        }
    }

    writeSetting(config::DisplayUse, 1); // the first display, by index
    ASSERT_TRUE(keyFor({start, a}));
    EXPECT_EQ(keyFor({start, a})->target, QSize(1920, 1080));
    writeSetting(config::DisplayUseName, QStringLiteral("B")); // by name, wherever it is
    EXPECT_EQ(keyFor({start, a})->target, QSize(1280, 1024));

    writeSetting(config::UseWatermarking, true);
    EXPECT_FALSE(keyFor({start, a})) << "the watermark's text is the settings dialog's";
}

// The picture prepared at start-up is what the show opens with, not decoded
// again, and its fade starts at once; prepared for another display, it is
// dropped and the picture made afresh.
TEST_F(StartUpPicture, TheShowTakesTheStartUpPictureOnlyWhenItMatches)
{
    for (const bool matching : {true, false}) {
        SCOPED_TRACE(matching ? "matching" : "for another display");
        main.ToolButtonListClearClick();
        preparedA = 0;
        QStringList files;
        for (const char* name : {"a.png", "b.png", "c.png"})
            files << picture(QLatin1String(name));
        auto prefetcher = countingPrefetcher();
        const QSize target = matching ? QSize(1280, 1024) : QSize(1920, 1080);
        prefetcher->prepareFirst(*viewer::PreparedKey::of(files[0], target, nullptr));
        main.setPicturePrefetcher(std::move(prefetcher));
        for (const QString& file : files)
            main.AddFileInfo(file);

        main.ToolButtonPlaySlideshow->click();
        viewer::TFormViewer* viewer = main.slideshow().slideshowViewer();
        ASSERT_NE(viewer, nullptr);
        ASSERT_EQ(viewer->ImgView32Preview->size(), QSize(1280, 1024));
        const viewer::PicturePrefetcher::Counts counts =
            main.slideshow().picturePrefetcher().counts();
        EXPECT_EQ(counts.handedOver, matching ? 1 : 0);
        EXPECT_EQ(counts.preparedInPlace, matching ? 0 : 1);
        EXPECT_EQ(preparedA, matching ? 1 : 2);
        ASSERT_EQ(viewer->ImgView32Preview->layerCount(), 1);
        EXPECT_EQ(viewer->ImgView32Preview->layer()->masterAlpha(), matching ? 10 : 0);

        QCoreApplication::processEvents();
        main.slideshow().picturePrefetcher().waitUntilIdle();
        EXPECT_EQ(main.slideshow().picturePrefetcher().preparedCount(), 2) << "b and c only";
        EXPECT_EQ(preparedA, matching ? 1 : 2);
        viewer->close();
    }
}

// While the show waits for the picture being prepared at start-up, the
// windows keep running (the main window paints, input is taken), and
// neither the thumbnail workers nor the preparation of the neighbours (asked
// for by the list's change meanwhile) start before the show has its picture.
TEST_F(StartUpPicture, TheWindowsRunWhileTheFirstPictureIsFinishedAndOtherWorkWaits)
{
    bool ranWhileWaiting = false;
    int workersWhileWaiting = -1;
    viewer::TFormViewer* viewer = startGatedShow([&] {
        ranWhileWaiting = true;
        workersWhileWaiting = main.thumbnails()->workerCount();
        // Time for a worker that is not held back to start on a neighbour.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        gateOpen = true;
    });
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(ranWhileWaiting);
    EXPECT_EQ(workersWhileWaiting, 0);
    EXPECT_EQ(othersBeforeGate, 0);
    const viewer::PicturePrefetcher::Counts counts = main.slideshow().picturePrefetcher().counts();
    EXPECT_EQ(counts.handedOver, 1);
    EXPECT_EQ(counts.preparedInPlace, 0);
    EXPECT_EQ(preparedA, 1);
    EXPECT_EQ(shownColour(viewer), QColor(Qt::red));
    EXPECT_FALSE(main.thumbnails()->workersHeld());
    EXPECT_GT(main.thumbnails()->workerCount(), 0) << "the queued thumbnails are made now";
}

// A move of the show made while it waits for its first picture wins: the
// late picture is not put up over the newer one.
TEST_F(StartUpPicture, AMoveWhileTheFirstPictureIsFinishedTakesOver)
{
    viewer::TFormViewer* viewer = startGatedShow([&] {
        main.ToolButtonSlideshowNextClick();
        gateOpen = true;
    });
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(main.slideshow().currentFileName().endsWith(QLatin1String("b.png")));
    EXPECT_EQ(shownColour(viewer), QColor(Qt::green));
    QCoreApplication::processEvents();
    EXPECT_EQ(shownColour(viewer), QColor(Qt::green));
}

// A picture taken during the wait by a newer request is that request's: the
// call that waited gets nothing and does not make it again.
TEST_F(StartUpPicture, APictureTakenDuringTheWaitIsNotMadeAgain)
{
    auto prefetcher = gatedPrefetcher();
    const std::optional<viewer::PreparedKey> key =
        viewer::PreparedKey::of(picture(QStringLiteral("a.png")), QSize(64, 48), nullptr);
    ASSERT_TRUE(key);
    prefetcher->prepareFirst(*key);
    std::optional<platform::Bitmap32> newer;
    bool asked = false;
    const viewer::PicturePrefetcher::Waiter waiter{[&] {
                                                       if (!std::exchange(asked, true)) {
                                                           gateOpen = true;
                                                           newer = prefetcher->obtain(*key);
                                                       }
                                                   },
                                                   [] {}};
    const std::optional<platform::Bitmap32> waited = prefetcher->obtain(*key, waiter);
    EXPECT_TRUE(newer);
    EXPECT_FALSE(waited);
    EXPECT_EQ(preparedA, 1);
    EXPECT_EQ(prefetcher->counts().preparedInPlace, 0);
}
