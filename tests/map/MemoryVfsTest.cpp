#include "map/SqlImage.h"
#include "mapdata/QxMemoryVfs.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A journal-like file of the in-memory file system (files other than the main database start empty),
// driven through SQLite's file interface.
class MemoryFile
{
public:
    MemoryFile()
    {
        EXPECT_EQ(spmemvfs_env_init(), SQLITE_OK);
        mVfs = sqlite3_vfs_find("spmemvfs");
        EXPECT_NE(mVfs, nullptr);
        mStorage.assign(size_t(mVfs->szOsFile), 0);
        const int flags = SQLITE_OPEN_TEMP_JOURNAL | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        EXPECT_EQ(mVfs->xOpen(mVfs, nullptr, file(), flags, nullptr), SQLITE_OK);
    }
    ~MemoryFile() { file()->pMethods->xClose(file()); }

    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(mStorage.data()); }
    int write(const std::string& bytes, sqlite3_int64 offset)
    {
        return file()->pMethods->xWrite(file(), bytes.data(), int(bytes.size()), offset);
    }
    // The bytes read are returned in `out`, the code as the result.
    int read(std::string& out, int amount, sqlite3_int64 offset)
    {
        out.assign(size_t(amount), '\x55');
        return file()->pMethods->xRead(file(), out.data(), amount, offset);
    }
    sqlite3_int64 size()
    {
        sqlite3_int64 size = -1;
        EXPECT_EQ(file()->pMethods->xFileSize(file(), &size), SQLITE_OK);
        return size;
    }
    int truncate(sqlite3_int64 size) { return file()->pMethods->xTruncate(file(), size); }

private:
    sqlite3_vfs* mVfs = nullptr;
    std::vector<char> mStorage;
};

std::string zeros(size_t count)
{
    return std::string(count, '\0');
}

// A connection on an image through the file system, read-only.
struct OpenedImage
{
    explicit OpenedImage(const std::string& bytes, const char* name = "buffer")
    {
        EXPECT_EQ(spmemvfs_env_init(), SQLITE_OK);
        auto* mem = static_cast<spmembuffer*>(std::calloc(1, sizeof(spmembuffer)));
        mem->data = static_cast<char*>(std::malloc(bytes.size()));
        std::memcpy(mem->data, bytes.data(), bytes.size());
        mem->used = mem->total = sqlite3_int64(bytes.size());
        mResult = spmemvfs_open_db(&mDb, name, SQLITE_OPEN_READONLY, mem);
    }
    ~OpenedImage() { EXPECT_EQ(spmemvfs_close_db(&mDb), SQLITE_OK); }

    // The first column of the first row as text, "<null>" or "<error: ...>".
    std::string query(const std::string& sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(mDb.handle, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return std::string("<error: ") + sqlite3_errmsg(mDb.handle) + ">";
        std::string answer = "<no row>";
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            answer = text ? reinterpret_cast<const char*>(text) : "<null>";
        }
        sqlite3_finalize(statement);
        return answer;
    }

    spmemvfs_db mDb{};
    int mResult = -1;
};

} // namespace

// Reads that reach past the end give what exists, zeros for the rest and the short-read code SQLite takes
// for the end of the file; a read that starts past the end copies nothing at all.
TEST(MemoryVfs, ShortReadsFillWithZeros)
{
    MemoryFile file;
    const std::string content = countingBytes(40);
    ASSERT_EQ(file.write(content, 0), SQLITE_OK);
    struct Case
    {
        sqlite3_int64 offset;
        int amount;
        int code;
        std::string bytes;
    };
    const Case cases[] = {
        {0, 40, SQLITE_OK, content},
        {10, 20, SQLITE_OK, content.substr(10, 20)},
        {0, 100, SQLITE_IOERR_SHORT_READ, content + zeros(60)},
        {30, 20, SQLITE_IOERR_SHORT_READ, content.substr(30) + zeros(10)},
        {40, 8, SQLITE_IOERR_SHORT_READ, zeros(8)},
        {100, 16, SQLITE_IOERR_SHORT_READ, zeros(16)},
        {sqlite3_int64(1) << 40, 16, SQLITE_IOERR_SHORT_READ, zeros(16)},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(file.read(out, c.amount, c.offset), c.code) << c.offset << "+" << c.amount;
        EXPECT_EQ(out, c.bytes) << c.offset << "+" << c.amount;
    }
}

// Files grow as they are written, in any order, keep what was written across every growth, and read gaps
// as zeros; truncation only shrinks, and what it cut off does not come back.
TEST(MemoryVfs, WritesGrowTheFileAndTruncationOnlyShrinks)
{
    MemoryFile file;
    EXPECT_EQ(file.size(), 0);
    ASSERT_EQ(file.write("0123456789", 0), SQLITE_OK);
    ASSERT_EQ(file.write("abcdefghijklmno", 10), SQLITE_OK);
    ASSERT_EQ(file.write("XY", 4), SQLITE_OK);
    ASSERT_EQ(file.write(countingBytes(5000), 100), SQLITE_OK);
    EXPECT_EQ(file.size(), 5100);
    std::string out;
    ASSERT_EQ(file.read(out, 5100, 0), SQLITE_OK);
    EXPECT_EQ(out, "0123XY6789abcdefghijklmno" + zeros(75) + countingBytes(5000));

    EXPECT_EQ(file.truncate(9000), SQLITE_OK);
    EXPECT_EQ(file.size(), 5100);
    EXPECT_EQ(file.truncate(20), SQLITE_OK);
    EXPECT_EQ(file.size(), 20);
    ASSERT_EQ(file.write("Z", 30), SQLITE_OK);
    ASSERT_EQ(file.read(out, 31, 0), SQLITE_OK);
    EXPECT_EQ(out, "0123XY6789abcdefghij" + zeros(10) + "Z");
}

namespace {

// Takes nothing from the tests that run after it in the same program: an engine started earlier registered
// the file system for the whole process, so a test that releases it registers it again when it ends.
class FileSystemKept
{
public:
    FileSystemKept() : mWasRegistered(sqlite3_vfs_find("spmemvfs") != nullptr) {}
    ~FileSystemKept()
    {
        if (mWasRegistered) {
            EXPECT_EQ(spmemvfs_env_init(), SQLITE_OK);
        }
    }

private:
    bool mWasRegistered;
};

} // namespace

// Registration happens once however often start-up runs, release takes the file system away, and a later
// start registers it again.
TEST(MemoryVfs, RegistersOnceAndAgainAfterRelease)
{
    FileSystemKept kept;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(spmemvfs_env_init(), SQLITE_OK);
        sqlite3_vfs* registered = sqlite3_vfs_find("spmemvfs");
        ASSERT_NE(registered, nullptr);
        EXPECT_EQ(spmemvfs_env_init(), SQLITE_OK);
        EXPECT_EQ(sqlite3_vfs_find("spmemvfs"), registered);
        // Never the default: databases on disk keep the system's file system.
        EXPECT_NE(sqlite3_vfs_find(nullptr), registered);
        spmemvfs_env_fini();
        EXPECT_EQ(sqlite3_vfs_find("spmemvfs"), nullptr);
        spmemvfs_env_fini();
    }
}

// An open hands its own image to its own connection, also when two images carry one name; an open without
// a waiting image, or without the file system, fails and leaves nothing behind (checked by the leak
// checker); closing an empty record is harmless.
TEST(MemoryVfs, EachOpenTakesItsOwnImage)
{
    OpenedImage first(sqlImageBytes("CREATE TABLE t(v); INSERT INTO t VALUES('first');"));
    OpenedImage second(sqlImageBytes("CREATE TABLE t(v); INSERT INTO t VALUES('second');"));
    ASSERT_EQ(first.mResult, SQLITE_OK);
    ASSERT_EQ(second.mResult, SQLITE_OK);
    EXPECT_EQ(first.query("SELECT v FROM t"), "first");
    EXPECT_EQ(second.query("SELECT v FROM t"), "second");

    sqlite3* orphan = nullptr;
    EXPECT_NE(sqlite3_open_v2("buffer", &orphan, SQLITE_OPEN_READONLY, "spmemvfs"), SQLITE_OK);
    sqlite3_close(orphan);

    spmemvfs_db empty{};
    EXPECT_EQ(spmemvfs_close_db(&empty), 0);
    EXPECT_EQ(spmemvfs_close_db(nullptr), 0);
}

TEST(MemoryVfs, OpenWithoutTheFileSystemFails)
{
    FileSystemKept kept;
    spmemvfs_env_fini();
    spmemvfs_db db{};
    auto* mem = static_cast<spmembuffer*>(std::calloc(1, sizeof(spmembuffer)));
    EXPECT_NE(spmemvfs_open_db(&db, "buffer", SQLITE_OPEN_READONLY, mem), SQLITE_OK);
    EXPECT_EQ(spmemvfs_close_db(&db), 0);
}

// Pragmas reach SQLite: the file system claims no file-control operation, or every pragma on its databases
// would answer nothing.
TEST(MemoryVfs, PragmasAnswer)
{
    OpenedImage image(sqlImageBytes("PRAGMA user_version=7; CREATE TABLE t(v);"));
    ASSERT_EQ(image.mResult, SQLITE_OK);
    EXPECT_EQ(image.query("PRAGMA user_version"), "7");
    EXPECT_EQ(image.query("PRAGMA quick_check"), "ok");
    EXPECT_EQ(image.query("SELECT count(*) FROM t"), "0");
}
