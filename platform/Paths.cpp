/*
 * Works out the program's folders and joins path parts. Only the support folder override is
 * stored, behind a mutex; the rest is read anew at each call.
 */
#include "platform/Paths.h"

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

std::string& supportOverride()
{
    static std::string path;
    return path;
}

} // namespace

std::string executableDirectory()
{
    std::vector<char> buffer(4096);
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink() cuts a long path without an error, so a completely filled buffer is treated as a
    // failure.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size())
        return std::string();
    std::string path(buffer.data(), static_cast<size_t>(length));
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // "/opt/app/tool" gives "/opt/app"; "/tool" gives "/", since cutting at the slash would leave
    // nothing.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string applicationSupportDirectory()
{
    {
        std::lock_guard<std::mutex> lock(overrideMutex());
        if (!supportOverride().empty())
            return supportOverride();
    }
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over and HOME is tried next.
    if (dataHome && dataHome[0] == '/')
        return dataHome;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return appendPathComponent(home, ".local/share");
    return std::string();
}

void setApplicationSupportDirectory(const std::string& path)
{
    std::lock_guard<std::mutex> lock(overrideMutex());
    supportOverride() = path;
}

std::string appendPathComponent(const std::string& base, const std::string& component)
{
    if (base.empty())
        return component;
    if (component.empty())
        return base;
    std::string::size_type end = base.find_last_not_of('/');
    // A base of slashes only leaves an empty head, so "/" and "b" join to "/b".
    std::string head = end == std::string::npos ? std::string() : base.substr(0, end + 1);
    std::string::size_type start = component.find_first_not_of('/');
    std::string tail = start == std::string::npos ? std::string() : component.substr(start);
    return head + "/" + tail;
}

} // namespace platform
