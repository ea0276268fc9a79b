#include "sdk/utilities/ZQRFiles.h"

#include "framework/ZQRError.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/Paths.h"
#include "sdk/utilities/ZQRZipUtils.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const mscFolderName = "Tolvane";
// A staging folder is ".<target>" + this + "<pid>-XXXXXX"; earlier versions wrote ".<target>.unzip-XXXXXX".
const char* const mscStagingMark = ".unzip-";
// A download folder is this + "<pid>-XXXXXX".
const char* const mscDownloadMark = "download-";
const char* const mscLegacyArchiveName = "mapbundle.zip";

// Whether the process that named a leftover (after `mark`, its pid and a "-") has ended. A name without a
// pid was made by an earlier version, which left such folders behind on every interrupted unpack.
bool ownerIsGone(const std::string& name, const char* mark)
{
    const std::string::size_type at = name.find(mark);
    const std::string rest = name.substr(at + std::strlen(mark));
    const std::string::size_type dash = rest.find('-');
    if (dash == std::string::npos || dash == 0 || rest.find_first_not_of("0123456789") != dash)
        return true;
    const long pid = std::strtol(rest.substr(0, dash).c_str(), nullptr, 10);
    if (pid <= 0)
        return true;
    // EPERM: a process of another user lives under that number.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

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
// is a rename. Only where the file system cannot exchange two folders: readers may meet a mixture meanwhile.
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

// Gives `to` (which does not exist) what `from` holds, without touching `from`: files and links as second
// names of the same entries, folders made anew. A file that cannot take a second name is copied.
bool shareTree(const std::string& from, const std::string& to)
{
    struct stat info;
    if (::lstat(from.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode)) {
        // Flags 0: a link gets a second name itself, its target is not followed.
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0)
            return true;
        const int code = errno;
        if (S_ISREG(info.st_mode) && platform::copyItem(from, to))
            return true;
        errno = code;
        return false;
    }
    // Writable while it is filled; the earlier folder's permissions at the end.
    if (::mkdir(to.c_str(), 0700) != 0)
        return false;
    std::vector<std::string> names;
    if (!platform::contentsOfDirectory(from, names))
        return false;
    for (const std::string& name : names) {
        if (!shareTree(from + "/" + name, to + "/" + name))
            return false;
    }
    return ::chmod(to.c_str(), info.st_mode & 07777) == 0;
}

// Adds to the staged folder what the folder it will replace holds and it lacks, at every depth, so that the
// replacement keeps the files of earlier versions that the new archive does not carry. The staged entries
// win wherever both have a name, except that two folders of one name merge.
bool keepEarlierEntries(const std::string& current, const std::string& staged)
{
    std::vector<std::string> names;
    if (!platform::contentsOfDirectory(current, names))
        return false;
    for (const std::string& name : names) {
        const std::string from = current + "/" + name;
        const std::string to = staged + "/" + name;
        struct stat info;
        if (::lstat(to.c_str(), &info) != 0) {
            if (errno != ENOENT || !shareTree(from, to))
                return false;
        } else if (S_ISDIR(info.st_mode) && isRealFolder(from) && !keepEarlierEntries(from, to)) {
            return false;
        }
    }
    return true;
}

// Holds the exclusive lock of a folder while it lives: threads and processes that install into the same
// folder take turns. The lock is on an open description of the folder itself, so it leaves no file behind
// and two threads of one process exclude each other too.
class FolderLock
{
public:
    explicit FolderLock(const std::string& folder)
        : mDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        while (mDescriptor >= 0 && ::flock(mDescriptor, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int code = errno;
                ::close(mDescriptor);
                mDescriptor = -1;
                errno = code;
            }
        }
    }
    ~FolderLock()
    {
        if (mDescriptor >= 0)
            ::close(mDescriptor);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return mDescriptor >= 0; }

private:
    int mDescriptor;
};

// The errno of a failed call; never 0, so that it cannot pass for success.
int failure()
{
    return errno != 0 ? errno : EIO;
}

// Puts the staged folder in the target's place in one step, so that whoever opens the target meanwhile
// finds the earlier copy or the new one, never a part. An earlier copy's entries that the staged folder
// lacks come along; the earlier copy itself is left at the staged folder's name for the caller to remove.
// Installs into one parent folder take turns: one that finds the target made meanwhile by another replaces
// it the same way. 0, or the errno of what failed.
int install(const std::string& staged, const std::string& parent, const std::string& target)
{
    const FolderLock lock(parent);
    if (!lock.held())
        return failure();
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return failure();
        return ::rename(staged.c_str(), target.c_str()) == 0 ? 0 : failure();
    }
    if (S_ISDIR(info.st_mode) && !keepEarlierEntries(target, staged))
        return failure();
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0)
        return 0;
    // A file system that cannot exchange: the staged entries move over one by one, still in turn.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return failure();
    return moveOver(staged, target) ? 0 : failure();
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

bool ZQRFiles::safeUnzip(const std::string& archivePath, const std::string& target, ZQRError* error,
                         const ZQRUnzipLimits& limits, const StagedCheck& check)
{
    if (error)
        *error = ZQRError();
    std::string folder = target;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string::size_type slash = folder.rfind('/');
    const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    bool unpacked = false;
    std::string reason;
    // The target must name a folder of its own ("/", "." and ".." do not).
    if (!name.empty() && name != "." && name != "..") {
        const std::string parent = slash == std::string::npos ? std::string(".")
                                   : slash == 0               ? std::string("/")
                                                              : folder.substr(0, slash);
        // A hidden sibling: on the target's file system, so that moving the entries over is a rename.
        std::string pattern = platform::appendPathComponent(parent, "." + name + mscStagingMark +
                                                                        std::to_string(::getpid()) + "-XXXXXX");
        if (!ZQRZipUtils::makeDirectory(parent) || !::mkdtemp(pattern.data())) {
            reason = "no staging folder can be made beside \"" + folder + "\": " + std::strerror(errno);
        } else {
            unpacked = ZQRZipUtils::unzipFileToDirectory(archivePath, pattern, true, limits, &reason) &&
                       (!check || check(pattern, reason));
            const int code = !unpacked                             ? 0
                             : ::chmod(pattern.c_str(), 0755) != 0 ? errno
                                                                   : install(pattern, parent, folder);
            if (code != 0) {
                unpacked = false;
                reason = "the unpacked files cannot be moved into \"" + folder + "\": " + std::strerror(code);
            }
            platform::removeTree(pattern);
        }
    } else {
        reason = "\"" + target + "\" names no folder of its own";
    }
    if (!unpacked && error)
        *error = ZQRError::sdk(2, "Unzip problem: " + reason);
    return unpacked;
}

std::string ZQRFiles::makeDownloadFolder()
{
    const std::string temp = tempDirectory();
    if (temp.empty())
        return std::string();
    std::string pattern =
        platform::appendPathComponent(temp, std::string(mscDownloadMark) + std::to_string(::getpid()) + "-XXXXXX");
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

void ZQRFiles::removeLeftovers()
{
    const std::string temp = tempDirectory();
    std::vector<std::string> names;
    if (!temp.empty() && platform::contentsOfDirectory(temp, names)) {
        for (const std::string& name : names) {
            // Earlier versions downloaded every map to this one name, and the transport's partial files of
            // those downloads lay beside it.
            const bool legacy = name == mscLegacyArchiveName || name.rfind(".download-", 0) == 0;
            if (legacy || (name.rfind(mscDownloadMark, 0) == 0 && ownerIsGone(name, mscDownloadMark)))
                platform::removeTree(platform::appendPathComponent(temp, name));
        }
    }
    const std::string persistent = persistentDirectory();
    names.clear();
    if (!persistent.empty() && platform::contentsOfDirectory(persistent, names)) {
        for (const std::string& name : names) {
            if (name.front() == '.' && name.find(mscStagingMark) != std::string::npos &&
                ownerIsGone(name, mscStagingMark))
                platform::removeTree(platform::appendPathComponent(persistent, name));
        }
    }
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
