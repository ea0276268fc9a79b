#include "QxVenueBundleWriter.h"

#include "QxMapSymbols.h"
#include "QxPngEncoder.h"
#include "QxVenueDatabaseWriter.h"
#include "QxVenueDescription.h"
#include "QxVenueFraming.h"
#include "QxVenueModelBuilder.h"
#include "QxVenueServerWriter.h"
#include "QxVenueTileBuilder.h"

#include "archivemanager/QxArchiveManager.h"
#include "bytearrays/QxByteArray.h"
#include "labels/QxTextLabelManager.h"
#include "layerdata/QxDataLayoutWriter.h"
#include "layerdata/QxLibraryLayout.h"
#include "maths/QxAngles.h"
#include "objects/QxVisual.h"
#include "positions/QxProjectionXform.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "tiles/QxQuadtreeLayout.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace {

std::string escapeXml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Fixed notation, trailing zeros dropped: the same number always prints the same text.
std::string number(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out(text);
    if (out.find('.') != std::string::npos) {
        out.erase(out.find_last_not_of('0') + 1);
        if (out.back() == '.')
            out.pop_back();
    }
    return out == "-0" ? "0" : out;
}

bool writeLayer(QxArchiveManager& manager, const QxVenueDescription& venue, const QxVenueTileBuilder& tiles,
                const QxVenueDescription::Floor& floor, const std::string& projection,
                const std::filesystem::path& path, std::string& error)
{
    QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, venue.mTileDepth));
    layout->setProductID(floor.mId);
    layout->setRootSize(static_cast<float>(venue.computeRootSize()));
    layout->setCenteredTiles(true);
    layout->setProjectionDescriptor(projection);

    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    if (!stream) {
        error = path.string() + ": cannot be created";
        return false;
    }
    QxDataLayoutWriter writer(layout.get(), &manager);
    if (!writer.begin(stream)) {
        error = path.string() + ": the layout could not be written";
        return false;
    }
    for (unsigned tile = 0; tile < layout->getElementCount(); ++tile) {
        QxRefPtr<QxNode> content = tiles.build(floor, tile);
        if (content && !writer.writeObject(tile, content.get())) {
            error = path.string() + ": tile " + std::to_string(tile) + " could not be written";
            return false;
        }
    }
    if (!writer.finish() || !stream.flush()) {
        error = path.string() + ": the layout could not be completed";
        return false;
    }
    return true;
}

bool writeLibrary(QxArchiveManager& manager, const QxVenueDescription& venue, const std::filesystem::path& path,
                  std::string& error)
{
    const std::vector<QxVenueDescription::Colour> swatches = venue.getSwatchColours();
    QxRefPtr<QxLibraryLayout> layout(
        new QxLibraryLayout(static_cast<unsigned>(venue.mTextures.size() + swatches.size())));
    layout->setProductID(venue.mName);
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    QxDataLayoutWriter writer(layout.get(), &manager);
    bool written = stream && writer.begin(stream);
    for (size_t i = 0; written && i < venue.mTextures.size(); ++i) {
        const auto& bytes = venue.mTextures[i].mBytes;
        // Borrowed: the bytes stay the description's.
        QxRefPtr<QxByteArray> array(new QxByteArray(static_cast<int32_t>(bytes.size()), 1,
                                                    const_cast<unsigned char*>(bytes.data()), false));
        written = writer.writeObject(static_cast<unsigned>(i), array.get());
    }
    for (size_t i = 0; written && i < swatches.size(); ++i) {
        const unsigned char rgba[4] = {swatches[i].mRed, swatches[i].mGreen, swatches[i].mBlue,
                                       swatches[i].mAlpha};
        std::vector<unsigned char> png = QxPngEncoder::encode(1, 1, rgba);
        QxRefPtr<QxByteArray> array(new QxByteArray(static_cast<int32_t>(png.size()), 1, png.data(), false));
        written =
            !png.empty() && writer.writeObject(static_cast<unsigned>(venue.mTextures.size() + i), array.get());
    }
    written = written && writer.finish() && stream.flush();
    if (!written)
        error = path.string() + ": the texture library could not be written";
    return written;
}

// The image file of every icon that a place uses (its own or its category's), once, named after the icon.
bool writeIcons(const QxVenueDescription& venue, const std::filesystem::path& folder, std::string& error)
{
    std::vector<bool> used(venue.mIcons.size(), false);
    for (const QxVenueDescription::Floor* floor : venue.getFloors())
        for (const QxVenueDescription::Room& room : floor->mRooms)
            if (room.isPlace() && venue.getRoomIcon(room) >= 0)
                used[size_t(venue.getRoomIcon(room))] = true;
    for (size_t i = 0; i < used.size(); ++i) {
        if (!used[i])
            continue;
        std::error_code failure;
        std::filesystem::create_directories(folder, failure);
        const std::filesystem::path path = folder / (venue.mIcons[i].mName + ".png");
        std::ofstream stream(path, std::ios::binary | std::ios::trunc);
        const std::vector<unsigned char>& bytes = venue.mIcons[i].mBytes;
        stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (failure || !stream.flush()) {
            error = path.string() + ": cannot be written";
            return false;
        }
    }
    return true;
}

// The engine reads the labels' font from the configuration's fonts folder, which is the bundle's own: a
// bundle without it draws icons and no names on a system that lacks the font.
bool writeLabelFont(const std::filesystem::path& folder, std::string& error)
{
    // Only the family itself: a look-alike under the engine's file name would draw other letters than the
    // engine's own copy.
    const std::string font = QxTextLabelManager::findSystemFont(QxVenueBundleWriter::mscLabelFontFamily, true);
    if (font.empty()) {
        error = std::string("the labels' font ") + QxVenueBundleWriter::mscLabelFontFamily +
                " is not installed (fonts-dejavu-core): fontconfig does not find it";
        return false;
    }
    std::error_code failure;
    std::filesystem::copy_file(font, folder / QxVenueBundleWriter::mscLabelFontFile,
                               std::filesystem::copy_options::overwrite_existing, failure);
    if (failure) {
        error = (folder / QxVenueBundleWriter::mscLabelFontFile).string() + ": cannot be written from " + font +
                ": " + failure.message();
        return false;
    }
    return true;
}

// The logo badge with the venue's logo text, when it has one.
bool writeLogo(const QxVenueDescription& venue, const std::filesystem::path& folder, std::string& error)
{
    if (venue.mLogo.empty())
        return true;
    const QxVenueDescription::Colour navy{32, 56, 96, 255};
    const std::vector<unsigned char> bytes = QxMapSymbols::drawLogo(venue.mLogo, navy, error);
    if (bytes.empty())
        return false;
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    const std::filesystem::path path = folder / QxVenueBundleWriter::mscLogoFile;
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (failure || !stream.flush()) {
        error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

// The anchor's UTM zone and hemisphere, and the anchor's coordinates in that zone: the offsets that make it
// the scene's origin.
struct SceneProjection
{
    bool mValid = false;
    int mZone = 0;
    bool mNorth = true;
    double mXOffset = 0.0;
    double mYOffset = 0.0;
};

SceneProjection computeSceneProjection(const QxVenueDescription& venue)
{
    SceneProjection out;
    out.mValid = QxVenueDescription::computeSceneProjection(venue.mAnchor, out.mZone, out.mNorth, out.mXOffset,
                                                            out.mYOffset);
    return out;
}

// The box around every floor's outline, from the lowest slab to the highest.
struct VenueBox
{
    double mMinX = 0.0, mMinY = 0.0, mMinZ = 0.0;
    double mMaxX = 0.0, mMaxY = 0.0, mMaxZ = 0.0;
};

VenueBox computeVenueBox(const QxVenueDescription& venue)
{
    VenueBox box;
    bool first = true;
    for (const QxVenueDescription::Floor* floor : venue.getFloors()) {
        const QxVenueDescription::Rect& r = floor->mOutline;
        box.mMinX = first ? r.mMinX : std::min(box.mMinX, r.mMinX);
        box.mMinY = first ? r.mMinY : std::min(box.mMinY, r.mMinY);
        box.mMaxX = first ? r.mMaxX : std::max(box.mMaxX, r.mMaxX);
        box.mMaxY = first ? r.mMaxY : std::max(box.mMaxY, r.mMaxY);
        box.mMinZ = first ? floor->mElevation : std::min(box.mMinZ, floor->mElevation);
        box.mMaxZ = first ? floor->mElevation : std::max(box.mMaxZ, floor->mElevation);
        first = false;
    }
    return box;
}

// The "limits" element: a geographic box from whose two corners the viewer's dataset extent (the corners
// through the scene's projection, truncated toward zero) holds the venue's box. The grid of the projection
// is turned against the meridians, and truncation loses up to a metre, so the box is grown until the
// extent holds. Empty when a corner cannot be converted.
std::string makeLimits(const QxVenueDescription& venue, const VenueBox& box)
{
    const SceneProjection scene = computeSceneProjection(venue);
    QxRefPtr<QxProjectionXform> projection(new QxProjectionXform());
    // The offsets as the layers' descriptor gives them to the viewer.
    if (!scene.mValid ||
        !projection->createProjection("utm", scene.mZone, scene.mNorth, std::stod(number(scene.mXOffset, 3)),
                                      std::stod(number(scene.mYOffset, 3))))
        return std::string();
    double minLatitude = 0.0, minLongitude = 0.0, maxLatitude = 0.0, maxLongitude = 0.0;
    double margin = 0.0;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 16)
            return std::string();
        minLatitude = minLongitude = std::numeric_limits<double>::max();
        maxLatitude = maxLongitude = std::numeric_limits<double>::lowest();
        for (double x : {box.mMinX - margin, box.mMaxX + margin}) {
            for (double y : {box.mMinY - margin, box.mMaxY + margin}) {
                double latitude = 0.0, longitude = 0.0, altitude = 0.0;
                if (!projection->toLatLongHeight(&latitude, &longitude, &altitude, true, true, x, y, 0.0))
                    return std::string();
                minLatitude = std::min(minLatitude, latitude);
                maxLatitude = std::max(maxLatitude, latitude);
                minLongitude = std::min(minLongitude, longitude);
                maxLongitude = std::max(maxLongitude, longitude);
            }
        }
        // The extent the viewer will take, from the texts written below.
        double low[3] = {}, high[3] = {};
        if (!projection->toXYZ(&low[0], &low[1], &low[2], true, true, std::stod(number(minLatitude, 9)),
                               std::stod(number(minLongitude, 9)), 0.0) ||
            !projection->toXYZ(&high[0], &high[1], &high[2], true, true, std::stod(number(maxLatitude, 9)),
                               std::stod(number(maxLongitude, 9)), 0.0))
            return std::string();
        const double shortfall = std::max({std::trunc(low[0]) - box.mMinX, std::trunc(low[1]) - box.mMinY,
                                           box.mMaxX - std::trunc(high[0]), box.mMaxY - std::trunc(high[1])});
        if (shortfall <= 0.0)
            break;
        margin += shortfall + 1.0;
    }
    std::ostringstream xml;
    xml << "      <limits>\n";
    xml << "        <min lat=\"" << number(minLatitude, 9) << "\" lon=\"" << number(minLongitude, 9)
        << "\" height=\"" << number(box.mMinZ, 3) << "\"/>\n";
    xml << "        <max lat=\"" << number(maxLatitude, 9) << "\" lon=\"" << number(maxLongitude, 9)
        << "\" height=\"" << number(box.mMaxZ, 3) << "\"/>\n";
    xml << "      </limits>\n";
    return xml.str();
}

// Where a piece of furniture stands, in the scene's frame (the venue's: the projection makes the anchor the
// origin) and in its floor's layer, which the layer's translation lifts; turned to its heading and drawn at
// its scale. Scene metres rather than latitude and longitude: the viewer makes the dataset's projection only
// once every layer is made, so a layer's models would meet geographic terms without it.
std::string makeFurnitureTransform(const QxVenueDescription::Furniture& furniture)
{
    const std::string scale = number(furniture.mScale, 3);
    return "translate(" + number(furniture.mPosition.mX, 3) + "," + number(furniture.mPosition.mY, 3) +
           ",0)*rotateZ(" + number(furniture.mHeading, 3) + ")*scale(" + scale + "," + scale + "," + scale + ")";
}

// The library id of a building's model.
std::string buildingModelId(const QxVenueDescription::Building& building)
{
    return "building-" + building.mId;
}

// Where a building's model stands in the site's layer: on its ground floor's slab.
double buildingModelBase(const QxVenueDescription& venue, const QxVenueDescription::Building& building)
{
    return building.getGroundFloor().mElevation - venue.mSite.mElevation;
}

// Each building's model, when the venue has a site to stand it in: its walls from its ground floor's
// slab to a parapet over its highest slab, as "<model folder>/building-<id>.bin".
bool writeBuildingModels(QxArchiveManager& manager, const QxVenueDescription& venue,
                         const std::filesystem::path& folder, std::string& error)
{
    if (!venue.mHasSite)
        return true;
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    const QxVenueModelBuilder builder;
    for (const QxVenueDescription::Building& building : venue.mBuildings) {
        std::vector<std::pair<double, double>> ring;
        const QxVenueDescription::Polygon footprint = building.getFootprint();
        for (const QxVenueDescription::Point& corner : footprint.mRings.at(0))
            ring.emplace_back(corner.mX, corner.mY);
        const double ground = building.getGroundFloor().mElevation;
        const double height = building.getTopElevation() - ground + QxVenueBundleWriter::mscParapetHeight;
        const QxVenueDescription::Colour& c = building.mColour;
        const std::filesystem::path path = folder / (buildingModelId(building) + ".bin");
        QxRefPtr<QxVisual> model =
            builder.buildShell(buildingModelId(building), ring, 0.0, height,
                               (unsigned(c.mRed) << 16) | (unsigned(c.mGreen) << 8) | unsigned(c.mBlue));
        if (failure || !model || !manager.saveFile(model.get(), path.string(), "bin")) {
            error = path.string() + ": the model could not be written";
            return false;
        }
    }
    return true;
}

bool writeText(const std::filesystem::path& path, const std::string& text, std::string& error)
{
    std::error_code failure;
    std::filesystem::create_directories(path.parent_path(), failure);
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << text << "\n";
    if (failure || !stream.flush()) {
        error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

// The texts of the site, every building and every floor in the venue's own language.
nlohmann::json makeDefaultTexts(const QxVenueDescription& venue)
{
    nlohmann::json texts = nlohmann::json::object();
    const auto add = [&texts](const std::string& id, const std::string& name, const std::string& shortName,
                              const std::string& description) {
        texts[id] = {{"name", name.empty() ? id : name},
                     {"shortName", shortName.empty() ? (name.empty() ? id : name) : shortName},
                     {"description", description}};
    };
    if (venue.mHasSite)
        add(venue.mSite.mId, venue.mSite.mName, venue.mSite.mShortName, venue.mSite.mDescription);
    for (const QxVenueDescription::Building& building : venue.mBuildings) {
        add(building.mId, building.mName, building.mShortName, building.mDescription);
        for (const QxVenueDescription::Floor& floor : building.mFloors)
            add(floor.mId, floor.mName, floor.mShortName, floor.mDescription);
    }
    return texts;
}

// The place data of every place that is a room or an area of a floor (its id that of the map database, its
// name, its icon's name and its category's id, as the map database has them), and every category with its
// name and icon's name; an icon's name is empty without one.
nlohmann::json makePlaceTexts(const QxVenueDescription& venue)
{
    const auto iconName = [&venue](int icon) {
        return icon >= 0 ? venue.mIcons[size_t(icon)].mName : std::string();
    };
    nlohmann::json places = nlohmann::json::object();
    for (const QxVenueDescription::Floor* floor : venue.getFloors()) {
        const std::vector<std::string> ids = QxVenueDatabaseWriter::makePlaceIds(*floor);
        for (size_t r = 0; r < floor->mRooms.size(); ++r) {
            const QxVenueDescription::Room& room = floor->mRooms[r];
            if (!room.isPlace())
                continue;
            nlohmann::json categories = nlohmann::json::array();
            if (room.mCategory >= 0)
                categories.push_back(venue.mCategories[size_t(room.mCategory)].mId);
            places[ids[r]] = {{"name", venue.getPlaceName(room)},
                              {"icon", iconName(venue.getRoomIcon(room))},
                              {"categories", categories}};
        }
    }
    nlohmann::json categories = nlohmann::json::object();
    for (const QxVenueDescription::Category& category : venue.mCategories)
        categories[category.mId] = {{"name", category.mName}, {"icon", iconName(category.mIcon)}};
    return {{"places", places}, {"categories", categories}};
}

// The layers of the site and of every floor, how the floors stack (each floor's stack reaching to the next
// slab up less the gap, so that stacked floors stand at their elevations) and which floors go together.
nlohmann::json makeVenueLayout(const QxVenueDescription& venue)
{
    nlohmann::json layout = nlohmann::json::object();
    if (venue.mHasSite)
        layout["layer"] = venue.mSite.mId;
    layout["defaultBuilding"] = venue.mBuildings.front().mId;
    nlohmann::json buildings = nlohmann::json::object();
    for (size_t b = 0; b < venue.mBuildings.size(); ++b) {
        const QxVenueDescription::Building& building = venue.mBuildings[b];
        nlohmann::json floors = nlohmann::json::object();
        for (const QxVenueDescription::Floor& floor : building.mFloors) {
            double storey = QxVenueBundleWriter::mscStoreyHeight;
            bool above = false;
            for (const QxVenueDescription::Floor& other : building.mFloors)
                if (other.mLevel > floor.mLevel && (!above || other.mElevation - floor.mElevation < storey)) {
                    storey = other.mElevation - floor.mElevation;
                    above = true;
                }
            floors[floor.mId] = {{"layer", floor.mId},
                                 {"levelIndex", floor.mLevel},
                                 {"stackHeightMin", 0.0},
                                 {"stackHeightMax", std::max(storey - QxVenueBundleWriter::mscStackGap, 0.0)},
                                 {"stackGap", QxVenueBundleWriter::mscStackGap},
                                 {"connectedFloors", floor.mConnectedFloors}};
        }
        buildings[building.mId] = {{"displayIndex", int64_t(b)}, {"floors", floors}};
    }
    layout["buildings"] = buildings;
    return layout;
}

// The files the SDK reads beside the map: parameters, venue layout, texts by language and theme.
bool writeResources(const QxVenueDescription& venue, const std::filesystem::path& folder, std::string& error)
{
    using nlohmann::json;
    const auto text = [](const json& value) { return value.dump(2, ' ', false); };
    if (!writeText(folder / QxVenueBundleWriter::mscAppParamsFile, venue.mAppParams, error) ||
        !writeText(folder / QxVenueBundleWriter::mscVenueLayoutFile, text(makeVenueLayout(venue)), error))
        return false;
    json texts = makePlaceTexts(venue);
    texts["venueLayout"] = makeDefaultTexts(venue);
    json localized = {{"locale", {{"default", texts}}}};
    if (!writeText(folder / "default" / QxVenueBundleWriter::mscLocalizedFile, text(localized), error))
        return false;
    for (const auto& [language, texts] : venue.mLanguages) {
        json languageTexts = {{"venueLayout", texts}};
        if (const auto placeTexts = venue.mLanguagePlaceTexts.find(language);
            placeTexts != venue.mLanguagePlaceTexts.end())
            languageTexts.update(json::parse(placeTexts->second));
        localized = {{"locale", {{language, languageTexts}}}};
        if (!writeText(folder / language / QxVenueBundleWriter::mscLocalizedFile, text(localized), error))
            return false;
    }
    const json theme = {{"version", 2},
                        {"useSystemAsDefault", venue.mThemeUsesSystemColours},
                        {"themes", {{"light", venue.mThemeColours}}}};
    return writeText(folder / QxVenueBundleWriter::mscThemeFile, text(theme), error);
}

// Each model of the furniture, once, as "<model folder>/<name>.bin": an archive of the model's visual.
bool writeModels(QxArchiveManager& manager, const QxVenueDescription& venue, const std::filesystem::path& folder,
                 std::string& error)
{
    const std::vector<std::string> models = venue.getFurnitureModels();
    if (models.empty())
        return true;
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    const QxVenueModelBuilder builder;
    for (const std::string& name : models) {
        const std::filesystem::path path = folder / (name + ".bin");
        QxRefPtr<QxVisual> model = builder.build(name);
        if (failure || !model || !manager.saveFile(model.get(), path.string(), "bin")) {
            error = path.string() + ": the model could not be written";
            return false;
        }
    }
    return true;
}

std::string makeConfig(const QxVenueDescription& venue)
{
    const VenueBox box = computeVenueBox(venue);
    const QxVenueFraming::StartView view = QxVenueFraming(venue).computeStartView();
    // The far plane leaves room to step back from the start view; the near plane follows what is visible.
    const double farDistance = std::ceil(10.0 * view.mReach / 1000.0) * 1000.0;
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml << "<qxconfig>\n";
    // The engine's own camera mode, until a map module brings its mode.
    xml << "  <init mode=\"default\"/>\n";
    // The ratio is the badge's own shape, which the logo keeps whatever the window's.
    if (!venue.mLogo.empty())
        xml << "  <logo resource=\"" << QxVenueBundleWriter::mscLogoFile
            << "\" size=\"0.8\" positionX=\"0.84\" positionY=\"0.92\" ratio=\""
            << number(double(QxMapSymbols::mscLogoHeight) / QxMapSymbols::mscLogoWidth, 3)
            << "\" alpha=\"0.85\"/>\n";
    xml << "  <datasets>\n";
    // Every layer tags its drawables "layer": a tap on the venue picks what it hit.
    xml << "    <dataset pickTags=\"layer\" name=\"" << escapeXml(venue.mName) << "\" latitude=\""
        << number(venue.mAnchor.mLatitude, 9) << "\" longitude=\"" << number(venue.mAnchor.mLongitude, 9)
        << "\" minNearDist=\"0.5\" maxFarDist=\"" << number(farDistance, 0) << "\" farToNearRatio=\"10000\"";
    if (!venue.mCopyright.empty())
        xml << " copyright=\"" << escapeXml(venue.mCopyright) << "\"";
    xml << ">\n";
    xml << "      <backgroundClearColor color=\"" << QxVenueBundleWriter::mscClearColour << "\"/>\n";
    xml << "      <camera x=\"" << number(view.mX, 2) << "\" y=\"" << number(view.mY, 2) << "\" height=\""
        << number(view.mHeight, 2) << "\" yaw=\"" << number(view.mHeading, 2) << "\" pitch=\""
        << number(view.mPitch, 2) << "\" roll=\"0\"/>\n";
    // The first-person camera's usual gestures, and a double tap that flies half-way to the tapped point.
    xml << "      <firstPersonManipulator features=\"eGuardMinAltitude,eGuardDatasetBox,eSticky,eMultiTouch,"
           "eSingleTouch,ePinch,eDoubleFingerPitch,eDoubleTap\"/>\n";
    // The first-person camera keeps within the extent: it holds the start view's ground point too, or the
    // first touch would pull the camera into the venue's outline.
    VenueBox roam = box;
    roam.mMinX = std::min(roam.mMinX, view.mX);
    roam.mMaxX = std::max(roam.mMaxX, view.mX);
    roam.mMinY = std::min(roam.mMinY, view.mY);
    roam.mMaxY = std::max(roam.mMaxY, view.mY);
    xml << makeLimits(venue, roam);
    for (const QxVenueDescription::Floor* floor : venue.getFloors()) {
        xml << "      <layer name=\"" << floor->mId << "\" type=\"QxSimpleLayer\" archive=\"" << floor->mId
            << ".bin\"";
        if (floor->usesTextures())
            xml << " library=\"" << QxVenueBundleWriter::mscLibraryFile << "\"";
        xml << " translate=\"0,0," << number(floor->mElevation, 3) << "\"";
        const bool site = venue.mHasSite && floor == &venue.mSite;
        if (floor->mFurniture.empty() && !site) {
            xml << "/>\n";
            continue;
        }
        xml << ">\n";
        for (const QxVenueDescription::Furniture& furniture : floor->mFurniture)
            xml << "        <model resource=\"" << furniture.mModel << "\" transform=\""
                << makeFurnitureTransform(furniture) << "\"/>\n";
        // The buildings' models, found by their "ID", the building's id.
        for (const QxVenueDescription::Building& building :
             site ? venue.mBuildings : std::vector<QxVenueDescription::Building>())
            xml << "        <model id=\"" << building.mId << "\" resource=\"" << buildingModelId(building)
                << "\" transform=\"translate(0,0," << number(buildingModelBase(venue, building), 3) << ")\"/>\n";
        xml << "      </layer>\n";
    }
    xml << "    </dataset>\n  </datasets>\n";
    // The database and the font lie beside the configuration: the bundle loads whatever its folder is called.
    xml << "  <resources configurationFolder=\".\">\n";
    std::vector<std::string> models = venue.getFurnitureModels();
    if (venue.mHasSite)
        for (const QxVenueDescription::Building& building : venue.mBuildings)
            models.push_back(buildingModelId(building));
    if (!models.empty()) {
        xml << "    <models>\n";
        for (const std::string& model : models)
            xml << "      <model id=\"" << model << "\" resource=\"" << QxVenueBundleWriter::mscModelFolder << "/"
                << model << ".bin\"/>\n";
        xml << "    </models>\n";
    }
    xml << "    <databases>\n      <database resource=\"" << QxVenueBundleWriter::mscDatabaseFile
        << "\"/>\n    </databases>\n  </resources>\n";
    xml << "</qxconfig>\n";
    return xml.str();
}

} // namespace

std::string QxVenueBundleWriter::makeProjectionDescriptor(const QxVenueDescription& venue)
{
    const SceneProjection projection = computeSceneProjection(venue);
    if (!projection.mValid)
        return std::string();
    return "name=utm&zone=" + std::to_string(projection.mZone) +
           "&north=" + (projection.mNorth ? "true" : "false") + "&xoffset=" + number(projection.mXOffset, 3) +
           "&yoffset=" + number(projection.mYOffset, 3);
}

bool QxVenueBundleWriter::write(const QxVenueDescription& venue, const std::string& folder, std::string& error,
                                std::vector<std::string>* warnings)
{
    const std::filesystem::path base(folder);
    std::error_code failure;
    std::filesystem::create_directories(base, failure);
    if (failure) {
        error = folder + ": cannot be created: " + failure.message();
        return false;
    }
    const std::string projection = makeProjectionDescriptor(venue);
    if (projection.empty()) {
        error = "the anchor cannot be projected to UTM";
        return false;
    }

    QxSpatialTagMap tags;
    QxArchiveManager manager(&tags, nullptr, 2);
    const QxVenueTileBuilder tiles(venue);
    for (const QxVenueDescription::Floor* floor : venue.getFloors())
        if (!writeLayer(manager, venue, tiles, *floor, projection, base / (floor->mId + ".bin"), error))
            return false;
    const std::vector<const QxVenueDescription::Floor*> floors = venue.getFloors();
    const bool library = std::any_of(floors.begin(), floors.end(),
                                     [](const QxVenueDescription::Floor* floor) { return floor->usesTextures(); });
    if (library && !writeLibrary(manager, venue, base / mscLibraryFile, error))
        return false;
    if (!writeModels(manager, venue, base / mscModelFolder, error) ||
        !writeBuildingModels(manager, venue, base / mscModelFolder, error) ||
        !writeResources(venue, base / mscResourceFolder, error) ||
        !writeIcons(venue, base / mscImageFolder, error) || !writeLogo(venue, base / mscImageFolder, error) ||
        !writeLabelFont(base, error) ||
        !QxVenueDatabaseWriter::write(venue, (base / mscDatabaseFile).string(), error, warnings) ||
        !QxVenueServerWriter::writeDescriptor(venue.mMap, folder, error))
        return false;

    const std::filesystem::path config = base / mscConfigFile;
    std::ofstream stream(config, std::ios::binary | std::ios::trunc);
    stream << makeConfig(venue);
    if (!stream.flush()) {
        error = config.string() + ": cannot be written";
        return false;
    }
    return true;
}
