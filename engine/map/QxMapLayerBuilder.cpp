/*
 * Turns rows of the map database into point geometries on the engine's layers: icons for map
 * images, names or icons for label boxes. The queries must be prepared before a build; the build
 * then reads visibility ramps, layer names, images and label boxes in that order, since the later
 * steps look up what the earlier ones stored in the shared State. Label records stay in State
 * after the build, so a new name or icon for a place rebuilds only that place's labels, without
 * the database. Clearing takes the points off their layers but leaves names, icons and queries for
 * the next build.
 */
#include "map/QxMapLayerBuilder.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxViewer.h"
#include "application/loading/QxConfig.h"
#include "application/loading/QxFileAccess.h"
#include "archive/QxInstanceFactory.h"
#include "archivemanager/QxArchiveManager.h"
#include "bounds/QxBoundingBox.h"
#include "camera/QxCamera2.h"
#include "foundation/QxInputLimits.h"
#include "foundation/QxLogger.h"
#include "foundation/QxQuaternion.h"
#include "labels/QxTextLabelManager.h"
#include "layers/QxHostedLayerPrivate.h"
#include "layers/QxLayer.h"
#include "map/QxMapDatabases.h"
#include "map/QxPlaceIconDescriptor.h"
#include "mapdata/QxMapImageColumns.h"
#include "mapdata/QxMapImageDAO.h"
#include "mapdata/QxMapImageDAOV1.h"
#include "mapdata/QxMapImageDAOV2.h"
#include "mapdata/QxMapImageRecord.h"
#include "mapdata/QxMapImageRecordV1.h"
#include "mapdata/QxMapImageRecordV2.h"
#include "mapdata/QxMapLabelBBDAO.h"
#include "mapdata/QxMapLabelBBRecordV3.h"
#include "mapdata/QxSQLiteDatabase.h"
#include "mapdata/QxStatement.h"
#include "maths/QxScreenTransform.h"
#include "objects/QxIGeometry.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxMarkerPrograms.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "objects/QxTextMarkerDescriptor.h"
#include "objects/QxVisual.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxITexture.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "scene/QxNode.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureBinding.h"
#include "textures/QxTextureLibrary.h"
#include "transforms/QxTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>

namespace {

using GeometryRef = QxEngine::QxRefPtr<Qx3DModule::QxIGeometry>;
using GeometryMap = std::unordered_multimap<std::string, GeometryRef>;

// Points stand this far above their box or image, clear of the surface they label.
constexpr float mscLift = 0.1f;
// A name shown only as near as it reads fades out over the last tenth of that distance.
constexpr float mscReachFade = 1.1f;
const char* const mscTextureGroup = "dataset";
// Debug boxes are drawn only when the technique library knows this name.
const char* const mscDebugTechnique = "sceneTexturedWithTransform";

// Used for records that are skipped: the build reports them here and goes on with the next one.
void warn(const std::string& text)
{
    QxLogger logger(2);
    QxLogStream message = logger.log(2);
    message << text;
    message.flush();
}

// Whether a name from the database stays inside the folder it is looked up in: not empty, no absolute path,
// URL or drive, no ".." piece (a backslash counts as a separator).
bool staysInFolder(const std::string& name)
{
    // The colon rules out both "C:" and "http:". An empty name must leave here, since front()
    // below needs a character.
    if (name.empty() || name.find(':') != std::string::npos)
        return false;
    const std::string forward = QxEngine::toForwardSlashes(name);
    if (forward.front() == '/')
        return false;
    // Looks at each piece between slashes: "a/../b" gives "a", then "..", and is refused, while
    // "a..b" is one piece and passes. After a trailing slash start equals the size, which compare
    // still accepts as an empty piece.
    size_t start = 0;
    while (start <= forward.size()) {
        size_t end = forward.find('/', start);
        if (end == std::string::npos)
            end = forward.size();
        if (forward.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

// Null when the application or its engine context is missing, so callers need only one test.
QxEngine::QxViewer* viewerOf(QxApplication::QxApplicationImpl* application)
{
    return application && application->getEngineContext() ? application->getEngineContext()->getViewer() : nullptr;
}

// Bytes red, green, blue, alpha from the most significant down.
QxEngine::QxColor colourOf(uint32_t rgba)
{
    // 0xFF800040 gives red 1.0, green 128/255 = 0.502, blue 0 and alpha 64/255 = 0.251.
    return QxEngine::QxColor{float((rgba >> 24) & 0xffu) / 255.0f, float((rgba >> 16) & 0xffu) / 255.0f,
                             float((rgba >> 8) & 0xffu) / 255.0f, float(rgba & 0xffu) / 255.0f};
}

void setRamp(Qx3DModule::QxPointDescriptor& descriptor, const QxEngine::QxVisibilityRamp& ramp)
{
    descriptor.mStartVisible = ramp.mStartVisible;
    descriptor.mFullyVisible = ramp.mFullyVisible;
    descriptor.mStartInvisible = ramp.mStartInvisible;
    descriptor.mFullyInvisible = ramp.mFullyInvisible;
}

void removeFromLayers(GeometryMap& geometries)
{
    // Each point is taken off its layer before its reference goes; emptying the map alone is not
    // relied on to remove it from the scene.
    for (auto& entry : geometries)
        if (entry.second)
            entry.second->setLayer(nullptr, true);
    geometries.clear();
}

// The first `count` code points of UTF-8 text, then "…"; spaces, dashes and commas before the cut go.
std::string cutText(const std::string& text, size_t count)
{
    // Continuation bytes (10xxxxxx) are passed over, so the cut falls before a lead byte and never
    // inside a character: "Café Bar" cut to 4 stops at byte 5, as "é" takes two bytes.
    size_t end = 0;
    for (size_t seen = 0; end < text.size(); ++end) {
        if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            continue;
        if (seen++ == count)
            break;
    }
    std::string cut = text.substr(0, end);
    while (!cut.empty() && (cut.back() == ' ' || cut.back() == '-' || cut.back() == ','))
        cut.pop_back();
    // The ellipsis is added even when the text was no longer than `count`, so callers must ask for
    // fewer code points than the text has.
    return cut + "\xE2\x80\xA6";
}

// Counts the bytes that are not continuation bytes, the same rule as in cutText, so that a count
// from here can serve as its limit.
size_t codePointCount(const std::string& text)
{
    return size_t(std::count_if(text.begin(), text.end(),
                                [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The result holds its own references and stays usable when the map changes; it is empty for an
// unknown place.
std::vector<GeometryRef> placeEntries(const GeometryMap& geometries, const std::string& placeID)
{
    std::vector<GeometryRef> found;
    auto range = geometries.equal_range(placeID);
    for (auto it = range.first; it != range.second; ++it)
        found.push_back(it->second);
    return found;
}

} // namespace

// What the builder keeps between calls. Points and label records sit in multimaps by place ID,
// because one place may have several images or boxes.
struct QxMapLayerBuilder::State
{
    // Outlives clearMapLayers, so icons set before a build, or between two builds, are used by the
    // next; only clearIcons empties it.
    std::unordered_map<std::string, QxMapModule::QxPlaceIconDescriptor> mIcons;
    // By floor or dataset ID. The index in the vector is taken as the level of detail, which
    // relies on the ranges being read in the order of their lod and on the lods running from 0
    // without gaps.
    std::map<unsigned, std::vector<QxEngine::QxVisibilityRamp>> mRamps;
    GeometryMap mLabels;
    GeometryMap mImages;
    // Stored with the layer name already filled in, so that a rebuild needs neither a query nor
    // the name table.
    std::unordered_multimap<std::string, QxMapLabelBBRecordV3> mLabelRecords;
    // Layer names of the floor (or dataset) IDs, for records that carry none.
    std::map<int64_t, std::string> mLayerNames;
    // Debug rectangles and the nodes they hang under.
    std::vector<std::pair<::QxRefPtr<QxNode>, ::QxRefPtr<QxVisual>>> mDebugBoxes;
    // The camera as the layers were built, the dataset's start view, where every name must be legible: its
    // eye, and a pixel's height over its distance (0 when the window has no height). Kept for the places'
    // rebuilds, so that a name set later is judged at the same view.
    QxVec3f mStartEye;
    // Tells whether a label lies in front of the start eye; one behind it is not judged for
    // legibility.
    QxVec3f mStartDirection;
    float mStartPixelSpread = 0.0f;
    // Degrees clockwise from north: the start view's heading, from its right on the ground (0 for a camera
    // without one, rolled on its side).
    float mStartHeading = 0.0f;

    // The five queries belong to the database given to prepareStatements and have to be released
    // before that database is given up.
    std::unique_ptr<QxStatement> mRangesQuery;
    std::unique_ptr<QxStatement> mFloorList;
    std::unique_ptr<QxStatement> mImagesQuery;
    std::unique_ptr<QxStatement> mLabelsQuery;
    std::unique_ptr<QxStatement> mLayerNamesQuery;

    // When set, it makes the points in place of the engine's instance factory.
    PointFactory mPointFactory;
};

QxMapLayerBuilder::QxMapLayerBuilder(QxMapDatabases& owner) : mOwner(owner), mState(std::make_unique<State>()) {}

// The points leave their layers while State still holds them; afterwards nothing here could find
// them.
QxMapLayerBuilder::~QxMapLayerBuilder()
{
    clearMapLayers();
    releaseStatements();
}

// Labels already built keep their icon until their place is rebuilt.
void QxMapLayerBuilder::clearIcons()
{
    mState->mIcons.clear();
}

// Chooses the queries by table version. With floors at version 0 the records hang on datasets,
// otherwise on floors, so the IDs that key the ramps and layer names are dataset IDs in one case
// and floor IDs in the other.
void QxMapLayerBuilder::prepareStatements(QxSQLiteDatabase& database, unsigned floorsVersion,
                                          unsigned rangesVersion)
{
    releaseStatements();
    State& s = *mState;
    // ORDER BY lod is essential: buildRamps appends the rows as they come, and a record's level of
    // detail is then used as the index.
    s.mRangesQuery.reset(database.prepare(
        rangesVersion == 1 ? "SELECT rangeMin,rangeMax FROM ranges WHERE floorID=? ORDER BY lod ASC;"
                           : "SELECT rangeMin,rangeMax FROM ranges WHERE datasetID=? ORDER BY lod ASC;"));
    if (floorsVersion != 0) {
        s.mFloorList.reset(database.prepare("SELECT ID FROM floors;"));
        // The WHERE clause drops images whose place or floor does not exist. The alias floorName
        // sets the floor's name apart from the other joined columns.
        s.mImagesQuery.reset(database.prepare(
            "SELECT *,floors.name AS floorName FROM mapImages LEFT JOIN pois ON pois.poiID = mapImages.poiID "
            "LEFT JOIN floors ON floors.ID = pois.floorID WHERE pois.poiID NOT NULL AND floors.ID NOT NULL;"));
        // Only the place has to exist here; a label whose floor is missing still comes through and
        // gets no point unless buildPlaceLabel finds a ramp for its ID.
        s.mLabelsQuery.reset(database.prepare(
            "SELECT mapLabelBBS.*, floors.ID AS floorID, floors.name AS floorName FROM mapLabelBBs LEFT JOIN "
            "pois ON mapLabelBBs.poiID = pois.poiID LEFT JOIN floors ON pois.floorID = floors.ID WHERE "
            "pois.poiID NOT NULL;"));
        s.mLayerNamesQuery.reset(database.prepare("SELECT ID, name FROM floors;"));
    } else {
        // Selects datasetID rather than ID, so the ramps get the key that label and image records
        // of this layout refer to.
        s.mFloorList.reset(database.prepare("SELECT datasetID FROM floors;"));
        s.mImagesQuery.reset(
            database.prepare("SELECT * FROM mapImages LEFT JOIN datasets ON datasets.ID = mapImages.datasetID;"));
        s.mLabelsQuery.reset(database.prepare(
            "SELECT * FROM mapLabelBBs LEFT JOIN datasets ON datasets.ID = mapLabelBBs.datasetID;"));
        s.mLayerNamesQuery.reset(database.prepare("SELECT ID, name FROM datasets;"));
    }
}

// Without the queries a build still runs but finds nothing, as each reading step first tests its
// query for null.
void QxMapLayerBuilder::releaseStatements()
{
    State& s = *mState;
    s.mRangesQuery.reset();
    s.mFloorList.reset();
    s.mImagesQuery.reset();
    s.mLabelsQuery.reset();
    s.mLayerNamesQuery.reset();
}

// An empty factory hands the making of points back to the engine.
void QxMapLayerBuilder::setPointFactory(PointFactory factory)
{
    mState->mPointFactory = std::move(factory);
}

// Answers null when neither a set factory nor the engine's is there; both callers then leave the
// record without a point.
GeometryRef QxMapLayerBuilder::makePoint(const QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor>& descriptor)
{
    if (mState->mPointFactory)
        return mState->mPointFactory(descriptor);
    QxApplication::QxApplicationImpl* application = mOwner.getApplication();
    QxEngine::QxEngineImpl* engine = application ? application->getEngineImpl() : nullptr;
    QxEngine::QxInstanceFactory* factory = engine ? engine->getInstanceFactory() : nullptr;
    if (!factory)
        return nullptr;
    return GeometryRef(factory->instantiate(QxEngine::QxConstRefPtr<Qx3DModule::QxPointDescriptor>(descriptor)));
}

// Without an engine or viewer it returns before clearing, so layers of an earlier build stay as
// they are. The checks here also cover the helpers below, which use the application and viewer
// untested.
void QxMapLayerBuilder::buildMapLayers()
{
    QxApplication::QxApplicationImpl* application = mOwner.getApplication();
    if (!application || !application->getEngineImpl() || !viewerOf(application))
        return;
    // A second build replaces the first rather than doubling every point.
    clearMapLayers();
    State& s = *mState;
    QxEngine::QxViewer* viewer = viewerOf(application);
    const QxScreenTransform screen = viewer->getScreen();
    const QxCamera2* camera = viewer->getCamera();
    // The height one pixel covers at distance 1. With a vertical field of view of 60 degrees and
    // 1080 pixels it is 2 * 0.577 / 1080 = 0.00107, so at distance 100 a pixel covers 0.107. The
    // value 0 switches the legibility test in fitLegibly off.
    s.mStartPixelSpread = camera && screen.mHeight > 0
                              ? 2.0f * std::tan(0.5f * viewer->getVerticalFov()) / float(screen.mHeight)
                              : 0.0f;
    // Reset first, so that a build without a usable camera does not keep the heading of the one
    // before.
    s.mStartHeading = 0.0f;
    if (camera) {
        s.mStartEye = camera->getPosition();
        s.mStartDirection = camera->getDirection();
        const QxVec3f right = camera->getRight();
        // A right vector of (1, 0) means looking north and gives 0; (0, -1) means looking east and
        // gives 90. Below the threshold the vector has no usable direction on the ground, and 0
        // stays.
        if (std::hypot(right[0], right[1]) > 1e-3f)
            s.mStartHeading = -std::atan2(right[1], right[0]) * 180.0f / std::numbers::pi_v<float>;
    }
    // The order matters: images and labels need the ramps and layer names, and fitLegibly asks
    // whether a place already has an image.
    buildRamps();
    readLayerNames();
    buildImages();
    buildLabelBoxes();
    // The debug texts last for one build only and must be asked for again before the next.
    mFlags.mDebugLabels = false;
    // From here on setPlaceName and setPlaceIcon rebuild labels at once instead of only storing
    // the value.
    mLayersBuilt = true;
}

void QxMapLayerBuilder::buildRamps()
{
    State& s = *mState;
    if (!s.mFloorList)
        return;
    // A statement keeps its position from the last build, so it is rewound before stepping.
    s.mFloorList->reset();
    while (s.mFloorList->step()) {
        uint32_t id = 0;
        s.mFloorList->getUInt(0, id, 0);
        if (!s.mRangesQuery)
            continue;
        // One statement serves all floors: it has to be rewound before the next ID is bound to its
        // first parameter.
        s.mRangesQuery->reset();
        if (!s.mRangesQuery->bindUInt(1, id))
            continue;
        // The entry is made even if no range follows. A record of such a floor is then refused for
        // its level of detail, not for an unknown floor.
        std::vector<QxEngine::QxVisibilityRamp>& ramps = s.mRamps[id];
        while (s.mRangesQuery->step()) {
            float rangeMin = 0.0f, rangeMax = 0.0f;
            s.mRangesQuery->getFloat(0, rangeMin, 0.0f);
            s.mRangesQuery->getFloat(1, rangeMax, 0.0f);
            // The limits widen by a tenth on both sides for the fades: a range of 10 to 50 gives
            // 9, 10, 50, 55. An ID listed twice appends its ranges again behind the first set,
            // which leaves the lower indices unchanged.
            ramps.push_back(QxEngine::QxVisibilityRamp{rangeMin * 0.9f, rangeMin, rangeMax, rangeMax * 1.1f});
        }
    }
}

void QxMapLayerBuilder::readLayerNames()
{
    State& s = *mState;
    s.mLayerNames.clear();
    if (!s.mLayerNamesQuery)
        return;
    s.mLayerNamesQuery->reset();
    while (s.mLayerNamesQuery->step()) {
        int32_t id = 0;
        std::string name;
        s.mLayerNamesQuery->getInt(0, id, 0);
        s.mLayerNamesQuery->getText(1, name, "");
        // emplace keeps the first name when an ID appears more than once.
        s.mLayerNames.emplace(id, name);
    }
}

// The record's own name wins; an unknown ID gives back the empty name.
std::string QxMapLayerBuilder::layerNameOf(const std::string& name, int64_t id) const
{
    if (!name.empty())
        return name;
    auto found = mState->mLayerNames.find(id);
    return found != mState->mLayerNames.end() ? found->second : name;
}

void QxMapLayerBuilder::buildImages()
{
    State& s = *mState;
    // The reader serves only as a test that the map data is loaded and the table's version is
    // supported; the rows are read by the static readImage functions from the joined query.
    QxMapImageDAO* reader = mOwner.createMapImageDAO();
    if (!s.mImagesQuery || !reader)
        return;
    unsigned version = 0;
    mOwner.getTableVersion("mapImages", version);
    if (version > 3)
        return;
    QxStatement& query = *s.mImagesQuery;
    query.reset();
    // Versions 2 and 3 share one column layout and differ below only in the sign of the angle.
    const QxMapImageColumns columns(query, version == 0   ? QxMapImageColumns::eLayout0
                                           : version == 1 ? QxMapImageColumns::eLayout1
                                                          : QxMapImageColumns::eLayout2);
    // Brings each layout to the same record type, so the loop below needs no cases for the fields.
    // False ends the loop.
    auto readNext = [&](QxMapImageRecordV2& record) {
        if (version == 0) {
            QxMapImageRecord read;
            if (!QxMapImageDAO::readImage(query, columns, read))
                return false;
            record = QxMapImageRecordV2(read);
            return true;
        }
        if (version == 1) {
            QxMapImageRecordV1 read;
            if (!QxMapImageDAOV1::readImage(query, columns, read))
                return false;
            record = QxMapImageRecordV2(read);
            return true;
        }
        return QxMapImageDAOV2::readImage(query, columns, record);
    };

    QxApplication::QxApplicationImpl* application = mOwner.getApplication();
    QxEngine::QxViewer* viewer = viewerOf(application);
    QxEngine::QxLayerManager* layers = application->getEngineImpl()->getLayerManager();
    QxTextureLibrary* textures = viewer->getTextureLibrary();
    const QxConfig* config = viewer->getConfig();
    QxResourceAccessHolder* access =
        viewer->getArchiveManager() ? viewer->getArchiveManager()->getResourceAccess() : nullptr;

    QxMapImageRecordV2 record;
    while (readNext(record)) {
        // Tested before the name becomes part of a file path below; only this image is skipped.
        if (!staysInFolder(record.mImageName)) {
            warn("An image name leaves the images folder, the image of " + record.mPoiID + " is skipped: \"" +
                 record.mImageName + "\"");
            continue;
        }
        // Texture: the cache's, else the image file of the bundle (PNG, or the enciphered container).
        QxGraphicsTexture* texture = textures ? textures->getTexture(record.mImageName) : nullptr;
        if (!texture && textures && config) {
            const std::string base = config->getResourcePath(2) + record.mImageName;
            std::string path;
            if (QxEngine::resourceExists(base + ".png", access, false))
                path = base + ".png";
            else if (QxEngine::resourceExists(base + ".qxe", access, false))
                path = base + ".qxe";
            if (!path.empty()) {
                // Loaded under the image name, the key that getTexture is asked for above, so
                // further images of that name can share the texture.
                texture = textures->getOrLoadTexture(record.mImageName, path, mscTextureGroup);
                // A use that is already set stays, so a texture shared with another user keeps its
                // description and limit.
                if (texture && texture->getPictureUse().empty())
                    texture->setPictureUse("the icon '" + record.mImageName + "'",
                                           QxInputLimits::getCurrent().mIconPixels);
            }
        }
        // A missing image file costs only this icon and is passed over without a warning from
        // here.
        if (!texture)
            continue;
        QxEngine::QxRefPtr<QxEngine::QxLayer> layer =
            layers ? layers->editLayer(layerNameOf(record.mFloorName, record.mFloorID)) : nullptr;
        if (!layer)
            continue;

        QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> descriptor = Qx3DModule::QxPointDescriptor::create();
        float z = record.mAltitude + mscLift;
        // Version 3 stores the angle with the sign the heading needs, earlier versions with the
        // opposite one: a stored 30 becomes -30 in version 2 and stays 30 in version 3.
        float heading = float(version < 3 ? -record.mAngle : record.mAngle);
        QxEngine::QxRefPtr<Qx3DModule::QxIconMarkerDescriptor> icon = Qx3DModule::QxIconMarkerDescriptor::create();
        icon->mIcon = QxEngine::QxRefPtr<QxEngine::QxITexture>(new QxEngine::QxTextureBinding(texture));
        // The width alone sets the size; the record's height is not used.
        icon->mScale = record.mWidth;
        descriptor->mMarkers.push_back(icon);
        descriptor->mAnchorMode = QxEngine::eCenter;
        // Writes the place ID next to the icon, with the anchor moved from the centre to the left
        // for the pair.
        if (mFlags.mDebugLabels) {
            QxEngine::QxRefPtr<Qx3DModule::QxTextMarkerDescriptor> text =
                Qx3DModule::QxTextMarkerDescriptor::create();
            text->mText = record.mPoiID;
            text->mScale = record.mWidth;
            descriptor->mMarkers.push_back(text);
            descriptor->mAnchorMode = QxEngine::eLeft;
        }

        // Tested with find, since operator[] would add an empty entry for the unknown floor.
        auto ramps = s.mRamps.find(record.mFloorID);
        if (ramps == s.mRamps.end()) {
            warn("An image references the inexistent floor ID " + std::to_string(record.mFloorID));
            continue;
        }
        // A floor with 3 ranges accepts the levels 0 to 2.
        if (record.mLod >= ramps->second.size()) {
            warn("An image references the inexistent LOD " + std::to_string(record.mLod) + " in floor " +
                 std::to_string(record.mFloorID));
            warn("This is generally caused by duplicate ID in different floors/layers");
            continue;
        }
        setRamp(*descriptor, ramps->second[record.mLod]);

        // Only "gate" and "fixed" keep the heading from the database; the other types set it to 0.
        if (record.mType == "gate" || record.mType == "fixed") {
            descriptor->mOrientationConstraints = QxEngine::QxOrientationConstraints{0, 0, 0};
        } else if (record.mType == "facing") {
            heading = 0.0f;
            descriptor->mOrientationConstraints = QxEngine::QxOrientationConstraints{2, 2, 2};
            // The point is anchored at its centre, so raising it by half its width stands a square
            // icon on its place instead of sinking it halfway: altitude 2 and width 1 give 2 + 0.1
            // + 0.5 = 2.6.
            z += record.mWidth * 0.5f;
        } else {
            heading = 0.0f;
            descriptor->mOrientationConstraints = QxEngine::QxOrientationConstraints{2, 0, 0};
        }
        descriptor->mOrientation.mFirst = heading;
        descriptor->mPosition = QxEngine::QxPosition(record.mCenterX, record.mCenterY, z, layer->getSRS());
        descriptor->mID = record.mPoiID;
        // Images are the clickable part of a place, apart from those under the ID "mapIcon"; label
        // points do not report clicks.
        descriptor->mNotifyPOISelectedOnClick = record.mPoiID != "mapIcon";

        GeometryRef point = makePoint(descriptor);
        if (!point)
            continue;
        point->setLayer(layer, true);
        // Kept under the place ID both for removal later and for fitLegibly, which treats a name
        // differently when its place has an image.
        s.mImages.emplace(record.mPoiID, point);
    }
}

// Reads and stores the records first, then makes the labels from the stored ones, the same way a
// later rebuild does.
void QxMapLayerBuilder::buildLabelBoxes()
{
    State& s = *mState;
    QxMapLabelBBDAO* reader = mOwner.createMapLabelBBDAO();
    if (!s.mLabelsQuery || !reader)
        return;
    unsigned version = 0;
    mOwner.getTableVersion("mapLabelBBs", version);
    s.mLabelsQuery->reset();
    QxMapLabelBBRecordV3 record;
    while (QxMapLabelBBDAO::readLabelBB(reader, version, s.mLabelsQuery.get(), record)) {
        // Boxes of other priorities are not stored either, so a later name or icon has no effect
        // on them.
        if (record.mPriority != 1)
            continue;
        // Filled in before storing, because buildPlaceLabel looks the layer up by this name alone.
        record.mName = layerNameOf(record.mName, record.mDatasetOrFloorID);
        s.mLabelRecords.emplace(record.mPoiID, record);
        if (mFlags.mDebugLabelBBoxes)
            addDebugBox(record);
    }
    // Null as the text means that each label takes the name stored for its place, if there is one.
    for (const auto& entry : s.mLabelRecords)
        buildPlaceLabel(entry.second, nullptr);
}

// Draws the record's box as a translucent rectangle under the layer's root node. It returns
// without drawing when the technique, the layer or its root is missing; the label itself is not
// affected.
void QxMapLayerBuilder::addDebugBox(const QxMapLabelBBRecordV3& record)
{
    QxApplication::QxApplicationImpl* application = mOwner.getApplication();
    QxEngine::QxViewer* viewer = viewerOf(application);
    QxRenderingTechniqueLibrary* techniques = viewer->getTechniqueLibrary();
    QxMarkerPrograms* programs = viewer->getMarkerPrograms();
    if (!techniques || !programs || !techniques->find(mscDebugTechnique))
        return;
    QxEngine::QxRefPtr<QxEngine::QxLayer> layer =
        application->getEngineImpl()->getLayerManager()->editLayer(record.mName);
    QxEngine::QxHostedLayerPrivate* hosted = layer ? layer->getHostedPrivate() : nullptr;
    QxNode* root = hosted && hosted->getLayer() ? hosted->getLayer()->editRootNode() : nullptr;
    if (!root)
        return;

    // Red, green and blue for the levels of detail 0 to 2, yellow beyond.
    static const uint8_t colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    // The clamp maps a negative level to red and, for example, level 5 to yellow.
    const uint8_t* rgb = colours[std::clamp(record.mLod, 0, 3)];
    ::QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 1, 1, 1));
    uint8_t* texel = static_cast<uint8_t*>(texture->getData()->getData());
    texel[0] = rgb[0];
    texel[1] = rgb[1];
    texel[2] = rgb[2];
    // An alpha of 64 out of 255 covers about a quarter, so the map stays readable under the box.
    texel[3] = 64;

    ::QxRefPtr<QxRenderingTechniqueInstance> instance(techniques->createInstance(mscDebugTechnique));
    const float size[2] = {record.mWidth, record.mHeight};
    ::QxRefPtr<QxVisual> quad(programs->createTexturedBatch(size, texture.get(), instance.get()));
    if (!quad)
        return;
    quad->setName("labelBox");
    if (QxStateSet* pass = instance->getPassStateSet(0)) {
        // With the depth test and depth writing off, the box shows through geometry in front of it
        // and hides nothing drawn later.
        pass->editDepthState()->setEnabled(false);
        pass->editDepthState()->setWritable(false);
        pass->editBlendState()->setEnabled(true);
        pass->editBlendState()->setSrcBlend(QxBlendState::eSRC_SRC_ALPHA);
        pass->editBlendState()->setDstBlend(QxBlendState::eDST_ONE_MINUS_SRC_ALPHA);
    }
    // Without such a bin the quad keeps its own render context and is still added.
    if (QxRenderBin* bin = viewer->getRenderBins() ? viewer->getRenderBins()->getBin("transparent") : nullptr) {
        ::QxRefPtr<QxRenderContext> context(new QxRenderContext());
        context->setRenderBin(bin);
        quad->setRenderContext(context.get());
    }
    // The rotation takes radians about the vertical axis: a stored 90 becomes about -1.571.
    const float angle = -record.mAngleInDegrees * std::numbers::pi_v<float> / 180.0f;
    quad->editLocalTransform().setRotation(QxQuatf::fromAxisAngle(QxVec3f(0.0f, 0.0f, 1.0f), angle));
    quad->editLocalTransform().setTranslation(QxVec3f(record.mCenterX, record.mCenterY, record.mAltitude));
    quad->setWorldTransformDirty(true, true);
    root->addChild(quad.get());
    // The parent is stored with the quad because clearMapLayers needs it to remove the child; the
    // reference keeps the node alive until then.
    mState->mDebugBoxes.emplace_back(::QxRefPtr<QxNode>(root), quad);
}

// Makes at most one point for a box, holding an icon, a name or both. `text` replaces the stored
// name, and null means the stored one. The caller has checked that the application, engine and
// viewer exist.
void QxMapLayerBuilder::buildPlaceLabel(const QxMapLabelBBRecordV3& record, const std::string* text)
{
    State& s = *mState;
    QxApplication::QxApplicationImpl* application = mOwner.getApplication();
    QxEngine::QxViewer* viewer = viewerOf(application);
    QxEngine::QxRefPtr<QxEngine::QxLayer> layer =
        application->getEngineImpl()->getLayerManager()->editLayer(record.mName);
    if (!layer)
        return;

    // Without a loaded font the name stays empty, and only an icon can still give the place a
    // point.
    std::string label;
    const QxTextLabelManager* fonts = viewer->getTextLabelManager();
    if (fonts && fonts->isFontLoaded()) {
        if (text) {
            label = *text;
        } else {
            auto name = mNames.find(record.mPoiID);
            if (name != mNames.end())
                label = name->second;
        }
    }
    QxEngine::QxRefPtr<QxEngine::QxITexture> image;
    // Also the scale of the text marker: a name next to an icon grows with the icon's scale, a
    // name alone keeps 1.
    float size = 1.0f;
    if (!record.mPoiID.empty()) {
        auto icon = s.mIcons.find(record.mPoiID);
        // An entry without an image counts as no icon, so setting a null image takes the icon away
        // again.
        if (icon != s.mIcons.end() && icon->second.mImage) {
            image = icon->second.mImage;
            size = float(icon->second.mScale);
        }
    }
    // An empty name without an icon therefore removes the place's label on a rebuild.
    if (label.empty() && !image)
        return;

    // As with images, the level must index an existing range; a negative one is refused before the
    // cast to an unsigned type.
    auto ramps = s.mRamps.find(uint32_t(record.mDatasetOrFloorID));
    if (ramps == s.mRamps.end() || record.mLod < 0 || size_t(record.mLod) >= ramps->second.size()) {
        warn("A label box references the inexistent LOD " + std::to_string(record.mLod) + " in floor " +
             std::to_string(record.mDatasetOrFloorID) + ", the label of " + record.mPoiID + " is skipped");
        return;
    }

    unsigned version = 0;
    mOwner.getTableVersion("mapLabelBBs", version);
    float halfWidth = record.mWidth * 0.5f;
    float halfHeight = record.mHeight * 0.5f;
    // Before version 3 the longer side is taken as the direction of the text: a box 2 wide and 6
    // high gives halves of 3 and 1, and the heading below turns it by 90 degrees.
    if (version < 3) {
        halfWidth = std::max(record.mWidth, record.mHeight) * 0.5f;
        halfHeight = std::min(record.mWidth, record.mHeight) * 0.5f;
    }

    QxEngine::QxRefPtr<Qx3DModule::QxPointDescriptor> descriptor = Qx3DModule::QxPointDescriptor::create();
    // Only a name without an icon, under the policy that fits text into its box, is tested for
    // legibility; a label with an icon is drawn at constant scale.
    const bool fitted = !image && mFlags.mLabelSizePolicy == QxEngine::eFitRectangle;
    if (image) {
        descriptor->mOrientationConstraints = QxEngine::QxOrientationConstraints{2, 2, 2};
        descriptor->mForceFrontFace = false;
        descriptor->mOrientation.mFirst = 0.0f;
    } else {
        switch (mFlags.mLabelOrientation) {
        case 1:
            descriptor->mOrientationConstraints = QxEngine::QxOrientationConstraints{2, 0, 2};
            break;
        case 2:
            descriptor->mOrientationConstraints = QxEngine::QxOrientationConstraints{2, 2, 2};
            break;
        default:
            descriptor->mOrientationConstraints = QxEngine::QxOrientationConstraints{1, 0, 2};
            descriptor->mForceFrontFace = true;
            break;
        }
        float heading = record.mHeight > record.mWidth ? 90.0f : 0.0f;
        // From version 3 on the stored angle replaces the guess from the box's sides; versions 3
        // and 4 store it with the opposite sign.
        if (version >= 3)
            heading = version >= 5 ? record.mAngleInDegrees : -record.mAngleInDegrees;
        // A box turned by half a turn is the same box: of the two, the turn whose text reads left to right in
        // the start view, or upwards when it stands square to it. A heading turns the text clockwise, so
        // within [-90, 90) degrees of the view's heading.
        float turn = std::remainder(heading - s.mStartHeading, 180.0f);
        // remainder can answer both 90 and -90 for a square stand, and this folds them into -90.
        if (turn >= 90.0f)
            turn -= 180.0f;
        // A heading of 200 in a view heading 30 differs by 170, which gives a turn of -10 and a
        // result of 20: the same box, half a turn on.
        descriptor->mOrientation.mFirst = s.mStartHeading + turn;
    }
    // A copy, because the limits below are narrowed for this label only while the floor's other
    // records share the original.
    QxEngine::QxVisibilityRamp ramp = ramps->second[size_t(record.mLod)];
    if (fitted && !label.empty()) {
        // Infinity means no limit: unless fitLegibly lowers it, both minimums below leave the ramp
        // as it was.
        float reach = std::numeric_limits<float>::infinity();
        label = fitLegibly(record, *layer, descriptor->mOrientation.mFirst, label, halfWidth * 2.0f,
                           halfHeight * 2.0f, reach);
        // Shown only as near as it reads, fading out before: farther, the place's icon stands alone.
        ramp.mFullyInvisible = std::min(ramp.mFullyInvisible, reach);
        // A reach of 55 starts the fade at 50 and ends it at 55.
        ramp.mStartInvisible = std::min(ramp.mStartInvisible, reach / mscReachFade);
        // Nothing is left to show when the name was cut to nothing, or when it would begin to fade
        // before it is fully visible, such as a fade from 50 with full visibility only from 60.
        if (label.empty() || !(ramp.mStartInvisible > ramp.mFullyVisible))
            return;
    }
    descriptor->mPosition =
        QxEngine::QxPosition(record.mCenterX, record.mCenterY, record.mAltitude + mscLift, layer->getSRS());
    descriptor->mAltitudeMode = QxEngine::eAbsolute;
    descriptor->mAnchorMode = QxEngine::eCenter;
    setRamp(*descriptor, ramp);
    descriptor->mZIndex = 0;
    descriptor->mDrawOnTop = true;
    descriptor->mID = record.mPoiID;
    // The two size policies must match the choice made for `fitted` above: an icon is never fitted
    // to the box.
    descriptor->mSizePolicy = image ? QxEngine::eConstantScale : QxEngine::QxSizePolicy(mFlags.mLabelSizePolicy);
    descriptor->mBoundingRectWidth = halfWidth * 2.0f;
    descriptor->mBoundingRectHeight = halfHeight * 2.0f;
    descriptor->mNotifyPOISelectedOnClick = false;
    if (image) {
        QxEngine::QxRefPtr<Qx3DModule::QxIconMarkerDescriptor> icon = Qx3DModule::QxIconMarkerDescriptor::create();
        icon->mIcon = image;
        icon->mScale = size;
        descriptor->mMarkers.push_back(icon);
    }
    if (!label.empty()) {
        QxEngine::QxRefPtr<Qx3DModule::QxTextMarkerDescriptor> marker =
            Qx3DModule::QxTextMarkerDescriptor::create();
        marker->mText = label;
        marker->mTextAttributes = mFlags.mOutlineFont ? Qx3DModule::QxTextMarkerDescriptor::eOutline : 0u;
        // Every layout carries a colour: the corner layouts' boxes are read as opaque black.
        marker->mColor = colourOf(record.mFontColor);
        marker->mScale = size;
        descriptor->mMarkers.push_back(marker);
    }

    GeometryRef point = makePoint(descriptor);
    if (!point)
        return;
    point->setLayer(layer, true);
    // Stored by place ID, so that rebuildPlaceLabels can find and replace it.
    s.mLabels.emplace(record.mPoiID, point);
}

// Judges once, at the start view, whether the name reads in its box. It gives back the whole text,
// a shortened one, or an empty one when not even one letter fits. `reach` is written only when the
// whole name is to be shown from nearer by; otherwise the caller's value stays.
std::string QxMapLayerBuilder::fitLegibly(const QxMapLabelBBRecordV3& record, QxEngine::QxLayer& layer,
                                          float heading, const std::string& text, float width, float height,
                                          float& reach)
{
    const State& s = *mState;
    QxTextLabelManager* fonts = viewerOf(mOwner.getApplication())->getTextLabelManager();
    // Without a window height, fonts or a real box there is no measure to judge by, so the name is
    // kept whole.
    if (!(s.mStartPixelSpread > 0.0f) || !fonts || !(width > 0.0f) || !(height > 0.0f))
        return text;
    // The label in the scene: its layer's node carries the floor's elevation.
    QxVec3f position(record.mCenterX, record.mCenterY, record.mAltitude + mscLift);
    QxEngine::QxHostedLayerPrivate* hosted = layer.getHostedPrivate();
    // Without a node the position is used as it stands in the record.
    if (const QxNode* node = hosted && hosted->getLayer() ? hosted->getLayer()->getNode() : nullptr)
        position = QxTransform::transformPoint(node->getLocalTransform().getMatrix(), position);
    QxVec3f ray = position - s.mStartEye;
    const float distance = ray.length();
    // Behind the start view nothing is seen, so nothing can be judged.
    if (!(distance > 0.0f) || !(ray.dot(s.mStartDirection) > 0.0f))
        return text;
    ray /= distance;
    // A label lying face up is seen foreshortened across its lines.
    float foreshortening = 1.0f;
    if (mFlags.mLabelOrientation == 0) {
        const float turn = heading * std::numbers::pi_v<float> / 180.0f;
        const float along = -std::sin(turn) * ray[0] + std::cos(turn) * ray[1];
        // The share of the line height that remains visible: for `along` 0.866 it is 0.5, so the
        // letters look half as tall. The max keeps rounding from putting a negative number under
        // the root.
        foreshortening = std::sqrt(std::max(0.0f, 1.0f - along * along));
    }
    // Seen exactly edge-on the share is 0, and the division below would fail.
    if (!(foreshortening > 0.0f))
        return text;
    // At distance 100 with a spread of 0.00107 and a share of 0.5, one pixel stands for 0.214
    // along the label's height.
    const float metresPerPixel = distance * s.mStartPixelSpread / foreshortening;

    // Measured lines are in units of 20 pixels at the font's size of mscCharacterSize.
    const float emPixels =
        float(QxTextLabelManager::mscCharacterSize) / 64.0f * float(fonts->getResolution()) / 72.0f;
    const bool outline = mFlags.mOutlineFont;
    // Gives width over height of the measured line and, in emShare, the part of its height that
    // the font size takes. The 40 is 20 pixels per unit times two, counting the extent as half the
    // height: an extent of 1 and 32 pixels give 0.8. A line without height yields 0 for both.
    const auto aspectOf = [&](const std::string& line, float& emShare) {
        const QxBoundingBox box = fonts->measureText(line, outline);
        const QxVec3f extent = box.isValid() ? box.getExtent() : QxVec3f();
        emShare = extent[1] > 0.0f ? emPixels / (40.0f * extent[1]) : 0.0f;
        return extent[1] > 0.0f ? extent[0] / extent[1] : 0.0f;
    };
    float emShare = 0.0f;
    const float aspect = aspectOf(text, emShare);
    // Text that measures as nothing cannot be judged and would divide by zero below.
    if (!(aspect > 0.0f) || !(emShare > 0.0f))
        return text;
    // The line height whose letters stand mscLegiblePixels tall at the start view.
    const float legible = float(mscLegiblePixels) * metresPerPixel / emShare;
    // The line is limited by the box's height or by its width: a box of 6 by 1 and an aspect of 8
    // allow min(1, 0.75) = 0.75. That is enough when 0.5 is legible, but not when 0.9 is.
    if (std::min(height, width / aspect) >= legible)
        return text;
    // Too small to read. With an icon, the icon names the place until the camera comes near enough for the
    // name; in a box too thin for legible letters no shorter name would stand taller, so the name waits
    // likewise; otherwise it is cut where it still reads.
    if (height < legible || !placeEntries(s.mImages, record.mPoiID).empty()) {
        // Apparent size falls in proportion to distance, so the name reads from where the ratio
        // reaches 1: distance 100, a line of 0.75 and a legible height of 0.9 give 83.3.
        reach = distance * std::min(height, width / aspect) / legible;
        return text;
    }
    // The widest aspect that still leaves the line at legible height: a width of 6 and a legible
    // 0.9 give 6.67.
    const float widest = width / legible;
    size_t low = 0;
    // The whole text is already known to be too wide, so the search begins one code point below
    // it. The text is not empty here, which keeps the subtraction from wrapping.
    size_t high = codePointCount(text) - 1;
    // Searches for the largest count whose cut text, ellipsis included, still fits, on the
    // assumption that more letters are wider.
    while (low < high) {
        // Rounded up so that the search ends: with low 2 and high 3 it tries 3, whereas rounding
        // down would try 2 again and again.
        const size_t middle = (low + high + 1) / 2;
        float share = 0.0f;
        if (aspectOf(cutText(text, middle), share) <= widest)
            low = middle;
        else
            high = middle - 1;
    }
    // A count of 0 was never found to fit; the empty text makes the caller leave the label out.
    return low > 0 ? cutText(text, low) : std::string();
}

// Undoes a build and may be called without one. The ramps go too, so pointers from getRamps end
// here.
void QxMapLayerBuilder::clearMapLayers()
{
    State& s = *mState;
    mLayersBuilt = false;
    s.mRamps.clear();
    removeFromLayers(s.mLabels);
    removeFromLayers(s.mImages);
    s.mLabelRecords.clear();
    // Each quad is taken from the parent stored with it before both references are dropped.
    for (auto& box : s.mDebugBoxes)
        box.first->removeChild(box.second.get());
    s.mDebugBoxes.clear();
}

// The name is stored whether or not layers are built, so one set early appears with the next
// build. An empty name hides the text.
void QxMapLayerBuilder::setPlaceName(const std::string& placeID, const std::string& name)
{
    mNames[placeID] = name;
    rebuildPlaceLabels(placeID, &name);
}

void QxMapLayerBuilder::setPlaceIcon(const std::string& placeID, const QxMapModule::QxPlaceIconDescriptor& icon)
{
    // Creates or overwrites the entry; it stays for later builds.
    QxMapModule::QxPlaceIconDescriptor& entry = mState->mIcons[placeID];
    entry.mScale = icon.mScale;
    entry.mImage = icon.mImage;
    // Null keeps the stored name, so a new icon does not drop the text beside it.
    rebuildPlaceLabels(placeID, nullptr);
}

// `name` is left untouched when the place has none.
bool QxMapLayerBuilder::getPlaceName(const std::string& placeID, std::string& name) const
{
    auto found = mNames.find(placeID);
    if (found == mNames.end())
        return false;
    name = found->second;
    return true;
}

// Replaces the labels of one place from its stored records; its images stay as they are. Before a
// build it does nothing, and the stored name or icon waits for the next one.
void QxMapLayerBuilder::rebuildPlaceLabels(const std::string& placeID, const std::string* text)
{
    QxApplication::QxApplicationImpl* application = mOwner.getApplication();
    QxEngine::QxViewer* viewer = viewerOf(application);
    if (!mLayersBuilt || !application || !application->getEngineImpl() || !viewer)
        return;
    State& s = *mState;
    auto labels = s.mLabels.equal_range(placeID);
    // The old points leave their layers before the erase, which drops the references needed to
    // reach them.
    for (auto it = labels.first; it != labels.second; ++it)
        if (it->second)
            it->second->setLayer(nullptr, true);
    s.mLabels.erase(placeID);
    auto records = s.mLabelRecords.equal_range(placeID);
    // buildPlaceLabel adds to mLabels and not to mLabelRecords, so the iterators of this loop stay
    // valid; a change there must keep it so.
    for (auto it = records.first; it != records.second; ++it)
        buildPlaceLabel(it->second, text);
    viewer->requestRedraw(true);
}

// Null for an unknown ID. The pointer leads into State and ends with the next clearing, which each
// build begins with.
const std::vector<QxEngine::QxVisibilityRamp>* QxMapLayerBuilder::getRamps(unsigned id) const
{
    auto found = mState->mRamps.find(id);
    return found != mState->mRamps.end() ? &found->second : nullptr;
}

// A snapshot: after a rebuild of the place, the points in it are off their layers and no longer
// current.
std::vector<GeometryRef> QxMapLayerBuilder::getPlaceLabels(const std::string& placeID) const
{
    return placeEntries(mState->mLabels, placeID);
}

std::vector<GeometryRef> QxMapLayerBuilder::getPlaceImages(const std::string& placeID) const
{
    return placeEntries(mState->mImages, placeID);
}

// Counts points, not places: a place with two label boxes counts twice.
size_t QxMapLayerBuilder::getLabelCount() const
{
    return mState->mLabels.size();
}

size_t QxMapLayerBuilder::getImageCount() const
{
    return mState->mImages.size();
}

size_t QxMapLayerBuilder::getDebugBoxCount() const
{
    return mState->mDebugBoxes.size();
}
