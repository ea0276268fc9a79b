/*
 * Collects the rows of tableVersions into a map from name to version, with an empty map when the
 * query cannot be prepared.
 */
#include "mapdata/QxTableVersions.h"

#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"

#include <memory>

std::map<std::string, uint32_t> qxReadTableVersions(QxSQLiteDatabase& database)
{
    std::map<std::string, uint32_t> versions;
    std::unique_ptr<QxStatement> statement(database.prepare("SELECT * FROM tableVersions;"));
    if (!statement)
        return versions;
    // A missing column gives -1, which the getters answer with their defaults: version 0, or the
    // empty name.
    const int nameColumn = statement->getColumnIndex("tableName");
    const int versionColumn = statement->getColumnIndex("version");
    while (statement->step()) {
        uint32_t version = 0;
        std::string name;
        statement->getUInt(versionColumn, version, 0);
        statement->getText(nameColumn, name, std::string());
        versions[name] = version;
    }
    return versions;
}
