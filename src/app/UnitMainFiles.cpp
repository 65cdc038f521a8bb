// Image list files and file intake of the main window: saving and loading
// lists, the last list, the command line and dropped files.

#include "UnitMain.h"
#include "app/AppPaths.h"
#include "app/Dialogs.h"
#include "app/ProgressWindow.h"
#include "imagelist/FileTexts.h"
#include "imagelist/ImageListFile.h"
#include "imagelist/ImageListModel.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>

namespace app {

namespace {

// Hides the progress window on every path out of a load.
struct ProgressShown
{
    TFormProgress* window;
    ~ProgressShown()
    {
        if (window)
            window->hide();
    }
};

void setProgressLabel(TFormProgress* progress, const QString& text)
{
    QLabel* label = progress->LabelProgressCurrent;
    label->setText(label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width()));
}

} // namespace

void TFormMain::SaveImageList(const QString& fileName)
{
    QStringList paths;
    paths.reserve(ListerModel->count());
    for (const imagelist::ImageListEntry& e : ListerModel->entries())
        paths.append(e.data->FileName);
    imagelist::writeImageListFile(fileName, paths);
}

void TFormMain::LoadImageList(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    ProgressCancelled = false;
    const QStringList lines = imagelist::readImageListFile(fileName);
    ProgressShown shown{FormProgress};
    if (lines.isEmpty())
        return;
    if (FormProgress) {
        FormProgress->ProgressBar->setRange(0, int(lines.size()) - 1);
        FormProgress->ProgressBar->setValue(0);
        setProgressLabel(FormProgress, QStringLiteral("Processing..."));
        if (lines.size() >= 100)
            FormProgress->show();
    }
    QCoreApplication::processEvents();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i % 100 == 0) {
            if (FormProgress) {
                FormProgress->ProgressBar->setValue(int(i));
                setProgressLabel(FormProgress, imagelist::fileNamePart(lines[i]));
            }
            QCoreApplication::processEvents();
        }
        if (ProgressCancelled)
            break;
        AddFileInfo(lines[i]);
    }
}

void TFormMain::LoadLastImageList()
{
    QCoreApplication::processEvents();
    LoadImageList(GetLastImageListFileName());
}

void TFormMain::ToolButtonLoadImageListClick()
{
    const QString fileName = dialogs::askOpenImageListFile(this);
    if (fileName.isEmpty())
        return;
    if (ListerModel->count() > 0 &&
        dialogs::askYesNo(this, QStringLiteral("Clear the existing image list?"),
                          dialogs::Icon::Information))
        ToolButtonListClearClick();
    LoadImageList(fileName);
}

void TFormMain::ToolButtonSaveImageListClick()
{
    const QString fileName = dialogs::askSaveImageListFile(this);
    if (!fileName.isEmpty())
        SaveImageList(fileName);
}

void TFormMain::TakeCommandLine()
{
    for (const QString& argument : commandLineArguments()) {
        const QFileInfo info(argument);
        if (!info.isFile())
            continue;
        // Kept as absolute paths, so that a saved list still names the files
        // when it is loaded from another working folder.
        const QString path = info.absoluteFilePath();
        if (!imagelist::isImageListFileName(path)) {
            AddFileInfo(path);
            continue;
        }
        dialogs::runReportingErrors([this, &path] {
            for (const QString& line : imagelist::readImageListFile(path))
                AddFileInfo(line);
        });
    }
}

void TFormMain::AddDroppedFiles(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            AddFileInfo(url.toLocalFile());
}

void TFormMain::dragEnterEvent(QDragEnterEvent* e)
{
    if (FAcceptingDrops && e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent* e)
{
    if (!FAcceptingDrops || !e->mimeData()->hasUrls())
        return;
    e->acceptProposedAction();
    const QList<QUrl> urls = e->mimeData()->urls();
    dialogs::runReportingErrors([this, &urls] { AddDroppedFiles(urls); });
}

} // namespace app
