/*
 * Finds datasets and their height ranges with SQL prepared once in the constructor. Name lookups
 * run that query on each call, while height lookups scan a list that load fills on first use by
 * passing each name in `datasets` through getDataset. The last height answered and its dataset are
 * kept, so asking for the same height again skips the scan.
 */
#include "mapdata/QxDatasetDAO.h"

#include "foundation/QxPosition.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"

namespace {

constexpr double mscNoHeight = -99999.0;

} // namespace

QxDatasetDAO::QxDatasetDAO(QxSQLiteDatabase* database) : mDatabase(database)
{
    if (!mDatabase)
        return;
    // `datasets` comes first in the joined row, so ID and name are the dataset's.
    mByName.reset(mDatabase->prepare(
        "SELECT * FROM datasets JOIN floors ON datasets.ID=floors.datasetID WHERE datasets.name=?;"));
    // Without the query the columns stay -1 and getDataset answers false at once, so load collects
    // nothing.
    if (!mByName)
        return;
    mIDColumn = mByName->getColumnIndex("ID");
    mNameColumn = mByName->getColumnIndex("name");
    mZMinColumn = mByName->getColumnIndex("zmin");
    mZMaxColumn = mByName->getColumnIndex("zmax");
}

QxDatasetDAO::~QxDatasetDAO() = default;

bool QxDatasetDAO::getDataset(const std::string& name, Dataset& out)
{
    if (!mByName)
        return false;
    // SQLite refuses new bindings on a statement that was stepped and not reset, and a lookup
    // without a row returns below in that state.
    mByName->reset();
    if (!mByName->bindText(1, name) || !mByName->step())
        return false;
    mByName->getUInt(mIDColumn, out.mID, 0);
    mByName->getText(mNameColumn, out.mName, std::string());
    mByName->getFloat(mZMinColumn, out.mZMin, 0.0f);
    mByName->getFloat(mZMaxColumn, out.mZMax, 0.0f);
    mByName->reset();
    return true;
}

uint32_t QxDatasetDAO::getDatasetCount()
{
    if (!mDatabase)
        return 0;
    std::unique_ptr<QxStatement> count(mDatabase->prepare("SELECT COUNT(DISTINCT ID) AS NumOfRows FROM datasets"));
    uint32_t result = 0;
    if (count && count->step())
        count->getUInt(0, result, 0);
    return result;
}

void QxDatasetDAO::load()
{
    if (mLoaded)
        return;
    mLoaded = true;
    mLastHeight = mscNoHeight;
    if (!mDatabase)
        return;
    std::unique_ptr<QxStatement> all(mDatabase->prepare("SELECT * FROM datasets"));
    if (!all)
        return;
    const int nameColumn = all->getColumnIndex("name");
    while (all->step()) {
        std::string name;
        all->getText(nameColumn, name, std::string());
        Dataset dataset;
        // The names come from a statement of their own, so getDataset can reset and rebind mByName
        // inside this loop.
        if (getDataset(name, dataset))
            mDatasets.push_back(std::move(dataset));
    }
    if (!mDatasets.empty()) {
        mLastHit = mDatasets.front();
        mHasLastHit = true;
    }
}

bool QxDatasetDAO::getDatasetForPosition(const QxEngine::QxPosition& position, Dataset& out)
{
    load();
    const double z = position.mZOrAltitude;
    if (mHasLastHit && z == mLastHeight) {
        out = mLastHit;
        return true;
    }
    for (const Dataset& dataset : mDatasets) {
        // With ranges 0 to 10 and 5 to 20 in that order, z = 7 gives the first and z = 10 the
        // second, as bounds lie outside.
        if (double(dataset.mZMin) < z && z < double(dataset.mZMax)) {
            out = dataset;
            mLastHit = dataset;
            mHasLastHit = true;
            mLastHeight = z;
            return true;
        }
    }
    return false;
}

bool QxDatasetDAO::getHeightRange(const std::string& name, float& zmin, float& zmax)
{
    Dataset dataset;
    if (!getDataset(name, dataset))
        return false;
    zmin = dataset.mZMin;
    zmax = dataset.mZMax;
    return true;
}
