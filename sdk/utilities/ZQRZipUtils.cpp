#include "sdk/utilities/ZQRZipUtils.h"

#include "platform/FileManager.h"
#include "platform/ZipReader.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The name's components without empty and "." ones; false for a name that must not be unpacked.
bool safeComponents(const platform::ZipEntry& entry, std::vector<std::string>& components)
{
    const std::string& name = entry.mName;
    components.clear();
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos || entry.mIsSymlink ||
        entry.mIsEncrypted)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        const std::string component = name.substr(start, slash - start);
        if (component == "..")
            return false;
        if (!component.empty() && component != ".")
            components.push_back(component);
        start = slash + 1;
    }
    // A file needs a name of its own; a folder entry of nothing but "./" names the target itself.
    return entry.mIsDirectory || !components.empty();
}

// A folder that may be entered: made when missing, refused when something else (a file, a link) stands there.
bool enterFolder(const std::string& path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    return errno == ENOENT && (::mkdir(path.c_str(), 0775) == 0 || errno == EEXIST) &&
           ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool writeAll(int fd, const std::uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool extractFile(platform::ZipReader& reader, size_t index, const std::string& path, bool overwrite)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return false;
        if (!overwrite)
            return true;
        // A new file in its place: writing into the old one would follow a link, or change every other
        // name of a hard-linked file.
        if (::unlink(path.c_str()) != 0)
            return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = true;
    const bool read = reader.read(index, [&](const std::uint8_t* data, std::size_t size) {
        written = writeAll(fd, data, size);
        return written;
    });
    const bool closed = ::close(fd) == 0;
    if (read && written && closed)
        return true;
    ::unlink(path.c_str());
    return false;
}

} // namespace

bool ZQRZipUtils::unzipFileToDirectory(const std::string& archivePath, const std::string& targetFolder,
                                       bool overwrite)
{
    platform::ZipReader reader;
    if (!reader.open(archivePath) && !reader.open(archivePath + ".zip"))
        return false;
    if (!makeDirectory(targetFolder) || ::access(targetFolder.c_str(), W_OK | X_OK) != 0)
        return false;

    std::vector<std::vector<std::string>> names(reader.entries().size());
    for (size_t i = 0; i < reader.entries().size(); ++i) {
        if (!safeComponents(reader.entries()[i], names[i]))
            return false;
    }

    for (size_t i = 0; i < names.size(); ++i) {
        const bool isFolder = reader.entries()[i].mIsDirectory;
        std::string path = targetFolder;
        const size_t folders = isFolder ? names[i].size() : names[i].size() - 1;
        for (size_t c = 0; c < folders; ++c) {
            path += "/" + names[i][c];
            if (!enterFolder(path))
                return false;
        }
        if (!isFolder && !extractFile(reader, i, path + "/" + names[i].back(), overwrite))
            return false;
    }
    return true;
}

bool ZQRZipUtils::makeDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    std::string folder = path;
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        struct stat info;
        if (::stat(prefix.c_str(), &info) != 0) {
            if (errno != ENOENT || (::mkdir(prefix.c_str(), 0775) != 0 && errno != EEXIST))
                return false;
        } else if (!S_ISDIR(info.st_mode)) {
            return false;
        }
        if (slash == std::string::npos)
            return true;
    }
}

bool ZQRZipUtils::findFile(const std::string& name, const std::string& folder, std::string& foundPath)
{
    if (name.empty())
        return false;
    const std::string candidate = folder + "/" + name;
    struct stat info;
    if (::lstat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
        foundPath = candidate;
        return true;
    }
    std::vector<std::string> entries;
    if (!platform::contentsOfDirectory(folder, entries))
        return false;
    for (const std::string& entry : entries) {
        const std::string sub = folder + "/" + entry;
        if (::lstat(sub.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && findFile(name, sub, foundPath))
            return true;
    }
    return false;
}

bool ZQRZipUtils::removeDirectory(const std::string& path)
{
    std::vector<std::string> entries;
    if (!platform::contentsOfDirectory(path, entries))
        return false;
    std::vector<std::string> folders;
    for (const std::string& entry : entries) {
        const std::string item = path + "/" + entry;
        struct stat info;
        if (::lstat(item.c_str(), &info) != 0)
            return false;
        if (S_ISREG(info.st_mode)) {
            if (::unlink(item.c_str()) != 0)
                return false;
        } else if (S_ISDIR(info.st_mode)) {
            folders.push_back(item);
        }
    }
    for (const std::string& folder : folders) {
        if (!removeDirectory(folder))
            return false;
    }
    return ::rmdir(path.c_str()) == 0;
}
