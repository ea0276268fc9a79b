#pragma once

#include "foundation/QxSRS.h"

namespace QxEngine {

// Longitude and latitude in degrees (WGS84) and altitude in metres, converted through the projection of
// its converter (QxGeoReferencedConverter).
class QxGeoReferencedSRS : public QxSRS
{
public:
    QxGeoReferencedSRS() = default;
    ~QxGeoReferencedSRS() override = default;
};

} // namespace QxEngine
