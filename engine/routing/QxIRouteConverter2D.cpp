/*
 * Cuts each leg of a computed route into stretches of equal floor and modality and appends one
 * drawing description per stretch. The constructor finds the map module, which
 * getSRSAndNameForLayerID uses to get from a floor ID to a layer name; the layer manager then
 * gives that layer's coordinate system. convert() carries the name and system from stretch to
 * stretch within a leg and asks again when the floor changes.
 */
#include "routing/QxIRouteConverter2D.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "foundation/QxLogger.h"
#include "map/QxIMapModule.h"
#include "objects/QxLineDescriptor.h"
#include "objects/QxPointDescriptor.h"
#include "routing/QxIRouteGeometryDescriptor.h"
#include "routing/QxRoute.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"

namespace QxRoutingModule {

QxIRouteGeometryDescriptor::QxIRouteGeometryDescriptor() = default;
QxIRouteGeometryDescriptor::QxIRouteGeometryDescriptor(const QxIRouteGeometryDescriptor& other) = default;
QxIRouteGeometryDescriptor&
QxIRouteGeometryDescriptor::operator=(const QxIRouteGeometryDescriptor& other) = default;
QxIRouteGeometryDescriptor::~QxIRouteGeometryDescriptor() = default;

} // namespace QxRoutingModule

namespace {

// Starting value for the floor in convert(), there to make a leg's first stretch differ and be
// looked up. No real floor may use this ID, or that stretch would keep an empty name and a null
// system.
constexpr int32_t mscNoFloor = -100000;

// Relabels the point rather than converting it: x and y are copied as they are, and the altitude
// and system are replaced.
QxEngine::QxPosition at(const QxEngine::QxConstRefPtr<QxEngine::QxSRS>& srs, const QxEngine::QxPosition& point,
                        double altitude)
{
    return QxEngine::QxPosition(point.mXOrLongitude, point.mYOrLatitude, altitude, srs);
}

} // namespace

QxIRouteConverter2D::QxIRouteConverter2D(QxApplication::QxIApplication* application) : mApplication(application)
{
    QxApplication::QxIModuleProvider* modules = application ? application->getModuleProvider() : nullptr;
    mMapModule = modules ? static_cast<QxIMapModule*>(modules->getModule("Map")) : nullptr;
}

QxEngine::QxConstRefPtr<QxEngine::QxSRS> QxIRouteConverter2D::getSRSAndNameForLayerID(int32_t floorID,
                                                                                      std::string& name)
{
    QxEngine::QxIEngine* engine = mApplication ? mApplication->getEngine() : nullptr;
    QxEngine::QxLayerManager* layers = engine ? engine->getLayerManager() : nullptr;
    // getFloorName fills name, which then serves as the key for the layer.
    if (mMapModule && mMapModule->getFloorName(floorID, name)) {
        QxEngine::QxRefPtr<QxEngine::QxLayer> layer = layers ? layers->editLayer(name) : nullptr;
        // A floor whose layer the dataset does not have: its scene coordinates are drawn as they are.
        return layer ? layer->getSRS() : QxEngine::QxConstRefPtr<QxEngine::QxSRS>();
    }
    QxLogger logger(2);
    QxLogStream message = logger.log(2);
    message << "QxIRouteConverter2D::getSRSAndNameForLayerID Unknown layer id " << floorID;
    message.flush();
    name = "error";
    if (!layers || layers->editLayers().empty() || !layers->editLayers().front())
        return QxEngine::QxConstRefPtr<QxEngine::QxSRS>();
    return layers->editLayers().front()->getSRS();
}

void QxIRouteConverter2D::convert(const QxEngine::QxRefPtr<QxRoutingModule::QxIRoute>& route,
                                  std::vector<QxRoutingModule::QxIRouteGeometryDescriptor>& geometry)
{
    // A null route, or another implementation of the interface, leaves geometry unchanged.
    const auto* computed = dynamic_cast<const QxRoutingModule::QxRoute*>(route.get());
    if (!computed)
        return;
    for (const QxRoutingModule::QxRouteLeg& leg : computed->getLegs()) {
        // Every leg looks its floors up anew.
        std::string name;
        QxEngine::QxConstRefPtr<QxEngine::QxSRS> srs;
        int32_t floor = mscNoFloor;
        const std::vector<QxRoutingModule::QxRouteSegment>& segments = leg.mSegments;
        size_t start = 0;
        while (start < segments.size()) {
            const QxRoutingModule::QxRouteSegment& first = segments[start];
            // Segments given as (floor, modality) (0,1), (0,1), (0,2), (1,2) give three stretches:
            // entries 0 to 1, entry 2 and entry 3. The first line also takes the position of entry
            // 2, because the floor stays the same there; the second does not reach entry 3, which
            // is on another floor.
            size_t end = start + 1;
            while (end < segments.size() && segments[end].mFloorID == first.mFloorID &&
                   segments[end].mModalityID == first.mModalityID)
                ++end;
            // A change of modality alone keeps the name and system already found.
            if (first.mFloorID != floor) {
                srs = getSRSAndNameForLayerID(first.mFloorID, name);
                floor = first.mFloorID;
            }
            QxRoutingModule::QxIRouteGeometryDescriptor stretch;
            stretch.mLayerName = name;
            stretch.mLegIndex = leg.mIndex;
            stretch.mModalityName = computed->getModalityName(first.mModalityID);

            QxEngine::QxRefPtr<Qx3DModule::QxLineDescriptor> line = Qx3DModule::QxLineDescriptor::create();
            line->mLineType = mLineMode;
            line->mWidths = {mLineWidth};
            line->mColors = {mLineColor};
            for (size_t i = start; i < end; ++i)
                line->mPositions.push_back(at(srs, segments[i].mPosition, mLineAltitude));
            // A change of modality on the floor: the line runs on to meet the next stretch.
            if (end < segments.size() && segments[end].mFloorID == first.mFloorID)
                line->mPositions.push_back(at(srs, segments[end].mPosition, mLineAltitude));

            // The line has at least one position, since end is greater than start, so front and
            // back exist. With a single position both markers land on the same spot. The markers
            // copy the position, so raising them leaves the line at its own altitude.
            for (const QxEngine::QxPosition* tip : {&line->mPositions.front(), &line->mPositions.back()}) {
                QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> marker = Qx3DModule::QxPointDescriptor::create();
                marker->mPosition = *tip;
                marker->mPosition.mZOrAltitude = mscMarkerAltitude;
                stretch.mPoints.push_back(marker);
            }
            // A single position makes no line, but the stretch is still appended with its markers.
            if (line->mPositions.size() >= 2)
                stretch.mLines.push_back(line);
            // Results are added behind whatever the caller's vector already holds.
            geometry.push_back(stretch);
            start = end;
        }
    }
}
