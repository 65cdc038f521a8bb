/*
 * Keeps the one process-wide binding to the browser library: its dlopen handle, the five resolved
 * entry points and the name of the first one that was missing. LoadBrovexLibrary releases any
 * earlier binding, opens the library and stores the handle and the entry points together only when
 * every lookup succeeded. UnloadBrovexLibrary clears them again.
 */
#include "BrovexDll.h"

#include "platform/system/RuntimeLibrary.h"

#include <QFile>
#include <cstring>
#include <dlfcn.h>

namespace browser {

namespace {

struct Binding
{
    void* handle = nullptr;
    BrovexEntryPoints entryPoints;
    QString missing;
};

Binding& binding()
{
    static Binding instance;
    return instance;
}

using platform::resolve;

} // namespace

bool LoadBrovexLibrary(const QString& fileName)
{
    UnloadBrovexLibrary();
    Binding& b = binding();
    b.missing.clear();
    void* handle = platform::openRuntimeLibrary(QFile::encodeName(fileName).toStdString(),
                                                {VISTRELLO_BROVEX_INSTALL_DIR});
    if (!handle)
        return false;
    BrovexEntryPoints found;
    // Every lookup runs while the array is built; the loop then reports the first failure in this
    // order.
    const std::pair<bool, const char*> lookups[] = {
        {resolve(handle, found.OpenDialog, brovex::kOpenDialogName), brovex::kOpenDialogName},
        {resolve(handle, found.SaveDialog, brovex::kSaveDialogName), brovex::kSaveDialogName},
        {resolve(handle, found.FolderDialog, brovex::kFolderDialogName), brovex::kFolderDialogName},
        {resolve(handle, found.SettingsWindow, brovex::kSettingsWindowName),
         brovex::kSettingsWindowName},
        {resolve(handle, found.FreeDialogResults, brovex::kFreeDialogResultsName),
         brovex::kFreeDialogResultsName},
    };
    for (const auto& [ok, name] : lookups)
        if (!ok) {
            b.missing = QLatin1String(name);
            ::dlclose(handle);
            return false;
        }
    // Stored only here, so a failed load leaves every entry point null.
    b.handle = handle;
    b.entryPoints = found;
    return true;
}

bool BrovexAvailable()
{
    return binding().handle != nullptr;
}

const BrovexEntryPoints& Brovex()
{
    return binding().entryPoints;
}

QString BrovexMissingEntryPoint()
{
    return binding().missing;
}

bool UnloadBrovexLibrary()
{
    Binding& b = binding();
    // Cleared even when nothing is loaded, so the entry points never outlive the handle.
    b.entryPoints = BrovexEntryPoints();
    if (!b.handle)
        return false;
    ::dlclose(b.handle);
    b.handle = nullptr;
    return true;
}

} // namespace browser
