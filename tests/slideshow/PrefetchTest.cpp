#include "AppTestSupport.h"
#include "app/Settings.h"
#include "app/UnitMain.h"
#include "imagelist/ImageListModel.h"
#include "platform/widgets/ImgView32.h"
#include "viewer/PicturePipeline.h"
#include "viewer/PicturePrefetcher.h"
#include "viewer/ViewForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace apptest;
using viewer::SlideshowCurrentFileName;

namespace {

class Prefetch : public ProgramTest
{
protected:
    Prefetch()
    {
        QCursor::setPos(100, 100);
        program.settings->CheckBoxFade->setChecked(false);
    }
    ~Prefetch() override { SlideshowCurrentFileName.clear(); }

    // A picture of one colour with a bright square, so that a wrong fit shows.
    QString picture(const QString& name, QColor color)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(color);
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 12; ++x)
                image.setPixelColor(x, y, Qt::white);
        const QString path = dir.file(name);
        image.save(path, "PNG");
        return path;
    }

    // Starts the show on the first of four pictures and waits until its
    // neighbours are prepared.
    void startShow()
    {
        for (const auto& [name, color] : {std::pair{"a.png", Qt::red},
                                          {"b.png", Qt::green},
                                          {"c.png", Qt::blue},
                                          {"d.png", Qt::yellow}})
            main.AddFileInfo(picture(QLatin1String(name), color));
        main.ToolButtonPlaySlideshow->click();
        settle();
    }

    void settle()
    {
        QCoreApplication::processEvents();
        main.picturePrefetcher().waitUntilIdle();
    }

    viewer::TFormViewer& viewer() { return *main.slideshowViewer(); }

    // What the pipeline makes of the current file for the viewer as it is now.
    platform::Bitmap32 freshPicture()
    {
        const app::LiveSettings s = program.settings->liveSettings();
        viewer::WatermarkSettings w;
        w.font = s.watermarkFont;
        w.color = s.watermarkColor;
        w.sizeMultiplier = s.fontSizeMultiplier;
        w.position = s.watermarkPosition;
        w.xOffset = s.xOffset;
        w.yOffset = s.yOffset;
        w.shadow = s.shadow;
        w.textOffsetStart = s.textOffsetStart;
        w.textLength = s.textLength;
        return *viewer::preparePicture(SlideshowCurrentFileName, viewer().ImgView32Preview->size(),
                                       s.useWatermarking ? &w : nullptr);
    }

    static bool samePixels(const platform::Bitmap32& a, const platform::Bitmap32& b)
    {
        return a.size() == b.size() &&
               std::memcmp(a.bits(), b.bits(), std::size_t(a.width()) * a.height() * 4) == 0;
    }
};

} // namespace

TEST_F(Prefetch, MovesHandPreparedPicturesOverInBothDirections)
{
    startShow();
    const viewer::PicturePrefetcher::Counts before = main.picturePrefetcher().counts();
    EXPECT_EQ(main.picturePrefetcher().preparedCount(), 2) << "b ahead and d behind";

    main.ToolButtonSlideshowNextClick();
    EXPECT_TRUE(SlideshowCurrentFileName.endsWith(QLatin1String("b.png")));
    settle();
    main.ToolButtonSlideshowPreviousClick();
    settle();
    main.ToolButtonSlideshowPreviousClick();
    EXPECT_TRUE(SlideshowCurrentFileName.endsWith(QLatin1String("d.png")));

    const viewer::PicturePrefetcher::Counts after = main.picturePrefetcher().counts();
    EXPECT_EQ(after.preparedInPlace, before.preparedInPlace) << "no move decoded on the spot";
    EXPECT_EQ(after.handedOver, before.handedOver + 3);
    EXPECT_TRUE(samePixels(viewer().ImgView32Preview->bitmap(), freshPicture()));
    EXPECT_LE(main.picturePrefetcher().preparedCount(), 2);
}

TEST_F(Prefetch, APictureMadeForAnEarlierStateIsNeverShown)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the next file rewritten",
         [this] {
             const QString b = picture(QStringLiteral("b.png"), Qt::magenta);
             QFile file(b);
             file.open(QIODevice::ReadWrite);
             file.setFileTime(QDateTime::currentDateTime().addSecs(60),
                              QFileDevice::FileModificationTime);
         }},
        {"the list reordered",
         [this] {
             main.selectRows({3});
             main.ToolButtonListMoveUpClick();
             main.ToolButtonListMoveUpClick(); // a, d, b, c
         }},
        {"the display size", [this] { viewer().setGeometry(QRect(1920, 0, 800, 600)); }},
        {"watermarking switched on",
         [this] {
             program.settings->CheckBoxUseWatermarking->setChecked(true);
             program.settings->SpinEditTextOffsetStart->setValue(1);
         }},
        {"the watermark corner",
         [this] {
             program.settings->CheckBoxUseWatermarking->setChecked(true);
             program.settings->SpinEditTextOffsetStart->setValue(1);
             main.ToolButtonSlideshowNextClick();
             main.ToolButtonSlideshowPreviousClick();
             settle();
             program.settings->ComboBoxWatermarkPosition->setCurrentIndex(0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main.ToolButtonListClearClick();
        main.ToolButtonCloseViewerClick();
        program.settings->CheckBoxUseWatermarking->setChecked(false);
        program.settings->ComboBoxWatermarkPosition->setCurrentIndex(3);
        startShow();
        c.change();
        main.ToolButtonSlideshowNextClick();
        EXPECT_TRUE(samePixels(viewer().ImgView32Preview->bitmap(), freshPicture()));
        EXPECT_LE(main.picturePrefetcher().preparedCount(), 2);
    }
}

TEST_F(Prefetch, ClosingTheViewerReleasesThePreparedPicturesAndGifsAreLeftAlone)
{
    startShow();
    main.ToolButtonCloseViewerClick();
    EXPECT_EQ(main.picturePrefetcher().preparedCount(), 0);

    main.ToolButtonListClearClick();
    main.AddFileInfo(picture(QStringLiteral("a.png"), Qt::red));
    QImage gif(16, 16, QImage::Format_RGB32);
    gif.fill(Qt::blue);
    gif.save(dir.file(QStringLiteral("b.gif")), "PNG"); // its name sends it down the GIF path
    main.AddFileInfo(dir.file(QStringLiteral("b.gif")));
    main.ToolButtonPlaySlideshow->click();
    settle();
    EXPECT_EQ(main.picturePrefetcher().preparedCount(), 0);
    EXPECT_EQ(main.picturePrefetcher().counts().preparedAhead, 2) << "only the first show's two";
}
