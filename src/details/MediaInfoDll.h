#pragma once

#include <QString>
#include <cstddef>
#include <string>

// The binding of the media information library, loaded at run time. The
// program uses six functions of its wide-character C interface and runs
// without the library (or with one that lacks a function), with less.
namespace details {

// The file name under which the library is looked for.
inline constexpr const char* kMediaInfoLibraryName = "libmediainfo.so.0";

struct MediaInfoApi
{
    void* (*New)() = nullptr;
    std::size_t (*Open)(void* handle, const wchar_t* fileName) = nullptr;
    const wchar_t* (*Option)(void* handle, const wchar_t* option, const wchar_t* value) = nullptr;
    const wchar_t* (*Inform)(void* handle, std::size_t reserved) = nullptr;
    void (*Close)(void* handle) = nullptr;
    void (*Delete)(void* handle) = nullptr;
};

// Loads the library (by default the system's; looked for in the executable's
// folder first, a name with a slash is taken as a path) and looks up the six
// functions. True when it loaded and all six were found. Loading again
// replaces the binding; a library once loaded stays loaded until the process
// ends. Call before any thread reads files with it.
bool LoadMediaInfoLibrary();
bool LoadMediaInfoLibrary(const QString& fileName);

// True while a library with all six functions is bound.
bool MediaInfoAvailable();

// The bound functions; only valid while MediaInfoAvailable().
const MediaInfoApi& mediaInfoApi();

// The first function the last load did not find; empty when none was missing
// or the library did not load.
std::string mediaInfoMissingFunction();

} // namespace details
