#pragma once

#include "platform/Error.h"

#include <cstdint>
#include <string>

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

} // namespace platform
