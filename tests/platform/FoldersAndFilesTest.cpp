/*
 * Checks where the folder functions look for their paths, and how the file functions list, remove,
 * write and read. The folder test changes environment variables through ScopedEnvironment, which
 * puts them back when its scope ends. The file tests work on real files below a TempDir and check
 * what a failure leaves behind as well as the result: emptied outputs, an error code or reason,
 * and no stray files.
 */
#include "platform/storage/FileManager.h"
#include "platform/storage/Paths.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Sets an environment variable for the scope of a test, restoring it after.
class ScopedEnvironment
{
public:
    // A null value removes the variable for the scope. The old text is copied because the pointer
    // from getenv may become invalid once the environment changes, and mHadValue tells an unset
    // variable from one that was set but empty.
    ScopedEnvironment(const char* name, const char* value) : mName(name)
    {
        const char* old = std::getenv(name);
        mHadValue = old != nullptr;
        if (old)
            mOld = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // Objects for the same variable must end in reverse order of creation, as nested locals
        // do: the inner one restores the outer one's value, then the outer one restores the
        // original.
        if (mHadValue)
            setenv(mName.c_str(), mOld.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }

private:
    std::string mName;
    std::string mOld;
    bool mHadValue = false;
};

} // namespace

TEST(Folders, ComeFromTheOverrideThenTheEnvironmentThenHome)
{
    struct Folder
    {
        const char* variable;
        std::string (*get)();
        void (*set)(const std::string&);
        const char* belowHome;
    };
    const Folder folders[] = {
        {"XDG_DATA_HOME", &platform::applicationSupportDirectory, &platform::setApplicationSupportDirectory,
         "/home/u/.local/share"},
        {"XDG_CACHE_HOME", &platform::cachesDirectory, &platform::setCachesDirectory, "/home/u/.cache"},
        {nullptr, &platform::documentsDirectory, &platform::setDocumentsDirectory, "/home/u/Documents"},
        {"XDG_CONFIG_HOME", &platform::preferencesDirectory, &platform::setPreferencesDirectory,
         "/home/u/.config"},
    };
    // Stays in force for the whole test, because the belowHome paths in the table are built on
    // this value.
    ScopedEnvironment home("HOME", "/home/u");
    for (const Folder& folder : folders) {
        const std::string name = folder.variable ? folder.variable : "documents";
        if (folder.variable) {
            ScopedEnvironment xdg(folder.variable, "/xdg/place");
            EXPECT_EQ(folder.get(), "/xdg/place") << name;
            // A relative value is not a place.
            ScopedEnvironment relative(folder.variable, "relative/place");
            EXPECT_EQ(folder.get(), folder.belowHome) << name;
        }
        {
            // The documents folder has no variable of its own, so an unrelated name is unset in
            // its place; a null name cannot be passed on to getenv.
            ScopedEnvironment none(folder.variable ? folder.variable : "QX_UNUSED", nullptr);
            EXPECT_EQ(folder.get(), folder.belowHome) << name;
            folder.set("/override");
            EXPECT_EQ(folder.get(), "/override") << name;
            // The override is set through a plain function and would outlast this test, so it is
            // replaced before moving on. With no variable and no HOME either, the answer is an
            // empty path rather than a guess.
            folder.set("");
            ScopedEnvironment noHome("HOME", nullptr);
            EXPECT_EQ(folder.get(), "") << name;
        }
    }
    // Ties the test to the name of its binary: building it under another name makes this fail.
    EXPECT_EQ(platform::executableName(), "test_platform");
}

TEST(FileManager, ListsAndEnumeratesFoldersInNameOrderWithoutFollowingLinks)
{
    TempDir dir;
    const std::string root = dir.file("root");
    for (const char* folder : {"root/b", "root/a/deep", "outside"})
        std::filesystem::create_directories(dir.file(folder));
    for (const char* file : {"root/c.txt", "root/a/z.txt", "root/a/deep/x", "root/b/y", "outside/secret"})
        dir.write(file, "x");
    // The link points to a folder with a file in it. Were it followed, the enumeration below would
    // also contain link/secret.
    ASSERT_EQ(::symlink(dir.file("outside").c_str(), dir.file("root/link").c_str()), 0);

    std::vector<std::string> names;
    ASSERT_TRUE(platform::contentsOfDirectory(root, names));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c.txt", "link"}));

    std::vector<std::string> paths;
    ASSERT_TRUE(platform::enumerateDirectory(root, paths));
    EXPECT_EQ(paths,
              (std::vector<std::string>{"a", "a/deep", "a/deep/x", "a/z.txt", "b", "b/y", "c.txt", "link"}));

    platform::Error error;
    // paths still holds the eight entries from the call above, so the check that follows proves
    // that a failure empties it.
    EXPECT_FALSE(platform::enumerateDirectory(dir.file("root/c.txt"), paths, &error));
    EXPECT_TRUE(paths.empty());
    EXPECT_EQ(error.mCode, ENOTDIR);
    EXPECT_FALSE(platform::contentsOfDirectory(dir.file("missing"), names, &error));
    EXPECT_EQ(error.mCode, ENOENT);

    // Removing the tree takes the link, not what it points to.
    ASSERT_TRUE(platform::removeTree(root, &error)) << error.mReason;
    EXPECT_FALSE(platform::fileExists(root));
    EXPECT_TRUE(platform::fileExists(dir.file("outside/secret")));
    // The tree is already gone, and removing something that does not exist counts as a failure.
    EXPECT_FALSE(platform::removeTree(root, &error));
}

TEST(FileManager, AtomicWritesLeaveTheOldContentOnFailureAndGetTheirMode)
{
    TempDir dir;
    const std::string path = dir.file("data.bin");
    const std::string first = "first";
    ASSERT_TRUE(platform::writeFileAtomically(path, first.data(), first.size(), 0600));
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask strips the file type bits from st_mode and leaves the permissions.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    platform::Bytes bytes;
    ASSERT_TRUE(platform::readFile(path, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), first);

    // A folder in the way of the rename: the write fails and leaves nothing of itself behind.
    std::filesystem::create_directories(dir.file("blocked"));
    dir.write("blocked/inside", "x");
    platform::Error error;
    EXPECT_FALSE(platform::writeFileAtomically(dir.file("blocked"), first.data(), first.size(), 0644, &error));
    std::vector<std::string> names;
    ASSERT_TRUE(platform::contentsOfDirectory(dir.file(""), names));
    EXPECT_EQ(names, (std::vector<std::string>{"blocked", "data.bin"}));

    // Reading refuses what is not a regular file, without blocking on a FIFO.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    EXPECT_FALSE(platform::readFile(dir.file("fifo"), bytes, &error));
    EXPECT_FALSE(platform::readFile(dir.file("blocked"), bytes, &error));
    EXPECT_TRUE(bytes.empty());
}

TEST(FileManager, ReadingRefusesAFileOverItsLimitNamingIt)
{
    TempDir dir;
    const std::string path = dir.write("ten.bin", "0123456789");
    struct Case
    {
        std::uint64_t limit;
        bool read;
    };
    // The file has 10 bytes. A limit of 0 means no limit, and a limit equal to the size still lets
    // the file through, so 9 is the first refusal.
    const Case cases[] = {{0, true}, {10, true}, {11, true}, {9, false}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        // Filled beforehand to show that a successful read replaces the content instead of
        // appending to it, and that a refused one clears it.
        platform::Bytes bytes = {1, 2, 3};
        platform::Error error;
        EXPECT_EQ(platform::readFile(path, bytes, &error, c.limit), c.read);
        if (c.read) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0123456789");
            continue;
        }
        EXPECT_TRUE(bytes.empty());
        EXPECT_EQ(error.mCode, EFBIG);
        EXPECT_NE(error.mReason.find("\"" + path + "\""), std::string::npos) << error.mReason;
        EXPECT_NE(error.mReason.find("limit of " + std::to_string(c.limit) + " bytes"), std::string::npos)
            << error.mReason;
    }
    // A device that never ends is no regular file, whatever the limit.
    platform::Bytes bytes;
    platform::Error error;
    EXPECT_FALSE(platform::readFile("/dev/zero", bytes, &error, 1024));
    EXPECT_NE(error.mReason.find("/dev/zero"), std::string::npos) << error.mReason;
}
