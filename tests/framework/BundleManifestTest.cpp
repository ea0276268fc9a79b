/*
 * Checks how a bundle manifest is stored in the user defaults and read back, and which paths it
 * may carry. Each test first creates a TemporaryRoots, because the persistent folder and the
 * defaults depend on the directories it sets. Manifests then go through saveObject and come back
 * through loadManifest, while the folders on disk are moved or removed in between. The path rules
 * are also tested directly, in both directions, and the last test puts foreign data into the
 * defaults.
 */
#include "platform/storage/FileManager.h"
#include "platform/storage/KeyedArchive.h"
#include "platform/storage/KeyedArchiver.h"
#include "platform/storage/Paths.h"
#include "platform/storage/UserDefaults.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/utilities/ZQRCryptography.h"
#include "sdk/utilities/ZQRFiles.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Application support, caches and the user defaults in a temporary folder for the test's length.
class TemporaryRoots
{
public:
    TemporaryRoots()
    {
        platform::setApplicationSupportDirectory(mDir.file("support"));
        platform::setCachesDirectory(mDir.file("caches"));
        platform::setPreferencesDirectory(mDir.file("preferences"));
    }
    // The body runs before mDir is destroyed, so the platform settings drop these paths while the
    // TempDir still exists.
    ~TemporaryRoots()
    {
        platform::setApplicationSupportDirectory("");
        platform::setCachesDirectory("");
        platform::setPreferencesDirectory("");
    }
    const TempDir& dir() const { return mDir; }

private:
    TempDir mDir;
};

// Gives null both for a missing entry and for an object of another type, so callers assert on the
// result before using it. Tests that expect no entry call loadObjectWithKey directly, where an
// object of a wrong type could not pass for a missing one.
std::shared_ptr<ZQRBundleManifest> loadManifest(const std::string& key)
{
    return std::dynamic_pointer_cast<ZQRBundleManifest>(ZQRBundleManifest::loadObjectWithKey(key));
}

// A cached bundle: "resources" two levels down, the configuration elsewhere.
std::string makeBundle(const std::string& root)
{
    // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot be
    // used in a function that returns a string.
    EXPECT_TRUE(ZQRFiles::createPath(root + "/venue/data/resources"));
    ZQRFiles::writeData(platform::Bytes{'<', '/', '>'}, root + "/venue/qx_config.xml");
    return root;
}

} // namespace

TEST(BundleManifest, StoredManifestFollowsThePersistentFolderWhenItMoves)
{
    TemporaryRoots roots;
    const std::string key = ZQRCryptography::encrypt("map-hash-1");
    // The same key names the bundle's folder and its entry in the defaults.
    const std::string bundle = makeBundle(ZQRFiles::persistentDirectory() + "/" + key);

    const ZQRBundleManifest manifest(bundle, 424242);
    // The constructor was given only the bundle's root, so the nested resource folder must have
    // been found by looking below it.
    EXPECT_EQ(manifest.getMResourcePath(), bundle + "/venue/data/resources");
    EXPECT_EQ(manifest.pathForResource("qx_config.xml"), bundle + "/venue/qx_config.xml");
    ZQRBundleManifest::saveObject(manifest, key);

    auto loaded = loadManifest(key);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getMBundlePath(), bundle);
    EXPECT_EQ(loaded->getMResourcePath(), manifest.getMResourcePath());
    EXPECT_EQ(loaded->getMSecretCode(), 424242);

    // The whole application-support folder moves (a restored backup, another user name).
    const std::string moved = roots.dir().file("support-moved");
    // Both names lie in one temporary folder, so a plain rename is enough. The preferences folder
    // is a sibling and stays where it is, which keeps the stored entry readable after the move.
    ASSERT_EQ(std::rename(roots.dir().file("support").c_str(), moved.c_str()), 0);
    platform::setApplicationSupportDirectory(moved);
    loaded = loadManifest(key);
    ASSERT_NE(loaded, nullptr);
    // The old absolute path no longer exists, so this passes only if the location is worked out
    // again from the current persistent folder at load time.
    EXPECT_EQ(loaded->getMBundlePath(), moved + "/Tolvane/" + key);
    EXPECT_EQ(loaded->getMResourcePath(), moved + "/Tolvane/" + key + "/venue/data/resources");
    EXPECT_EQ(loaded->getMSecretCode(), 424242);

    // Its folder removed: the manifest reads back without paths, keeping its code.
    ASSERT_TRUE(ZQRFiles::deletePath(moved + "/Tolvane/" + key));
    loaded = loadManifest(key);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getMBundlePath(), std::nullopt);
    EXPECT_EQ(loaded->getMResourcePath(), std::nullopt);
    EXPECT_EQ(loaded->getMSecretCode(), 424242);

    ZQRBundleManifest::deleteObjectWithKey(key);
    EXPECT_EQ(ZQRBundleManifest::loadObjectWithKey(key), nullptr);
}

TEST(BundleManifest, ShippedBundlesAreStoredWithoutAPath)
{
    TemporaryRoots roots;
    const std::string shipped = makeBundle(roots.dir().file("app/maps/office"));
    const std::string key = ZQRCryptography::encrypt("maps/office");
    // The bundle lies outside the persistent folder and so has no relative path to store. The code
    // is kept all the same, sign included.
    ZQRBundleManifest::saveObject(ZQRBundleManifest(shipped, -7), key);
    auto loaded = loadManifest(key);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getMBundlePath(), std::nullopt);
    EXPECT_EQ(loaded->getMSecretCode(), -7);

    // The store is written through: the file alone (another process, the next start) holds the entry.
    platform::UserDefaults reread(platform::UserDefaults::standard().getPath());
    EXPECT_FALSE(reread.getBytes(key).empty());
}

TEST(BundleManifest, PathsRelativeToThePersistentFolder)
{
    TemporaryRoots roots;
    const std::string persistent = ZQRFiles::persistentDirectory();
    ASSERT_TRUE(ZQRFiles::createPath(persistent + "/abc/def"));
    // This sibling really exists, as does abc, so the refusals of "../Tolvane2/abc" and
    // "abc/../abc" below come from the form of the path and not from a missing folder.
    ASSERT_TRUE(ZQRFiles::createPath(persistent + "2/abc"));
    struct Relative
    {
        std::string path;
        std::optional<std::string> expected;
    };
    // The prefix and all separators after it are dropped, so "//abc" below the folder gives "abc".
    // A path that is already relative is returned as it is, and the persistent folder itself has
    // no relative form.
    const Relative relatives[] = {
        {persistent + "/abc/def", "abc/def"},
        {persistent + "//abc", "abc"},
        {"abc", "abc"},
        // A sibling whose name begins with the persistent folder's is not below it.
        {persistent + "2/abc", std::nullopt},
        {"/elsewhere/abc", std::nullopt},
        {persistent, std::nullopt},
        {"", std::nullopt},
    };
    for (const Relative& r : relatives)
        EXPECT_EQ(ZQRBundleManifest::getRelativeBundlePath(r.path), r.expected) << r.path;

    struct Absolute
    {
        std::string relative;
        std::optional<std::string> expected;
    };
    // A well-formed path is not enough: "abc/missing" gives nothing because no such folder exists.
    const Absolute absolutes[] = {
        {"abc/def", persistent + "/abc/def"},
        {"abc/missing", std::nullopt},
        // Stored paths never leave the persistent folder.
        {"../Tolvane2/abc", std::nullopt},
        {"abc/../abc", std::nullopt},
        {persistent + "/abc", std::nullopt},
        {"", std::nullopt},
    };
    for (const Absolute& a : absolutes)
        EXPECT_EQ(ZQRBundleManifest::getAbsoluteBundlePath(a.relative), a.expected) << a.relative;
}

TEST(BundleManifest, AnythingButAStoredManifestReadsAsNone)
{
    TemporaryRoots roots;
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    platform::KeyedArchive otherTag("ZQRSomethingElse");
    // The archive is well formed and holds a key that manifests use too, so its tag is the only
    // reason to refuse it.
    otherTag.encodeInt64("kSecretKey", 5);
    const std::string garbage = "not an archive";
    defaults.set("garbage", platform::Bytes(garbage.begin(), garbage.end()));
    defaults.set("text", std::string("kSecretKey"));
    defaults.set("number", std::int64_t{12});
    defaults.set("otherTag", otherTag.toData());
    defaults.set("empty", platform::Bytes{});
    for (const char* key : {"garbage", "text", "number", "otherTag", "empty", "absent"})
        EXPECT_EQ(ZQRBundleManifest::loadObjectWithKey(key), nullptr) << key;

    // A manifest whose values are of the wrong types reads as one without a path and with code 0.
    platform::KeyedArchive odd(ZQRBundleManifest::mscArchiveTag);
    odd.encodeInt64("kBundlePathKey", 3);
    odd.encodeString("kSecretKey", "1234");
    defaults.set("odd", odd.toData());
    auto loaded = loadManifest("odd");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getMBundlePath(), std::nullopt);
    EXPECT_EQ(loaded->getMSecretCode(), 0);
}
