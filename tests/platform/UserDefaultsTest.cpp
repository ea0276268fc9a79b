/*
 * Values are written through one object and read back through another, so these tests check the
 * stored bytes and not what the writer still holds in memory. UserDefaults goes through a JSON
 * file that synchronize() writes, and KeyedArchive goes through the bytes of toData().
 * KeyedArchiver adds a table of factories, looked up by tag, so a class must be registered before
 * its objects can be unarchived. Damaged input and mismatched types are expected to give empty
 * values or no object, without an error being raised. The preferences folder and the factory table
 * outlive a single test, so the tests that change them set them again at their end.
 */
#include "platform/storage/UserDefaults.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/KeyedArchive.h"
#include "platform/storage/KeyedArchiver.h"
#include "platform/storage/KeyedCoding.h"
#include "platform/storage/Paths.h"
#include "platform/views/View.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

using platform::Bytes;
using platform::KeyedArchive;
using platform::KeyedArchiver;
using platform::UserDefaults;

TEST(UserDefaults, TypedValuesSurviveAnotherInstanceAndKeepTheirTypes)
{
    TempDir dir;
    const std::string path = dir.file("prefs/app.defaults.json");
    // A zero byte and two bytes that cannot stand in UTF-8 (0xfe, 0xff) show that binary data is
    // not cut short or treated as text.
    const Bytes manifest = {0x00, 0x01, 0xfe, 0xff, 'x'};
    {
        // The inner scope destroys this instance before the second one opens the path, so the
        // values can come only from the file.
        UserDefaults defaults(path);
        defaults.set("flag", true);
        defaults.set("count", std::int64_t(-42));
        defaults.set("ratio", 0.25);
        defaults.set("name", std::string("caf\xc3\xa9"));
        defaults.set("manifest", manifest);
        // The std::string is spelled out because a bare literal would convert to bool in
        // preference to std::string.
        defaults.set("gone", std::string("soon"));
        defaults.remove("gone");
        // Nothing reaches the disk before synchronising.
        EXPECT_FALSE(platform::fileExists(path));
        platform::Error error;
        ASSERT_TRUE(defaults.synchronize(&error)) << error.mReason;
    }
    UserDefaults again(path);
    EXPECT_TRUE(again.getBool("flag"));
    EXPECT_EQ(again.getInteger("count"), -42);
    EXPECT_EQ(again.getDouble("ratio"), 0.25);
    // An integer may be read as a double: the stored -42 gives -42.0. The mismatched reads further
    // down give empty values instead.
    EXPECT_EQ(again.getDouble("count"), -42.0);
    EXPECT_EQ(again.getString("name"), "caf\xc3\xa9");
    EXPECT_EQ(again.getBytes("manifest"), manifest);
    EXPECT_FALSE(again.get("gone"));
    // Another type reads as the empty value, not as a conversion.
    EXPECT_EQ(again.getString("count"), "");
    EXPECT_EQ(again.getInteger("name"), 0);
    EXPECT_TRUE(again.getBytes("name").empty());

    // Only its owner may read the file, and its folder.
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the nine permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.file("prefs").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Written by rename: no temporary file stays beside it.
    std::vector<std::string> names;
    ASSERT_TRUE(platform::contentsOfDirectory(dir.file("prefs"), names));
    // The whole listing is compared, so one leftover name beside the defaults file fails the test.
    EXPECT_EQ(names, (std::vector<std::string>{"app.defaults.json"}));
}

// Damage is judged at two levels. Content that is not a JSON object leaves no entries at all,
// while inside an object each bad entry is dropped alone and its neighbours stay readable.
TEST(UserDefaults, AnUnreadableFileOrEntryCountsAsEmpty)
{
    TempDir dir;
    const struct
    {
        std::string content;
        // The keys that must still be readable; the other names probed in the loop must be absent.
        std::vector<std::string> keys;
    } cases[] = {
        {"not json at all", {}},
        {"[1, 2, 3]", {}},
        {R"({"good": {"int": 5}, "two": {"int": 1, "string": "x"}, "bad64": {"bytes": "%%%"},)"
         R"( "plain": 5, "wrongtype": {"int": "5"}, "text": {"string": "t"}})",
         {"good", "text"}},
    };
    for (const auto& c : cases) {
        const std::string path = dir.write("defaults.json", c.content);
        UserDefaults defaults(path);
        // All six names are probed in each case, so the first two cases expect six absent values.
        for (const char* key : {"good", "two", "bad64", "plain", "wrongtype", "text"}) {
            const bool expected = std::find(c.keys.begin(), c.keys.end(), key) != c.keys.end();
            EXPECT_EQ(defaults.get(key).has_value(), expected) << c.content << " " << key;
        }
    }
}

TEST(UserDefaults, TheStandardDefaultsFollowThePreferencesFolder)
{
    TempDir first;
    TempDir second;
    platform::setPreferencesDirectory(first.file(""));
    UserDefaults::standard().set("where", std::string("first"));
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_TRUE(platform::fileExists(first.file("test_platform.defaults.json")));

    platform::setPreferencesDirectory(second.file(""));
    // The second folder has no stored value, and the one set under the first folder must not be
    // carried over in memory.
    EXPECT_FALSE(UserDefaults::standard().get("where"));
    platform::setPreferencesDirectory(first.file(""));
    // This works because synchronize() ran before the folder was switched.
    EXPECT_EQ(UserDefaults::standard().getString("where"), "first");
    // The setting is shared by the whole process, so it must not go on naming a temporary folder
    // after this test.
    platform::setPreferencesDirectory("");
}

namespace {

// A stored object as the SDK stores its bundle manifests: a path that may be absent and a code.
class StoredManifest : public platform::KeyedCoding
{
public:
    std::string mPath;
    // Tells an absent path from an empty one, since decodeString() gives "" for both.
    bool mHasPath = false;
    std::int64_t mCode = 0;

    std::string archiveTag() const override { return "TestManifest"; }
    void encodeWithCoder(KeyedArchive& coder) const override
    {
        // The key is left out altogether when there is no path, and make() reads that absence back
        // through containsValue().
        if (mHasPath)
            coder.encodeString("kBundlePathKey", mPath);
        coder.encodeInt64("kSecretKey", mCode);
    }
    // The factory handed to registerClass(). It is static because it runs before there is an
    // object, and it returns the base type that unarchiveObject() passes on.
    static std::shared_ptr<platform::KeyedCoding> make(const KeyedArchive& coder)
    {
        auto manifest = std::make_shared<StoredManifest>();
        manifest->mHasPath = coder.containsValue("kBundlePathKey");
        manifest->mPath = coder.decodeString("kBundlePathKey");
        manifest->mCode = coder.decodeInt64("kSecretKey");
        return manifest;
    }
};

Bytes bytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

} // namespace

TEST(KeyedArchive, ObjectsComeBackByTagAndGarbageOrAnUnknownTagGivesNone)
{
    // The name must equal what archiveTag() returns, as the tag stored in the data selects the
    // factory.
    KeyedArchiver::registerClass("TestManifest", &StoredManifest::make);
    StoredManifest manifest;
    manifest.mHasPath = true;
    manifest.mPath = "maps/abc";
    manifest.mCode = -7;
    const Bytes data = KeyedArchiver::archivedData(manifest);
    // The cast gives null for an object of another class, so the assertion below covers both no
    // object and a wrong one.
    auto back = std::dynamic_pointer_cast<StoredManifest>(KeyedArchiver::unarchiveObject(data));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->mHasPath);
    EXPECT_EQ(back->mPath, "maps/abc");
    EXPECT_EQ(back->mCode, -7);

    StoredManifest pathless;
    pathless.mCode = 3;
    back = std::dynamic_pointer_cast<StoredManifest>(
        KeyedArchiver::unarchiveObject(KeyedArchiver::archivedData(pathless)));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->mHasPath);
    EXPECT_EQ(back->mCode, 3);

    // In order: empty, not JSON, an unregistered tag, another archive number, no values, a value
    // without its type, a rectangle holding a string, and a good archive short of its last byte.
    // The class is still registered here, so the content alone must cause each refusal.
    const std::string bad[] = {
        "",
        "garbage",
        R"({"archive": 1, "tag": "Unregistered", "values": {}})",
        R"({"archive": 2, "tag": "TestManifest", "values": {}})",
        R"({"archive": 1, "tag": "TestManifest"})",
        R"({"archive": 1, "tag": "TestManifest", "values": {"kSecretKey": 5}})",
        R"({"archive": 1, "tag": "TestManifest", "values": {"frame": {"rect": [1, 2, "3", 4]}}})",
        std::string(reinterpret_cast<const char*>(data.data()), data.size() - 1),
    };
    for (const std::string& text : bad)
        EXPECT_FALSE(KeyedArchiver::unarchiveObject(bytesOf(text))) << text;
    // A null factory takes the registration back, so the same data that gave an object above now
    // gives none.
    KeyedArchiver::registerClass("TestManifest", nullptr);
    EXPECT_FALSE(KeyedArchiver::unarchiveObject(data));
}

TEST(KeyedArchive, AbsentOrOtherTypedKeysDecodeAsEmptyValues)
{
    KeyedArchive archive("Thing");
    archive.encodeInt64("n", 5);
    archive.encodeString("s", "text");
    archive.encodeBytes("b", Bytes{1, 2, 3});
    archive.encodeBool("f", true);
    archive.encodeDouble("d", 1.5);
    archive.encodeRect("r", platform::Rect{{1, 2}, {3, 4}});
    // The archive goes through its byte form, so the types must be stored along with the values.
    std::optional<KeyedArchive> back = KeyedArchive::fromData(archive.toData());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getTag(), "Thing");
    EXPECT_EQ(back->decodeInt64("n"), 5);
    // As in UserDefaults, an integer also reads as a double; the string "s" read as an integer
    // gives 0.
    EXPECT_EQ(back->decodeDouble("n"), 5.0);
    EXPECT_EQ(back->decodeString("s"), "text");
    EXPECT_EQ(back->decodeBytes("b"), (Bytes{1, 2, 3}));
    EXPECT_TRUE(back->decodeBool("f"));
    EXPECT_EQ(back->decodeDouble("d"), 1.5);
    EXPECT_EQ(back->decodeRect("r"), (platform::Rect{{1, 2}, {3, 4}}));
    EXPECT_EQ(back->decodeInt64("s"), 0);
    EXPECT_EQ(back->decodeString("n"), "");
    EXPECT_FALSE(back->decodeBool("missing"));
    EXPECT_FALSE(back->containsValue("missing"));
    EXPECT_EQ(back->decodeRect("n"), platform::Rect());
}

TEST(KeyedArchive, AViewIsMadeAgainFromItsStoredFrame)
{
    // The origin is not zero, so a frame and bounds that were mixed up would show: the bounds keep
    // the size 320 by 480 but start at (0, 0).
    platform::View view(platform::Rect{{10, 20}, {320, 480}});
    KeyedArchive coder("View");
    view.encodeWithCoder(coder);
    std::optional<KeyedArchive> stored = KeyedArchive::fromData(coder.toData());
    ASSERT_TRUE(stored);
    platform::View again(*stored);
    EXPECT_EQ(again.getFrame(), view.getFrame());
    EXPECT_EQ(again.getBounds(), (platform::Rect{{0, 0}, {320, 480}}));
    // With no frame stored, the missing key decodes as the empty rectangle and the view is still
    // made.
    platform::View empty{KeyedArchive("View")};
    EXPECT_EQ(empty.getFrame(), platform::Rect());
}
