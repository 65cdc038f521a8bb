#pragma once

#include <QString>
#include <functional>

class QWidget;

// Message boxes and file dialogs of the program. Tests replace them with
// scripted answers through setDialogHooks(); the program uses the real ones.
namespace app::dialogs {

enum class Icon
{
    Question,
    Information
};

// A Yes/No message box centred on the screen; true for Yes.
bool askYesNo(QWidget* parent, const QString& text, Icon icon = Icon::Question);

// The application's error box: the error's text, the program runs on.
void showError(const QString& text);

// A message box with information and an OK button.
void showInformation(QWidget* parent, const QString& text);

// The open and save dialogs for image list files ("Text files|*.txt", default
// extension "txt"); empty when cancelled. The save dialog asks nothing about
// overwriting.
QString askOpenImageListFile(QWidget* parent);
QString askSaveImageListFile(QWidget* parent);

// A folder chosen by the user under `title`; empty when cancelled.
QString askFolder(QWidget* parent, const QString& title);

// The save dialog for the details list: `proposedPath` offered, default
// extension "txt", no filter, no question about overwriting.
QString askSaveDetailsFile(QWidget* parent, const QString& proposedPath);

struct Hooks
{
    std::function<bool(const QString& text)> askYesNo;
    std::function<void(const QString& text)> showError;
    std::function<QString()> openFile;
    std::function<QString()> saveFile;
    std::function<void(const QString& text)> showInformation;
    std::function<QString()> folder;
};

// Replaces the dialogs; an empty hook keeps the real dialog. Pass {} to restore.
void setDialogHooks(Hooks hooks);

// Runs `handler`, turning an escaping exception into the error box.
void runReportingErrors(const std::function<void()>& handler);

} // namespace app::dialogs
