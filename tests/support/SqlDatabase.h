#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

// Runs the SQL on the database file at `path`, made when missing; false (and a test failure) when SQLite refuses
// it.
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
