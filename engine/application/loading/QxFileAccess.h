#pragma once

#include <istream>
#include <memory>
#include <string>
#include <vector>

class QxDataBuffer;
class QxResourceAccessHolder;

// How the engine reads resources and files. The resource functions use the calling thread's accessor of the
// path's kind (QxResourceAccessRegistry::getKindForPath), so they may be called from the main thread and
// from load threads alike; the others go straight to the file system. None keeps state.
namespace QxEngine {

// Reads the whole resource into the buffer. False without a buffer or source, when the path's kind has no
// accessor or the accessor does not load it (the buffer then holds what the accessor left). A path whose
// extension (the text after its last ".", the whole path without one; case-sensitive) is "qxe" is an
// enciphered image container: the buffer receives the deciphered image, and the load fails when the
// container is shorter than its header or not readable. `extension`, when given, receives the path's
// extension, or for a container the extension its header names for the image inside ("png").
bool loadResource(const std::string& path, QxDataBuffer* buffer, QxResourceAccessHolder* source, bool secondHttp,
                  std::string* extension = nullptr);
bool resourceExists(const std::string& path, QxResourceAccessHolder* source, bool secondHttp);

// A stream over the bytes [offset, offset + length) of a resource (offset -1: the start; length -1: to the
// end). A whole local file (length -1) is read straight from the file system (mapped from the start, read
// into memory from another offset) and needs no source: the stream is then returned even when the file did
// not open, in the failed state, so callers test it. Any other request is loaded through the path's
// accessor into memory; null when that fails.
std::unique_ptr<std::istream> openFileStream(const std::string& path, QxResourceAccessHolder* source,
                                             bool secondHttp, int offset, int length);

// Opens a regular file for reading: a blocking, close-on-exec descriptor, or -1. Anything else (a FIFO, a
// device, a folder) is refused with errno EINVAL, and refused without blocking: a FIFO without a writer or
// a terminal would hold the caller forever, and a device may never end. Every read of a file by path
// below opens it this way; "does not open" includes "is not a regular file".
int openRegularFile(const std::string& path);

// "" for an empty path or a file that does not open.
std::string readTextFile(const std::string& path);
// False when the file cannot be created or fully written.
bool writeTextFile(const std::string& path, const std::string& text);
// Whether a regular file at the path opens for reading.
bool fileExists(const std::string& path);
// A file that does not open counts as empty.
bool filesEqual(const std::string& pathA, const std::string& pathB);
// Line by line; the lines whose 1-based numbers are listed (ascending, consumed in order) are not compared.
// Lines longer than 4095 bytes count as several. False when a file does not open.
bool compareTextFiles(const std::string& pathA, const std::string& pathB, const std::vector<int>& skipLines);

std::string toForwardSlashes(const std::string& path);
// Forward slashes, no empty, "." or resolvable ".." pieces; keeps an "http://", "https://" or drive-letter
// prefix and a leading or trailing "/". ".." never climbs above the root, the drive or the host: "/../x" gives
// "/x" and "http://h/../x" gives "http://h/x". "/a/./b/../c/" gives "/a/c/", "../x/../y" gives "../y".
std::string normalizePath(const std::string& path);
// "http://", "https://", "/" and "file:///" paths, and paths of three characters or more whose second is ":".
bool isAbsolutePath(const std::string& path);
// False when the file does not exist; otherwise `seconds` receives its modification time.
bool getFileModificationTime(const std::string& path, unsigned& seconds);

} // namespace QxEngine

namespace Qx {
bool deleteFile(const std::string& path);
}
