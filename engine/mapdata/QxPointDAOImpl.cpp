/*
 * Reads the `points` table into a map keyed by point ID. The constructor prepares one query and
 * looks up its column positions, which getPoints reuses on each call.
 */
#include "mapdata/QxPointDAOImpl.h"

#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"

template <unsigned V> QxPointDAOImpl<V>::QxPointDAOImpl(QxSQLiteDatabase* database)
{
    if (database)
        mStatement.reset(database->prepare("SELECT * FROM points"));
    if (!mStatement)
        return;
    mIDColumn = mStatement->getColumnIndex("ID");
    mPoiIDColumn = mStatement->getColumnIndex("poiID");
    mXColumn = mStatement->getColumnIndex("x");
    mYColumn = mStatement->getColumnIndex("y");
    mHeightColumn = mStatement->getColumnIndex("height");
    mHeadingColumn = mStatement->getColumnIndex("headingInDegrees");
}

template <unsigned V> QxPointDAOImpl<V>::~QxPointDAOImpl() = default;

template <unsigned V>
bool QxPointDAOImpl<V>::getPoints(std::map<uint32_t, Point>& points,
                                  const QxEngine::QxConstRefPtr<QxEngine::QxSRS>& srs)
{
    // An empty statement means a null database or a query that could not be prepared; an existing
    // table without rows still gives true.
    if (!mStatement)
        return false;
    mStatement->reset();
    while (mStatement->step()) {
        uint32_t id = 0;
        mStatement->getUInt(mIDColumn, id, 0);
        // Rows with the same ID share one entry, so the last one read wins.
        Point& point = points[id];
        point.mID = id;
        mStatement->getText(mPoiIDColumn, point.mPoiID, std::string());
        mStatement->getDouble(mXColumn, point.mPosition.mXOrLongitude, 0.0);
        mStatement->getDouble(mYColumn, point.mPosition.mYOrLatitude, 0.0);
        mStatement->getDouble(mHeightColumn, point.mPosition.mZOrAltitude, 0.0);
        mStatement->getDouble(mHeadingColumn, point.mHeadingInDegrees, 0.0);
        point.mPosition.mSRS = srs;
    }
    mStatement->reset();
    return true;
}

// The member definitions are visible only in this source file, so a further version needs its own
// instantiation here and an extern declaration in the header.
template class QxPointDAOImpl<0u>;
template class QxPointDAOImpl<1u>;
