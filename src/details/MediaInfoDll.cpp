/*
 * Keeps one process-wide binding of the media information library: a function table and the first
 * missing function's name, both set under a mutex, and an atomic flag saying the table is
 * complete. Readers check the flag and then use the table without taking the lock, so a load must
 * finish before they start.
 */
#include "MediaInfoDll.h"

#include "platform/system/RuntimeLibrary.h"

#include <QFile>
#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

namespace details {

namespace {

struct Binding
{
    std::mutex mutex;
    MediaInfoApi api;
    std::atomic<bool> available{false};
    std::string missing;
};

Binding& binding()
{
    static Binding instance;
    return instance;
}

using platform::resolve;

} // namespace

bool LoadMediaInfoLibrary()
{
    return LoadMediaInfoLibrary(QString::fromLatin1(kMediaInfoLibraryName));
}

bool LoadMediaInfoLibrary(const QString& fileName)
{
    Binding& b = binding();
    const std::lock_guard guard(b.mutex);
    // Everything is reset before the attempt, so a failed load leaves the library reported
    // unavailable and the previous table gone.
    b.available.store(false, std::memory_order_release);
    b.api = MediaInfoApi();
    b.missing.clear();
    // The handle is never closed: the library's own threads and static
    // objects may outlive any call into it.
    void* handle = platform::openRuntimeLibrary(QFile::encodeName(fileName).toStdString());
    if (!handle)
        return false;
    MediaInfoApi api;
    const std::pair<bool, const char*> found[] = {
        {resolve(handle, api.New, "MediaInfo_New"), "MediaInfo_New"},
        {resolve(handle, api.Open, "MediaInfo_Open"), "MediaInfo_Open"},
        {resolve(handle, api.Option, "MediaInfo_Option"), "MediaInfo_Option"},
        {resolve(handle, api.Inform, "MediaInfo_Inform"), "MediaInfo_Inform"},
        {resolve(handle, api.Close, "MediaInfo_Close"), "MediaInfo_Close"},
        {resolve(handle, api.Delete, "MediaInfo_Delete"), "MediaInfo_Delete"},
    };
    // All six lookups have already run; only the first failure in listed order is recorded, for
    // example "MediaInfo_Inform" when it alone is absent.
    for (const auto& [ok, name] : found)
        if (!ok) {
            b.missing = name;
            return false;
        }
    b.api = api;
    // This release store comes after the table is written and pairs with the acquire load in
    // MediaInfoAvailable, so a reader that sees true sees all six pointers.
    b.available.store(true, std::memory_order_release);
    return true;
}

bool MediaInfoAvailable()
{
    return binding().available.load(std::memory_order_acquire);
}

const MediaInfoApi& mediaInfoApi()
{
    return binding().api;
}

std::string mediaInfoMissingFunction()
{
    Binding& b = binding();
    const std::lock_guard guard(b.mutex);
    return b.missing;
}

} // namespace details
