#pragma once
#include "sdk/utilities/ZQRUnzipLimits.h"

#include <string>

// Unpacking zip archives (platform::ZipReader over minizip) and folder helpers. Nothing here changes the
// process's working folder: every entry is written by its full path. Any thread.
class ZQRZipUtils
{
public:
    // Unpacks the whole archive below `targetFolder` (made with its parents when missing), keeping the
    // relative paths stored in it. When `archivePath` cannot be opened, `archivePath` + ".zip" is tried.
    //
    // The archive is outside input, so before anything is written every entry is checked: an absolute name,
    // a name with a ".." component, a symbolic link, an encrypted entry, two entries that name one file
    // (the later would silently win), more entries than `limits` allow, or declared sizes that add up to
    // more than `limits` allow or than the target's file system can spare (its free space less
    // ZQRUnzipLimits::mscReservedBytes) refuse the whole archive. Then
    // any entry that fails (CRC mismatch, truncated or damaged data, a write error, a name that collides
    // with a file or a link on disk) fails the unpack; entries written before it stay written (callers that
    // need all or nothing unpack into a fresh folder, as ZQRFiles::safeUnzip does). An existing file is
    // replaced by a new one, never written through (so a link or hard link at its place is not followed);
    // with `overwrite` false it is left as it is. A folder on disk that is a link is never entered.
    // Every failure says why in `reason` (when given), naming the archive or the entry.
    static bool unzipFileToDirectory(const std::string& archivePath, const std::string& targetFolder,
                                     bool overwrite, const ZQRUnzipLimits& limits = ZQRUnzipLimits(),
                                     std::string* reason = nullptr);
    // Makes the folder and each missing parent with permissions 0775 (less the umask); one trailing "/" is
    // ignored. False for an empty path or when a part of it exists but is not a folder.
    static bool makeDirectory(const std::string& path);
    // Looks for a regular file of that name directly in the folder, then in each subfolder the same way,
    // depth first, in the order of their names (links to folders are not followed). On success `foundPath`
    // is the folder where it lies, "/" and the name.
    static bool findFile(const std::string& name, const std::string& folder, std::string& foundPath);
    // Deletes the folder's regular files, then its subfolders the same way, then the folder itself; false at
    // the first failure (an entry that is neither, such as a link, stays and makes the final removal fail).
    static bool removeDirectory(const std::string& path);
};
