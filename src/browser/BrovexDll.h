#pragma once

#include "brovex/Brovex.h"

#include <QString>

namespace browser {

// The process-wide binding of the browser library.
struct BrovexEntryPoints
{
    Brovex_DialogFn OpenDialog = nullptr;
    Brovex_DialogFn SaveDialog = nullptr;
    Brovex_DialogFn FolderDialog = nullptr;
    Brovex_SettingsWindowFn SettingsWindow = nullptr;
    Brovex_FreeDialogResultsFn FreeDialogResults = nullptr;
};

inline constexpr const char* kBrovexLibraryName = "libbrovex.so";

// The load step, run once at start before any window exists: loads the
// library (a bare name from the executable's folder first, then from the
// folder it is installed to beside the program, then by the system's search
// order) and resolves the five entry points. When one is missing the library
// is released again. Returns the availability flag. Shows nothing on failure.
bool LoadBrovexLibrary(const QString& fileName = QLatin1String(kBrovexLibraryName));

// True while the library is loaded with all five entry points.
bool BrovexAvailable();

// The entry points; all null unless BrovexAvailable().
const BrovexEntryPoints& Brovex();

// The first entry point the last load step did not find; empty when none.
QString BrovexMissingEntryPoint();

// The release step, run once at process end after the browser's window was
// closed. Returns false when nothing was loaded.
bool UnloadBrovexLibrary();

} // namespace browser
