#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

class QxSQLiteDatabase;
class QxStatement;

// The floors of the map database (table `floors`: ID, name, zmin, zmax), read once on first use into memory
// and answered from there. One reader is shared through the bundle database; the map databases, routing and
// navigation borrow it. Main thread only. The database must outlive the reader.
//
// Duplicate rows: the last row of an ID replaces the floor, and the last row of a name decides the ID
// found under that name. Floors are kept by ascending ID, which decides the floor answered for the
// engine's "no height" and, when floor ranges overlap, the floor answered for a height.
class QxFloorDAO
{
public:
    struct Floor
    {
        int32_t mID = 0;
        std::string mName;
        float mZMin = 0.0f;
        float mZMax = 0.0f;

        // Strictly between the two heights: a floor does not contain its own bounds.
        bool contains(double z) const { return double(mZMin) < z && z < double(mZMax); }
    };

    // The engine's "no height": getFloorForHeight answers it with the first floor.
    static constexpr double mscNoHeight = -99999.0;

    // Prepares the floors query; a null database, or one without a usable `floors` table, makes a reader
    // that finds no floor.
    explicit QxFloorDAO(QxSQLiteDatabase* database);
    QxFloorDAO(const QxFloorDAO&) = delete;
    QxFloorDAO& operator=(const QxFloorDAO&) = delete;
    ~QxFloorDAO();

    // Lookups answer false and leave their outputs as they were when nothing is found.
    bool getFloorByName(const std::string& name, Floor& out);
    bool getFloorByID(int32_t id, Floor& out);
    bool getFloorName(int32_t id, std::string& name);
    int32_t getFloorCount();
    // mscNoHeight gives the floor of lowest ID; any other height the floor of lowest ID that contains it.
    bool getFloorForHeight(double z, Floor& out);
    // Adds every floor ID; true.
    bool getFloorIDs(std::set<int32_t>& ids);
    // Adds the ID of every floor that contains z; true when at least one does.
    bool getFloorIDsForHeight(double z, std::set<int32_t>& ids);
    // zmin and zmax are written only when the floor is found.
    bool getHeightRangeByName(const std::string& name, float& zmin, float& zmax);
    bool getHeightRangeByID(int32_t id, float& zmin, float& zmax);

    // Reads the table again, not from memory, into `out` (IDs read as unsigned): a row's floor replaces the
    // entry of its ID, other entries stay.
    void readFloors(std::map<uint32_t, Floor>& out);

private:
    void load();
    void readRow(Floor& floor);

    std::unique_ptr<QxStatement> mStatement;
    int mIDColumn = -1;
    int mNameColumn = -1;
    int mZMinColumn = -1;
    int mZMaxColumn = -1;
    bool mLoaded = false;
    std::map<int32_t, Floor> mFloorsByID;
    std::map<std::string, int32_t> mIDsByName;
};
