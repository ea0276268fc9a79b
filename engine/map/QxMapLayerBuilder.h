#pragma once

#include "foundation/QxReferenced.h"
#include "objects/QxVisibilityRamp.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QxMapDatabases;
class QxSQLiteDatabase;
struct QxMapLabelBBRecordV3;

namespace Qx3DModule {
class QxIGeometry;
class QxPointDescriptor;
} // namespace Qx3DModule

namespace QxMapModule {
class QxPlaceIconDescriptor;
}

namespace QxEngine {
class QxLayer;
}

// The map databases' scene side: when a dataset has been loaded it turns the map data into scene objects in
// the dataset's layers (a visibility ramp per level of detail of every floor, an icon point per map image,
// a place-name label per label box of priority 1), takes them out again before the dataset goes, and
// builds a place's labels again when the host renames it or gives it an icon. Owned by the map databases,
// whose map database and application it uses. Main thread only.
//
// Layers are found by name: an image or a label box names its floor's layer. Boxes and images of the older
// table layouts carry no layer name; they go to the layer named after their floor (floors table) or, in maps
// organised by dataset, after their dataset (datasets table), found by the record's floor or dataset ID; their
// text is opaque black, the colour their conversion gives them (read as transparent it would hide every label
// of an older bundle). Image names from the database stay inside the bundle's images folder: a name that would
// climb out of it (absolute, "..", a URL or drive) skips its image with a warning. A record whose floor has no
// ramp for its level of detail is skipped with a warning, labels as images: a point without a ramp would show
// at every distance and bury the map under the labels of every level at once.
//
// Name labels without an icon read left to right in the start view (the camera as the layers are built): a
// label's heading (clockwise, as a point turns) is taken modulo half a turn into [-90, 90) degrees of the
// view's heading, so that one square to the view reads upwards. A name fitted into its box (eFitRectangle) that
// would stand smaller than mscLegiblePixels at the start view gives way to the place's map image, or waits in a
// box too thin for it (it shows only from as near as it reads: its ramp ends there), or is cut with an ellipsis
// (fitLegibly): every bundle's boxes, not only the builder's, are drawn that way.
class QxMapLayerBuilder
{
public:
    // Pixels: the smallest letters (the font's em) a name label is drawn with at the start view.
    static constexpr int mscLegiblePixels = 11;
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

    // Makes a point from its descriptor (null: none made). The engine's instance factory unless replaced.
    using PointFactory = std::function<QxEngine::QxRefPtr<Qx3DModule::QxIGeometry>(
        const QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor>&)>;

    explicit QxMapLayerBuilder(QxMapDatabases& owner);
    QxMapLayerBuilder(const QxMapLayerBuilder&) = delete;
    QxMapLayerBuilder& operator=(const QxMapLayerBuilder&) = delete;
    // Takes what it built out of the layers and releases its statements.
    ~QxMapLayerBuilder();

    Flags& getFlags() { return mFlags; }
    // Place names by place ID: from the pois table, or set by the host. Kept across maps.
    std::unordered_map<std::string, std::string>& getNames() { return mNames; }
    // Forgets the icons the host set (a new map starts without them).
    void clearIcons();

    // Prepares the four queries the build runs on `database` (the floor or dataset form by the "floors"
    // version, ranges by floor or dataset by the "ranges" version); one that does not prepare skips its step.
    // The statements belong to `database`, which must outlive them: releaseStatements before it closes.
    void prepareStatements(QxSQLiteDatabase& database, unsigned floorsVersion, unsigned rangesVersion);
    void releaseStatements();

    // Builds the ramps, the map images and the labels into the layers of the loaded dataset (nothing
    // without the application's engine), then switches the debug-labels flag off and counts as built.
    void buildMapLayers();
    // Takes every point and debug rectangle out of its layer and forgets the ramps and the kept label boxes.
    void clearMapLayers();
    bool isMapLayersBuilt() const { return mLayersBuilt; }

    void setPlaceName(const std::string& placeID, const std::string& name);
    void setPlaceIcon(const std::string& placeID, const QxMapModule::QxPlaceIconDescriptor& icon);
    bool getPlaceName(const std::string& placeID, std::string& name) const;
    // Takes the place's labels out and builds them again from their label boxes, with `text` (when not
    // null) instead of the place's name, then asks for a redraw; only while the layers are built. An empty
    // text counts as none: the place's labels without icon go.
    void rebuildPlaceLabels(const std::string& placeID, const std::string* text);

    void setPointFactory(PointFactory factory);
    // The ramps of a floor (or dataset) ID by level of detail; null when the floor has none.
    const std::vector<QxEngine::QxVisibilityRamp>* getRamps(unsigned id) const;
    // What is built for a place: its labels and its map-image points, in no particular order.
    std::vector<QxEngine::QxRefPtr<Qx3DModule::QxIGeometry>> getPlaceLabels(const std::string& placeID) const;
    std::vector<QxEngine::QxRefPtr<Qx3DModule::QxIGeometry>> getPlaceImages(const std::string& placeID) const;
    size_t getLabelCount() const;
    size_t getImageCount() const;
    // The debug rectangles of the label boxes now in the layers.
    size_t getDebugBoxCount() const;

private:
    struct State;

    void buildRamps();
    void readLayerNames();
    void buildImages();
    void buildLabelBoxes();
    // Builds the label of one kept label box, with `text` (when not null) in place of the place's name.
    void buildPlaceLabel(const QxMapLabelBBRecordV3& record, const std::string* text);
    void addDebugBox(const QxMapLabelBBRecordV3& record);
    // The text of a name label fitted into its box (width and height in metres, turned by `heading`
    // degrees in `layer`): unchanged when its letters stand mscLegiblePixels tall at the start view (the
    // camera as the layers were built), or when that cannot be told (no window height, no font, an empty
    // box, a box behind the camera). Unchanged too when the place has a map image or no cut would help (the
    // box is too thin for legible letters): `reach` is then set to the camera distance (metres) within
    // which the name reads, so that farther out the image names the place alone. Else cut with an
    // ellipsis to what still reads ("" when not even one letter does). `reach` is left alone otherwise.
    std::string fitLegibly(const QxMapLabelBBRecordV3& record, QxEngine::QxLayer& layer, float heading,
                           const std::string& text, float width, float height, float& reach);
    // The layer name of a record: its own, else its floor's (or dataset's) by ID.
    std::string layerNameOf(const std::string& name, int64_t id) const;
    QxEngine::QxRefPtr<Qx3DModule::QxIGeometry>
    makePoint(const QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor>& d);

    QxMapDatabases& mOwner;
    Flags mFlags;
    std::unordered_map<std::string, std::string> mNames;
    bool mLayersBuilt = false;
    std::unique_ptr<State> mState;
};
