/*
 * Holds one process-wide FreeImage binding. bind takes the mutex, releases any earlier library,
 * opens the new one with RTLD_NODELETE, and fills a fresh Api through Resolver before publishing
 * it. Required entry points record the first missing name, while optional ones are simply left
 * null when absent. isBound reads an atomic flag whose acquire load pairs with the release stores
 * in bind and releaseLocked. api() returns the table without locking, so it depends on binding and
 * unbinding happening while no other thread reads it.
 */
#include "FreeImageApi.h"
#include "platform/system/RuntimeLibrary.h"

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace imaging::freeimage {

namespace {

// handle is the dlopen handle or null. bound turns true only after every required entry point
// resolved. missing keeps the first absent required name from the last bind.
struct Binding
{
    std::mutex mutex;
    void* handle = nullptr;
    Api api;
    std::atomic<bool> bound{false};
    std::string missing;
};

Binding& binding()
{
    // A function-local static is constructed on the first call, and the language makes that
    // construction thread-safe.
    static Binding instance;
    return instance;
}

class Resolver
{
public:
    explicit Resolver(void* handle) : m_handle(handle) {}

    // Only the first failing name is kept, so later failures do not overwrite it; resolution still
    // goes on so every pointer is tried.
    template <typename Fn> void required(Fn& fn, const char* name)
    {
        if (!resolve(fn, name) && m_missing.empty())
            m_missing = name;
    }
    template <typename Fn> void optional(Fn& fn, const char* name) { resolve(fn, name); }
    const std::string& missing() const { return m_missing; }

private:
    // dlsym yields a void*, and its bits are copied into the function-pointer type; the
    // static_assert guards that both have one size. An absent symbol leaves fn null.
    template <typename Fn> bool resolve(Fn& fn, const char* name)
    {
        static_assert(sizeof(Fn) == sizeof(void*));
        void* symbol = ::dlsym(m_handle, name);
        std::memcpy(&fn, &symbol, sizeof fn);
        return symbol != nullptr;
    }

    void* m_handle;
    std::string m_missing;
};

std::string resolveAll(void* handle, Api& a)
{
    Resolver r(handle);
    r.required(a.GetFileType, "FreeImage_GetFileType");
    r.required(a.GetFIFFromFilename, "FreeImage_GetFIFFromFilename");
    r.required(a.Load, "FreeImage_Load");
    r.required(a.OpenMemory, "FreeImage_OpenMemory");
    r.required(a.GetFileTypeFromMemory, "FreeImage_GetFileTypeFromMemory");
    r.required(a.LoadFromMemory, "FreeImage_LoadFromMemory");
    r.required(a.CloseMemory, "FreeImage_CloseMemory");
    r.required(a.GetInfoHeader, "FreeImage_GetInfoHeader");
    r.required(a.GetInfo, "FreeImage_GetInfo");
    r.required(a.GetBPP, "FreeImage_GetBPP");
    r.required(a.GetWidth, "FreeImage_GetWidth");
    r.required(a.GetHeight, "FreeImage_GetHeight");
    r.required(a.GetBits, "FreeImage_GetBits");
    r.required(a.GetMetadata, "FreeImage_GetMetadata");
    r.required(a.GetTagValue, "FreeImage_GetTagValue");
    r.required(a.Unload, "FreeImage_Unload");
    r.required(a.Initialise, "FreeImage_Initialise");
    r.required(a.DeInitialise, "FreeImage_DeInitialise");
    r.required(a.Save, "FreeImage_Save");
    r.required(a.Allocate, "FreeImage_Allocate");
    r.required(a.GetColorsUsed, "FreeImage_GetColorsUsed");
    r.required(a.Rescale, "FreeImage_Rescale");
    r.required(a.SaveToMemory, "FreeImage_SaveToMemory");
    r.required(a.AcquireMemory, "FreeImage_AcquireMemory");
    r.required(a.ColorQuantize, "FreeImage_ColorQuantize");
    r.required(a.ConvertTo24Bits, "FreeImage_ConvertTo24Bits");
    r.required(a.ConvertTo32Bits, "FreeImage_ConvertTo32Bits");
    r.required(a.AdjustGamma, "FreeImage_AdjustGamma");
    r.optional(a.GetImageType, "FreeImage_GetImageType");
    r.optional(a.GetPitch, "FreeImage_GetPitch");
    r.optional(a.FIFSupportsNoPixels, "FreeImage_FIFSupportsNoPixels");
    r.optional(a.GetTagLength, "FreeImage_GetTagLength");
    // Empty when all 28 required entry points were found.
    return r.missing();
}

// Returns false when nothing was loaded, else whether dlclose succeeded; with RTLD_NODELETE the
// code stays mapped either way.
bool releaseLocked(Binding& b)
{
    b.bound.store(false, std::memory_order_release);
    b.api = Api();
    if (!b.handle)
        return false;
    const bool closed = ::dlclose(b.handle) == 0;
    b.handle = nullptr;
    return closed;
}

} // namespace

const Api& api()
{
    return binding().api;
}

bool bind(const std::string& fileName)
{
    Binding& b = binding();
    const std::lock_guard guard(b.mutex);
    // Releasing first means a failed bind leaves no earlier binding usable.
    releaseLocked(b);
    b.missing.clear();
    // FreeImage installs handlers in libraries the rest of the process shares
    // (libtiff's warning and error handlers, used by Qt's TIFF reader too):
    // its code stays mapped after release, so that they never point into
    // nothing.
    b.handle = platform::openRuntimeLibrary(fileName, {}, RTLD_NODELETE);
    if (!b.handle)
        return false;
    Api resolved;
    // Resolving into a local keeps b.api an empty Api unless every required entry point is found.
    b.missing = resolveAll(b.handle, resolved);
    if (!b.missing.empty())
        return false; // the library stays loaded, unused
    b.api = resolved;
    // The release store comes after the table is written, so an acquire load that sees true also
    // sees the filled table.
    b.bound.store(true, std::memory_order_release);
    return true;
}

bool unbind()
{
    Binding& b = binding();
    const std::lock_guard guard(b.mutex);
    return releaseLocked(b);
}

bool isBound()
{
    return binding().bound.load(std::memory_order_acquire);
}

std::string missingEntryPoint()
{
    Binding& b = binding();
    // missing is a string written under this lock in bind, so it is read under it too.
    const std::lock_guard guard(b.mutex);
    return b.missing;
}

} // namespace imaging::freeimage
