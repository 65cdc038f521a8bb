/*
 * Wraps the program's message boxes and file dialogs. Each one first checks a process-wide Hooks
 * table and, when the matching hook is set, returns the hook's answer without showing any window.
 * The hooks live in one function-local static, so setDialogHooks replaces them all at once, and an
 * empty std::function falls back to the real dialog. Both image list file dialogs share
 * askListFileName, which sizes the Qt file dialog and lays out its columns; both save paths add a
 * .txt suffix afterwards.
 */
#include "Dialogs.h"

#include "app/scaling/ScaleFunctions.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QTreeView>
#include <exception>

namespace app::dialogs {

namespace {

// A function-local static is built on first use, so a call made before setDialogHooks sees empty
// hooks and shows the real dialogs.
Hooks& hooks()
{
    static Hooks h;
    return h;
}

const QString kTitle = QStringLiteral("Vistrello");
const QString kFilter = QStringLiteral("Text files (*.txt)");

// Appends .txt only when a name was given and has no suffix: "list" becomes "list.txt", "list.csv"
// stays as it is, and an empty (cancelled) name stays empty.
QString withDefaultSuffix(QString name)
{
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".txt");
    return name;
}

// A list file dialog, opened in its detailed view and large enough for
// whole file names and dates: two thirds of the display it opens on (Qt's
// own size cuts names at 1920 x 1080). A desktop's own dialog keeps its size.
QString askListFileName(QWidget* parent, const QString& caption, QFileDialog::AcceptMode mode,
                        QFileDialog::Options options = {})
{
    QFileDialog dialog(parent, caption, QString(), kFilter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setOptions(options);
    dialog.setViewMode(QFileDialog::Detail);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QSize area = screen->availableGeometry().size();
        // The size is at least the dialog's own size hint and two thirds of the available area,
        // but never more than that area. With 1920 x 1040 available, this asks for at least 1280 x
        // 693.
        dialog.resize(dialog.sizeHint().expandedTo(area * 2 / 3).boundedTo(area));
        // The detail view is found by Qt's internal object name; if it is not found, the default
        // column sizing stays.
        if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
            // The name takes what the size, type and date leave.
            details->header()->setStretchLastSection(false);
            details->header()->setSectionResizeMode(0, QHeaderView::Stretch);
            for (int c = 1; c < details->header()->count(); ++c)
                details->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
        }
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string when nothing is selected, which callers treat as cancelled.
    return dialog.selectedFiles().value(0);
}

} // namespace

bool askYesNo(QWidget* parent, const QString& text, Icon icon)
{
    if (hooks().askYesNo)
        return hooks().askYesNo(text);
    QMessageBox box(icon == Icon::Question ? QMessageBox::Question : QMessageBox::Information,
                    kTitle, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.adjustSize();
    // adjustSize runs first so that centring uses the box's final size.
    centreOnScreen(&box);
    return box.exec() == QMessageBox::Yes;
}

void showError(const QString& text)
{
    if (hooks().showError) {
        hooks().showError(text);
        return;
    }
    // This box has no parent, so it can appear even when no window is open.
    QMessageBox box(QMessageBox::Critical, kTitle, text, QMessageBox::Ok);
    box.exec();
}

void showInformation(QWidget* parent, const QString& text)
{
    if (hooks().showInformation) {
        hooks().showInformation(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, kTitle, text, QMessageBox::Ok, parent);
    box.exec();
}

QString askOpenImageListFile(QWidget* parent)
{
    if (hooks().openFile)
        return hooks().openFile();
    return askListFileName(parent, QStringLiteral("Load image list"), QFileDialog::AcceptOpen);
}

QString askFolder(QWidget* parent, const QString& title)
{
    if (hooks().folder)
        return hooks().folder();
    return QFileDialog::getExistingDirectory(parent, title);
}

QString askSaveImageListFile(QWidget* parent)
{
    if (hooks().saveFile)
        return hooks().saveFile();
    return withDefaultSuffix(askListFileName(parent, QStringLiteral("Save image list"),
                                             QFileDialog::AcceptSave,
                                             QFileDialog::DontConfirmOverwrite));
}

QString askSaveDetailsFile(QWidget* parent, const QString& proposedPath)
{
    if (hooks().saveFile)
        return hooks().saveFile();
    return withDefaultSuffix(QFileDialog::getSaveFileName(parent, QStringLiteral("Save details"),
                                                          proposedPath, QString(), nullptr,
                                                          QFileDialog::DontConfirmOverwrite));
}

void setDialogHooks(Hooks h)
{
    hooks() = std::move(h);
}

void runReportingErrors(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        // Anything not derived from std::exception propagates to the caller; e.what() is read as
        // UTF-8.
        showError(QString::fromUtf8(e.what()));
    }
}

} // namespace app::dialogs
