#pragma once

#include "foundation/QxDataBuffer.h"
#include "foundation/QxRefPtr.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

// Database files and images written by SQLite itself from SQL text, independently of the engine's wrappers.

// Runs the SQL on a new database file at `path`; false (and a test failure) when SQLite refuses it.
inline bool writeSqlDatabase(const std::string& path, const std::string& sql)
{
    sqlite3* connection = nullptr;
    int code = sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    char* error = nullptr;
    // A fixture needs no durability: without syncs, many small statements write fast.
    if (code == SQLITE_OK)
        code = sqlite3_exec(connection, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY;", nullptr, nullptr,
                            &error);
    if (code == SQLITE_OK)
        code = sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(code, SQLITE_OK) << (error ? error : sqlite3_errstr(code)) << "\n" << sql;
    sqlite3_free(error);
    sqlite3_close(connection);
    return code == SQLITE_OK;
}

// The bytes of the database file the SQL makes.
inline std::string sqlImageBytes(const std::string& sql)
{
    TempDir dir;
    const std::string path = dir.file("image.db");
    return writeSqlDatabase(path, sql) ? readFile(path) : std::string();
}

// An owned copy of the bytes in a data buffer.
inline QxRefPtr<QxDataBuffer> dataBufferOf(const std::string& bytes)
{
    QxRefPtr<QxDataBuffer> buffer(new QxDataBuffer());
    buffer->copyData(bytes.data(), static_cast<unsigned>(bytes.size()));
    return buffer;
}

// The database image the SQL makes, in a data buffer.
inline QxRefPtr<QxDataBuffer> sqlImage(const std::string& sql)
{
    return dataBufferOf(sqlImageBytes(sql));
}
