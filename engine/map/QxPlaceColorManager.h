#pragma once

#include "archivemanager/QxILoadedSpatialListener.h"
#include "map/QxAppliedPlaceColor.h"
#include "map/QxMapShapeRef.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class QxArchiveManager;
class QxMapDatabases;
class QxSpatialTagMap;
class QxStatement;

namespace QxEngine {
class QxViewer;
}

namespace QxMapModule {
class QxPlaceColorDescriptor;
}

// Colours places: every shape of a place (a vertex range of a map layer's render batch, listed in the table
// `mapShapes`) is drawn in the place's colour until the place is reset, which gives the shapes back the
// colours they had.
//
// Which shapes belong to which place is read once, at construction, in pages of 1000 rows over the keyset
// (poiid, id); places missing from that read are asked of the table again, by the list operations only, at
// every call. The colour of every shape coloured and not reset is kept (QxAppliedPlaceColor) and written
// into the shape's batch when the batch is in the scene, and again into batches of units that the engine
// attaches later (onSpatialLoaded, once listening), so that a colour stays through a unit's unload and
// reload. A colour given to a shape whose unit is not loaded is written when the unit comes.
//
// Every colour and reset operation, and onSpatialLoaded, works on the viewer of the application's engine at
// the time of the call: its tag map, its scene root, its redraw and its pending tasks (through which the
// renderer takes the changed vertices before the next frame). Without such a viewer it does nothing. The
// operations report nothing: a place without shapes, a missing table or column, a shape whose batch is not
// in the scene simply colour nothing now.
//
// Threads: main thread only, like the scene it writes. Load threads never see the batches it writes: a
// unit's drawables reach the scene, and this object, only when the main thread attaches them.
class QxPlaceColorManager : public QxILoadedSpatialListener
{
public:
    static constexpr int mscPageSize = 1000;
    static constexpr float mscDefaultGroundAltitude = 0.01f;

    // Reads the shape table of the databases' database (the owner, not null, outlives the object) with
    // names resolved through the viewer's tag map (the viewer may be null: nothing is read).
    QxPlaceColorManager(QxMapDatabases* databases, QxEngine::QxViewer* viewer);
    QxPlaceColorManager(const QxPlaceColorManager&) = delete;
    QxPlaceColorManager& operator=(const QxPlaceColorManager&) = delete;
    // Stops listening. Writes no colour back: the scene keeps what it shows.
    ~QxPlaceColorManager() override;

    // Vertices below it are at ground level in raised shapes; 0.01 until set.
    void setGroundAltitude(float altitude) { mGroundAltitude = altitude; }
    float getGroundAltitude() const { return mGroundAltitude; }

    // Hears of the units that the archive manager attaches (listener kind 0) from now on, until the next
    // call or destruction; null stops listening. The archive manager must outlive the listening.
    void listenTo(QxArchiveManager* archiveManager);
    // The archive manager listened to, or null.
    QxArchiveManager* getListenedArchiveManager() const { return mArchiveManager; }

    // Colours the place's shapes when the place is known from the paged read (the table is not asked).
    void setPlaceColor(const std::string& placeID, const QxMapModule::QxPlaceColorDescriptor& descriptor);
    // Gives every listed place the colour; places not known yet are asked of the table.
    void setPlaceColor(const std::vector<std::string>& placeIDs,
                       const QxMapModule::QxPlaceColorDescriptor& descriptor);
    // Gives each place its own colour; places not known yet are asked of the table. Redraws also when the
    // map is empty.
    void setPlaceColor(const std::map<std::string, QxMapModule::QxPlaceColorDescriptor>& colors);
    // Gives the place's shapes in the scene their previous colours and forgets the place's colour. Nothing
    // for a place unknown to the paged read.
    void resetPlaceColor(const std::string& placeID);
    // As resetPlaceColor for each place, places not known yet asked of the table. Redraws also when the list
    // is empty.
    void resetPlaceColor(const std::vector<std::string>& placeIDs);

    // A unit of a layer was attached: the shapes of that layer and unit with a colour get it.
    void onSpatialLoaded(unsigned kind, QxArchiveManager* manager, QxSpatial* root, const QxSpatialTag& layerTag,
                         unsigned unit) override;

    // The shapes known of a place, in the order read; null for a place not known.
    const std::vector<QxMapShapeRef>* findShapes(const std::string& placeID) const;
    // The colour kept for a shape, or null.
    const QxAppliedPlaceColor* findAppliedColor(const QxMapShapeRef& shape) const;
    // How many pages the construction asked of the table, the final empty one included.
    int getPagesRead() const { return mPagesRead; }

private:
    struct Scene;
    using ShapeList = std::vector<QxMapShapeRef>;

    void readShapeTable(QxSpatialTagMap& tagMap);
    // Asks the table for the shapes of places not known yet, appends each to its place's known list and
    // hands it, with its place, to `found`.
    template <typename Found>
    void queryPlaces(const std::vector<std::string>& placeIDs, QxSpatialTagMap& tagMap, Found found);
    void colorShapes(const Scene& scene, const ShapeList& shapes,
                     const QxMapModule::QxPlaceColorDescriptor& descriptor);

    QxMapDatabases* mDatabases;
    std::map<QxMapShapeRef, QxAppliedPlaceColor> mAppliedColors;
    std::unordered_map<std::string, ShapeList> mShapeCache;
    QxArchiveManager* mArchiveManager = nullptr;
    float mGroundAltitude = mscDefaultGroundAltitude;
    int mPagesRead = 0;
};
