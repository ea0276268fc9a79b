#pragma once

#include "SqlImage.h"

#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A map database for one test: a file written from SQL text by SQLite itself, then opened through the
// engine's wrapper, read-write so that a query that managed to smuggle in a write would change the file.
class MapTestDatabase
{
public:
    explicit MapTestDatabase(const std::string& sql)
    {
        const std::string path = mDir.file("map.db");
        // Without file syncs: a fixture needs no durability.
        writeSqlDatabase(path, "PRAGMA synchronous=OFF; BEGIN;" + sql + "COMMIT;");
        EXPECT_TRUE(mDatabase.open(path, QxSQLiteDatabase::eReadWrite)) << mDatabase.getErrorMessage();
    }

    QxSQLiteDatabase& database() { return mDatabase; }
    QxSQLiteDatabase* operator->() { return &mDatabase; }

    // The first column of the first row of `sql` as text ("" without a row).
    std::string scalar(const std::string& sql)
    {
        std::unique_ptr<QxStatement> statement(mDatabase.prepare(sql));
        std::string value;
        if (statement && statement->step())
            statement->getText(0, value, "");
        return value;
    }

private:
    TempDir mDir;
    QxSQLiteDatabase mDatabase;
};
