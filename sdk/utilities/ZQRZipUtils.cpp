/*
 * Unpacks a zip archive in two phases: the names and declared sizes of all entries are checked
 * first, and only then are folders and files made, one entry at a time. The component lists built
 * in the first phase are what the second builds its paths from, so an entry's raw name is not used
 * as a path. Failures travel back as false, with the text written through one optional pointer
 * handed down the calls. The folder helpers at the end also serve on their own, and makeDirectory
 * prepares the unpack's target.
 */
#include "sdk/utilities/ZQRZipUtils.h"

#include "platform/storage/FileManager.h"
#include "platform/storage/ZipReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// Returns false in every case, so that a caller can record the cause and fail in one statement.
bool refuse(std::string* reason, const std::string& why)
{
    if (reason)
        *reason = why;
    return false;
}

// The name's components without empty and "." ones; false, with why, for a name that must not be unpacked.
bool safeComponents(const platform::ZipEntry& entry, std::vector<std::string>& components, std::string* reason)
{
    const std::string& name = entry.mName;
    const std::string quoted = "entry \"" + name + "\"";
    components.clear();
    // A NUL inside the name would end the path early in the C calls, so the file made would not be
    // the one checked.
    if (name.empty() || name.find('\0') != std::string::npos)
        return refuse(reason, "an entry has no usable name");
    if (name.front() == '/')
        return refuse(reason, quoted + " has an absolute name");
    if (entry.mIsSymlink)
        return refuse(reason, quoted + " is a symbolic link");
    if (entry.mIsEncrypted)
        return refuse(reason, quoted + " is encrypted");
    size_t start = 0;
    // `start` may equal the size: a trailing "/" then yields one last empty component, which is
    // dropped. "a//b/./c" gives a, b, c.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        const std::string component = name.substr(start, slash - start);
        if (component == "..")
            return refuse(reason, quoted + " climbs out of the folder with \"..\"");
        if (!component.empty() && component != ".")
            components.push_back(component);
        start = slash + 1;
    }
    // A file needs a name of its own; a folder entry of nothing but "./" names the target itself.
    if (!entry.mIsDirectory && components.empty())
        return refuse(reason, quoted + " names no file");
    return true;
}

// The bytes the file system holding `folder` can give an unpack, its reserve kept.
std::uint64_t spareBytes(const std::string& folder)
{
    struct statvfs info;
    // Unknown space counts as none, which refuses any archive that declares at least one byte.
    if (::statvfs(folder.c_str(), &info) != 0)
        return 0;
    // Widened before multiplying, so the product is formed in 64 bits even where the fields are
    // narrower.
    const std::uint64_t available = std::uint64_t(info.f_bavail) * info.f_frsize;
    return available > ZQRUnzipLimits::mscReservedBytes ? available - ZQRUnzipLimits::mscReservedBytes : 0;
}

// Measures the archive by its directory: no entry named twice (as a file, or as a file and a folder), no
// more entries and declared bytes than allowed and than the target can take.
bool withinLimits(const std::vector<platform::ZipEntry>& entries,
                  const std::vector<std::vector<std::string>>& names, const ZQRUnzipLimits& limits,
                  const std::string& targetFolder, std::string* reason)
{
    if (entries.size() > limits.mMaxEntries)
        return refuse(reason, "it holds " + std::to_string(entries.size()) + " entries, more than the " +
                                  std::to_string(limits.mMaxEntries) + " allowed");
    std::set<std::vector<std::string>> files;
    std::set<std::vector<std::string>> folders;
    std::uint64_t total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool isFolder = entries[i].mIsDirectory;
        // Folders may repeat, files may not. Components are compared instead of raw names, so
        // "a/b" and "a/./b" clash. A file "a" beside "a/b" passes here and fails later, when
        // enterFolder or extractFile meets the other one on disk.
        if (isFolder ? files.count(names[i]) != 0 : folders.count(names[i]) != 0 || !files.insert(names[i]).second)
            return refuse(reason, "it holds \"" + entries[i].mName + "\" more than once");
        if (isFolder)
            folders.insert(names[i]);
        // Saturating: sizes near 2^64 must not wrap round to a small total.
        total =
            entries[i].mUncompressedSize > UINT64_MAX - total ? UINT64_MAX : total + entries[i].mUncompressedSize;
    }
    if (total > limits.mMaxBytes)
        return refuse(reason, "it unpacks to " + std::to_string(total) + " bytes, more than the " +
                                  std::to_string(limits.mMaxBytes) + " allowed");
    // The full total must fit; files about to be replaced are not counted as space gained.
    const std::uint64_t spare = spareBytes(targetFolder);
    if (total > spare)
        return refuse(reason, "it unpacks to " + std::to_string(total) + " bytes, more than the " +
                                  std::to_string(spare) + " the device can spare");
    return true;
}

// A folder that may be entered: made when missing, refused when something else (a file, a link) stands there.
bool enterFolder(const std::string& path)
{
    struct stat info;
    // lstat looks at the entry itself, so a link to a folder does not count as a folder.
    if (::lstat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    // EEXIST means the path appeared after the first lstat, so a second one checks what stands
    // there now.
    return errno == ENOENT && (::mkdir(path.c_str(), 0775) == 0 || errno == EEXIST) &&
           ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool writeAll(int fd, const std::uint8_t* data, size_t size)
{
    // write may take only part of the data, so the loop goes on from where it stopped; an
    // interrupted call is repeated.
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

// Writes one entry into a file it creates itself, and removes that file again when reading,
// writing or closing fails, so that no partial file stays. With `overwrite` false an existing file
// counts as success and the entry's data is not read.
bool extractFile(platform::ZipReader& reader, size_t index, const std::string& path, bool overwrite,
                 std::string* reason)
{
    const std::string quoted = "entry \"" + reader.entries()[index].mName + "\"";
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return refuse(reason, quoted + " would replace a folder");
        if (!overwrite)
            return true;
        // A new file in its place: writing into the old one would follow a link, or change every other
        // name of a hard-linked file.
        if (::unlink(path.c_str()) != 0)
            return refuse(reason, quoted + " cannot replace \"" + path + "\": " + std::strerror(errno));
    }
    // O_EXCL makes the open fail if anything has appeared at the path since the check above.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return refuse(reason, quoted + " cannot be written to \"" + path + "\": " + std::strerror(errno));
    bool written = true;
    int writeError = 0;
    platform::Error readError;
    const bool read = reader.read(
        index,
        [&](const std::uint8_t* data, std::size_t size) {
            written = writeAll(fd, data, size);
            // Copied at once, because close and unlink may change errno before the message is
            // built.
            writeError = written ? 0 : errno;
            return written;
        },
        &readError);
    // Some file systems report a failed write only on close, so its result counts too.
    const bool closed = ::close(fd) == 0;
    const int closeError = closed ? 0 : errno;
    if (read && written && closed)
        return true;
    ::unlink(path.c_str());
    // Write errors come first: a failed write makes the callback return false, so a failed read
    // may be just its consequence.
    if (!written || !closed)
        return refuse(reason, quoted + " cannot be written to \"" + path +
                                  "\": " + std::strerror(written ? closeError : writeError));
    return refuse(reason, quoted + " cannot be read: " + readError.mReason);
}

} // namespace

bool ZQRZipUtils::unzipFileToDirectory(const std::string& archivePath, const std::string& targetFolder,
                                       bool overwrite, const ZQRUnzipLimits& limits, std::string* reason)
{
    platform::ZipReader reader;
    platform::Error openError;
    // The second attempt's error is not collected, so the reason given is that of the path as
    // passed in.
    if (!reader.open(archivePath, &openError) && !reader.open(archivePath + ".zip"))
        return refuse(reason, openError.mReason);
    // Must come before withinLimits, which asks the target's file system for its free space.
    // Making entries in a folder takes both write and search permission.
    if (!makeDirectory(targetFolder) || ::access(targetFolder.c_str(), W_OK | X_OK) != 0)
        return refuse(reason, "the folder \"" + targetFolder + "\" cannot be written");

    std::vector<std::vector<std::string>> names(reader.entries().size());
    for (size_t i = 0; i < reader.entries().size(); ++i) {
        if (!safeComponents(reader.entries()[i], names[i], reason))
            return false;
    }
    if (!withinLimits(reader.entries(), names, limits, targetFolder, reason))
        return false;

    for (size_t i = 0; i < names.size(); ++i) {
        const bool isFolder = reader.entries()[i].mIsDirectory;
        std::string path = targetFolder;
        // A file's last component is the file itself. safeComponents guarantees that it has one,
        // so the subtraction cannot wrap. "a/b/c.txt" enters "a" and "a/b", then writes "c.txt".
        const size_t folders = isFolder ? names[i].size() : names[i].size() - 1;
        for (size_t c = 0; c < folders; ++c) {
            path += "/" + names[i][c];
            if (!enterFolder(path))
                return refuse(reason, "entry \"" + reader.entries()[i].mName + "\" needs a folder at \"" + path +
                                          "\", where something else stands");
        }
        if (!isFolder && !extractFile(reader, i, path + "/" + names[i].back(), overwrite, reason))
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
    // Visits each prefix from the top: "/a/b" gives "/a", then "/a/b". Starting at 1 skips a
    // leading "/", which would give an empty prefix.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        struct stat info;
        // stat follows links, so here, unlike in enterFolder, a link to a folder is accepted as
        // part of the path.
        if (::stat(prefix.c_str(), &info) != 0) {
            // EEXIST is accepted because another thread or process may have made the folder in the
            // meantime.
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
    // A folder that cannot be listed counts as holding no match, so the caller's loop goes on with
    // its siblings.
    if (!platform::contentsOfDirectory(folder, entries))
        return false;
    for (const std::string& entry : entries) {
        const std::string sub = folder + "/" + entry;
        // As lstat does not follow links, a link back to a parent cannot make the recursion
        // endless.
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
    // Collected first and removed after the loop, so that this folder's own files go before any
    // subfolder is entered.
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
            // A link to a folder does not get here, so what it points to is left alone.
            folders.push_back(item);
        }
    }
    for (const std::string& folder : folders) {
        if (!removeDirectory(folder))
            return false;
    }
    // rmdir removes only an empty folder, so anything skipped above makes it fail. What was
    // deleted before a failure stays deleted.
    return ::rmdir(path.c_str()) == 0;
}
