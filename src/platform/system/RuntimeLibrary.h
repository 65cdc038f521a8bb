#pragma once

#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

namespace platform {

// The folder of the running executable, without a trailing slash; empty when
// it cannot be found.
std::string executableFolder();

// dlopen(RTLD_NOW | RTLD_LOCAL) of a library loaded at run time. A bare file
// name is looked for in the executable's folder first, then in each of
// `moreFolders` (relative ones are taken from the executable's folder), then
// by the system's search order; a name with a slash is opened as it stands.
// Null when it cannot be loaded. `extraFlags` are added to dlopen's flags
// (RTLD_NODELETE keeps the code mapped after dlclose).
void* openRuntimeLibrary(const std::string& fileName,
                         const std::vector<std::string>& moreFolders = {}, int extraFlags = 0);

// Looks up `name` in `handle` and stores it in the function pointer `fn`
// (null when the library lacks it). True when the symbol was found.
template <typename Fn> bool resolve(void* handle, Fn& fn, const char* name)
{
    static_assert(sizeof(Fn) == sizeof(void*));
    void* symbol = ::dlsym(handle, name);
    std::memcpy(&fn, &symbol, sizeof fn);
    return symbol != nullptr;
}

} // namespace platform
