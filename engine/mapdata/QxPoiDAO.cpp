/*
 * Finds places in the map database by ID, by picked map shape, or all at once. The constructor
 * prepares the statements and looks up column positions for the two that read whole place rows.
 * The shape lookups only work out a place ID and pass it to getPoi, which fills the result. The
 * statements are shared by successive calls, so a lookup resets its statement before binding or
 * stepping it.
 */
#include "mapdata/QxPoiDAO.h"

#include "foundation/QxStringToolbox.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

// Read as a stream extraction reads an integer: leading white space skipped, 0 when no number starts the
// text. Clamped well inside the range so that three times a triangle number cannot overflow.
long long toInteger(const std::string& text)
{
    // Three times 2^60 is about 3.5e18, below the 9.2e18 that a long long can hold.
    constexpr long long mscLimit = 1LL << 60;
    long long value = 0;
    // A number too large for the type is stored as the nearest limit of long long, which the clamp
    // then cuts down; "12abc" gives 12.
    std::istringstream(text) >> value;
    return std::clamp(value, -mscLimit, mscLimit);
}

} // namespace

QxPoiDAO::QxPoiDAO(QxSQLiteDatabase* database)
{
    if (!database)
        return;
    mByID.reset(database->prepare("SELECT * FROM pois WHERE poiID=?;"));
    if (mByID)
        mByIDColumns = findColumns(*mByID);
    // The join skips shapes whose place has no row in `pois`. The explicit COLLATE takes
    // precedence over a collation declared for the column.
    mByReference.reset(database->prepare("SELECT p.poiID AS poiID FROM mapShapes m, pois p "
                                         "WHERE m.spatialReference = ?1 COLLATE BINARY AND p.poiID = m.poiID;"));
    // The stored references that start with the picked prefix, compared byte for byte (LIKE would ignore
    // case and read "_" and "%" in a layer name as wildcards). The parts are compared again after reading.
    mByPrefix.reset(database->prepare("SELECT poiID, spatialReference FROM mapShapes "
                                      "WHERE substr(spatialReference, 1, length(?1)) = ?1 COLLATE BINARY;"));
    mAll.reset(database->prepare("SELECT * FROM pois"));
    if (mAll)
        mAllColumns = findColumns(*mAll);
}

// Defined here because the header only forward-declares QxStatement, and the unique_ptr members
// need the complete type to delete it.
QxPoiDAO::~QxPoiDAO() = default;

QxPoiDAO::Columns QxPoiDAO::findColumns(QxStatement& statement)
{
    Columns columns;
    columns.mPoiID = statement.getColumnIndex("poiID");
    columns.mFloorID = statement.getColumnIndex("floorID");
    columns.mType = statement.getColumnIndex("type");
    columns.mName = statement.getColumnIndex("name");
    columns.mUrl = statement.getColumnIndex("url");
    return columns;
}

void QxPoiDAO::readRow(QxStatement& statement, const Columns& columns, Poi& out)
{
    // The place ID is left to the callers: getPois needs it as the map key before it has an entry
    // to fill.
    statement.getUInt(columns.mFloorID, out.mFloorID, 0);
    statement.getInt(columns.mType, out.mType, 0);
    statement.getText(columns.mName, out.mName, std::string());
    statement.getText(columns.mUrl, out.mUrl, std::string());
}

bool QxPoiDAO::getPoi(const std::string& poiID, Poi& out)
{
    if (!mByID)
        return false;
    mByID->reset();
    if (!mByID->bindText(1, poiID) || !mByID->step())
        return false;
    // `out` is written only from here on, once a row is known to exist.
    mByID->getText(mByIDColumns.mPoiID, out.mPoiID, std::string());
    readRow(*mByID, mByIDColumns, out);
    mByID->reset();
    return true;
}

bool QxPoiDAO::getPoiForSpatialReference(const std::string& reference, Poi& out)
{
    const std::vector<std::string> parts = QxStringToolbox::split(reference, "/");
    // The whole text is passed on unchanged, so "a//b/c" counts as three parts but matches only a
    // stored "a//b/c". The triangle case below rebuilds its prefix with single separators.
    if (parts.size() == 3)
        return findWholeShape(reference, out);
    if (parts.size() == 4)
        return findTriangle(parts[0] + "/" + parts[1] + "/" + parts[2], parts[3], out);
    return false;
}

bool QxPoiDAO::findWholeShape(const std::string& reference, Poi& out)
{
    if (!mByReference)
        return false;
    mByReference->reset();
    if (!mByReference->bindText(1, reference) || !mByReference->step())
        return false;
    // The ID is copied out before the reset ends the current row.
    std::string poiID;
    mByReference->getText(mByReference->getColumnIndex("poiID"), poiID, std::string());
    mByReference->reset();
    return !poiID.empty() && getPoi(poiID, out);
}

bool QxPoiDAO::findTriangle(const std::string& prefix, const std::string& triangle, Poi& out)
{
    if (!mByPrefix)
        return false;
    const std::vector<std::string> prefixParts = QxStringToolbox::split(prefix, "/");
    // With triangle "5" this is 15, so a stored range "12-17" matches and "16-20" does not.
    const long long scaled = 3 * toInteger(triangle);
    const int poiIDColumn = mByPrefix->getColumnIndex("poiID");
    const int referenceColumn = mByPrefix->getColumnIndex("spatialReference");
    mByPrefix->reset();
    if (!mByPrefix->bindText(1, prefix))
        return false;
    bool found = false;
    while (!found && mByPrefix->step()) {
        std::string poiID;
        mByPrefix->getText(poiIDColumn, poiID, std::string());
        if (poiID.empty())
            continue;
        std::string stored;
        mByPrefix->getText(referenceColumn, stored, std::string());
        const std::vector<std::string> parts = QxStringToolbox::split(stored, "/");
        bool matches = false;
        // A stored whole shape covers all its triangles. For a range, the parts are compared one
        // by one because the SQL prefix test also lets "a/b/c1/0-9" through for "a/b/c". The size
        // test guarantees that `parts` has enough elements for std::equal.
        if (parts.size() == 3) {
            matches = stored == prefix;
        } else if (parts.size() == 4 && std::equal(prefixParts.begin(), prefixParts.end(), parts.begin())) {
            const std::vector<std::string> range = QxStringToolbox::split(parts[3], "-");
            matches = range.size() >= 2 && toInteger(range[0]) <= scaled && scaled <= toInteger(range[1]);
        }
        // getPoi steps a different statement, so this loop keeps its position. A matching shape
        // whose place has no row does not end the search.
        found = matches && getPoi(poiID, out);
    }
    mByPrefix->reset();
    return found;
}

bool QxPoiDAO::getPois(std::map<std::string, Poi>& out)
{
    if (!mAll)
        return false;
    mAll->reset();
    bool any = false;
    while (mAll->step()) {
        std::string poiID;
        mAll->getText(mAllColumns.mPoiID, poiID, std::string());
        Poi& poi = out[poiID];
        poi.mPoiID = poiID;
        readRow(*mAll, mAllColumns, poi);
        any = true;
    }
    mAll->reset();
    return any;
}
