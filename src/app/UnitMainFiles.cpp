// Image list files and file intake of the main window: saving and loading
// lists, the last list, the command line and dropped files.

#include "UnitMain.h"
#include "app/AppPaths.h"
#include "app/Dialogs.h"
#include "app/ProgressWindow.h"
#include "imagelist/FileTexts.h"
#include "imagelist/ImageListFile.h"
#include "imagelist/ImageListFileReader.h"
#include "imagelist/ImageListModel.h"
#include "imagelist/UndecodableNames.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <climits>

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
    const int leftOut = imagelist::writeImageListFile(fileName, paths);
    if (leftOut > 0) {
        const QString count = leftOut == 1 ? QStringLiteral("1 entry was")
                                           : QStringLiteral("%1 entries were").arg(leftOut);
        dialogs::showError(QStringLiteral("%1 left out of \"%2\": a file name that holds a line "
                                          "break cannot be kept in a list file.")
                               .arg(count, fileName));
    }
}

void TFormMain::LoadImageList(const QString& fileName)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    ProgressCancelled = false;
    // Read twice, line by line: once to count, once to take the entries in,
    // so that memory follows the entries kept, not the file's size.
    imagelist::ImageListFileReader reader(fileName);
    ProgressShown shown{FormProgress};
    // Counting a file of millions of lines takes a while: the window shows
    // itself once 100 lines are seen, and Cancel answers meanwhile.
    QElapsedTimer sincePump;
    sincePump.start();
    const qint64 count = reader.countLines([&](qint64 linesSoFar) {
        if (FormProgress && linesSoFar >= 100 && FormProgress->isHidden()) {
            FormProgress->ProgressBar->setRange(0, 0);
            setProgressLabel(FormProgress, QStringLiteral("Processing..."));
            FormProgress->show();
        }
        if (sincePump.elapsed() >= 15) {
            QCoreApplication::processEvents();
            sincePump.restart();
        }
        return !ProgressCancelled;
    });
    if (count <= 0)
        return;
    if (FormProgress) {
        FormProgress->ProgressBar->setRange(0, int(std::min<qint64>(count - 1, INT_MAX)));
        FormProgress->ProgressBar->setValue(0);
        setProgressLabel(FormProgress, QStringLiteral("Processing..."));
        if (count >= 100)
            FormProgress->show();
    }
    QCoreApplication::processEvents();
    // Every 100 lines the bar moves; the label and the pending messages wait
    // until 15 ms have passed as well, so that a file of millions of lines
    // naming nothing is not slowed down by repainting.
    sincePump.restart();
    for (qint64 i = 0;; ++i) {
        std::optional<QString> line = reader.next();
        if (!line)
            break;
        if (i % 100 == 0) {
            if (FormProgress)
                FormProgress->ProgressBar->setValue(int(std::min<qint64>(i, INT_MAX)));
            if (i == 0 || sincePump.elapsed() >= 15) {
                if (FormProgress)
                    setProgressLabel(FormProgress, imagelist::fileNamePart(*line));
                QCoreApplication::processEvents();
                sincePump.restart();
            }
        }
        if (ProgressCancelled)
            break;
        AddFileInfo(*line);
    }
    ReportUnaddableNames();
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
    TakeArguments(commandLineArguments());
}

void TFormMain::TakeArguments(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        const QFileInfo info(argument);
        if (!info.isFile()) {
            AddFileInfo(argument); // notes a name that cannot be decoded
            continue;
        }
        // Kept as absolute paths, so that a saved list still names the files
        // when it is loaded from another working folder.
        const QString path = info.absoluteFilePath();
        if (!imagelist::isImageListFileName(path)) {
            AddFileInfo(path);
            continue;
        }
        dialogs::runReportingErrors([this, &path] {
            imagelist::ImageListFileReader reader(path);
            while (const std::optional<QString> line = reader.next())
                AddFileInfo(*line);
        });
    }
    ReportUnaddableNames();
}

void TFormMain::ReportUnaddableNames()
{
    if (FUnaddableNames.isEmpty())
        return;
    const QString text = imagelist::undecodableNamesText(FUnaddableNames);
    FUnaddableNames.clear();
    dialogs::showError(text);
}

void TFormMain::AddDroppedFiles(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            AddFileInfo(url.toLocalFile());
    ReportUnaddableNames();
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
