#pragma once
#include "platform/runtime/Bytes.h"
#include "platform/runtime/Error.h"
#include "sdk/utilities/ZQRUnzipLimits.h"

#include <functional>
#include <optional>
#include <string>

struct ZQRError;

// The SDK's two folders and file helpers. Paths are absolute texts; nothing here throws. Any thread.
class ZQRFiles
{
public:
    // The user's caches folder joined with "Tolvane" (downloads, such as the map archive); made with its
    // missing parents when it does not exist. "" when no caches folder is known.
    static std::string tempDirectory();
    // The user's application-support folder joined with "Tolvane": one folder per cached map. Not made here
    // (unpacking makes it). "" when no application-support folder is known.
    static std::string persistentDirectory();
    // Removes whatever is at `path` (a file, or a folder with its contents), then writes the bytes to it
    // atomically. False, with the file system's error in `error` (when given), when the bytes are not there
    // afterwards; callers that ignore the answer find the file missing.
    static bool writeData(const platform::Bytes& data, const std::string& path, platform::Error* error = nullptr);
    // Tells whether the unpacked folder may replace what the target holds; false with why in `reason`.
    using StagedCheck = std::function<bool(const std::string& stagedFolder, std::string& reason)>;
    // Unpacks the archive (from the network, so untrusted) over the target folder, all or nothing. The
    // entries go first into a new staging folder beside the target (named after this process, so that
    // removeLeftovers knows it for litter once the process is gone); an archive that cannot be opened,
    // holds a name that would leave the folder (absolute, with a ".." component), a link, a name twice,
    // more than `limits` allow (ZQRZipUtils::unzipFileToDirectory), an entry that fails to read or write,
    // or a staged folder that `check` (when given) refuses leaves the target exactly as it was. On success
    // the staged folder takes the target's place in one step (readers meanwhile find the earlier copy or the
    // new one): entries of the same name are replaced, others of an earlier version stay. Unpacks into one
    // target from several threads or processes at once each succeed and take turns at that step; the last
    // one's entries win. The error place (may be null) is cleared, and on failure gets code 2,
    // "Unzip problem: " and why.
    static bool safeUnzip(const std::string& archivePath, const std::string& target, ZQRError* error,
                          const ZQRUnzipLimits& limits = ZQRUnzipLimits(), const StagedCheck& check = nullptr);
    // A new folder of its own below tempDirectory for one download, named after this process; "" when none
    // can be made. The caller removes it when done with it; removeLeftovers removes it once the process is
    // gone.
    static std::string makeDownloadFolder();
    // Removes what unpacks and downloads of processes that are gone left behind (a process killed in the
    // middle): their staging folders beside the cache folders, their download folders, and the archive
    // and partial download files that earlier versions of the layer left in tempDirectory. What a live
    // process is writing stays. Any thread; cheap when there is nothing to remove.
    static void removeLeftovers();
    // The file manager's existence test (a dangling link counts as missing).
    static bool pathExists(const std::string& path);
    // Makes the folder with all its missing parents; true when it exists afterwards.
    static bool createPath(const std::string& path);
    // Removes the file, or the folder with everything below it (links removed, never followed).
    static bool deletePath(const std::string& path);
    // `folder` joined with the relative path of the first entry below it (file or folder, in the
    // enumeration's order: each folder's entries sorted, a folder followed at once by its contents) whose
    // last path component is `name`; none when there is no such entry or the folder does not exist.
    static std::optional<std::string> pathForResource(const std::string& name, const std::string& folder);
};
