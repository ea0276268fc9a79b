/*
 * Pairs a bundle's folder with its access code and moves the pair to and from the user defaults.
 * Saving archives the object with the folder reduced to a path below the persistent directory.
 * Loading registers the class, unarchives, joins that path to the current persistent directory and
 * searches for the resources again. A path that cannot be expressed or found this way is dropped
 * while the code is kept, so readers must expect a manifest without a bundle path.
 */
#include "sdk/bundles/ZQRBundleManifest.h"

#include "platform/storage/KeyedArchive.h"
#include "platform/storage/KeyedArchiver.h"
#include "platform/storage/Paths.h"
#include "platform/storage/UserDefaults.h"
#include "sdk/utilities/ZQRFiles.h"

#include <algorithm>
#include <limits>
#include <mutex>

namespace {

const char* const mscBundlePathKey = "kBundlePathKey";
const char* const mscSecretKey = "kSecretKey";

void registerManifestClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The archiver finds the decoder by this tag; call_once keeps repeated loads, on whatever
        // thread, from registering it again.
        platform::KeyedArchiver::registerClass(
            ZQRBundleManifest::mscArchiveTag,
            [](const platform::KeyedArchive& coder) -> std::shared_ptr<platform::KeyedCoding> {
                return ZQRBundleManifest::initWithCoder(coder);
            });
    });
}

// Compares whole segments: "a/../b" climbs out, "a..b" does not.
bool climbsOut(const std::string& relativePath)
{
    size_t start = 0;
    // The end position itself is still examined, as an empty segment: "a/" gives "a", then "", and
    // the loop stops with start at 3.
    while (start <= relativePath.size()) {
        size_t slash = relativePath.find('/', start);
        if (slash == std::string::npos)
            slash = relativePath.size();
        if (relativePath.compare(start, slash - start, "..") == 0)
            return true;
        start = slash + 1;
    }
    return false;
}

} // namespace

ZQRBundleManifest::ZQRBundleManifest(std::optional<std::string> bundlePath, int32_t secretCode)
    : mSecretCode(secretCode), mBundlePath(std::move(bundlePath))
{
    load();
}

std::shared_ptr<ZQRBundleManifest> ZQRBundleManifest::initWithCoder(const platform::KeyedArchive& coder)
{
    auto manifest = std::make_shared<ZQRBundleManifest>();
    if (coder.containsValue(mscBundlePathKey))
        manifest->mBundlePath = getAbsoluteBundlePath(coder.decodeString(mscBundlePathKey));
    // Clamped before narrowing, so a stored 3000000000 reads as 2147483647 and does not wrap.
    manifest->mSecretCode = static_cast<int32_t>(std::clamp<int64_t>(coder.decodeInt64(mscSecretKey),
                                                                     std::numeric_limits<int32_t>::min(),
                                                                     std::numeric_limits<int32_t>::max()));
    // Runs once the path is set, since the search starts from it; the default constructor used
    // above does not search.
    manifest->load();
    return manifest;
}

void ZQRBundleManifest::load()
{
    mResourcePath = pathForResource("resources");
}

std::optional<std::string> ZQRBundleManifest::pathForResource(const std::string& name) const
{
    if (!mBundlePath)
        return std::nullopt;
    return ZQRFiles::pathForResource(name, *mBundlePath);
}

std::string ZQRBundleManifest::archiveTag() const
{
    return mscArchiveTag;
}

void ZQRBundleManifest::encodeWithCoder(platform::KeyedArchive& coder) const
{
    if (mBundlePath) {
        if (std::optional<std::string> relative = getRelativeBundlePath(*mBundlePath))
            coder.encodeString(mscBundlePathKey, *relative);
    }
    coder.encodeInt64(mscSecretKey, mSecretCode);
}

std::optional<std::string> ZQRBundleManifest::getRelativeBundlePath(const std::string& path)
{
    const std::string persistent = ZQRFiles::persistentDirectory();
    if (path.empty() || persistent.empty())
        return std::nullopt;
    // A leading slash rules this case out, even when the joined path happens to exist.
    if (ZQRFiles::pathExists(platform::appendPathComponent(persistent, path)) && path.front() != '/')
        return path;
    // Below P means P and then a separator: "/x/Tolvane2/a" does not lie below "/x/Tolvane".
    if (path.size() > persistent.size() + 1 && path.compare(0, persistent.size(), persistent) == 0 &&
        path[persistent.size()] == '/') {
        // Skips repeated separators: with "/x/P" as the persistent directory, "/x/P//maps/a" gives
        // "maps/a", and "/x/P//" gives none.
        const std::string::size_type rest = path.find_first_not_of('/', persistent.size());
        if (rest != std::string::npos)
            return path.substr(rest);
    }
    return std::nullopt;
}

std::optional<std::string> ZQRBundleManifest::getAbsoluteBundlePath(const std::string& relativePath)
{
    const std::string persistent = ZQRFiles::persistentDirectory();
    // Checked before the join, so that no ".." segment of a stored path reaches the file system.
    if (relativePath.empty() || relativePath.front() == '/' || climbsOut(relativePath) || persistent.empty())
        return std::nullopt;
    const std::string absolute = platform::appendPathComponent(persistent, relativePath);
    if (!ZQRFiles::pathExists(absolute))
        return std::nullopt;
    return absolute;
}

void ZQRBundleManifest::saveObject(const platform::KeyedCoding& object, const std::string& key)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.set(key, platform::KeyedArchiver::archivedData(object));
    defaults.synchronize();
}

std::shared_ptr<platform::KeyedCoding> ZQRBundleManifest::loadObjectWithKey(const std::string& key)
{
    // Must come before unarchiving, which fails for a tag that is not registered.
    registerManifestClass();
    const std::optional<platform::UserDefaults::Value> value = platform::UserDefaults::standard().get(key);
    // A value of another type gives null here and is treated like a key that holds nothing.
    const platform::Bytes* bytes = value ? std::get_if<platform::Bytes>(&*value) : nullptr;
    if (!bytes)
        return nullptr;
    return platform::KeyedArchiver::unarchiveObject(*bytes);
}

void ZQRBundleManifest::deleteObjectWithKey(const std::string& key)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.remove(key);
    defaults.synchronize();
}
