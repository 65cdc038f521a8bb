// The five exported entry points of libbrovex.so and the hand-over of chosen
// files to the caller's hook.

#include "brovex/Brovex.h"
#include "brovex/BrowserWindow.h"
#include "brovex/DialogSetup.h"
#include "brovex/RememberedSettings.h"
#include "brovex/ResultsRecords.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>
#include <string>
#include <vector>

namespace brovex {

namespace {

// Windows this library made that are still alive; deleted when the library
// is unloaded, so that none outlives its code.
struct LiveWindows
{
    // QPointer entries become null when their window is destroyed, so deleting them later only
    // touches windows that still exist.
    std::vector<QPointer<BrowserWindow>> windows;
    ~LiveWindows()
    {
        // This is skipped once no application object remains; a null entry makes delete do
        // nothing.
        if (QCoreApplication::instance())
            for (const QPointer<BrowserWindow>& w : windows)
                delete w.data();
    }
} live;

bool onInterfaceThread()
{
    // Widgets need a QApplication, not just a core application, and the caller must be on that
    // application's thread.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}

void notify(TOpenDialogParams* params, QWidget* window, Message message, const void* wParam)
{
    // wParam travels as a 64-bit integer and lParam always carries the caller's params, so the
    // hook can find its own record and User pointer; without a hook nothing happens.
    if (params && params->HookProc)
        params->HookProc(window, message, std::uint64_t(reinterpret_cast<std::uintptr_t>(wParam)),
                         std::int64_t(reinterpret_cast<std::intptr_t>(params)));
}

// Hands chosen files to the hook: one results notice, then the release
// notice for the same record. While the hook works on them (it may process
// events for a long time), the window hands over nothing else.
void deliver(TOpenDialogParams* params, BrowserWindow* window, const QStringList& names)
{
    // Without a hook or any names, no record is allocated.
    if (!params->HookProc || names.isEmpty())
        return;
    TOpenDialogResults* record = newResults(names, window->filterIndex());
    // The hook may process events that close and delete the window, so the pointer is tracked; the
    // release notice may then carry a null window.
    const QPointer<BrowserWindow> alive(window);
    // This blocks re-entrant choices while the hook runs its own event loop.
    window->setChoosingEnabled(false);
    notify(params, window, MsgResults, record);
    notify(params, alive.data(), MsgFreeResults, record);
    if (alive)
        alive->setChoosingEnabled(true);
}

// The first folder: the one asked for, else the remembered one, else the
// nearest existing parent of either, else the home folder.
void openStartFolder(BrowserWindow* window, const DialogSetup& setup)
{
    QString start = setup.initialDir;
    if (start.isEmpty())
        start = readRemembered(setup.settingsKey).folder;
    QString candidate = start.isEmpty() ? QString() : QDir(start).absolutePath();
    // Walks up one parent at a time: for a missing /a/b/c it tries /a/b, then /a, then /. It stops
    // when path() returns the same string, which happens at the root.
    while (!candidate.isEmpty()) {
        if (QFileInfo(candidate).isDir() && window->setFolder(candidate))
            return;
        const QString parent = QFileInfo(candidate).path();
        if (parent == candidate)
            break;
        candidate = parent;
    }
    window->setFolder(QDir::homePath());
}

BrowserWindow* makeWindow(const DialogSetup& setup, TOpenDialogParams* params, QWidget* parent)
{
    auto* window = new BrowserWindow(setup, parent);
    // Tracked so that unloading the library deletes the window.
    live.windows.emplace_back(window);
    // The window is the connection context, so the handler goes away with it. The name lives only
    // during the hook call, so the hook must copy it; idList is always null.
    QObject::connect(window, &BrowserWindow::currentFileChanged, window,
                     [params, window](const QString& fileName) {
                         if (fileName.isEmpty())
                             return;
                         const std::u16string name = fileName.toStdU16String();
                         struct
                         {
                             const char16_t* name;
                             void* idList;
                         } selection{name.c_str(), nullptr};
                         notify(params, window, MsgSelection, &selection);
                     });
    openStartFolder(window, setup);
    return window;
}

BrovexBool openNonModal(const DialogSetup& setup, TOpenDialogParams* params)
{
    auto* parent = static_cast<QWidget*>(params->ParentWindow);
    // The window is integrated only with ofIntegrate and a real parent; otherwise it becomes a
    // top-level window of its own.
    const bool integrated = setup.has(ofIntegrate) && parent;
    BrowserWindow* window = makeWindow(setup, params, integrated ? parent : nullptr);
    QObject::connect(
        window, &BrowserWindow::chosen, window,
        [params, window](const QStringList& names) { deliver(params, window, names); });
    if (integrated) {
        // Fills the parent's contents rect now; MsgRelayout refits it later.
        window->setGeometry(parent->contentsRect());
    } else {
        window->setWindowTitle(setup.title);
        window->setAttribute(Qt::WA_DeleteOnClose);
        Qt::WindowFlags flags = Qt::Window;
        if (setup.has(ofStayOnTop))
            flags |= Qt::WindowStaysOnTopHint;
        window->setWindowFlags(flags);
        window->resize(setup.scaled(900), setup.scaled(600));
    }
    window->show();
    notify(params, window, MsgWindow, window);
    // Returns at once with results unfilled; chosen files reach the caller only through the hook.
    return 1;
}

BrovexBool openModal(const DialogSetup& setup, TOpenDialogParams* params,
                     TOpenDialogResults* results)
{
    // The dialog lives on the stack, so the browser, as its child, is destroyed when this function
    // returns.
    QDialog dialog(static_cast<QWidget*>(params->ParentWindow));
    dialog.setWindowTitle(setup.title);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    BrowserWindow* window = makeWindow(setup, params, &dialog);
    layout->addWidget(window);
    dialog.resize(setup.scaled(900), setup.scaled(600));
    QStringList answer;
    // With ofNoClose each choice goes to the hook and the dialog stays open; otherwise the first
    // choice is kept and ends the dialog.
    QObject::connect(window, &BrowserWindow::chosen, &dialog, [&](const QStringList& names) {
        if (setup.has(ofNoClose)) {
            deliver(params, window, names);
            return;
        }
        answer = names;
        dialog.accept();
    });
    notify(params, window, MsgWindow, window);
    dialog.exec();
    if (results)
        fillResults(results, answer, window->filterIndex());
    // Closing without a choice leaves the answer empty, so the call returns 0.
    return answer.isEmpty() ? 0 : 1;
}

} // namespace

} // namespace brovex

using namespace brovex;

namespace brovex {
namespace {

BrovexBool openDialog(TOpenDialogParams* params, TOpenDialogResults* results, DialogType type)
{
    // A null params or a call from another thread returns 0 without creating any window.
    if (!params || !onInterfaceThread())
        return 0;
    const DialogSetup setup = readDialogSetup(*params, type);
    if (setup.has(ofNotModal))
        return openNonModal(setup, params);
    return openModal(setup, params, results);
}

} // namespace
} // namespace brovex

BrovexBool Brovex_OpenDialog(TOpenDialogParams* Params, TOpenDialogResults* Results)
{
    return openDialog(Params, Results, DialogOpen);
}

BrovexBool Brovex_SaveDialog(TOpenDialogParams* Params, TOpenDialogResults* Results)
{
    return openDialog(Params, Results, DialogSave);
}

BrovexBool Brovex_FolderDialog(TOpenDialogParams* Params, TOpenDialogResults* Results)
{
    return openDialog(Params, Results, DialogFolder);
}

BrovexBool Brovex_SettingsWindow(void* ParentWindow)
{
    // The library has no settings of its own to show.
    (void)ParentWindow;
    // Always 0.
    return 0;
}

void Brovex_FreeDialogResults(TOpenDialogResults* Results)
{
    // A null pointer is accepted and ignored.
    if (Results)
        freeResults(Results);
}
