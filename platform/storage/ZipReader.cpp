/*
 * Lists a zip archive and inflates its entries through minizip, reporting failures as a code with
 * a reason. open walks the directory once and fills mEntries and mPositions in step, so that one
 * index means the same entry in both. read jumps to the stored position, hands the data to the
 * sink piece by piece and judges it by its length and the status of closing; readAll is read with
 * a sink that appends to memory. The handle has one current entry, so a sink must not start
 * another read on the same reader.
 */
#include "platform/storage/ZipReader.h"

#include <unzip.h>

#include <sys/stat.h>

namespace platform {

namespace {

// Fills the error when the caller passed one and gives false, so that a failing path is a single
// return.
bool fail(Error* error, int code, const std::string& reason)
{
    if (error) {
        error->mDomain = ZipReader::mscErrorDomain;
        error->mCode = code;
        error->mReason = reason;
    }
    return false;
}

// The "version made by" host of Unix systems, whose external attributes hold st_mode in the high 16 bits.
constexpr unsigned long mscUnixHost = 3;

} // namespace

struct ZipReader::State
{
    unzFile mFile = nullptr;
    std::string mPath;
    // Where each entry's header lies, by index.
    std::vector<unz64_file_pos> mPositions;
};

ZipReader::ZipReader() : mState(std::make_unique<State>()) {}

ZipReader::~ZipReader()
{
    close();
}

void ZipReader::close()
{
    if (mState->mFile)
        unzClose(mState->mFile);
    mState->mFile = nullptr;
    mState->mPositions.clear();
    mEntries.clear();
}

bool ZipReader::isOpen() const
{
    return mState->mFile != nullptr;
}

bool ZipReader::open(const std::string& path, Error* error)
{
    // Closing first means that a failed open leaves the reader empty, not with the former
    // archive's entries.
    close();
    mState->mPath = path;
    // Only regular files: opening a FIFO would wait for a writer, maybe forever.
    struct stat info;
    // stat follows links, so a symbolic link to a regular file is accepted.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return fail(error, eBadArchive, "\"" + path + "\" is not a readable file");
    mState->mFile = unzOpen64(path.c_str());
    if (!mState->mFile)
        return fail(error, eBadArchive, "cannot open \"" + path + "\" as a zip archive");
    int status = unzGoToFirstFile(mState->mFile);
    // A break leaves status at UNZ_OK, so only a walk that reached the end of the list passes the
    // test after the loop.
    while (status == UNZ_OK) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(mState->mFile, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        // The first call gave the name's length only; the second fills a buffer of exactly that
        // size.
        std::string name(info.size_filename, '\0');
        unz64_file_pos position{};
        if (unzGetCurrentFileInfo64(mState->mFile, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                    nullptr, 0) != UNZ_OK ||
            unzGetFilePos64(mState->mFile, &position) != UNZ_OK)
            break;
        ZipEntry entry;
        entry.mName = std::move(name);
        entry.mUncompressedSize = info.uncompressed_size;
        entry.mCompressedSize = info.compressed_size;
        entry.mCrc = static_cast<std::uint32_t>(info.crc);
        entry.mIsDirectory = !entry.mName.empty() && entry.mName.back() == '/';
        // Bit 0 of the entry's flags marks encryption in the zip format.
        entry.mIsEncrypted = (info.flag & 1) != 0;
        // The host is the high byte: 0x031E >> 8 is 3.
        if ((info.version >> 8) == mscUnixHost) {
            // For example 0x81A40000 >> 16 is 0x81A4, octal 0100644: a regular file whose
            // permission bits are 0644.
            const unsigned mode = static_cast<unsigned>(info.external_fa >> 16) & 0xffff;
            entry.mIsSymlink = S_ISLNK(mode);
            entry.mIsDirectory = entry.mIsDirectory || S_ISDIR(mode);
            entry.mUnixMode = mode & 07777;
        }
        mEntries.push_back(std::move(entry));
        mState->mPositions.push_back(position);
        status = unzGoToNextFile(mState->mFile);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        // Drops the entries gathered so far, so that a partly read directory is not shown as the
        // archive's list.
        close();
        return fail(error, eBadArchive, "the directory of \"" + path + "\" cannot be read");
    }
    return true;
}

bool ZipReader::read(std::size_t index, const Sink& sink, Error* error)
{
    if (!mState->mFile || index >= mEntries.size())
        return fail(error, eNoEntry, "no entry " + std::to_string(index));
    const ZipEntry& entry = mEntries[index];
    if (entry.mIsEncrypted)
        return fail(error, eEncrypted, "\"" + entry.mName + "\" is encrypted");
    if (unzGoToFilePos64(mState->mFile, &mState->mPositions[index]) != UNZ_OK ||
        unzOpenCurrentFile(mState->mFile) != UNZ_OK)
        return fail(error, eTruncated, "\"" + entry.mName + "\" cannot be read");
    unsigned char buffer[65536];
    std::uint64_t total = 0;
    int code = 0;
    bool stopped = false;
    for (;;) {
        // A positive result is a number of bytes, 0 the end of the entry, and a negative one an
        // error code, judged after the entry is closed.
        const int got = unzReadCurrentFile(mState->mFile, buffer, sizeof buffer);
        if (got <= 0) {
            code = got;
            break;
        }
        // Counted before the sink sees the piece: with a stored length of 100 and a piece of 120
        // bytes, the sink gets nothing.
        total += static_cast<std::uint64_t>(got);
        // More than the directory announced: the data lies about its length.
        if (total > entry.mUncompressedSize) {
            unzCloseCurrentFile(mState->mFile);
            return fail(error, eTooLarge, "\"" + entry.mName + "\" holds more than its stored length");
        }
        // An empty sink is allowed; the entry is then read only to check it.
        if (sink && !sink(buffer, static_cast<std::size_t>(got))) {
            stopped = true;
            break;
        }
    }
    // Closing checks the CRC when the whole entry was read.
    const int closed = unzCloseCurrentFile(mState->mFile);
    // Tested first, because a stopped read also has a short total and would otherwise be reported
    // as damage.
    if (stopped)
        return fail(error, eStopped, "reading \"" + entry.mName + "\" was stopped");
    if (code < 0 || total != entry.mUncompressedSize)
        return fail(error, eTruncated, "\"" + entry.mName + "\" is damaged or ends early");
    if (closed == UNZ_CRCERROR)
        return fail(error, eCrcMismatch, "\"" + entry.mName + "\" does not match its CRC");
    if (closed != UNZ_OK)
        return fail(error, eTruncated, "\"" + entry.mName + "\" cannot be read to its end");
    return true;
}

bool ZipReader::readAll(std::size_t index, Bytes& bytes, std::uint64_t maxBytes, Error* error)
{
    bytes.clear();
    // An index out of range passes both tests here and is left to read, which reports eNoEntry.
    if (index < mEntries.size() && mEntries[index].mUncompressedSize > maxBytes)
        return fail(error, eTooLarge,
                    "\"" + mEntries[index].mName + "\" is longer than " + std::to_string(maxBytes) + " bytes");
    // The stored length is at most maxBytes by now, and read refuses data beyond it, so the buffer
    // stays within the caller's limit.
    if (index < mEntries.size())
        bytes.reserve(static_cast<std::size_t>(mEntries[index].mUncompressedSize));
    const bool ok = read(
        index,
        [&](const std::uint8_t* data, std::size_t size) {
            bytes.insert(bytes.end(), data, data + size);
            return true;
        },
        error);
    // Pieces that arrived before a failure are not handed to the caller.
    if (!ok)
        bytes.clear();
    return ok;
}

} // namespace platform
