#pragma once
#include "foundation/QxReferenced.h"

#include <string>

namespace QxEngine {
class QxLayer;
}
namespace Qx3DModule {
class QxIGeometryCallback;
class QxPoint;
} // namespace Qx3DModule

// One building's pin as the building overlay keeps it: the building's identifier, the engine point, the
// layer found for it (kept for the marker's life once found) and the tap listener registered on the point.
// A plain holder: the overlay hosts, unhosts and releases what it holds.
class ZQRBuildingMarker
{
public:
    explicit ZQRBuildingMarker(std::string buildingId);
    ~ZQRBuildingMarker();
    ZQRBuildingMarker(const ZQRBuildingMarker&) = delete;
    ZQRBuildingMarker& operator=(const ZQRBuildingMarker&) = delete;

    std::string mId;
    QxEngine::QxRefPtr<Qx3DModule::QxPoint> mQxPoint;
    QxEngine::QxRefPtr<QxEngine::QxLayer> mQxLayer;
    QxEngine::QxRefPtr<Qx3DModule::QxIGeometryCallback> mListener;
};
