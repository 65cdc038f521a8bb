// The slideshow's buttons and the list's double-click, wired to the engine.

#include "UnitMain.h"
#include "app/Dialogs.h"
#include "app/Settings.h"
#include "app/thumbnails/ListThumbnails.h"
#include "imagelist/ImageListModel.h"
#include "viewer/PicturePrefetcher.h"
#include "viewer/Slideshow.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>

namespace app {

namespace {

// The settings dialog's values, or its initial ones before it exists.
viewer::SlideshowSettings runningSlideshowSettings()
{
    viewer::SlideshowSettings s;
    if (const TFormSettings* form = FormSettings()) {
        const LiveSettings live = form->liveSettings();
        s.intervalSeconds = live.slideshowIntervalSeconds;
        s.automaticAdvance = live.automaticAdvance;
        s.displayIndex = live.displayIndex;
        s.displayName = live.displayName;
        s.selectOnAdvance = live.selectOnAdvance;
        s.fade = live.fade;
        s.useWatermarking = live.useWatermarking;
        s.watermark.font = live.watermarkFont;
        s.watermark.color = live.watermarkColor;
        s.watermark.sizeMultiplier = live.fontSizeMultiplier;
        s.watermark.position = live.watermarkPosition;
        s.watermark.xOffset = live.xOffset;
        s.watermark.yOffset = live.yOffset;
        s.watermark.shadow = live.shadow;
        s.watermark.textOffsetStart = live.textOffsetStart;
        s.watermark.textLength = live.textLength;
        s.remoteKeysInMainWindow = live.remoteKeysInMainWindow;
        return s;
    }
    s.intervalSeconds = 10;
    s.automaticAdvance = true;
    s.selectOnAdvance = true;
    s.fade = true;
    s.watermark.font = QFont(QStringLiteral("Tahoma"));
    s.watermark.font.setPointSize(8);
    return s;
}

} // namespace

void TFormMain::connectSlideshow()
{
    FSlideshow = new viewer::Slideshow(ListerModel, ListerSelection, this);
    FSlideshow->setSettingsSource([] { return runningSlideshowSettings(); });
    viewer::Slideshow* show = FSlideshow;
    connect(show, &viewer::Slideshow::started, this, [this] {
        ToolButtonSlideshowPrevious->setEnabled(true);
        ToolButtonSlideshowNext->setEnabled(true);
    });
    connect(show, &viewer::Slideshow::viewerShown, this, [this] { SetToolBarButtonsHints(false); });
    connect(show, &viewer::Slideshow::viewerClosed, this, [this] { SetToolBarButtonsHints(true); });
    connect(show, &viewer::Slideshow::blankedChanged, ToolButtonBlank, &QToolButton::setChecked);
    connect(show, &viewer::Slideshow::pictureObtained, Thumbnails, &ListThumbnails::ReleaseWorkers);
    connect(show, &viewer::Slideshow::statusMessage, this, [this](const QString& text) {
        if (text.isEmpty())
            statusBar()->clearMessage();
        else
            statusBar()->showMessage(text);
    });
}

void TFormMain::setPicturePrefetcher(std::unique_ptr<viewer::PicturePrefetcher> prefetcher)
{
    // The thumbnail workers would take a processor from the first picture of
    // a show that starts by itself: they start once the show has that
    // picture, or after a second if it never asks for it.
    if (prefetcher->isPreparingFirst()) {
        Thumbnails->HoldWorkers();
        QTimer::singleShot(1000, Thumbnails, &ListThumbnails::ReleaseWorkers);
    }
    FSlideshow->setPicturePrefetcher(std::move(prefetcher));
}

void TFormMain::ToolButtonPlaySlideshowClick()
{
    Q_EMIT slideshowStartRequested();
    FSlideshow->Start();
}

void TFormMain::ToolButtonStopSlideshowClick()
{
    FSlideshow->Stop();
}

void TFormMain::ToolButtonSlideshowNextClick()
{
    FSlideshow->SlideshowAdvance(FSlideshow->slideshowViewer());
}

void TFormMain::ToolButtonSlideshowPreviousClick()
{
    FSlideshow->SlideshowBackward(FSlideshow->slideshowViewer());
}

void TFormMain::ToolButtonBlankClick()
{
    FSlideshow->setBlanked(ToolButtonBlank->isChecked());
}

void TFormMain::ToolButtonCloseViewerClick()
{
    FSlideshow->CloseViewer();
}

void TFormMain::ToolButtonLocateCurrentImageClick()
{
    ListerSelection->clearSelection();
    const int row = FSlideshow->currentRow();
    if (row < 0)
        return;
    selectRows({row});
    if (auto* view = qobject_cast<QAbstractItemView*>(Lister->currentWidget()))
        view->scrollTo(ListerModel->index(row, 0), QAbstractItemView::EnsureVisible);
}

void TFormMain::ListerDblClick()
{
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    if (FSlideshow->viewerVisible())
        ToolButtonPlaySlideshowClick();
    else
        FSlideshow->OpenPreview(rows.front());
}

void TFormMain::Show1Click()
{
    ListerDblClick();
}

} // namespace app
