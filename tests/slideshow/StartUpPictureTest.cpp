#include "app/StartUpPicture.h"

#include "AppTestSupport.h"
#include "app/AppPaths.h"
#include "app/Config.h"
#include "app/UnitMain.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/ImgView32.h"
#include "viewer/PicturePipeline.h"
#include "viewer/PicturePrefetcher.h"
#include "viewer/ViewForm.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QImage>
#include <QToolButton>
#include <atomic>
#include <gtest/gtest.h>

using namespace apptest;

namespace {

const QList<QRect> kDisplays = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
const QStringList kNames = {QStringLiteral("A"), QStringLiteral("B")};

class StartUpPicture : public ProgramTest
{
protected:
    StartUpPicture() { QCursor::setPos(100, 100); }
    ~StartUpPicture() override { viewer::SlideshowCurrentFileName.clear(); }

    QString picture(const QString& name)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = dir.file(name);
        image.save(path, "PNG");
        return path;
    }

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

    std::atomic<int> preparedA{0};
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
        viewer::TFormViewer* viewer = main.slideshowViewer();
        ASSERT_NE(viewer, nullptr);
        ASSERT_EQ(viewer->ImgView32Preview->size(), QSize(1280, 1024));
        const viewer::PicturePrefetcher::Counts counts = main.picturePrefetcher().counts();
        EXPECT_EQ(counts.handedOver, matching ? 1 : 0);
        EXPECT_EQ(counts.preparedInPlace, matching ? 0 : 1);
        EXPECT_EQ(preparedA, matching ? 1 : 2);
        ASSERT_EQ(viewer->ImgView32Preview->layerCount(), 1);
        EXPECT_EQ(viewer->ImgView32Preview->layer()->masterAlpha(), matching ? 10 : 0);

        QCoreApplication::processEvents();
        main.picturePrefetcher().waitUntilIdle();
        EXPECT_EQ(main.picturePrefetcher().preparedCount(), 2) << "b and c only";
        EXPECT_EQ(preparedA, matching ? 1 : 2);
        viewer->close();
    }
}
