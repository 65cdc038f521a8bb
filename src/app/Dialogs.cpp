/*
 * Shows the program's message boxes and file dialogs. Each one first looks for a matching hook
 * and, when that hook is set, calls it instead of opening any window. setDialogHooks replaces the
 * whole hook set in one step, so a hook that is not given in the new set no longer applies.
 * runReportingErrors runs a handler and turns any std::exception it throws into an error box.
 */
#include "Dialogs.h"

#include "app/ScaleFunctions.h"

#include <QFileDialog>
#include <QMessageBox>
#include <exception>

namespace app::dialogs {

namespace {

Hooks& hooks()
{
    // One hook set for the whole process, shared by every function below.
    static Hooks h;
    return h;
}

const QString kTitle = QStringLiteral("Vistrello");
const QString kFilter = QStringLiteral("Text files (*.txt)");

QString withDefaultSuffix(QString name)
{
    // Adds ".txt" only when a name was chosen and has no extension. "list" gives "list.txt",
    // "list.old" is kept as it is, and a cancelled dialog's empty name stays empty.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".txt");
    return name;
}

} // namespace

bool askYesNo(QWidget* parent, const QString& text, Icon icon)
{
    if (hooks().askYesNo)
        return hooks().askYesNo(text);
    QMessageBox box(icon == Icon::Question ? QMessageBox::Question : QMessageBox::Information,
                    kTitle, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    // The box is sized before it is centred, so the centring works from its final size.
    box.adjustSize();
    centreOnScreen(&box);
    return box.exec() == QMessageBox::Yes;
}

void showError(const QString& text)
{
    if (hooks().showError) {
        hooks().showError(text);
        return;
    }
    // This box has no parent window, unlike the other boxes here.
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
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Load image list"), QString(),
                                        kFilter);
}

QString askSaveImageListFile(QWidget* parent)
{
    if (hooks().saveFile)
        return hooks().saveFile();
    return withDefaultSuffix(QFileDialog::getSaveFileName(parent, QStringLiteral("Save image list"),
                                                          QString(), kFilter, nullptr,
                                                          QFileDialog::DontConfirmOverwrite));
}

QString askSaveDetailsFile(QWidget* parent, const QString& proposedPath)
{
    if (hooks().saveFile)
        return hooks().saveFile();
    // No filter is given here, so whatever extension the user types is kept. proposedPath is the
    // name the dialog starts with.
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
        showError(QString::fromUtf8(e.what()));
    }
}

} // namespace app::dialogs
