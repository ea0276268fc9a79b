/*
 * Finds the running program and its data folders, and joins path parts. A data folder comes from
 * the override set by the program, else from its environment variable if it has one, else from
 * below HOME; it is empty when none of these helps. The environment is read anew on such a call,
 * so only the overrides are shared state, and one mutex guards them.
 */
#include "platform/storage/Paths.h"

#include <cstdlib>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::mutex& overrideMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The overrides, by folder.
enum Folder
{
    eSupport,
    eCaches,
    eDocuments,
    ePreferences,
    eFolderCount
};

// The reference leads into shared storage, so callers hold overrideMutex() while they use it.
std::string& folderOverride(Folder folder)
{
    static std::string paths[eFolderCount];
    return paths[folder];
}

// The copy is made under the lock, so a later writeOverride() cannot change it in the caller's
// hands.
std::string readOverride(Folder folder)
{
    std::lock_guard<std::mutex> lock(overrideMutex());
    return folderOverride(folder);
}

void writeOverride(Folder folder, const std::string& path)
{
    std::lock_guard<std::mutex> lock(overrideMutex());
    folderOverride(folder) = path;
}

// $<variable> when it is an absolute path, else $HOME/<belowHome>; "" when neither is known.
std::string fromEnvironment(const char* variable, const char* belowHome)
{
    const char* value = variable ? std::getenv(variable) : nullptr;
    // A relative value counts as unset: with XDG_CACHE_HOME=cache and HOME=/home/u, the caches
    // folder is /home/u/.cache.
    if (value && value[0] == '/')
        return value;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return appendPathComponent(home, belowHome);
    return std::string();
}

std::string executablePath()
{
    std::vector<char> buffer(4096);
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink() cuts a long target short without an error, so a result that fills the buffer
    // counts as a failure. It adds no terminating zero either, hence the explicit length below.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return std::string();
    return std::string(buffer.data(), static_cast<size_t>(length));
}

} // namespace

std::string executableDirectory()
{
    const std::string path = executablePath();
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string executableName()
{
    const std::string path = executablePath();
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(slash + 1);
}

std::string applicationSupportDirectory()
{
    std::string path = readOverride(eSupport);
    return path.empty() ? fromEnvironment("XDG_DATA_HOME", ".local/share") : path;
}

// An empty path takes the override away, and the environment decides again; the other setters work
// alike.
void setApplicationSupportDirectory(const std::string& path)
{
    writeOverride(eSupport, path);
}

std::string cachesDirectory()
{
    std::string path = readOverride(eCaches);
    return path.empty() ? fromEnvironment("XDG_CACHE_HOME", ".cache") : path;
}

void setCachesDirectory(const std::string& path)
{
    writeOverride(eCaches, path);
}

std::string documentsDirectory()
{
    std::string path = readOverride(eDocuments);
    return path.empty() ? fromEnvironment(nullptr, "Documents") : path;
}

void setDocumentsDirectory(const std::string& path)
{
    writeOverride(eDocuments, path);
}

std::string preferencesDirectory()
{
    std::string path = readOverride(ePreferences);
    return path.empty() ? fromEnvironment("XDG_CONFIG_HOME", ".config") : path;
}

void setPreferencesDirectory(const std::string& path)
{
    writeOverride(ePreferences, path);
}

std::string appendPathComponent(const std::string& base, const std::string& component)
{
    if (base.empty())
        return component;
    if (component.empty())
        return base;
    // Slashes at the joint become one: "a//" and "/b" give "a/b". A base of nothing but slashes
    // leaves head empty, so "/" and "b" give "/b".
    std::string::size_type end = base.find_last_not_of('/');
    std::string head = end == std::string::npos ? std::string() : base.substr(0, end + 1);
    std::string::size_type start = component.find_first_not_of('/');
    std::string tail = start == std::string::npos ? std::string() : component.substr(start);
    return head + "/" + tail;
}

} // namespace platform
