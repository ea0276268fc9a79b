#include "mapdata/QxSQLiteDatabase.h"

#include "buffers/QxDataBuffer.h"
#include "foundation/QxInputLimits.h"
#include "mapdata/QxMemoryVfs.h"
#include "mapdata/QxStatement.h"

#include <sqlite3.h>

#include <atomic>
#include <cassert>
#include <cctype>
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

// Whether a column default, as the schema pragmas give it (without its parentheses), is a value that needs no
// computing: a number, a quoted text, a blob literal, NULL, TRUE, FALSE or the current time or date.
bool isPlainDefault(const std::string& text)
{
    static const char* const scKeywords[] = {"NULL",         "TRUE",         "FALSE",
                                             "CURRENT_TIME", "CURRENT_DATE", "CURRENT_TIMESTAMP"};
    for (const char* keyword : scKeywords)
        if (sqlite3_stricmp(text.c_str(), keyword) == 0)
            return true;
    size_t at = 0;
    if (text.size() >= 3 && (text[0] == 'x' || text[0] == 'X') && text[1] == '\'') {
        for (at = 2; at + 1 < text.size(); ++at)
            if (!std::isxdigit(static_cast<unsigned char>(text[at])))
                return false;
        return text.back() == '\'';
    }
    if (!text.empty() && text[0] == '\'') {
        // Quotes inside are doubled; a lone one ends the text, which must end the default.
        for (at = 1; at < text.size(); ++at) {
            if (text[at] != '\'')
                continue;
            if (at + 1 < text.size() && text[at + 1] == '\'')
                ++at;
            else
                return at + 1 == text.size();
        }
        return false;
    }
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    const size_t first = at;
    while (at < text.size() &&
           (std::isalnum(static_cast<unsigned char>(text[at])) || text[at] == '.' ||
            ((text[at] == '-' || text[at] == '+') && (text[at - 1] == 'e' || text[at - 1] == 'E'))))
        ++at;
    return at > first && at == text.size() && std::isdigit(static_cast<unsigned char>(text[first]));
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
    // A value of hundreds of megabytes, or a schema of deep expressions or thousands of columns, costs time
    // and memory out of all proportion to what any map holds; the limits make them errors instead.
    const QxInputLimits limits = QxInputLimits::getCurrent();
    sqlite3_limit(mConnection, SQLITE_LIMIT_LENGTH, limits.mDatabaseValueBytes);
    sqlite3_limit(mConnection, SQLITE_LIMIT_EXPR_DEPTH, limits.mDatabaseExpressionDepth);
    sqlite3_limit(mConnection, SQLITE_LIMIT_COLUMN, limits.mDatabaseColumns);
    int code =
        sqlite3_exec(mConnection, "PRAGMA mmap_size=0; PRAGMA cell_size_check=ON;", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK)
        return failOpen(code);
    // Before the integrity check, which would compute every generated column of every row.
    if (const std::string refused = checkPlainTables(); !refused.empty()) {
        close();
        mLastResult = SQLITE_CORRUPT;
        mClosedMessage = refused;
        return false;
    }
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
    // The integrity check reads no value whole: one past the length limit would fail only the reader that
    // meets it, which would stop there as if the table ended. Every row of the plain tables is read once.
    for (const std::string& table : mPlainTables) {
        sqlite3_stmt* rows = nullptr;
        // A table the image lacks does not prepare, and is not read.
        if (sqlite3_prepare_v2(mConnection, ("SELECT * FROM \"" + table + "\";").c_str(), -1, &rows, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(rows);
            continue;
        }
        while ((code = sqlite3_step(rows)) == SQLITE_ROW) {
        }
        sqlite3_finalize(rows);
        if (code != SQLITE_DONE)
            return failOpen(code);
    }
    return true;
}

std::string QxSQLiteDatabase::checkPlainTables()
{
    for (const std::string& table : mPlainTables) {
        // The pragma reads the schema only. Hidden kind 0 is a stored column; 1 (a virtual table's hidden
        // column), 2 and 3 (generated columns) and any later kind are not.
        sqlite3_stmt* columns = nullptr;
        if (sqlite3_prepare_v2(mConnection, "SELECT name, hidden, dflt_value FROM pragma_table_xinfo(?1);", -1,
                               &columns, nullptr) != SQLITE_OK) {
            sqlite3_finalize(columns);
            return std::string("the schema cannot be read: ") + sqlite3_errmsg(mConnection);
        }
        sqlite3_bind_text(columns, 1, table.c_str(), int(table.size()), SQLITE_TRANSIENT);
        std::string refused;
        int step = SQLITE_ROW;
        while (refused.empty() && (step = sqlite3_step(columns)) == SQLITE_ROW) {
            const unsigned char* name = sqlite3_column_text(columns, 0);
            const std::string column = name ? reinterpret_cast<const char*>(name) : "";
            const int hidden = sqlite3_column_int(columns, 1);
            const unsigned char* fallback = sqlite3_column_text(columns, 2);
            if (hidden == 2 || hidden == 3)
                refused = "the column '" + column + "' of the table '" + table + "' is generated";
            else if (hidden != 0)
                refused = "the column '" + column + "' of the table '" + table + "' is of an unknown kind";
            else if (fallback && !isPlainDefault(reinterpret_cast<const char*>(fallback)))
                refused = "the column '" + column + "' of the table '" + table + "' has a computed default";
        }
        if (refused.empty() && step != SQLITE_DONE)
            refused = std::string("the schema cannot be read: ") + sqlite3_errmsg(mConnection);
        sqlite3_finalize(columns);
        if (!refused.empty())
            return refused;
    }
    return "";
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
