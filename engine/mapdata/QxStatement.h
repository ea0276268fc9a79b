#pragma once

#include <cstdint>
#include <map>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement, made by QxSQLiteDatabase::prepare and owned by its caller, who deletes it before
// the connection closes. Column numbers are 0-based, parameter numbers 1-based. The usual order: look the
// columns up by name once, then per query reset, bind, step while it gives rows, read each row's columns.
//
// Column getters share one rule: the value is read when the statement stands on a row (the last step gave
// one) and the column is one of its result columns; for text, also when there is text (SQL NULL has none).
// Otherwise the getter gives the default and false: a negative column (a name getColumnIndex did not find),
// a column past the last, a read before the first step, after reset or past the last row. Numeric getters
// therefore read SQL NULL as 0 and succeed, getText reports it as missing. Whether a read counts depends on
// this statement alone, never on what other statements of the connection did meanwhile (a nested query
// run to its end between two reads of this row does not spoil them). A column past the row's last stores
// SQLITE_RANGE as the last result; other reads leave it unchanged.
class QxStatement
{
public:
    QxStatement(const QxStatement&) = delete;
    QxStatement& operator=(const QxStatement&) = delete;
    // Finalizes the statement.
    virtual ~QxStatement();

    // True only when a row is ready (SQLITE_ROW); false at the end and on errors, with the code kept.
    virtual bool step();
    // True when the statement ran: a row (SQLITE_ROW) or the end (SQLITE_DONE).
    virtual bool execute();
    // Back to before the first row. Bindings stay as they were.
    virtual void reset();
    virtual int getLastResult() const { return mLastResult; }
    // The connection's current English message.
    virtual std::string getErrorMessage() const;

    // `out` takes the column's value, or `def` when the read does not count (see the class comment). Text
    // is taken up to its first NUL.
    virtual bool getText(int column, std::string& out, const std::string& def);
    virtual bool getDouble(int column, double& out, double def);
    // The double narrowed to float.
    virtual bool getFloat(int column, float& out, float def);
    virtual bool getInt(int column, int32_t& out, int32_t def);
    // As getInt (32 bits), for unsigned destinations.
    virtual bool getUInt(int column, uint32_t& out, uint32_t def);
    // The first result column named exactly `name` (case-sensitive; "t.col" is not a result column name),
    // or -1. Answers are cached for the statement's life, misses included.
    virtual int getColumnIndex(const std::string& name);

    // True exactly when SQLite accepts the binding. A failure keeps its code as the last result; a success
    // leaves the last result as it was.
    virtual bool bindInt(int parameter, int32_t value);
    virtual bool bindUInt(int parameter, uint32_t value);
    virtual bool bindDouble(int parameter, double value);
    // Binds the text up to its first NUL; SQLite keeps its own copy.
    virtual bool bindText(int parameter, const std::string& text);
    virtual bool bindNull(int parameter);

private:
    friend class QxSQLiteDatabase;
    // Takes ownership of the prepared handle; the connection is borrowed.
    QxStatement(sqlite3* connection, sqlite3_stmt* statement);

    bool keepBindResult(int code);
    // Whether the column can be read now (see the class comment); stores SQLITE_RANGE for a column past
    // the row's last.
    bool canRead(int column);

    int mLastResult = 0;
    sqlite3* mConnection;
    sqlite3_stmt* mStatement;
    std::map<std::string, int> mColumnIndexes;
};
