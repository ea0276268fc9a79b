#pragma once

#include "platform/runtime/Bytes.h"
#include "platform/runtime/Error.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One entry of a zip archive's central directory, as stored: nothing here is checked or cleaned, so that
// the caller's unpack policy can refuse what it must (absolute names, ".." components, links).
struct ZipEntry
{
    // The stored name, "/"-separated; a folder's name ends with "/".
    std::string mName;
    std::uint64_t mUncompressedSize = 0;
    std::uint64_t mCompressedSize = 0;
    std::uint32_t mCrc = 0;
    bool mIsDirectory = false;
    // Made on a Unix system with a symbolic-link file type; the entry's data is then the link's target.
    bool mIsSymlink = false;
    bool mIsEncrypted = false;
    // The Unix permission bits when the archive records them, else 0.
    unsigned mUnixMode = 0;
};

// Reads zip archives (minizip): the list of entries and, entry by entry, their data with its integrity
// checked (the CRC and the announced length). A reader belongs to one thread at a time.
class ZipReader
{
public:
    // The domain of the errors below, with these codes.
    static constexpr const char* mscErrorDomain = "Zip";
    enum ErrorCode
    {
        // Not a zip archive, or one whose directory cannot be read (a truncated file, for one).
        eBadArchive = 1,
        // The entry's data is damaged (does not inflate) or ends early.
        eTruncated = 2,
        // The data read does not match the stored CRC.
        eCrcMismatch = 3,
        // A password is needed; none is supported.
        eEncrypted = 4,
        // The entry is longer than the limit, or than its stored size says.
        eTooLarge = 5,
        // The sink asked to stop.
        eStopped = 6,
        // No such entry, or no archive open.
        eNoEntry = 7
    };

    ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ~ZipReader();

    // Opens the archive and reads its directory; any archive open before is closed first.
    bool open(const std::string& path, Error* error = nullptr);
    void close();
    bool isOpen() const;
    // In the archive's order.
    const std::vector<ZipEntry>& entries() const { return mEntries; }

    // Receives an entry's data piece by piece; false stops the reading.
    using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;
    // Inflates the entry at `index` into the sink. True only when all of it arrived intact: the CRC matched
    // and the length was the stored one. A failed read may have handed the sink a part already.
    bool read(std::size_t index, const Sink& sink, Error* error = nullptr);
    // The whole entry in memory; refuses (eTooLarge) an entry of more than `maxBytes` before reading it.
    bool readAll(std::size_t index, Bytes& bytes, std::uint64_t maxBytes, Error* error = nullptr);

private:
    struct State;
    std::unique_ptr<State> mState;
    std::vector<ZipEntry> mEntries;
};

} // namespace platform
