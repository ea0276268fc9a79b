/*
 * Locates the engine's writable folder through the platform layer and maps other paths into it, so
 * that resources can be changed as copies. toWritablePath() works on the path text alone and
 * refuses results that climb out; prepareWritableCopy() builds on it and then creates, replaces or
 * unlocks the copy on disk. Failed platform operations there go through failWith(), which shows
 * the reason. The platform string at the end is separate state with its own mutex.
 */
#include "foundation/QxApplicationPaths.h"

#include "foundation/QxStringToolbox.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/Paths.h"
#include "platform/text/Localization.h"
#include "platform/views/Alert.h"

#include <mutex>

namespace Qx {

namespace {

// The part of `path` below `folder`, when `path` is the folder or lies inside it, compared by whole
// path components ("/data/app" does not contain "/data/apple").
bool below(const std::string& path, const std::string& folder, std::string& rest)
{
    // Trailing slashes are cut so that "/data/app/" compares like "/data/app". The folder "/"
    // becomes empty text, which contains every absolute path.
    std::string::size_type end = folder.find_last_not_of('/');
    const std::string trimmed = end == std::string::npos ? std::string() : folder.substr(0, end + 1);
    if (folder.empty() || path.compare(0, trimmed.size(), trimmed) != 0)
        return false;
    if (path.size() != trimmed.size() && path[trimmed.size()] != '/')
        return false;
    // The rest keeps its leading slash: "/data/app/x.png" in "/data/app" leaves "/x.png", and the
    // folder itself leaves "".
    rest = path.substr(trimmed.size());
    return true;
}

// Whether a relative path, appended to a folder, stays inside it: no ".." climbs above its start.
bool staysInside(const std::string& relative)
{
    // Counts the folders entered so far: "a/../b" goes 1, 0, 1 and passes, while "a/../../b"
    // reaches -1 and is refused, even though it descends again.
    int depth = 0;
    for (const std::string& piece : QxStringToolbox::split(relative, "/")) {
        if (piece == "..") {
            if (--depth < 0)
                return false;
        } else if (piece != ".") {
            ++depth;
        }
    }
    return true;
}

// "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives "".
std::string parentOf(const std::string& path)
{
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The constant false lets callers return the failure in one expression, also after "||".
bool failWith(const platform::Error& error)
{
    showAlert(error.mReason.c_str());
    return false;
}

} // namespace

std::string getApplicationDirectory()
{
    return platform::executableDirectory();
}

std::string getEngineDirectory()
{
    const std::string support = platform::applicationSupportDirectory();
    // An empty folder is handed on as it is; toWritablePath() takes it to mean that there is no
    // engine folder.
    return support.empty() ? support : platform::appendPathComponent(support, "Tolvane");
}

bool toWritablePath(const std::string& path, std::string& result)
{
    const std::string base = getEngineDirectory();
    if (base.empty())
        return false;
    std::string rest;
    // Tested before the application folder, so a path already in the engine folder is not mapped a
    // second time.
    if (below(path, base, rest)) {
        if (!staysInside(rest))
            return false;
        result = path;
        return true;
    }
    // With the application in "/app", "/app/maps/a.db" leaves "/maps/a.db", while "/tmp/a.db" is
    // kept whole.
    if (!below(path, getApplicationDirectory(), rest))
        rest = path;
    if (!staysInside(rest))
        return false;
    result = platform::appendPathComponent(base, rest);
    return true;
}

bool prepareWritableCopy(const std::string& source, bool createIfMissing, std::string& result)
{
    if (source.empty() || source[0] != '/')
        return false;
    std::string copy;
    if (!toWritablePath(source, copy)) {
        showAlert(("Error path leaves the engine folder: " + source).c_str());
        return false;
    }
    result = copy;
    platform::Error error;

    if (!platform::fileExists(source)) {
        if (!createIfMissing) {
            showAlert(("Error file does not exist: " + source).c_str());
            return false;
        }
        return platform::createDirectory(parentOf(copy), true, &error) || failWith(error);
    }

    bool upToDate = false;
    if (platform::fileExists(copy)) {
        platform::FileAttributes sourceAttributes, copyAttributes;
        // The times must be equal, not merely newer, so a source replaced by an older file is
        // copied again. A copy written to since it was made also differs and is replaced.
        upToDate = platform::getAttributes(source, sourceAttributes) &&
                   platform::getAttributes(copy, copyAttributes) &&
                   sourceAttributes.mModificationSeconds == copyAttributes.mModificationSeconds &&
                   sourceAttributes.mModificationNanoseconds == copyAttributes.mModificationNanoseconds &&
                   sourceAttributes.mSize == copyAttributes.mSize;
        if (!upToDate && !platform::removeItem(copy, &error))
            return failWith(error);
    }
    if (!upToDate) {
        if (!platform::createDirectory(parentOf(copy), true, &error) || !platform::copyItem(source, copy, &error))
            return failWith(error);
    }
    // Mode 0644 lets the owner read and write and all others read; it is set only when the copy is
    // not writable yet.
    if (!platform::isWritableFile(copy) && !platform::setPosixPermissions(copy, 0644, &error))
        return failWith(error);
    return true;
}

void showAlert(const char* message)
{
    platform::Alert alert;
    // Building a std::string from null is undefined, so a null message becomes an empty one.
    alert.mMessage = message ? message : "";
    alert.mActions.push_back(platform::AlertAction{localize("OK"), platform::AlertAction::eCancel, nullptr});
    platform::showAlert(alert);
}

std::string localize(const std::string& key)
{
    return platform::localizedString(key);
}

} // namespace Qx

namespace {

// A function-local static exists from its first use, whatever the order in which globals are
// initialised.
std::mutex& platformPathMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string* msPlatformPath = nullptr;

} // namespace

// The string stays owned here, and the pointer is valid until qxReleaseDevKitPlatformPath(); a
// later call makes a new string.
const std::string* qxGetDevKitPlatformPath()
{
    std::lock_guard<std::mutex> lock(platformPathMutex());
    if (!msPlatformPath)
        msPlatformPath =
            new std::string("Brisculm" + QxStringToolbox::format("/%d.%d", 2, 0) + "/iPhoneSimulator");
    return msPlatformPath;
}

void qxReleaseDevKitPlatformPath()
{
    std::lock_guard<std::mutex> lock(platformPathMutex());
    delete msPlatformPath;
    // Null marks the string as not made, so a second release deletes nothing.
    msPlatformPath = nullptr;
}
