/*
 * Reads floors with one prepared statement and serves them from two maps, one from ID to floor and
 * one from name to ID. Each lookup calls load first, directly or through another lookup, and after
 * the first call load returns at once. readFloors steps the same statement again and fills the
 * caller's map without touching the two kept here.
 */
#include "mapdata/QxFloorDAO.h"

#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"

QxFloorDAO::QxFloorDAO(QxSQLiteDatabase* database)
{
    if (database)
        mStatement.reset(database->prepare("SELECT * FROM floors;"));
    if (!mStatement)
        return;
    mIDColumn = mStatement->getColumnIndex("ID");
    mNameColumn = mStatement->getColumnIndex("name");
    mZMinColumn = mStatement->getColumnIndex("zmin");
    mZMaxColumn = mStatement->getColumnIndex("zmax");
}

QxFloorDAO::~QxFloorDAO() = default;

// Leaves the ID to the callers: load reads it as signed, readFloors as unsigned.
void QxFloorDAO::readRow(Floor& floor)
{
    mStatement->getText(mNameColumn, floor.mName, std::string());
    mStatement->getFloat(mZMinColumn, floor.mZMin, 0.0f);
    mStatement->getFloat(mZMaxColumn, floor.mZMax, 0.0f);
}

void QxFloorDAO::load()
{
    if (mLoaded)
        return;
    // Set before the statement is checked, so a reader without one answers from empty maps and
    // does not try again.
    mLoaded = true;
    if (!mStatement)
        return;
    mStatement->reset();
    while (mStatement->step()) {
        Floor floor;
        mStatement->getInt(mIDColumn, floor.mID, 0);
        readRow(floor);
        // The name is indexed first because the move on the next line takes the floor's text away.
        mIDsByName[floor.mName] = floor.mID;
        mFloorsByID[floor.mID] = std::move(floor);
    }
    // A finished statement holds no read transaction open on the shared connection.
    mStatement->reset();
}

bool QxFloorDAO::getFloorByName(const std::string& name, Floor& out)
{
    load();
    const auto found = mIDsByName.find(name);
    return found != mIDsByName.end() && getFloorByID(found->second, out);
}

bool QxFloorDAO::getFloorByID(int32_t id, Floor& out)
{
    load();
    const auto found = mFloorsByID.find(id);
    if (found == mFloorsByID.end())
        return false;
    out = found->second;
    return true;
}

bool QxFloorDAO::getFloorName(int32_t id, std::string& name)
{
    load();
    const auto found = mFloorsByID.find(id);
    if (found == mFloorsByID.end())
        return false;
    name = found->second.mName;
    return true;
}

int32_t QxFloorDAO::getFloorCount()
{
    load();
    return int32_t(mFloorsByID.size());
}

bool QxFloorDAO::getFloorForHeight(double z, Floor& out)
{
    load();
    for (const auto& [id, floor] : mFloorsByID) {
        // With floor 1 from 0 to 4 and floor 2 from 3 to 8, a height of 3.5 gives floor 1 and a
        // height of 4 gives floor 2.
        if (z == mscNoHeight || floor.contains(z)) {
            out = floor;
            return true;
        }
    }
    return false;
}

bool QxFloorDAO::getFloorIDs(std::set<int32_t>& ids)
{
    load();
    for (const auto& entry : mFloorsByID)
        ids.insert(entry.first);
    return true;
}

bool QxFloorDAO::getFloorIDsForHeight(double z, std::set<int32_t>& ids)
{
    load();
    bool found = false;
    for (const auto& [id, floor] : mFloorsByID) {
        // There is no case for mscNoHeight here: it is compared like any other height.
        if (floor.contains(z)) {
            ids.insert(id);
            found = true;
        }
    }
    return found;
}

bool QxFloorDAO::getHeightRangeByName(const std::string& name, float& zmin, float& zmax)
{
    Floor floor;
    if (!getFloorByName(name, floor))
        return false;
    zmin = floor.mZMin;
    zmax = floor.mZMax;
    return true;
}

bool QxFloorDAO::getHeightRangeByID(int32_t id, float& zmin, float& zmax)
{
    Floor floor;
    if (!getFloorByID(id, floor))
        return false;
    zmin = floor.mZMin;
    zmax = floor.mZMax;
    return true;
}

void QxFloorDAO::readFloors(std::map<uint32_t, Floor>& out)
{
    if (!mStatement)
        return;
    mStatement->reset();
    while (mStatement->step()) {
        uint32_t id = 0;
        mStatement->getUInt(mIDColumn, id, 0);
        // Makes the entry or reuses the one there; all four fields are then written over.
        Floor& floor = out[id];
        floor.mID = int32_t(id);
        readRow(floor);
    }
    mStatement->reset();
}
