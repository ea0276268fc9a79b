#pragma once

#include "foundation/QxRefPtr.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
struct spmemvfs_db;
class QxDataBuffer;
class QxStatement;

// One SQLite connection, to a database file or to a database image held in memory. Every operation reports
// through its result (a boolean or null); the last SQLite result code of open, openFromBuffer and prepare
// stays readable through getLastResult and the message through getErrorMessage. Nothing is thrown, logged,
// locked or cached: a connection and its statements are used by one thread at a time.
//
// Read-only connections (any mode but eReadWrite) are hardened for files from outside: defensive mode on,
// no memory mapping, the schema's functions limited to harmless ones, its views and triggers disabled
// (a statement that reads a view fails to prepare), and the image must pass a quick integrity check before
// the open succeeds. An image that fails the check does not open (result
// SQLITE_CORRUPT or SQLITE_NOTADB, and a message saying why), so no partial data is ever read from it.
// Their values, expressions and tables are bounded by SQLite's limits from QxInputLimits (a value past its
// length fails to read with SQLITE_TOOBIG, a schema past the others fails to open); and the tables named
// by setPlainTables must hold stored columns only, with defaults that are plain values: a generated
// column or a computed default runs its expression on every read, the integrity check's included, so such
// a schema is refused (SQLITE_CORRUPT) before any row is read.
class QxSQLiteDatabase
{
public:
    // Open modes; any other value opens read-only too.
    enum Mode
    {
        eReadOnly = 0,
        eReadWrite = 1
    };

    QxSQLiteDatabase();
    QxSQLiteDatabase(const QxSQLiteDatabase&) = delete;
    QxSQLiteDatabase& operator=(const QxSQLiteDatabase&) = delete;
    // Closes, then releases the source buffer. Every statement must have been deleted before.
    virtual ~QxSQLiteDatabase();

    // The tables whose columns read-only opens check (see above); a table the image lacks is not checked.
    // Applies to later opens.
    void setPlainTables(const std::vector<std::string>& tables) { mPlainTables = tables; }

    // Opens an existing database file; a missing file fails in every mode (nothing is created). The object
    // must be closed. True when the result code is SQLITE_OK.
    virtual bool open(const std::string& path, int mode);
    // Opens the image held in `buffer` through the in-memory file system (which must be registered:
    // qxEngineStartUp does it). Read-only connections read the bytes in place, without a copy; a read-write
    // connection works on its own copy, so the buffer's bytes are never written or freed here. The object
    // keeps a reference on the buffer until it is destroyed or opened from another buffer. A null buffer or
    // one without data gives false and changes nothing, the last result code included. On any other failure
    // the object is closed again.
    virtual bool openFromBuffer(QxDataBuffer* buffer, int mode);
    // Prepares the whole text. A new statement that the caller owns and must delete before this object is
    // closed, or null (bad SQL, a missing table, a closed object) with the code kept here.
    virtual QxStatement* prepare(const std::string& sql);
    virtual int getLastResult() const { return mLastResult; }
    // The connection's current English message; while closed, the message of the last failed open.
    virtual std::string getErrorMessage() const;
    // 0 while closed.
    virtual int64_t getLastInsertRowId() const;

    // Safe on a closed object. The source buffer's bytes are never freed here: they belong to the buffer.
    void close();
    bool isOpen() const { return mConnection != nullptr; }

private:
    // Runs the hardening and the integrity check on a freshly opened read-only connection; false (with the
    // code and message kept) when the image must not be trusted.
    bool harden();
    // "" when every column of the plain tables is a stored column with a plain default; else why not.
    std::string checkPlainTables();
    // Keeps the code and the connection's message, then closes; always false.
    bool failOpen(int code);

    int mLastResult = 0;
    sqlite3* mConnection = nullptr;
    spmemvfs_db* mMemoryDatabase = nullptr;
    QxRefPtr<QxDataBuffer> mSourceBuffer;
    // Whether the in-memory database reads the source buffer's bytes in place (they are not ours to free).
    bool mBorrowsImage = false;
    // What getErrorMessage answers while closed.
    std::string mClosedMessage;
    std::vector<std::string> mPlainTables;
};
