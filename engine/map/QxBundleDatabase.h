#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QxConfig;
class QxFloorDAO;
class QxSQLiteDatabase;

namespace QxEngine {
class QxViewer;
}

// The map bundle's SQLite database for the configuration the viewer has just set up: the application makes
// it when the configuration has loaded and deletes it when the configuration unloads. Making it does the
// work: the configuration's first "resources/databases/database" element names the database ("@resource"),
// which is read whole into memory through the engine's resource loading, opened read-only in place, checked
// and its table versions read. The map databases, routing and navigation then share its connection and its
// one floors reader. Main thread only.
//
// The resource is a path under the configuration's resource path 0 and must stay there, as every resource
// the configuration names: absolute paths and URLs, and ".." pieces that climb out, are refused (a bundle
// served over HTTP still reads its database over HTTP, through its relative path). A database that is named
// but refused, unreadable or damaged leaves no database, and the viewer's load failures say which and why;
// a configuration without a database element or attribute has no database and no failure. A database that
// opens but has no floors table of version 1 stays open, and is reported as a failure all the same.
class QxBundleDatabase
{
public:
    // Opens the configured database of the viewer (null: none).
    explicit QxBundleDatabase(QxEngine::QxViewer* viewer);
    QxBundleDatabase(const QxBundleDatabase&) = delete;
    QxBundleDatabase& operator=(const QxBundleDatabase&) = delete;
    ~QxBundleDatabase();

    // Closes, then opens the database the viewer's configuration names. Success shows in getDatabase.
    void open(QxEngine::QxViewer* viewer);
    // Null when no database is open. Borrowed: valid until close.
    QxSQLiteDatabase* getDatabase() const { return mDatabase.get(); }
    // The resolved path the database was read from, for messages; "" when none is open.
    const std::string& getLocation() const { return mLocation; }
    // The version the table `tableVersions` gives the table; 0 for a table without a row, and for every
    // table when there is no such table or no database.
    int32_t getTableVersion(const std::string& tableName) const;
    // The shared reader of the table `floors`, made on first demand; null without a database or when the
    // floors table is not of version 1 (logged once per open). Borrowed: valid until close.
    QxFloorDAO* getFloorDAO();
    // Back to no database: the floors reader and the connection go, and the image with them.
    void close();

    // The database element of `config` as open() reads it: false when the configuration names no database;
    // otherwise its resource name and the location it resolves to inside the bundle ("" when it does not).
    static bool findDatabase(const QxConfig& config, std::string& resource, std::string& location);
    // Why a database image of `bytes` is not read ("its N bytes are more than ..."); "" within the limit.
    static std::string whyTooLarge(uint64_t bytes);
    // The size of a database at a local path, before it is read; false for any other kind of path or a file
    // that cannot be measured (the image is then measured once read).
    static bool measureLocalFile(const std::string& location, uint64_t& bytes);
    // The tables the map, routing and navigation readers query, held to the plain-table checks on opening.
    static const std::vector<std::string>& readTables();

private:
    void readTableVersions();

    std::unique_ptr<QxSQLiteDatabase> mDatabase;
    std::string mLocation;
    std::unique_ptr<QxFloorDAO> mFloorDAO;
    bool mVersionsRead = false;
    bool mNoFloorsLogged = false;
    std::map<std::string, uint32_t> mTableVersions;
};
