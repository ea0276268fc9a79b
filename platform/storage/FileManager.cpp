/*
 * Wraps POSIX calls that test, list, copy, read, write and remove files and folders. Operations
 * that take an Error report through fail(), whose false they return. Both listings share
 * readEntries(), and copyItem() and writeFileAtomically() share writeAll() and remove their
 * unfinished file on failure. Since closing or unlinking may overwrite errno, it is saved before
 * the cleanup. No state is kept between calls.
 */
#include "platform/storage/FileManager.h"

#include "platform/storage/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Gives false in every case, so that a caller can report and return in one statement. The code is
// passed by value because errno may change while the text is built.
bool fail(Error* error, int code, const std::string& what, const std::string& path)
{
    if (error) {
        error->mDomain = "POSIX";
        error->mCode = code;
        error->mReason = what + " \"" + path + "\": " + std::strerror(code);
    }
    return false;
}

// write() may take fewer bytes than asked, so the loop moves on by what was taken: if 60 of 100
// bytes go out, the next round writes 40. On false, errno is that of the failed write and part of
// the data may already be in the file.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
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

// The entries of an open folder, sorted; false with errno set on a read error.
bool readEntries(DIR* folder, std::vector<std::string>& names)
{
    names.clear();
    for (;;) {
        // readdir() gives null both at the end and on an error, and leaves errno alone at the end,
        // so errno is cleared before each call to tell the two apart.
        errno = 0;
        const dirent* entry = ::readdir(folder);
        if (!entry)
            break;
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    if (errno != 0)
        return false;
    std::sort(names.begin(), names.end());
    return true;
}

// With root "/r" and relative "a", the entry "b" is listed as "a/b" and looked up as "/r/a/b". The
// handle is closed before descending, so deep trees do not pile up open descriptors. On failure
// the paths found so far stay in the list; enumerateDirectory() clears them.
bool enumerateBelow(const std::string& root, const std::string& relative, std::vector<std::string>& paths,
                    Error* error)
{
    const std::string folder = relative.empty() ? root : root + "/" + relative;
    DIR* handle = ::opendir(folder.c_str());
    if (!handle)
        return fail(error, errno, "Cannot list the folder", folder);
    std::vector<std::string> names;
    const bool read = readEntries(handle, names);
    const int code = errno;
    ::closedir(handle);
    if (!read)
        return fail(error, code, "Cannot list the folder", folder);
    for (const std::string& name : names) {
        const std::string path = relative.empty() ? name : relative + "/" + name;
        paths.push_back(path);
        struct stat info;
        // lstat() sees a link as a link, so a link to a folder is not entered and one that points
        // back up cannot make the recursion endless.
        if (::lstat((root + "/" + path).c_str(), &info) != 0)
            return fail(error, errno, "Cannot read the attributes of", root + "/" + path);
        if (S_ISDIR(info.st_mode) && !enumerateBelow(root, path, paths, error))
            return false;
    }
    return true;
}

// nftw() stops at the first nonzero result and returns it, so giving errno here carries the cause
// to removeTree(). FTW_DP marks a folder whose contents were already visited, hence rmdir().
int removeEntry(const char* path, const struct stat*, int type, struct FTW*)
{
    return (type == FTW_DP ? ::rmdir(path) : ::unlink(path)) == 0 ? 0 : errno;
}

} // namespace

bool fileExists(const std::string& path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool getAttributes(const std::string& path, FileAttributes& attributes, Error* error)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        return fail(error, errno, "Cannot read the attributes of", path);
    attributes.mModificationSeconds = info.st_mtim.tv_sec;
    attributes.mModificationNanoseconds = info.st_mtim.tv_nsec;
    attributes.mSize = static_cast<std::uint64_t>(info.st_size);
    attributes.mIsDirectory = S_ISDIR(info.st_mode);
    return true;
}

bool isWritableFile(const std::string& path)
{
    // The owner's write bit is checked too: access() grants everything to a privileged process, which
    // would keep read-only copies that the same program cannot write once it runs unprivileged.
    struct stat info;
    return ::access(path.c_str(), W_OK) == 0 && ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR);
}

bool createDirectory(const std::string& path, bool withIntermediates, Error* error)
{
    if (path.empty())
        return fail(error, ENOENT, "Cannot create the folder", path);
    if (!withIntermediates) {
        if (::mkdir(path.c_str(), 0755) != 0)
            return fail(error, errno, "Cannot create the folder", path);
        return true;
    }
    // Each prefix ending before a "/" is made when missing, then the whole path.
    for (std::string::size_type slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        // For "/a/b" the search starts at 1 to pass the leading slash, so the prefixes are "/a"
        // and then, with slash at npos, the whole "/a/b".
        const std::string prefix = path.substr(0, slash);
        struct stat info;
        if (!prefix.empty() && ::stat(prefix.c_str(), &info) != 0) {
            // EEXIST is accepted because another process may make the folder between stat() and
            // mkdir().
            if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST)
                return fail(error, errno, "Cannot create the folder", prefix);
        } else if (!prefix.empty() && !S_ISDIR(info.st_mode)) {
            return fail(error, ENOTDIR, "Cannot create the folder", prefix);
        }
        if (slash == std::string::npos)
            return true;
    }
}

bool removeItem(const std::string& path, Error* error)
{
    if (::remove(path.c_str()) != 0)
        return fail(error, errno, "Cannot remove", path);
    return true;
}

bool copyItem(const std::string& source, const std::string& destination, Error* error)
{
    // Non-blocking until the source is known to be a regular file: opening a FIFO for reading would wait
    // for a writer, maybe forever.
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return fail(error, errno, "Cannot open", source);
    struct stat info;
    if (::fstat(in, &info) != 0) {
        int code = errno;
        ::close(in);
        return fail(error, code, "Cannot read the attributes of", source);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(in);
        return fail(error, EINVAL, "Not a regular file:", source);
    }
    const int flags = ::fcntl(in, F_GETFL);
    if (flags < 0 || ::fcntl(in, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int code = errno;
        ::close(in);
        return fail(error, code, "Cannot open", source);
    }
    // Made with owner write permission so that it can be filled; the source's mode is applied at the end.
    int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes an existing destination fail here, before the code that unlinks a partial copy
    // can be reached, so a file that was already there is neither overwritten nor deleted.
    if (out < 0) {
        int code = errno;
        ::close(in);
        return fail(error, code, "Cannot create", destination);
    }
    char buffer[65536];
    bool ok = true;
    int code = 0;
    for (;;) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || (got > 0 && !writeAll(out, buffer, static_cast<size_t>(got)))) {
            ok = false;
            code = errno;
            break;
        }
        if (got == 0)
            break;
    }
    if (ok) {
        // Set after the last write, which would otherwise change the modification time. The access
        // time is the one from before the copy, since info was filled before the first read. The
        // mask 07777 drops the file type and keeps the set-user-ID, set-group-ID and sticky bits
        // with the permissions.
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        if (::futimens(out, times) != 0 || ::fchmod(out, info.st_mode & 07777) != 0) {
            ok = false;
            code = errno;
        }
    }
    // close() may be the first call to report a delayed write error, so it counts too, unless an
    // earlier failure is already recorded.
    if (::close(out) != 0 && ok) {
        ok = false;
        code = errno;
    }
    ::close(in);
    if (!ok) {
        ::unlink(destination.c_str());
        return fail(error, code, "Cannot copy to", destination);
    }
    return true;
}

bool setPosixPermissions(const std::string& path, unsigned mode, Error* error)
{
    if (::chmod(path.c_str(), static_cast<mode_t>(mode)) != 0)
        return fail(error, errno, "Cannot change the permissions of", path);
    return true;
}

bool removeTree(const std::string& path, Error* error)
{
    // lstat() again: a path that is itself a link to a folder goes to removeItem(), and the target
    // is left alone.
    struct stat info;
    if (path.empty() || ::lstat(path.c_str(), &info) != 0)
        return fail(error, path.empty() ? ENOENT : errno, "Cannot remove", path);
    if (!S_ISDIR(info.st_mode))
        return removeItem(path, error);
    // Depth first and physical: contents before their folder, links themselves rather than their targets.
    const int code = ::nftw(path.c_str(), &removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    // A positive code is the errno from removeEntry(); for errors of its own nftw() gives -1 and
    // leaves the cause in errno.
    if (code != 0)
        return fail(error, code > 0 ? code : errno, "Cannot remove", path);
    return true;
}

bool contentsOfDirectory(const std::string& path, std::vector<std::string>& names, Error* error)
{
    names.clear();
    DIR* handle = ::opendir(path.c_str());
    if (!handle)
        return fail(error, errno, "Cannot list the folder", path);
    const bool read = readEntries(handle, names);
    const int code = errno;
    ::closedir(handle);
    if (!read) {
        names.clear();
        return fail(error, code, "Cannot list the folder", path);
    }
    return true;
}

bool enumerateDirectory(const std::string& path, std::vector<std::string>& relativePaths, Error* error)
{
    relativePaths.clear();
    if (!enumerateBelow(path, std::string(), relativePaths, error)) {
        relativePaths.clear();
        return false;
    }
    return true;
}

bool readFile(const std::string& path, Bytes& bytes, Error* error, std::uint64_t maxBytes)
{
    bytes.clear();
    // Non-blocking open, as in copyItem: a FIFO must not hang the reader.
    int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return fail(error, errno, "Cannot open", path);
    struct stat info;
    const int code = ::fstat(in, &info) != 0 ? errno : (S_ISREG(info.st_mode) ? 0 : EINVAL);
    if (code != 0) {
        ::close(in);
        return fail(error, code, "Not a readable regular file:", path);
    }
    // No limit becomes the largest 64-bit value, so that the comparisons below need no special
    // case.
    const std::uint64_t limit = maxBytes > 0 ? maxBytes : UINT64_MAX;
    const auto tooLarge = [&] {
        ::close(in);
        bytes.clear();
        bytes.shrink_to_fit();
        return fail(error, EFBIG, "Larger than the limit of " + std::to_string(limit) + " bytes:", path);
    };
    if (static_cast<std::uint64_t>(info.st_size) > limit)
        return tooLarge();
    // Only a hint: the loop reads to the end of the file whatever st_size said, so a file that has
    // grown since is still read whole.
    bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int code = errno;
            ::close(in);
            bytes.clear();
            return fail(error, code, "Cannot read", path);
        }
        if (got == 0)
            break;
        // bytes.size() stays at or below limit, so the subtraction cannot wrap. With a limit of 10
        // and 8 bytes held, 2 more are accepted and 3 are refused.
        if (static_cast<std::uint64_t>(got) > limit - bytes.size())
            return tooLarge();
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    ::close(in);
    return true;
}

bool writeFileAtomically(const std::string& path, const void* data, std::size_t size, unsigned mode, Error* error)
{
    const std::string::size_type slash = path.rfind('/');
    // The temporary file lies beside the target because rename() cannot cross file systems. "a/b"
    // gives the folder "a", "/b" gives "/" and a bare "b" gives ".".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    // mkostemp() replaces the X's in place, so pattern then holds the real name that rename() and
    // unlink() need.
    std::string pattern = appendPathComponent(folder, ".tmp-XXXXXX");
    // mkstemp makes the file readable and writable by its owner only; the wanted mode comes at the end.
    int out = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (out < 0)
        return fail(error, errno, "Cannot create a file in", folder);
    // The chain stops at the first failure, whose errno goes into code. fsync() comes before the
    // rename so that the new name does not reach the disk ahead of its content.
    bool ok = writeAll(out, static_cast<const char*>(data), size) && ::fsync(out) == 0 &&
              ::fchmod(out, static_cast<mode_t>(mode) & 07777) == 0;
    int code = ok ? 0 : errno;
    if (::close(out) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && ::rename(pattern.c_str(), path.c_str()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(pattern.c_str());
        return fail(error, code, "Cannot write", path);
    }
    return true;
}

} // namespace platform
