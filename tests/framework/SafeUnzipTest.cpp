#include "framework/ZQRError.h"
#include "framework/ZQRMapDescriptor.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/Paths.h"
#include "sdk/bundles/ZQRMapDescriptorList.h"
#include "sdk/utilities/ZQRCryptography.h"
#include "sdk/utilities/ZQRFiles.h"
#include "sdk/utilities/ZQRZipUtils.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Archives are written by Python's zipfile and by the zip program, never by anything of ours, so that the
// reader and the writer cannot share a misunderstanding. Usage: python3 make.py <kind> <archive> [escape].
const char* const mscMakeArchives = R"PY(
import os, sys, zipfile
kind, path = sys.argv[1], sys.argv[2]
escape = sys.argv[3] if len(sys.argv) > 3 else "/tmp/x"
descriptor = '{"maps": [{"name": "north/hall", "sdk_type": "qxmap", "sdk_version": "2.4.0", "timestamp": %d}]}'

def bundle(z, version, extra):
    z.writestr("hall/descriptor.json", descriptor % version, zipfile.ZIP_DEFLATED)
    z.writestr("hall/qx_config.xml", "<qxconfig version='%d'/>" % version + " " * 20000, zipfile.ZIP_DEFLATED)
    z.writestr(zipfile.ZipInfo("hall/resources/"), "")
    z.writestr("hall/resources/icon.png", os.urandom(3000), zipfile.ZIP_STORED)
    z.writestr(extra, "v%d" % version, zipfile.ZIP_STORED)

def hostile(name):
    with zipfile.ZipFile(path, "w") as z:
        # A good entry first: it must not be written either.
        z.writestr("hall/qx_config.xml", "<qxconfig version='666'/>", zipfile.ZIP_DEFLATED)
        z.writestr(zipfile.ZipInfo(name), "escaped", zipfile.ZIP_STORED)

if kind == "v1":
    with zipfile.ZipFile(path, "w") as z:
        bundle(z, 1, "hall/only-in-v1.txt")
elif kind == "v2":
    with zipfile.ZipFile(path, "w") as z:
        bundle(z, 2, "hall/only-in-v2.txt")
        z.writestr("data/inside.txt", "inside", zipfile.ZIP_STORED)
elif kind == "dotdot":
    hostile("../x")
elif kind == "absolute":
    hostile(escape)
elif kind == "climbing":
    hostile("a/../../x")
elif kind == "symlink":
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("hall/qx_config.xml", "<qxconfig version='666'/>", zipfile.ZIP_DEFLATED)
        link = zipfile.ZipInfo("hall/link")
        link.create_system = 3
        link.external_attr = 0o120777 << 16
        z.writestr(link, "../../..")
        z.writestr("hall/link/x", "escaped")
elif kind == "crc":
    # The second entry's stored bytes are changed after writing: its CRC no longer matches.
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("hall/qx_config.xml", "<qxconfig version='666'/>", zipfile.ZIP_STORED)
        z.writestr("hall/descriptor.json", "CRC-PAYLOAD-" + "y" * 100, zipfile.ZIP_STORED)
    data = bytearray(open(path, "rb").read())
    at = data.index(b"CRC-PAYLOAD-")
    data[at] ^= 0x20
    open(path, "wb").write(bytes(data))
elif kind == "truncated":
    with zipfile.ZipFile(path, "w") as z:
        bundle(z, 3, "hall/only-in-v3.txt")
    data = open(path, "rb").read()
    open(path, "wb").write(data[: len(data) * 2 // 3])
elif kind == "garbage":
    open(path, "wb").write(b"PK\x03\x04 this is not a zip archive at all")
elif kind in ("declared-40g", "declared-12t"):
    # Tiny entries whose directory records declare just under 4 GiB each: what the archive says it will
    # unpack to, with none of the data to do it.
    count = 10 if kind == "declared-40g" else 3000
    with zipfile.ZipFile(path, "w") as z:
        for i in range(count):
            z.writestr("hall/part-%d.bin" % i, "x", zipfile.ZIP_STORED)
    data = bytearray(open(path, "rb").read())
    at = data.find(b"PK\x01\x02")
    while at >= 0:
        data[at + 24:at + 28] = (0xFFFFFFF0).to_bytes(4, "little")
        at = data.find(b"PK\x01\x02", at + 4)
    open(path, "wb").write(bytes(data))
elif kind == "zeros":
    # Honest sizes: 24 MiB of zeros, deflated to a few kilobytes.
    with zipfile.ZipFile(path, "w") as z:
        bundle(z, 4, "hall/only-in-v4.txt")
        z.writestr("hall/zeros.bin", bytes(24 << 20), zipfile.ZIP_DEFLATED)
elif kind == "many":
    with zipfile.ZipFile(path, "w") as z:
        for i in range(int(escape)):
            z.writestr("hall/e%d" % i, "", zipfile.ZIP_STORED)
elif kind.startswith("twice"):
    # The configuration twice, the later one garbage: unpacked in order, it would replace the good one.
    with zipfile.ZipFile(path, "w") as z:
        bundle(z, 5, "hall/only-in-v5.txt")
        second = {"twice": "hall/qx_config.xml", "twice-dotted": "./hall//qx_config.xml",
                  "twice-folder": "hall/qx_config.xml/"}[kind]
        z.writestr(zipfile.ZipInfo(second), "" if second.endswith("/") else "\x00garbage\xff" * 50)
)PY";

// Everything below a folder: each entry's relative path with its kind and content (a link's target).
std::map<std::string, std::string> snapshot(const std::string& root)
{
    std::map<std::string, std::string> tree;
    std::vector<std::string> entries;
    platform::enumerateDirectory(root, entries);
    for (const std::string& entry : entries) {
        const std::string path = root + "/" + entry;
        struct stat info;
        ::lstat(path.c_str(), &info);
        if (S_ISLNK(info.st_mode)) {
            char target[4096] = {};
            const ssize_t size = ::readlink(path.c_str(), target, sizeof target - 1);
            tree[entry] = "link:" + std::string(target, size > 0 ? size : 0);
        } else if (S_ISDIR(info.st_mode)) {
            tree[entry] = "folder";
        } else {
            platform::Bytes bytes;
            platform::readFile(path, bytes);
            tree[entry] = "file:" + std::string(bytes.begin(), bytes.end());
        }
    }
    return tree;
}

// Whether nothing is left at the path, whether or not there was something.
bool removed(const std::string& path)
{
    ZQRFiles::deletePath(path);
    return !ZQRFiles::pathExists(path);
}

std::string readText(const std::string& path)
{
    platform::Bytes bytes;
    platform::readFile(path, bytes);
    return std::string(bytes.begin(), bytes.end());
}

class SafeUnzip : public ::testing::Test
{
protected:
    SafeUnzip()
    {
        platform::setApplicationSupportDirectory(mDir.file("support"));
        platform::setCachesDirectory(mDir.file("caches"));
        mScript = mDir.write("make.py", mscMakeArchives);
        mCache = ZQRFiles::persistentDirectory() + "/" + ZQRCryptography::encrypt("north-hall");
    }
    ~SafeUnzip() override
    {
        platform::setApplicationSupportDirectory("");
        platform::setCachesDirectory("");
    }

    std::string archive(const std::string& kind, const std::string& extra = std::string())
    {
        const std::string path = ZQRFiles::tempDirectory() + "/" + kind + ".zip";
        const std::string command = "python3 " + mScript + " " + kind + " " + path + " " + extra;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return path;
    }

    std::shared_ptr<ZQRMapDescriptor> cachedDescriptor() const
    {
        const auto file = ZQRFiles::pathForResource("descriptor.json", mCache);
        return file ? ZQRMapDescriptorList::initWithPath(*file).getFirstValidDescriptor() : nullptr;
    }

    TempDir mDir;
    std::string mScript;
    std::string mCache;
};

} // namespace

TEST_F(SafeUnzip, UpdatesReplaceEntriesAndKeepFilesTheNewArchiveLacks)
{
    ZQRError error = ZQRError::sdk(99, "stale");
    ASSERT_TRUE(ZQRFiles::safeUnzip(archive("v1"), mCache, &error));
    EXPECT_EQ(error.mCode, 0);
    EXPECT_EQ(error.mReason, "");
    ASSERT_NE(cachedDescriptor(), nullptr);
    EXPECT_EQ(cachedDescriptor()->getTimestamp(), 1);
    EXPECT_EQ(readText(mCache + "/hall/only-in-v1.txt"), "v1");

    // A link inside the cache folder pointing out of it (left by anyone) is replaced, not followed.
    const std::string outside = mDir.file("outside");
    ASSERT_TRUE(ZQRFiles::createPath(outside));
    ASSERT_EQ(::symlink(outside.c_str(), (mCache + "/data").c_str()), 0);

    ASSERT_TRUE(ZQRFiles::safeUnzip(archive("v2"), mCache, &error));
    EXPECT_EQ(cachedDescriptor()->getTimestamp(), 2);
    EXPECT_NE(readText(mCache + "/hall/qx_config.xml").find("version='2'"), std::string::npos);
    EXPECT_EQ(readText(mCache + "/hall/only-in-v1.txt"), "v1");
    EXPECT_EQ(readText(mCache + "/hall/only-in-v2.txt"), "v2");
    EXPECT_EQ(readText(mCache + "/data/inside.txt"), "inside");
    EXPECT_TRUE(snapshot(outside).empty());

    // Nothing is left beside the cache folder but the folder itself.
    std::vector<std::string> siblings;
    ASSERT_TRUE(platform::contentsOfDirectory(ZQRFiles::persistentDirectory(), siblings));
    EXPECT_EQ(siblings, std::vector<std::string>{ZQRCryptography::encrypt("north-hall")});
}

TEST_F(SafeUnzip, BrokenAndHostileArchivesChangeNothing)
{
    ASSERT_TRUE(ZQRFiles::safeUnzip(archive("v1"), mCache, nullptr));
    // An absolute name that would land in the real temporary folder, unique to this run.
    const std::string escape = "/tmp/qxmap-unzip-escape-" + std::to_string(::getpid());

    // The zip program stores a link as a link (-y); made here, beside the Python-made archives.
    const std::string linkArchive = ZQRFiles::tempDirectory() + "/zip-cli-link.zip";
    const std::string work = mDir.file("zipwork");
    ASSERT_TRUE(ZQRFiles::createPath(work + "/hall"));
    ASSERT_EQ(::symlink("/etc", (work + "/hall/etc").c_str()), 0);
    const std::string zipCommand = "cd " + work + " && zip -q -y -r " + linkArchive + " hall";
    ASSERT_EQ(std::system(zipCommand.c_str()), 0);

    const std::map<std::string, std::string> before = snapshot(mDir.file("support"));
    // Each archive with what its refusal must say.
    const std::pair<std::string, std::string> kinds[] = {
        {"dotdot", "entry \"../x\" climbs out of the folder"},
        {"absolute", "entry \"" + escape + "\" has an absolute name"},
        {"climbing", "entry \"a/../../x\" climbs out of the folder"},
        {"symlink", "entry \"hall/link\" is a symbolic link"},
        {"crc", "\"hall/descriptor.json\" does not match its CRC"},
        {"truncated", "zip archive"},
        {"garbage", "zip archive"},
    };
    std::vector<std::pair<std::string, std::string>> archives;
    for (const auto& [kind, reason] : kinds)
        archives.emplace_back(archive(kind, escape), reason);
    archives.emplace_back(linkArchive, "is a symbolic link");
    archives.emplace_back(mDir.file("missing.zip"), "is not a readable file");
    for (const auto& [path, reason] : archives) {
        ZQRError error;
        EXPECT_FALSE(ZQRFiles::safeUnzip(path, mCache, &error)) << path;
        EXPECT_EQ(error.mDomain, ZQRError::sdkDomain()) << path;
        EXPECT_EQ(error.mCode, 2) << path;
        EXPECT_EQ(error.mReason.rfind("Unzip problem: ", 0), 0u) << path;
        EXPECT_NE(error.mReason.find(reason), std::string::npos) << path << ": " << error.mReason;
        // The cached copy, and everything around it, exactly as before.
        EXPECT_EQ(snapshot(mDir.file("support")), before) << path;
        EXPECT_FALSE(ZQRFiles::pathExists(escape)) << path;
        EXPECT_FALSE(ZQRFiles::pathExists(mDir.file("x"))) << path;
    }
    ASSERT_NE(cachedDescriptor(), nullptr);
    EXPECT_EQ(cachedDescriptor()->getTimestamp(), 1);
    EXPECT_EQ(readText(mCache + "/hall/qx_config.xml").substr(0, 24), "<qxconfig version='1'/> ");
}

TEST_F(SafeUnzip, LongPathsAndTheZipSuffixAreFound)
{
    // Well over 255 characters, which an older unpacker cut.
    std::string deep = mDir.file("caches");
    for (int i = 0; i < 12; ++i)
        deep += "/folder-with-a-fairly-long-name-" + std::to_string(i);
    ASSERT_TRUE(ZQRFiles::createPath(deep));
    const std::string longArchive = deep + "/bundle.zip";
    ASSERT_EQ(std::rename(archive("v1").c_str(), longArchive.c_str()), 0);
    ASSERT_GT(longArchive.size(), 400u);
    ASSERT_TRUE(ZQRFiles::safeUnzip(longArchive, mCache, nullptr));
    // Named without its ".zip", as callers may.
    EXPECT_TRUE(ZQRFiles::safeUnzip(deep + "/bundle", mDir.file("second/copy/"), nullptr));
    EXPECT_EQ(snapshot(mCache), snapshot(mDir.file("second/copy")));
    // A target must name a folder of its own.
    for (const std::string& target : {std::string("/"), mDir.file("caches/.."), std::string("")})
        EXPECT_FALSE(ZQRFiles::safeUnzip(longArchive, target, nullptr)) << target;
}

TEST(ZipUtils, FolderHelpers)
{
    TempDir dir;
    const std::string root = dir.file("root");
    struct Make
    {
        std::string path;
        bool made;
    };
    ASSERT_TRUE(ZQRZipUtils::makeDirectory(root + "/a/b/"));
    ::close(::open((root + "/a/file").c_str(), O_CREAT | O_WRONLY, 0644));
    ::close(::open((root + "/a/b/wanted").c_str(), O_CREAT | O_WRONLY, 0644));
    // A folder of the name, earlier in name order, is not the file.
    ASSERT_TRUE(ZQRZipUtils::makeDirectory(root + "/0/wanted"));
    const Make makes[] = {
        {"", false},
        {root + "/a/file/x", false},
        {root + "/a/file", false},
        {root + "/a", true},
    };
    for (const Make& m : makes)
        EXPECT_EQ(ZQRZipUtils::makeDirectory(m.path), m.made) << m.path;

    // Regular files only, this folder first, then subfolders in name order.
    std::string found;
    EXPECT_TRUE(ZQRZipUtils::findFile("wanted", root, found));
    EXPECT_EQ(found, root + "/a/b/wanted");
    EXPECT_TRUE(ZQRZipUtils::findFile("file", root, found));
    EXPECT_EQ(found, root + "/a/file");
    EXPECT_FALSE(ZQRZipUtils::findFile("absent", root, found));

    // A link stays (and is not followed), so the removal fails; without it, everything goes.
    const std::string outside = dir.file("outside");
    ASSERT_TRUE(ZQRZipUtils::makeDirectory(outside));
    ::close(::open((outside + "/keep").c_str(), O_CREAT | O_WRONLY, 0644));
    ASSERT_EQ(::symlink(outside.c_str(), (root + "/a/b/link").c_str()), 0);
    EXPECT_FALSE(ZQRZipUtils::removeDirectory(root));
    EXPECT_TRUE(ZQRFiles::pathExists(outside + "/keep"));
    EXPECT_FALSE(ZQRFiles::pathExists(root + "/a/file"));
    ASSERT_EQ(::unlink((root + "/a/b/link").c_str()), 0);
    EXPECT_TRUE(ZQRZipUtils::removeDirectory(root));
    EXPECT_FALSE(ZQRFiles::pathExists(root));
}

// An archive is measured by its directory before anything is written: sizes declared past the setting or
// past the space the file system can spare, or more entries than allowed, refuse it whole with the reason,
// and neither the cache nor anything beside it grows. Honest archives within the limits unpack.
TEST_F(SafeUnzip, ArchivesBeyondTheLimitsAreRefusedBeforeAnythingIsWritten)
{
    ASSERT_TRUE(ZQRFiles::safeUnzip(archive("v1"), mCache, nullptr));
    struct Case
    {
        const char* what;
        std::string kind;
        std::string extra;
        ZQRUnzipLimits limits;
        // Expected: unpacked, or refused with this in the reason.
        bool unpacked;
        std::string reason;
    };
    const ZQRUnzipLimits defaults;
    const auto limits = [](std::uint64_t bytes, std::uint64_t entries) {
        ZQRUnzipLimits l;
        l.mMaxBytes = bytes;
        l.mMaxEntries = entries;
        return l;
    };
    const Case cases[] = {
        {"40 GiB declared, the default limit", "declared-40g", "", defaults, false,
         "it unpacks to 42949672800 bytes, more than the 1073741824 allowed"},
        {"12 TiB declared, no byte limit", "declared-12t", "", limits(UINT64_MAX, 5000), false,
         " the device can spare"},
        {"24 MiB of zeros, a 16 MiB limit", "zeros", "", limits(16u << 20, 100), false,
         "more than the 16777216 allowed"},
        {"24 MiB of zeros, the default limit", "zeros", "", defaults, true, ""},
        {"one entry past the default count", "many", std::to_string(ZQRUnzipLimits::mscDefaultMaxEntries + 1),
         defaults, false, "it holds 20001 entries, more than the 20000 allowed"},
        {"five entries, four allowed", "v1", "", limits(1u << 20, 4), false, "it holds 5 entries"},
        {"five entries, five allowed", "v1", "", limits(1u << 20, 5), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::map<std::string, std::string> before = snapshot(mDir.file("support"));
        ZQRError error;
        const bool unpacked = ZQRFiles::safeUnzip(archive(c.kind, c.extra), mCache, &error, c.limits);
        EXPECT_EQ(unpacked, c.unpacked) << error.mReason;
        if (c.unpacked) {
            EXPECT_EQ(error.mCode, 0);
            continue;
        }
        EXPECT_EQ(error.mCode, 2);
        EXPECT_EQ(error.mReason.rfind("Unzip problem: ", 0), 0u) << error.mReason;
        EXPECT_NE(error.mReason.find(c.reason), std::string::npos) << error.mReason;
        EXPECT_EQ(snapshot(mDir.file("support")), before);
    }
}

// Two entries that name one file (the later would win) refuse the archive, however the name is spelt;
// a folder entry named twice is harmless and stays accepted.
TEST_F(SafeUnzip, AnEntryNamedTwiceRefusesTheArchive)
{
    ASSERT_TRUE(ZQRFiles::safeUnzip(archive("v1"), mCache, nullptr));
    const std::map<std::string, std::string> before = snapshot(mCache);
    for (const std::string kind : {"twice", "twice-dotted", "twice-folder"}) {
        ZQRError error;
        EXPECT_FALSE(ZQRFiles::safeUnzip(archive(kind), mCache, &error)) << kind;
        EXPECT_NE(error.mReason.find("more than once"), std::string::npos) << kind << ": " << error.mReason;
        EXPECT_EQ(snapshot(mCache), before) << kind;
    }
    // The zip program writes a folder's entry once; Python's writer lets a test write it twice.
    const std::string folders = ZQRFiles::tempDirectory() + "/folders.zip";
    const std::string command = "python3 -c \"import zipfile; z = zipfile.ZipFile('" + folders +
                                "', 'w'); [z.writestr(zipfile.ZipInfo('hall/resources/'), '') for _ in range(2)]; "
                                "z.writestr('hall/resources/a.txt', 'a'); z.close()\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(ZQRFiles::safeUnzip(folders, mCache, nullptr));
}

// A staged folder that the caller's check refuses replaces nothing, and the reason is the check's.
TEST_F(SafeUnzip, ARefusedStagedFolderReplacesNothing)
{
    ASSERT_TRUE(ZQRFiles::safeUnzip(archive("v1"), mCache, nullptr));
    const std::map<std::string, std::string> before = snapshot(mDir.file("support"));
    std::string seen;
    ZQRError error;
    EXPECT_FALSE(ZQRFiles::safeUnzip(archive("v2"), mCache, &error, ZQRUnzipLimits(),
                                     [&](const std::string& staged, std::string& reason) {
                                         seen = readText(staged + "/hall/only-in-v2.txt");
                                         reason = "not today";
                                         return false;
                                     }));
    EXPECT_EQ(seen, "v2") << "the check sees the unpacked archive";
    EXPECT_EQ(error.mReason, "Unzip problem: not today");
    EXPECT_EQ(snapshot(mDir.file("support")), before);
}

// What interrupted unpacks and downloads left is removed once the process that made it is gone; what a
// live process is writing, and everything else, stays. Each download has a folder of its own.
TEST_F(SafeUnzip, LeftoversOfEndedProcessesAreRemoved)
{
    ASSERT_TRUE(ZQRFiles::safeUnzip(archive("v1"), mCache, nullptr));
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child);
    const std::string live = std::to_string(::getpid());
    const std::string id = ZQRCryptography::encrypt("north-hall");
    const std::string persistent = ZQRFiles::persistentDirectory();
    const std::string temp = ZQRFiles::tempDirectory();
    struct Item
    {
        std::string path;
        bool folder;
        bool stays;
    };
    const Item items[] = {
        {persistent + "/." + id + ".unzip-Ab12Cd", true, false},
        {persistent + "/." + id + ".unzip-" + gone + "-Ab12Cd", true, false},
        {persistent + "/." + id + ".unzip-" + live + "-Ab12Cd", true, true},
        {persistent + "/notes.txt", false, true},
        {temp + "/mapbundle.zip", false, false},
        {temp + "/.download-Zz9Yy8", false, false},
        {temp + "/download-" + gone + "-Qq1Ww2", true, false},
        {temp + "/download-" + live + "-Qq1Ww2", true, true},
        {temp + "/other.zip", false, true},
    };
    for (const Item& item : items) {
        ASSERT_TRUE(item.folder ? ZQRFiles::createPath(item.path)
                                : platform::writeFileAtomically(item.path, "x", 1, 0644, nullptr));
        if (item.folder) {
            ASSERT_TRUE(platform::writeFileAtomically(item.path + "/big.bin", "x", 1, 0644, nullptr));
        }
    }
    const std::map<std::string, std::string> cache = snapshot(mCache);
    ZQRFiles::removeLeftovers();
    for (const Item& item : items)
        EXPECT_EQ(ZQRFiles::pathExists(item.path), item.stays) << item.path;
    EXPECT_EQ(snapshot(mCache), cache);

    const std::string first = ZQRFiles::makeDownloadFolder();
    const std::string second = ZQRFiles::makeDownloadFolder();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(temp + "/download-" + live + "-", 0), 0u) << first;
    ZQRFiles::removeLeftovers();
    EXPECT_TRUE(ZQRFiles::pathExists(first)) << "this process is still using it";
}

// Another unpack of the same target finishing while this one is between unpacking and moving its files
// into place (the check runs there): both succeed, and the folder is one whole copy, as if each had run
// alone, over an empty place as over an earlier copy.
TEST_F(SafeUnzip, AFolderMadeMeanwhileIsReplacedWhole)
{
    const std::string v1 = archive("v1");
    const std::string v2 = archive("v2");
    struct Case
    {
        const char* what;
        std::vector<std::string> before;
        std::string inner;
        std::string outer;
    };
    const Case cases[] = {
        {"the same archive, no earlier copy", {}, v1, v1},
        {"the same archive over an earlier copy", {v1}, v2, v2},
        {"an older archive finishing first", {}, v1, v2},
        // What the copy held besides an archive's files stays: a folder below a folder, and a link, as is.
        {"over an earlier copy with files of its own", {v1, "own"}, v2, v2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(removed(ZQRFiles::persistentDirectory()));
        const std::string alone = mDir.file("alone");
        ASSERT_TRUE(removed(alone));
        for (const std::string& path : c.before) {
            for (const std::string& folder : {mCache, alone}) {
                if (path != "own") {
                    ASSERT_TRUE(ZQRFiles::safeUnzip(path, folder, nullptr));
                    continue;
                }
                ASSERT_TRUE(ZQRFiles::createPath(folder + "/notes/deep"));
                ASSERT_TRUE(platform::writeFileAtomically(folder + "/notes/deep/kept.txt", "kept", 4, 0600));
                ASSERT_EQ(::symlink("/etc", (folder + "/notes/elsewhere").c_str()), 0);
            }
        }
        ASSERT_TRUE(ZQRFiles::safeUnzip(c.inner, alone, nullptr));
        ASSERT_TRUE(ZQRFiles::safeUnzip(c.outer, alone, nullptr));

        bool innerUnpacked = false;
        ZQRError innerError;
        ZQRError error;
        EXPECT_TRUE(ZQRFiles::safeUnzip(c.outer, mCache, &error, ZQRUnzipLimits(),
                                        [&](const std::string&, std::string&) {
                                            innerUnpacked = ZQRFiles::safeUnzip(c.inner, mCache, &innerError);
                                            return true;
                                        }))
            << error.mReason;
        EXPECT_TRUE(innerUnpacked) << innerError.mReason;
        EXPECT_EQ(snapshot(mCache), snapshot(alone));
        EXPECT_EQ(readText(mCache + "/hall/only-in-v2.txt"), c.outer == v2 ? "v2" : "");
        std::vector<std::string> siblings;
        ASSERT_TRUE(platform::contentsOfDirectory(ZQRFiles::persistentDirectory(), siblings));
        EXPECT_EQ(siblings, std::vector<std::string>{ZQRCryptography::encrypt("north-hall")});
    }
}

// Several threads unpacking one archive into one folder at once, over an empty place and over an earlier
// copy, many times: every unpack succeeds, the folder is one whole copy, and no staging folder stays.
TEST_F(SafeUnzip, ConcurrentWritersOfOneFolderAllGetTheMap)
{
    const std::string v1 = archive("v1");
    const std::string v2 = archive("v2");
    const std::string alone = mDir.file("alone");
    ASSERT_TRUE(ZQRFiles::safeUnzip(v1, alone, nullptr));
    const std::map<std::string, std::string> first = snapshot(alone);
    ASSERT_TRUE(ZQRFiles::safeUnzip(v2, alone, nullptr));
    const std::map<std::string, std::string> update = snapshot(alone);
    constexpr int kThreads = 4;
    for (int round = 0; round < 16; ++round) {
        const bool over = round % 2 == 1;
        SCOPED_TRACE((over ? "v2 over v1, round " : "v1 into nothing, round ") + std::to_string(round));
        ASSERT_TRUE(removed(ZQRFiles::persistentDirectory()));
        if (over) {
            ASSERT_TRUE(ZQRFiles::safeUnzip(v1, mCache, nullptr));
        }
        // Each waits, once unpacked, for all the others, so that their moves into place meet.
        std::atomic<int> unpacking{kThreads};
        const ZQRFiles::StagedCheck together = [&](const std::string&, std::string&) {
            unpacking.fetch_sub(1);
            while (unpacking.load() > 0)
                std::this_thread::yield();
            return true;
        };
        std::vector<ZQRError> errors(kThreads);
        std::vector<char> unpacked(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                unpacked[t] = ZQRFiles::safeUnzip(over ? v2 : v1, mCache, &errors[t], ZQRUnzipLimits(), together);
            });
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < kThreads; ++t)
            EXPECT_TRUE(unpacked[t]) << errors[t].mReason;
        EXPECT_EQ(snapshot(mCache), over ? update : first);
        std::vector<std::string> siblings;
        ASSERT_TRUE(platform::contentsOfDirectory(ZQRFiles::persistentDirectory(), siblings));
        EXPECT_EQ(siblings, std::vector<std::string>{ZQRCryptography::encrypt("north-hall")});
        if (HasFailure())
            break;
    }
}
