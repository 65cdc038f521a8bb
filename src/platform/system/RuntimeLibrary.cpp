/*
 * Finds the running executable's folder through the /proc/self/exe link, and uses it to search for
 * a bare library name there and in extra folders before falling back to dlopen's own search.
 */
#include "RuntimeLibrary.h"

#include <climits>
#include <dlfcn.h>
#include <unistd.h>

namespace platform {

std::string executableFolder()
{
    char path[PATH_MAX];
    // readlink writes no terminating null, so the string is built from the returned length n.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    const std::string exe(path, std::size_t(n));
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

void* openRuntimeLibrary(const std::string& fileName, const std::vector<std::string>& moreFolders,
                         int extraFlags)
{
    if (fileName.find('/') == std::string::npos) {
        const std::string exeFolder = executableFolder();
        std::vector<std::string> folders;
        if (!exeFolder.empty())
            folders.push_back(exeFolder);
        for (const std::string& f : moreFolders) {
            // Absolute folders are used as given. Relative ones are joined to the executable's
            // folder, so "plugins" beside /opt/app/bin becomes /opt/app/bin/plugins; they are
            // dropped when that folder is unknown.
            if (!f.empty() && f.front() == '/')
                folders.push_back(f);
            else if (!exeFolder.empty() && !f.empty())
                folders.push_back(exeFolder + '/' + f);
        }
        for (const std::string& folder : folders)
            if (void* h =
                    ::dlopen((folder + '/' + fileName).c_str(), RTLD_NOW | RTLD_LOCAL | extraFlags))
                return h;
    }
    // Reached for names with a slash, and when no folder held the library.
    return ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL | extraFlags);
}

} // namespace platform
