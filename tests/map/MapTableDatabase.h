#pragma once

#include "map/SqlImage.h"

#include "mapdata/QxSQLiteDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

// A map database written from SQL text with SQLite itself (not by the venue builder, so that the readers and
// the writer cannot share a misunderstanding), in a folder of its own, then opened through the wrappers.
// Read-write opens let injection tests see whether anything could change the tables.
class MapTableDatabase
{
public:
    explicit MapTableDatabase(const std::string& sql, int mode = QxSQLiteDatabase::eReadOnly)
    {
        mPath = mDir.file("map.db");
        writeSqlDatabase(mPath, sql);
        EXPECT_TRUE(mDatabase.open(mPath, mode)) << mDatabase.getErrorMessage();
    }

    QxSQLiteDatabase* get() { return &mDatabase; }

    // Counted on a connection of its own: what the file holds, whatever the wrappers did.
    int rowCount(const std::string& table) const
    {
        sqlite3* connection = nullptr;
        sqlite3_open_v2(mPath.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        int count = -1;
        if (sqlite3_prepare_v2(connection, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(connection);
        return count;
    }

private:
    TempDir mDir;
    std::string mPath;
    QxSQLiteDatabase mDatabase;
};

// Place IDs and names that would change a query put into its text.
inline const char* const mscHostileTexts[] = {"1 OR 1=1", "x'); DROP TABLE pois;--", "x\" OR \"1\"=\"1", "%", "_"};
