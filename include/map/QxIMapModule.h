#pragma once

#include "foundation/QxReferenced.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace QxEngine {
class QxLayer;
class QxPosition;
} // namespace QxEngine

namespace QxMapModule {
class QxIPlaceListener;
class QxPlaceColorDescriptor;
class QxPlaceIconDescriptor;
struct QxPOIDescriptor;
struct QxPlaceViewPoint;
} // namespace QxMapModule

// The application's service for places: the points of interest of the map database of the loaded bundle,
// each known by its place ID. The application makes it while a configuration is loaded and finds it by its
// name, "Map". It describes places (level, centre, outline, camera viewpoint), lists places and geofences,
// finds the level and the geofences at a position, sets place names, icons and colours, and tells its place
// listeners which place was tapped and when the map database is in the scene.
//
// Queries answer from what the map module holds at the moment: without a map database they answer false
// (or nothing), and so does a query whose table has no reader for its version. Nothing is logged or
// reported. Main thread only.
class QxIMapModule
{
public:
    virtual ~QxIMapModule() = default;

    // "Map", the same string object on every call.
    virtual const std::string& getName() const = 0;

    // A null listener, or one already listening, is ignored. When the map's layers are built already the
    // new listener is told notifyMapDatabaseLoaded at once.
    virtual void addPlaceListener(const QxEngine::QxRefPtr<QxMapModule::QxIPlaceListener>& listener) = 0;
    // Removes the listener; an absent or null one changes nothing.
    virtual void removePlaceListener(const QxEngine::QxRefPtr<QxMapModule::QxIPlaceListener>& listener) = 0;

    // A place's name and icon on the map, kept for the map's life; nothing without a map database.
    virtual void setPlaceName(const std::string& placeID, const std::string& name) = 0;
    virtual void setPlaceIcon(const std::string& placeID, const QxMapModule::QxPlaceIconDescriptor& icon) = 0;
    // False, with `name` unchanged, for a place without name or without a map database.
    virtual bool getPlaceName(const std::string& placeID, std::string& name) = 0;

    // Where a camera shows the place: the map database's viewpoint of the place (true only when it is meant
    // for the map), else one straight above the place's centre at a height of 100.
    virtual bool getViewPoint(const std::string& placeID, QxMapModule::QxPlaceViewPoint& viewPoint) = 0;
    // The place's level, centre, heading and outline, from the map data, else around its viewpoint, else
    // from the scene object that carries its ID. A place with a centre but no outline has its centre as its
    // only outline point.
    virtual bool getPOIDescriptor(const std::string& placeID, QxMapModule::QxPOIDescriptor& descriptor) = 0;
    // Replaces `placeIDs` with the place IDs of the pois table, in the table's order.
    virtual void getPlaceIDs(std::vector<std::string>& placeIDs) = 0;
    // Replaces `names` with the place ID -> name of every point of interest with an ID that the map database
    // gave when the configuration was loaded ("" for a place without a name); names given by setPlaceName
    // take no part.
    virtual void getPOINames(std::map<std::string, std::string>& names) = 0;

    // The floor (or, in a map of datasets, the dataset) at the position's height; false, with `name`
    // unchanged, when none is.
    virtual bool getLevelNameForPosition(const QxEngine::QxPosition& position, std::string& name) = 0;
    // The heights of the named floor (or dataset); written only when it is found.
    virtual bool getHeightRange(const std::string& levelName, float& zmin, float& zmax) = 0;

    // Colours of places' shapes, passed on to the map's place colouring.
    virtual void setPlaceColor(const std::string& placeID, const QxMapModule::QxPlaceColorDescriptor& color) = 0;
    virtual void setPlaceColor(const std::vector<std::string>& placeIDs,
                               const QxMapModule::QxPlaceColorDescriptor& color) = 0;
    virtual void setPlaceColor(const std::map<std::string, QxMapModule::QxPlaceColorDescriptor>& colors) = 0;
    virtual void resetPlaceColor(const std::string& placeID) = 0;
    virtual void resetPlaceColor(const std::vector<std::string>& placeIDs) = 0;

    // The distinct place IDs of all geofences, ascending, appended to the vector (or added to the set).
    virtual bool getGeofencePlaceIDs(std::vector<std::string>& placeIDs) = 0;
    virtual bool getGeofencePlaceIDs(std::set<std::string>& placeIDs) = 0;
    // Appends the places whose geofence contains the position, on the floors at its height (or on the named
    // floor); a place already in `places` is not added again. True when this call added one.
    virtual bool getGeofencePlacesForPosition(const QxEngine::QxPosition& position,
                                              std::vector<std::string>& places) = 0;
    virtual bool getGeofencePlacesForPosition(const QxEngine::QxPosition& position, const std::string& floorName,
                                              std::vector<std::string>& places) = 0;

    // A layer of the loaded dataset (not null, with its internal layer): gradient layers take their spots
    // and links from the map database; other layers need nothing.
    virtual void attachLayer(QxEngine::QxLayer* layer) = 0;

    // By floor ID, in maps of floors only; written only when the floor is found.
    virtual bool getHeightRange(int32_t floorID, float& zmin, float& zmax) = 0;
    virtual bool getFloorName(int32_t floorID, std::string& name) = 0;
};
