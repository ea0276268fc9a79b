#pragma once

#include <cstdint>
#include <map>
#include <string>

class QxSQLiteDatabase;

// The rows of the map database's `tableVersions`: each table's version by name. A later row of a name
// replaces an earlier one. Empty when the table cannot be queried: every table then counts as version 0,
// which is also the version of a table without a row.
std::map<std::string, uint32_t> qxReadTableVersions(QxSQLiteDatabase& database);
