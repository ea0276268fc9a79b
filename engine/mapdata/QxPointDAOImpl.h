#pragma once

#include "mapdata/QxPointDAO.h"

#include <memory>

class QxSQLiteDatabase;
class QxStatement;

// The points table of version V (0 and 1 share one layout: ID, poiID, x, y, height, headingInDegrees, found
// by name; a missing column or NULL reads as 0 or empty). The query is prepared at construction. Main
// thread only; the database must outlive the reader.
template <unsigned V> class QxPointDAOImpl : public QxPointDAO
{
public:
    explicit QxPointDAOImpl(QxSQLiteDatabase* database);
    ~QxPointDAOImpl() override;

    // True: a reader without its table is still a reader, whose getPoints answers false.
    bool isValid() const override { return true; }
    bool getPoints(std::map<uint32_t, Point>& points,
                   const QxEngine::QxConstRefPtr<QxEngine::QxSRS>& srs) override;

private:
    std::unique_ptr<QxStatement> mStatement;
    int mIDColumn = -1;
    int mPoiIDColumn = -1;
    int mXColumn = -1;
    int mYColumn = -1;
    int mHeightColumn = -1;
    int mHeadingColumn = -1;
};

extern template class QxPointDAOImpl<0u>;
extern template class QxPointDAOImpl<1u>;
