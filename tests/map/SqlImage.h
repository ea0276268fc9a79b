#pragma once

#include "buffers/QxDataBuffer.h"
#include "foundation/QxRefPtr.h"
#include "support/SqlDatabase.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

// Database files and images written by SQLite itself from SQL text, independently of the engine's wrappers.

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
