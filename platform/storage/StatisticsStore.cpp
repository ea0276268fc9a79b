/*
 * Keeps text records in one SQLite table: it appends them, lists them in id order and deletes them
 * by id. The constructor does the whole set-up (folder, file mode, connection, table) and leaves
 * mDatabase null when a step from the opening on fails. The table operations rely on that null:
 * preparing a statement on it yields none, and they return their empty answers. They take mMutex
 * once each; it is not recursive, so the helpers exec and fail do not lock and expect it to be
 * held, except in the constructor, where no other thread has the object yet.
 */
#include "platform/storage/StatisticsStore.h"

#include "platform/storage/Paths.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A prepared statement finalised with its scope.
class Statement
{
public:
    Statement(sqlite3* database, const char* sql)
    {
        // A null database is not handed to SQLite; the statement stays null, which callers test
        // through get().
        if (database && sqlite3_prepare_v2(database, sql, -1, &mStatement, nullptr) != SQLITE_OK)
            mStatement = nullptr;
    }
    // Finalising a null statement does nothing, so a failed prepare needs no case of its own.
    ~Statement() { sqlite3_finalize(mStatement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return mStatement; }

private:
    sqlite3_stmt* mStatement = nullptr;
};

} // namespace

std::string StatisticsStore::defaultPath()
{
    const std::string documents = documentsDirectory();
    return documents.empty() ? std::string() : appendPathComponent(documents, mscFileName);
}

StatisticsStore::StatisticsStore(std::string path) : mPath(std::move(path))
{
    if (mPath.empty()) {
        mLastError = "no path for the statistics store";
        return;
    }
    std::error_code ignored;
    const std::filesystem::path folder = std::filesystem::path(mPath).parent_path();
    // A bare file name has no parent folder to make. A failure to make one is not reported here,
    // because the open below then fails and gives its own errno.
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
    // Made (or narrowed) to its owner before SQLite opens it: SQLite gives its journal the file's mode.
    const int fd = ::open(mPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // O_NOFOLLOW also makes the open fail when the path's last component is a symbolic link.
    if (fd < 0) {
        mLastError = mPath + ": " + std::strerror(errno);
        return;
    }
    // The mode passed to open counts only for a new file; fchmod narrows an existing one too.
    const bool narrowed = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!narrowed) {
        mLastError = mPath + ": cannot make it private to its owner";
        return;
    }
    // SQLITE_OPEN_CREATE is not needed: the file exists by now, and SQLite takes an empty file as
    // an empty database.
    if (sqlite3_open_v2(mPath.c_str(), &mDatabase, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        // The message is read from the handle, so it is taken before the handle is closed. SQLite
        // can hand one back even when opening fails, and it must be closed all the same.
        fail("cannot open");
        sqlite3_close(mDatabase);
        mDatabase = nullptr;
        return;
    }
    // A lock held by another connection is waited for, up to 2000 ms, before a statement fails as
    // busy.
    sqlite3_busy_timeout(mDatabase, 2000);
    if (!exec("CREATE TABLE IF NOT EXISTS ZQRLog(rowid INTEGER PRIMARY KEY, data TEXT)")) {
        sqlite3_close(mDatabase);
        mDatabase = nullptr;
    }
}

StatisticsStore::~StatisticsStore()
{
    sqlite3_close(mDatabase);
}

bool StatisticsStore::isOpen() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mDatabase != nullptr;
}

std::string StatisticsStore::getLastError() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return mLastError;
}

std::optional<std::int64_t> StatisticsStore::insert(const std::string& data)
{
    std::lock_guard<std::mutex> lock(mMutex);
    Statement statement(mDatabase, "INSERT INTO ZQRLog(data) VALUES(?1)");
    if (!statement.get()) {
        fail("cannot store a record");
        return std::nullopt;
    }
    sqlite3_bind_text(statement.get(), 1, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) {
        fail("cannot store a record");
        return std::nullopt;
    }
    // The mutex is still held, so no other insert on this connection can come between the step and
    // this call.
    return sqlite3_last_insert_rowid(mDatabase);
}

std::vector<StatisticsStore::Row> StatisticsStore::fetchAll() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<Row> rows;
    Statement statement(mDatabase, "SELECT rowid, data FROM ZQRLog ORDER BY rowid");
    if (!statement.get())
        return rows;
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        Row row;
        row.mId = sqlite3_column_int64(statement.get(), 0);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1));
        // A NULL column leaves mData empty. The length is asked after the text, because fetching
        // the text may convert the value and settles its size in bytes.
        if (text)
            row.mData.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(statement.get(), 1)));
        rows.push_back(std::move(row));
    }
    return rows;
}

int StatisticsStore::remove(const std::vector<std::int64_t>& ids)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // Tested before the empty list, so a store that is not open answers -1 even when there is
    // nothing to delete.
    if (!mDatabase)
        return -1;
    if (ids.empty())
        return 0;
    // IMMEDIATE takes the write lock at once, so a busy database shows here and not halfway
    // through the ids.
    if (!exec("BEGIN IMMEDIATE"))
        return -1;
    Statement statement(mDatabase, "DELETE FROM ZQRLog WHERE rowid = ?1");
    int removed = 0;
    bool failed = !statement.get();
    for (std::size_t index = 0; !failed && index < ids.size(); ++index) {
        sqlite3_bind_int64(statement.get(), 1, ids[index]);
        failed = sqlite3_step(statement.get()) != SQLITE_DONE;
        // An id that matches no row adds 0: ids {3, 3, 9} with only row 3 stored give 1.
        removed += sqlite3_changes(mDatabase);
        sqlite3_reset(statement.get());
    }
    if (failed) {
        // The message is taken before ROLLBACK, whose own result would replace it.
        fail("cannot delete records");
        exec("ROLLBACK");
        return -1;
    }
    if (exec("COMMIT"))
        return removed;
    // A COMMIT that fails as busy leaves the transaction open, and the next BEGIN would then fail.
    exec("ROLLBACK");
    return -1;
}

std::int64_t StatisticsStore::count() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    Statement statement(mDatabase, "SELECT count(*) FROM ZQRLog");
    if (!statement.get() || sqlite3_step(statement.get()) != SQLITE_ROW)
        return 0;
    return sqlite3_column_int64(statement.get(), 0);
}

bool StatisticsStore::exec(const char* sql)
{
    if (sqlite3_exec(mDatabase, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    fail(sql);
    return false;
}

// Call it before another SQLite call can replace the connection's message. The text reads like
// "<path>: BEGIN IMMEDIATE: database is locked".
void StatisticsStore::fail(const std::string& what)
{
    mLastError = mPath + ": " + what + ": " + (mDatabase ? sqlite3_errmsg(mDatabase) : "no database");
}

} // namespace platform
