/*
 * Wraps POSIX file calls so that failures come back as false plus a filled Error rather than as
 * exceptions. The functions keep no state between calls, and their failures pass through one
 * helper that turns an errno value into domain, code and text. Copying is the one long operation:
 * it fills a newly created file, then applies times and mode, and deletes the file if any of that
 * fails.
 */
#include "platform/FileManager.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Returns false in every case so that a caller can report and return in one statement. The code is
// a parameter because errno may have been overwritten by cleanup calls before the failure is
// reported.
bool fail(Error* error, int code, const std::string& what, const std::string& path)
{
    if (error) {
        error->mDomain = "POSIX";
        error->mCode = code;
        error->mReason = what + " \"" + path + "\": " + std::strerror(code);
    }
    return false;
}

// Repeats write() until the whole block is out, since one call may accept only part of it: if 4 of
// 10 bytes are taken, the pointer moves on by 4 and 6 remain. On false, errno still holds the
// cause, which copyItem reads.
bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            // A signal arrived before anything was written, so the same bytes are tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

bool fileExists(const std::string& path)
{
    struct stat info;
    // stat() follows symbolic links, so a link whose target is missing counts as absent, while a
    // directory counts as existing.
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
        // A single mkdir() makes an existing folder an error here (EEXIST), unlike the branch with
        // intermediates.
        if (::mkdir(path.c_str(), 0755) != 0)
            return fail(error, errno, "Cannot create the folder", path);
        return true;
    }
    // Each prefix ending before a "/" is made when missing, then the whole path.
    for (std::string::size_type slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        // For "/a/b" the search starts at index 1, past the root, so the prefixes are "/a" and
        // then "/a/b". In the last round slash is npos and substr gives the whole path.
        const std::string prefix = path.substr(0, slash);
        struct stat info;
        if (!prefix.empty() && ::stat(prefix.c_str(), &info) != 0) {
            // Another process may create the folder between the stat() and the mkdir(), so EEXIST
            // is no failure.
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
    // remove() deletes a directory only when it is empty; otherwise it fails and the contents
    // stay.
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
        // Saved before close(), which may set errno itself.
        int code = errno;
        ::close(in);
        return fail(error, code, "Cannot read the attributes of", source);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(in);
        return fail(error, EINVAL, "Not a regular file:", source);
    }
    // The regular file is read in blocking mode from here on; only the O_NONBLOCK bit is cleared
    // and the other status flags are kept.
    const int flags = ::fcntl(in, F_GETFL);
    if (flags < 0 || ::fcntl(in, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int code = errno;
        ::close(in);
        return fail(error, code, "Cannot open", source);
    }
    // Made with owner write permission so that it can be filled; the source's mode is applied at the end.
    int out = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    // O_EXCL makes an existing destination fail here, so the unlink() further down can only hit a
    // file that this call created.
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
        // Both a failed read and a failed write leave their cause in errno, so one branch serves
        // the two.
        if (got < 0 || (got > 0 && !writeAll(out, buffer, static_cast<size_t>(got)))) {
            ok = false;
            code = errno;
            break;
        }
        // Zero bytes means end of file; an empty source gets here in the first round and yields an
        // empty copy.
        if (got == 0)
            break;
    }
    if (ok) {
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        // Times are set after the last write, which would otherwise replace the modification time.
        // The mask 07777 drops the file type bits from st_mode and keeps the permission, set-id
        // and sticky bits.
        if (::futimens(out, times) != 0 || ::fchmod(out, info.st_mode & 07777) != 0) {
            ok = false;
            code = errno;
        }
    }
    // close() can be the first call to report a failed write, so its result counts; an earlier
    // error keeps its own code.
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

} // namespace platform
