#pragma once

#include "foundation/QxColor.h"
#include "foundation/QxReferenced.h"
#include "routing/QxIRouteConverter.h"

#include <cstdint>
#include <string>

class QxIMapModule;

namespace QxApplication {
class QxIApplication;
}

namespace QxEngine {
class QxSRS;
}

// Describes a route for drawing on the floors' layers: every stretch of a leg that stays on one floor with
// one modality becomes a half-transparent red ribbon a little above the floor, with a marker at each end.
// The positions keep the route's scene x and y and are placed in the floor layer's own system. Made by the
// routing module's converter factory. Main thread only.
class QxIRouteConverter2D : public QxIRouteConverter
{
public:
    static constexpr float mscLineAltitude = 1.5f;
    static constexpr float mscMarkerAltitude = 2.5f;

    // The map module is looked up once, now; without one every floor is unknown.
    explicit QxIRouteConverter2D(QxApplication::QxIApplication* application);

    void convert(const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>& route,
                 std::vector<QxRoutingModule::QxIRouteGeometryDescriptor>& geometry) override;

    // The system of the floor's layer, and its name in `name`. An unknown floor is logged and gives the name
    // "error" and the system of the first layer (null without layers).
    QxEngine::QxConstRefPtr<QxEngine::QxSRS> getSRSAndNameForLayerID(int32_t floorID, std::string& name);

private:
    float mLineAltitude = mscLineAltitude;
    int32_t mLineMode = 1;
    float mLineWidth = 1.0f;
    QxEngine::QxColor mLineColor{1.0f, 0.0f, 0.0f, 0.5f};
    QxApplication::QxIApplication* mApplication;
    QxIMapModule* mMapModule = nullptr;
};
