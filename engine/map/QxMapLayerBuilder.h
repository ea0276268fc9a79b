#pragma once

#include <memory>
#include <string>
#include <unordered_map>

class QxMapDatabases;
class QxSQLiteDatabase;

namespace QxMapModule {
class QxPlaceIconDescriptor;
}

// The map databases' scene side: when a dataset has been loaded it turns the map data into scene objects in
// the dataset's layers (a visibility ramp per level of detail of every floor, an icon point per map image,
// a place-name label per label box of priority 1), takes them out again before the dataset goes, and
// builds a place's labels again when the host renames it or gives it an icon. Owned by the map databases,
// whose map database and application it uses. Main thread only.
class QxMapLayerBuilder
{
public:
    // The map's configuration flags that decide how labels look (read with the map data).
    struct Flags
    {
        bool mDebugLabelBBoxes = false;
        bool mDebugLabels = false;
        bool mOutlineFont = false;
        // 0 face up or down, 1 facing a 2D camera, 2 facing the camera.
        int mLabelOrientation = 0;
        // 0 constant scale, 1 fit rectangle, 2 rectangle multiline, 3 fixed rectangle multiline.
        int mLabelSizePolicy = 1;
    };

    explicit QxMapLayerBuilder(QxMapDatabases& owner);
    QxMapLayerBuilder(const QxMapLayerBuilder&) = delete;
    QxMapLayerBuilder& operator=(const QxMapLayerBuilder&) = delete;
    ~QxMapLayerBuilder();

    Flags& getFlags() { return mFlags; }
    // Place names by place ID: from the pois table, or set by the host. Kept across maps.
    std::unordered_map<std::string, std::string>& getNames() { return mNames; }
    // Forgets the icons the host set (a new map starts without them).
    void clearIcons();

    // Prepares the four queries the build runs on `database` (the floor or dataset form by the "floors"
    // version, ranges by floor or dataset by the "ranges" version); one that does not prepare skips its step.
    void prepareStatements(QxSQLiteDatabase& database, unsigned floorsVersion, unsigned rangesVersion);
    void releaseStatements();

    void buildMapLayers();
    void clearMapLayers();
    bool isMapLayersBuilt() const { return mLayersBuilt; }

    void setPlaceName(const std::string& placeID, const std::string& name);
    void setPlaceIcon(const std::string& placeID, const QxMapModule::QxPlaceIconDescriptor& icon);
    bool getPlaceName(const std::string& placeID, std::string& name) const;
    // Takes the place's labels out and builds them again from their label boxes, with `text` (when not
    // null) instead of the place's name; only while the layers are built.
    void rebuildPlaceLabels(const std::string& placeID, const std::string* text);

private:
    struct State;

    QxMapDatabases& mOwner;
    Flags mFlags;
    std::unordered_map<std::string, std::string> mNames;
    bool mLayersBuilt = false;
    std::unique_ptr<State> mState;
};
