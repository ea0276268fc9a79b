/*
 * Wraps one SQLite prepared statement: it steps through rows, reads the current row's columns and
 * binds parameters. The value getters all go through canRead, which asks SQLite whether the
 * statement stands on a row, and the binds all go through keepBindResult, so the default-value
 * rule and the result-code rule each live in one place. Step, execute and reset overwrite the last
 * result, while binds and reads change it only on certain failures.
 */
#include "mapdata/QxStatement.h"

#include <sqlite3.h>

#include <cassert>

QxStatement::QxStatement(sqlite3* connection, sqlite3_stmt* statement)
    : mConnection(connection), mStatement(statement)
{
    assert(connection && statement);
}

QxStatement::~QxStatement()
{
    sqlite3_finalize(mStatement);
}

bool QxStatement::step()
{
    mLastResult = sqlite3_step(mStatement);
    return mLastResult == SQLITE_ROW;
}

bool QxStatement::execute()
{
    mLastResult = sqlite3_step(mStatement);
    return mLastResult == SQLITE_ROW || mLastResult == SQLITE_DONE;
}

void QxStatement::reset()
{
    // After a failed step, sqlite3_reset returns that step's error again, so the last result can
    // still be an error although the reset itself worked.
    mLastResult = sqlite3_reset(mStatement);
}

std::string QxStatement::getErrorMessage() const
{
    return sqlite3_errmsg(mConnection);
}

bool QxStatement::canRead(int column)
{
    // Tested before the row, so a name that getColumnIndex missed (-1) gives the default without
    // storing SQLITE_RANGE.
    if (column < 0)
        return false;
    // 0 unless the last step stopped on a row.
    const int columns = sqlite3_data_count(mStatement);
    if (columns == 0)
        return false;
    if (column >= columns) {
        mLastResult = SQLITE_RANGE;
        return false;
    }
    return true;
}

bool QxStatement::getText(int column, std::string& out, const std::string& def)
{
    const unsigned char* text = canRead(column) ? sqlite3_column_text(mStatement, column) : nullptr;
    if (!text) {
        out = def;
        return false;
    }
    // The text belongs to SQLite and is valid only until the next step, reset or finalize, hence
    // the copy.
    out = reinterpret_cast<const char*>(text);
    return true;
}

bool QxStatement::getDouble(int column, double& out, double def)
{
    const bool read = canRead(column);
    out = read ? sqlite3_column_double(mStatement, column) : def;
    return read;
}

bool QxStatement::getFloat(int column, float& out, float def)
{
    const bool read = canRead(column);
    out = read ? static_cast<float>(sqlite3_column_double(mStatement, column)) : def;
    return read;
}

bool QxStatement::getInt(int column, int32_t& out, int32_t def)
{
    const bool read = canRead(column);
    // Only the low 32 bits are kept: a stored 4294967297 reads as 1.
    out = read ? sqlite3_column_int(mStatement, column) : def;
    return read;
}

bool QxStatement::getUInt(int column, uint32_t& out, uint32_t def)
{
    const bool read = canRead(column);
    // The low 32 bits, so that what bindUInt stored reads back unchanged.
    out = read ? static_cast<uint32_t>(sqlite3_column_int64(mStatement, column)) : def;
    return read;
}

int QxStatement::getColumnIndex(const std::string& name)
{
    auto cached = mColumnIndexes.find(name);
    if (cached != mColumnIndexes.end())
        return cached->second;
    int index = -1;
    const int count = sqlite3_column_count(mStatement);
    for (int column = 0; column < count; ++column) {
        const char* columnName = sqlite3_column_name(mStatement, column);
        if (columnName && name == columnName) {
            // When a join gives two columns the same name, the leftmost one wins.
            index = column;
            break;
        }
    }
    mColumnIndexes.emplace(name, index);
    return index;
}

bool QxStatement::keepBindResult(int code)
{
    if (code != SQLITE_OK)
        mLastResult = code;
    return code == SQLITE_OK;
}

bool QxStatement::bindInt(int parameter, int32_t value)
{
    return keepBindResult(sqlite3_bind_int(mStatement, parameter, value));
}

bool QxStatement::bindUInt(int parameter, uint32_t value)
{
    // As a 64-bit integer: values above 2^31 compare equal to the same number stored in the database.
    return keepBindResult(sqlite3_bind_int64(mStatement, parameter, value));
}

bool QxStatement::bindDouble(int parameter, double value)
{
    return keepBindResult(sqlite3_bind_double(mStatement, parameter, value));
}

bool QxStatement::bindText(int parameter, const std::string& text)
{
    // The caller's string may be gone before the step runs, so SQLite must copy it now
    // (SQLITE_TRANSIENT).
    return keepBindResult(sqlite3_bind_text(mStatement, parameter, text.c_str(), -1, SQLITE_TRANSIENT));
}

bool QxStatement::bindNull(int parameter)
{
    return keepBindResult(sqlite3_bind_null(mStatement, parameter));
}
