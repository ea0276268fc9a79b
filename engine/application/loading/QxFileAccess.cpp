/*
 * Loads resources, opens streams over them, and handles local files and path strings. Resource
 * calls turn the path into a kind, ask the source for the accessor of that kind and let it fill a
 * data buffer, which is deciphered first for a "qxe" container or wrapped in a stream. Reads of
 * local files by path, other than the local accessor's own, go through openRegularFile, so the
 * existence test and the text readers agree on what counts as a file. The path functions work on
 * the text alone and never look at the disk.
 */
#include "application/loading/QxFileAccess.h"

#include "application/loading/QxIResourceAccessor.h"
#include "application/loading/QxLocalFileAccessor.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "buffers/QxBufferInputStream.h"
#include "buffers/QxDataBuffer.h"
#include "ciphers/QxQxeStreamBuf.h"
#include "ciphers/QxRC4Context.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace QxEngine {

namespace {

// Null without a source, so callers test a single pointer for both "no source" and "no accessor of
// this kind".
QxIResourceAccessor* accessorFor(const std::string& path, QxResourceAccessHolder* source, bool secondHttp)
{
    if (!source)
        return nullptr;
    return source->getAccessor(QxResourceAccessRegistry::getKindForPath(path, secondHttp));
}

// The search covers the whole path, folders included: "a/b.qxe" gives "qxe", but "a.b/c" gives
// "b/c" and "name." gives an empty string.
std::string extensionOf(const std::string& path)
{
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

constexpr unsigned mscQxeExtensionOffset = 52;
constexpr unsigned mscQxeExtensionLength = 16;

// unique_ptr calls its deleter only for a non-null pointer, so fclose never receives null.
struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A regular file opened for reading as a stdio stream; null when it does not open.
FilePtr openForReading(const std::string& path, const char* mode)
{
    const int descriptor = openRegularFile(path);
    if (descriptor < 0)
        return nullptr;
    FilePtr file(fdopen(descriptor, mode));
    // fdopen takes over the descriptor only when it succeeds; after a failure it still belongs to
    // this function and would leak if not closed here.
    if (!file)
        ::close(descriptor);
    return file;
}

} // namespace

// The type is checked with fstat on the open descriptor, not on the path beforehand, so the file
// checked is the very file that is returned even if the path is replaced meanwhile.
int openRegularFile(const std::string& path)
{
    // Opening a FIFO for reading waits for a writer unless it is non-blocking; the flag is cleared once the
    // file is known to be regular, where it makes no difference to reads anyway.
    int descriptor;
    // A signal can interrupt open before it does anything; that is no failure of the file, so the
    // call is repeated.
    do {
        descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return -1;
    struct stat info;
    const bool known = ::fstat(descriptor, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        // errno is saved before close, which may overwrite it. When fstat itself failed its own
        // error is kept; EINVAL stands for a file of the wrong type.
        const int error = known ? EINVAL : errno;
        ::close(descriptor);
        errno = error;
        return -1;
    }
    // The current flags are read first so that only the non-blocking bit changes and the others
    // stay as they are.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

bool loadResource(const std::string& path, QxDataBuffer* buffer, QxResourceAccessHolder* source, bool secondHttp,
                  std::string* extension)
{
    if (!buffer)
        return false;
    QxIResourceAccessor* accessor = accessorFor(path, source, secondHttp);
    if (!accessor || accessor->load(path, *buffer) != QxIResourceAccessor::eLoaded)
        return false;
    // Stored before any deciphering, so a container that then fails leaves "qxe" in the caller's
    // string.
    const std::string loadedExtension = extensionOf(path);
    if (extension)
        *extension = loadedExtension;
    if (loadedExtension != "qxe")
        return true;
    // The loaded bytes may be a read-only mapping or built-in data: they are deciphered in a copy, which
    // replaces them only when the container is sound. A file shorter than its header, of another
    // signature or version, or compressed, fails: its enciphered bytes are never handed out as an image.
    const unsigned size = buffer->getSize();
    // Checked before the copy is made, since both the deciphering and the read of the inner name
    // rely on a complete header.
    if (size < QxQxeStreamBuf::mscHeaderSize || !buffer->getData())
        return false;
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size]);
    std::memcpy(copy.get(), buffer->getData(), size);
    unsigned char* body = copy.get();
    unsigned bodySize = size;
    unsigned long long value = 0;
    QxRC4Context context;
    // The pointer and the size are passed by address and may come back changed. The block itself
    // stays owned by `copy`, which must outlive the use of `body` below.
    const bool decoded = context.decodeWithFixedKey(&body, &bodySize, &value);
    context.clear();
    if (!decoded)
        return false;
    if (extension) {
        // The deciphered header names the image inside: up to 16 bytes from byte 52, zero-terminated.
        const char* inner = reinterpret_cast<const char*>(copy.get() + mscQxeExtensionOffset);
        *extension = std::string(inner, strnlen(inner, mscQxeExtensionLength));
    }
    buffer->copyData(body, bodySize);
    return true;
}

bool resourceExists(const std::string& path, QxResourceAccessHolder* source, bool secondHttp)
{
    QxIResourceAccessor* accessor = accessorFor(path, source, secondHttp);
    return accessor && accessor->exists(path);
}

std::unique_ptr<std::istream> openFileStream(const std::string& path, QxResourceAccessHolder* source,
                                             bool secondHttp, int offset, int length)
{
    const int kind = QxResourceAccessRegistry::getKindForPath(path, secondHttp);
    // A local file with a definite length does not take this branch: it goes through the source's
    // accessor below, and so gives null without a source.
    if (kind == QxResourceAccessRegistry::eLocalFile && length == -1) {
        // An accessor of its own: the calling thread's may be in the middle of a ranged load of another file.
        QxLocalFileAccessor local;
        QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
        if (local.load(path, offset, -1, *buffer) != QxIResourceAccessor::eLoaded) {
            auto failed = std::make_unique<std::istringstream>();
            failed->setstate(std::ios::failbit);
            return failed;
        }
        return std::make_unique<QxBufferInputStream>(buffer);
    }
    QxIResourceAccessor* accessor = source ? source->getAccessor(kind) : nullptr;
    if (!accessor)
        return nullptr;
    QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
    if (accessor->load(path, offset, length, *buffer) != QxIResourceAccessor::eLoaded)
        return nullptr;
    return std::make_unique<QxBufferInputStream>(buffer);
}

std::string readTextFile(const std::string& path)
{
    std::string text;
    if (path.empty())
        return text;
    FilePtr file = openForReading(path, "rb");
    if (!file)
        return text;
    char piece[16384];
    size_t got;
    // Pieces are appended by count, not as C strings, so zero bytes in the file are kept.
    while ((got = std::fread(piece, 1, sizeof piece, file.get())) > 0)
        text.append(piece, got);
    return text;
}

bool writeTextFile(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first in the condition so that the file is closed even after a short write. It
    // also flushes what stdio still buffers, so a full disk may show only here.
    return std::fclose(file) == 0 && written;
}

bool fileExists(const std::string& path)
{
    const int descriptor = openRegularFile(path);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

// Both files are held in memory whole. Two paths that do not open compare equal, as does a missing
// file with an empty one.
bool filesEqual(const std::string& pathA, const std::string& pathB)
{
    return readTextFile(pathA) == readTextFile(pathB);
}

bool compareTextFiles(const std::string& pathA, const std::string& pathB, const std::vector<int>& skipLines)
{
    FilePtr fileA = openForReading(pathA, "r");
    FilePtr fileB = openForReading(pathB, "r");
    if (!fileA || !fileB)
        return false;
    char lineA[4096];
    char lineB[4096];
    size_t nextSkip = 0;
    for (int line = 1;; ++line) {
        bool hasA = std::fgets(lineA, sizeof lineA, fileA.get()) != nullptr;
        bool hasB = std::fgets(lineB, sizeof lineB, fileB.get()) != nullptr;
        // Tested before the skip list, so a skipped line must still exist in both files: a listed
        // number excuses different content, not a different line count.
        if (hasA != hasB)
            return false;
        if (!hasA)
            return true;
        if (nextSkip < skipLines.size() && skipLines[nextSkip] == line) {
            ++nextSkip;
            continue;
        }
        // fgets keeps the line end, so a last line with a newline differs from the same line
        // without one.
        if (std::strcmp(lineA, lineB) != 0)
            return false;
    }
}

std::string toForwardSlashes(const std::string& path)
{
    std::string result = path;
    for (char& c : result) {
        if (c == '\\')
            c = '/';
    }
    return result;
}

// Splits off a prefix, cuts the rest into pieces, resolves the dots among them and joins them with
// "/". For example "C:\a\..\b" becomes prefix "C" and pieces ":", "a", "..", "b"; the ".." removes
// "a", and the result is "C:/b".
std::string normalizePath(const std::string& path)
{
    std::string slashed = toForwardSlashes(path);
    std::string prefix;
    std::string rest = slashed;
    bool drive = false;
    bool hosted = false;
    if (slashed.starts_with("http://") || slashed.starts_with("https://")) {
        // The host is the first piece, which no ".." removes.
        prefix = slashed.starts_with("http://") ? "http://" : "https://";
        rest = slashed.substr(prefix.size());
        hosted = true;
    } else if (slashed.size() >= 3 && slashed[1] == ':') {
        // The drive letter goes in front; the ":" stays as the first piece, which no ".." removes.
        prefix = slashed.substr(0, 1);
        rest = slashed.substr(1);
        drive = true;
    }

    std::vector<std::string> pieces;
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find('/', start);
        if (end == std::string::npos)
            end = rest.size();
        if (end > start)
            pieces.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    // Empty pieces were dropped above, so an empty one now serves as a marker: at the front or the
    // back it makes the join write the leading or trailing "/".
    bool rooted = rest.starts_with("/");
    if (rooted)
        pieces.insert(pieces.begin(), std::string());
    if (rest.ends_with("/"))
        pieces.emplace_back();

    // After an erase the index must point at the piece that moved into the gap. In "a/b/../../c"
    // the first ".." removes "b" and steps back to 1, where the second one removes "a", leaving
    // "c". A ".." at the front, or after another kept "..", stays.
    for (size_t i = 0; i < pieces.size();) {
        if (pieces[i] == ".") {
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (pieces[i] == ".." && i > 0 && pieces[i - 1] != "..") {
            // Nothing lies above the root: "/../a" is "/a", never the relative "a".
            if (i == 1 && (rooted || hosted || (drive && pieces[0] == ":"))) {
                pieces.erase(pieces.begin() + 1);
            } else {
                pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(i - 1),
                             pieces.begin() + static_cast<std::ptrdiff_t>(i + 1));
                --i;
            }
        } else {
            ++i;
        }
    }

    // A rooted path reduced to its root ("/a/..") stays "/".
    if (rooted && pieces.size() == 1)
        pieces.emplace_back();

    std::string result = prefix;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            result += '/';
        result += pieces[i];
    }
    return result;
}

// The path is tested as given: backslashes are not converted and the schemes are case-sensitive.
bool isAbsolutePath(const std::string& path)
{
    return path.starts_with("http://") || path.starts_with("https://") || path.starts_with("/") ||
           path.starts_with("file:///") || (path.size() >= 3 && path[1] == ':');
}

// Uses stat on the path rather than opening it, so folders have a time too and no read permission
// on the file is needed. `seconds` is left untouched on failure.
bool getFileModificationTime(const std::string& path, unsigned& seconds)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    seconds = static_cast<unsigned>(info.st_mtime);
    return true;
}

} // namespace QxEngine

// std::remove also deletes an empty folder on POSIX systems, and removes a symbolic link rather
// than its target.
bool Qx::deleteFile(const std::string& path)
{
    return std::remove(path.c_str()) == 0;
}
