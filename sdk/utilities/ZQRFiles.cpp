#include "sdk/utilities/ZQRFiles.h"

#include "framework/ZQRError.h"
#include "platform/FileManager.h"
#include "platform/Paths.h"
#include "sdk/utilities/ZQRZipUtils.h"

#include <cerrno>
#include <cstdio>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const mscFolderName = "Tolvane";

std::string lastComponent(const std::string& relativePath)
{
    const std::string::size_type slash = relativePath.rfind('/');
    return slash == std::string::npos ? relativePath : relativePath.substr(slash + 1);
}

bool isRealFolder(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Moves what `from` holds over `to`: folders merge, anything else replaces what stands at its name. Links
// on the target's side are replaced, never followed. `from` and `to` lie on one file system, so each move
// is a rename.
bool moveOver(const std::string& from, const std::string& to)
{
    struct stat info;
    if (::lstat(to.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return false;
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    const bool fromFolder = isRealFolder(from);
    const bool toFolder = S_ISDIR(info.st_mode);
    if (!fromFolder || !toFolder) {
        // rename() replaces a file or link by a file at once, but a folder only an empty folder.
        if (toFolder ? !platform::removeTree(to) : fromFolder && ::unlink(to.c_str()) != 0)
            return false;
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    std::vector<std::string> names;
    if (!platform::contentsOfDirectory(from, names))
        return false;
    for (const std::string& name : names) {
        if (!moveOver(from + "/" + name, to + "/" + name))
            return false;
    }
    return true;
}

} // namespace

std::string ZQRFiles::tempDirectory()
{
    const std::string caches = platform::cachesDirectory();
    if (caches.empty())
        return std::string();
    const std::string folder = platform::appendPathComponent(caches, mscFolderName);
    if (!platform::fileExists(folder))
        platform::createDirectory(folder, true);
    return folder;
}

std::string ZQRFiles::persistentDirectory()
{
    const std::string support = platform::applicationSupportDirectory();
    return support.empty() ? std::string() : platform::appendPathComponent(support, mscFolderName);
}

bool ZQRFiles::writeData(const platform::Bytes& data, const std::string& path, platform::Error* error)
{
    platform::removeTree(path);
    return platform::writeFileAtomically(path, data.data(), data.size(), 0644, error);
}

bool ZQRFiles::safeUnzip(const std::string& archivePath, const std::string& target, ZQRError* error)
{
    if (error)
        *error = ZQRError();
    std::string folder = target;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string::size_type slash = folder.rfind('/');
    const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    bool unpacked = false;
    // The target must name a folder of its own ("/", "." and ".." do not).
    if (!name.empty() && name != "." && name != "..") {
        const std::string parent = slash == std::string::npos ? std::string(".")
                                   : slash == 0               ? std::string("/")
                                                              : folder.substr(0, slash);
        // A hidden sibling: on the target's file system, so that moving the entries over is a rename.
        std::string pattern = platform::appendPathComponent(parent, "." + name + ".unzip-XXXXXX");
        if (ZQRZipUtils::makeDirectory(parent) && ::mkdtemp(pattern.data())) {
            unpacked = ZQRZipUtils::unzipFileToDirectory(archivePath, pattern, true) &&
                       ::chmod(pattern.c_str(), 0755) == 0 && moveOver(pattern, folder);
            platform::removeTree(pattern);
        }
    }
    if (!unpacked && error)
        *error = ZQRError::sdk(2, "Unzip problem");
    return unpacked;
}

bool ZQRFiles::pathExists(const std::string& path)
{
    return platform::fileExists(path);
}

bool ZQRFiles::createPath(const std::string& path)
{
    return platform::createDirectory(path, true);
}

bool ZQRFiles::deletePath(const std::string& path)
{
    return platform::removeTree(path);
}

std::optional<std::string> ZQRFiles::pathForResource(const std::string& name, const std::string& folder)
{
    std::vector<std::string> entries;
    if (name.empty() || folder.empty() || !platform::enumerateDirectory(folder, entries))
        return std::nullopt;
    for (const std::string& entry : entries) {
        if (lastComponent(entry) == name)
            return platform::appendPathComponent(folder, entry);
    }
    return std::nullopt;
}
