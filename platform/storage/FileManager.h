#pragma once

#include "platform/runtime/Bytes.h"
#include "platform/runtime/Error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// File system services. Each failing operation answers false and, when given an Error, describes the
// failure; nothing is thrown.
struct FileAttributes
{
    // Seconds since the epoch, and the nanoseconds within that second.
    std::int64_t mModificationSeconds = 0;
    std::int64_t mModificationNanoseconds = 0;
    std::uint64_t mSize = 0;
    bool mIsDirectory = false;
};

bool fileExists(const std::string& path);
bool getAttributes(const std::string& path, FileAttributes& attributes, Error* error = nullptr);
// Whether the calling process may write the file and its owner's write permission is set.
bool isWritableFile(const std::string& path);
// With intermediates, an existing directory counts as success.
bool createDirectory(const std::string& path, bool withIntermediates, Error* error = nullptr);
// A file or an empty directory.
bool removeItem(const std::string& path, Error* error = nullptr);
// Copies a regular file to a path that must not exist yet; the copy keeps the source's permissions and
// modification time. A partial copy is removed again.
bool copyItem(const std::string& source, const std::string& destination, Error* error = nullptr);
bool setPosixPermissions(const std::string& path, unsigned mode, Error* error = nullptr);

// A file, or a folder with everything below it. Symbolic links are removed, never followed. On failure
// what was removed before it stays removed.
bool removeTree(const std::string& path, Error* error = nullptr);

// The names of a folder's entries ("." and ".." left out), sorted by their bytes.
bool contentsOfDirectory(const std::string& path, std::vector<std::string>& names, Error* error = nullptr);
// Every entry below a folder, as paths relative to it ("a", "a/b.txt", "c"): each folder's entries sorted by
// their bytes, a folder followed at once by what it holds. Symbolic links are listed, never followed.
bool enumerateDirectory(const std::string& path, std::vector<std::string>& relativePaths, Error* error = nullptr);

// The whole content of a regular file; anything else (a folder, a device, a FIFO, a socket) is refused at
// once, without waiting for a writer. A file of more than maxBytes bytes (0: no limit) is refused (EFBIG)
// before it is read, and so is one that grows past the limit while it is read.
bool readFile(const std::string& path, Bytes& bytes, Error* error = nullptr, std::uint64_t maxBytes = 0);
// Writes the bytes to a new file in the same folder and renames it over `path`, so that readers find the
// old content or the new, never a part; the file gets exactly `mode` (the umask does not apply). A failed write
// leaves `path` as it was.
bool writeFileAtomically(const std::string& path, const void* data, std::size_t size, unsigned mode = 0644,
                         Error* error = nullptr);

} // namespace platform
