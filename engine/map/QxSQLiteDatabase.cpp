#include "map/QxSQLiteDatabase.h"

#include "foundation/QxDataBuffer.h"
#include "map/QxMemoryVfs.h"
#include "map/QxStatement.h"

#include <sqlite3.h>

#include <atomic>
#include <cassert>
#include <cstdlib>
#include <cstring>

namespace {

int openFlags(int mode)
{
    return mode == QxSQLiteDatabase::eReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
}

// Each image is handed to the in-memory file system under a name of its own, so that two opens on two
// threads can never take each other's image.
std::string nextImageName()
{
    static std::atomic<unsigned> counter{0};
    return "buffer-" + std::to_string(counter.fetch_add(1) + 1);
}

} // namespace

QxSQLiteDatabase::QxSQLiteDatabase() = default;

QxSQLiteDatabase::~QxSQLiteDatabase()
{
    close();
    mSourceBuffer = nullptr;
}

bool QxSQLiteDatabase::open(const std::string& path, int mode)
{
    close();
    mClosedMessage.clear();
    const bool readOnly = mode != eReadWrite;
    mLastResult = sqlite3_open_v2(path.c_str(), &mConnection, openFlags(mode), nullptr);
    if (mLastResult != SQLITE_OK)
        return failOpen(mLastResult);
    return !readOnly || harden();
}

bool QxSQLiteDatabase::openFromBuffer(QxDataBuffer* buffer, int mode)
{
    if (!buffer || !buffer->getData() || buffer->getSize() == 0)
        return false;
    close();
    mClosedMessage.clear();
    const bool readOnly = mode != eReadWrite;
    auto* mem = static_cast<spmembuffer*>(std::calloc(1, sizeof(spmembuffer)));
    mMemoryDatabase = static_cast<spmemvfs_db*>(std::calloc(1, sizeof(spmemvfs_db)));
    mSourceBuffer = buffer;
    mBorrowsImage = readOnly;
    char* bytes = reinterpret_cast<char*>(buffer->getData());
    if (mem && !readOnly) {
        // SQLite writes into its image and grows it: a writable connection gets a copy of its own.
        bytes = static_cast<char*>(std::malloc(buffer->getSize()));
        if (bytes)
            std::memcpy(bytes, buffer->getData(), buffer->getSize());
    }
    if (!mem || !mMemoryDatabase || !bytes) {
        if (mem && !readOnly)
            std::free(bytes);
        std::free(mem);
        std::free(mMemoryDatabase);
        mMemoryDatabase = nullptr;
        mLastResult = SQLITE_NOMEM;
        mClosedMessage = sqlite3_errstr(SQLITE_NOMEM);
        return false;
    }
    mem->data = bytes;
    mem->used = buffer->getSize();
    mem->total = buffer->getSize();
    mLastResult = spmemvfs_open_db(mMemoryDatabase, nextImageName().c_str(), openFlags(mode), mem);
    mConnection = mMemoryDatabase->handle;
    if (mLastResult != SQLITE_OK)
        return failOpen(mLastResult);
    return !readOnly || harden();
}

bool QxSQLiteDatabase::harden()
{
    // Defensive mode and an untrusted schema keep a crafted database from changing itself or calling
    // functions with side effects; its views and triggers do not run at all (the readers query tables, and a
    // view can make a plain "SELECT * FROM t" work without end); memory mapping would expose the process to
    // a file changed under it; the cell size check catches damaged pages as they are read.
    sqlite3_db_config(mConnection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(mConnection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(mConnection, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(mConnection, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    int code =
        sqlite3_exec(mConnection, "PRAGMA mmap_size=0; PRAGMA cell_size_check=ON;", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        return failOpen(code);
    // The whole image is checked before anything is read from it: a damaged one gives no partial data.
    sqlite3_stmt* check = nullptr;
    code = sqlite3_prepare_v2(mConnection, "PRAGMA quick_check(1);", -1, &check, nullptr);
    if (code != SQLITE_OK || !check) {
        sqlite3_finalize(check);
        return failOpen(code != SQLITE_OK ? code : SQLITE_ERROR);
    }
    code = sqlite3_step(check);
    std::string verdict;
    if (code == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        verdict = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(check);
    if (code != SQLITE_ROW)
        return failOpen(code);
    if (verdict != "ok") {
        close();
        mLastResult = SQLITE_CORRUPT;
        mClosedMessage = "the database failed its integrity check: " + verdict;
        return false;
    }
    return true;
}

bool QxSQLiteDatabase::failOpen(int code)
{
    // Without a connection (SQLite could not even allocate one) only the code's own text is left.
    mClosedMessage = mConnection && sqlite3_errcode(mConnection) != SQLITE_OK ? sqlite3_errmsg(mConnection)
                                                                              : sqlite3_errstr(code);
    close();
    mLastResult = code;
    return false;
}

QxStatement* QxSQLiteDatabase::prepare(const std::string& sql)
{
    if (!mConnection) {
        mLastResult = SQLITE_MISUSE;
        mClosedMessage = "the database is not open";
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    mLastResult = sqlite3_prepare_v2(mConnection, sql.c_str(), -1, &statement, nullptr);
    if (mLastResult != SQLITE_OK)
        return nullptr;
    // Text without a statement (empty, or a comment) prepares to nothing.
    if (!statement) {
        mLastResult = SQLITE_ERROR;
        return nullptr;
    }
    return new QxStatement(mConnection, statement);
}

std::string QxSQLiteDatabase::getErrorMessage() const
{
    return mConnection ? std::string(sqlite3_errmsg(mConnection)) : mClosedMessage;
}

int64_t QxSQLiteDatabase::getLastInsertRowId() const
{
    return mConnection ? sqlite3_last_insert_rowid(mConnection) : 0;
}

void QxSQLiteDatabase::close()
{
    if (mMemoryDatabase) {
        // The file system frees the image it holds; bytes read in place belong to the source buffer.
        if (mBorrowsImage && mMemoryDatabase->mem)
            *mMemoryDatabase->mem = spmembuffer{nullptr, 0, 0};
        const int result = spmemvfs_close_db(mMemoryDatabase);
        assert(result == SQLITE_OK && "every statement must be deleted before its database closes");
        (void)result;
        std::free(mMemoryDatabase);
        mMemoryDatabase = nullptr;
    } else if (mConnection) {
        const int result = sqlite3_close(mConnection);
        assert(result == SQLITE_OK && "every statement must be deleted before its database closes");
        (void)result;
    }
    mConnection = nullptr;
    mBorrowsImage = false;
}
