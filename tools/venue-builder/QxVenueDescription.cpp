#include "QxVenueDescription.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

using json = nlohmann::json;

namespace {

// Reads one description, remembering the first failure with the path of the entry that caused it. Every
// getter answers false once something failed, so callers stop at the first error.
class Reader
{
public:
    explicit Reader(const std::string& sourceName) : mSourceName(sourceName) {}

    bool fail(const std::string& where, const std::string& what)
    {
        if (mError.empty())
            mError = mSourceName + ": " + (where.empty() ? std::string() : where + ": ") + what;
        return false;
    }
    const std::string& getError() const { return mError; }

    const json* member(const json& object, const std::string& where, const char* key, bool required)
    {
        auto found = object.find(key);
        if (found == object.end()) {
            if (required)
                fail(where, std::string("missing \"") + key + "\"");
            return nullptr;
        }
        return &*found;
    }

    bool string(const json& object, const std::string& where, const char* key, bool required, std::string& out)
    {
        const json* value = member(object, where, key, required);
        if (!value)
            return !required;
        if (!value->is_string())
            return fail(join(where, key), "expected a string");
        out = value->get<std::string>();
        return true;
    }

    bool number(const json& object, const std::string& where, const char* key, bool required, double& out)
    {
        const json* value = member(object, where, key, required);
        if (!value)
            return !required;
        if (!value->is_number() || !std::isfinite(value->get<double>()))
            return fail(join(where, key), "expected a finite number");
        out = value->get<double>();
        return true;
    }

    // Ids name layers, archive files and texture sources ("textureArchive://<layer>/<id>").
    bool id(const json& object, const std::string& where, std::set<std::string>& seen, std::string& out)
    {
        if (!string(object, where, "id", true, out))
            return false;
        if (out.empty() || out.size() > 64)
            return fail(join(where, "id"), "expected 1 to 64 characters");
        if (!QxVenueDescription::isId(out))
            return fail(join(where, "id"), "\"" + out + "\" may hold only letters, digits, '-' and '_'");
        if (!seen.insert(out).second)
            return fail(join(where, "id"), "\"" + out + "\" is used twice");
        return true;
    }

    bool rect(const json& object, const std::string& where, const char* key, QxVenueDescription::Rect& out)
    {
        const json* value = member(object, where, key, true);
        if (!value)
            return false;
        const std::string at = join(where, key);
        if (!value->is_array() || value->size() != 4)
            return fail(at, "expected [minX, minY, maxX, maxY]");
        double v[4];
        for (int i = 0; i < 4; ++i) {
            const json& element = (*value)[static_cast<size_t>(i)];
            if (!element.is_number() || !std::isfinite(element.get<double>()))
                return fail(at, "expected [minX, minY, maxX, maxY] in metres");
            v[i] = element.get<double>();
            if (std::abs(v[i]) > QxVenueDescription::mscMaxReach)
                return fail(at, "lies farther than " + std::to_string(int(QxVenueDescription::mscMaxReach)) +
                                    " m from the anchor");
        }
        if (!(v[0] < v[2]) || !(v[1] < v[3]))
            return fail(at, "min must be below max on both axes");
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }

    bool colour(const json& object, const std::string& where, QxVenueDescription::Colour& out)
    {
        std::string text;
        if (!string(object, where, "color", true, text))
            return false;
        const bool shaped = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                            text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!shaped)
            return fail(join(where, "color"), "expected \"#rrggbb\" or \"#rrggbbaa\", got \"" + text + "\"");
        auto byte = [&](size_t at) {
            return static_cast<std::uint8_t>(std::stoul(text.substr(at, 2), nullptr, 16));
        };
        out = {byte(1), byte(3), byte(5), text.size() == 9 ? byte(7) : std::uint8_t(255)};
        return true;
    }

    static std::string join(const std::string& where, const std::string& key)
    {
        return where.empty() ? key : where + "." + key;
    }
    static std::string index(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

private:
    std::string mSourceName;
    std::string mError;
};

bool inside(const QxVenueDescription::Rect& inner, const QxVenueDescription::Rect& outer)
{
    return inner.mMinX >= outer.mMinX && inner.mMinY >= outer.mMinY && inner.mMaxX <= outer.mMaxX &&
           inner.mMaxY <= outer.mMaxY;
}

bool readFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
}

} // namespace

bool QxVenueDescription::load(const std::string& path, std::string& error)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    const std::filesystem::path file(path);
    return parse(text.str(), file.filename().string(), file.parent_path().string(), error);
}

namespace {

using Anchor = QxVenueDescription::Anchor;
using Building = QxVenueDescription::Building;
using Floor = QxVenueDescription::Floor;
using Room = QxVenueDescription::Room;
using Texture = QxVenueDescription::Texture;

bool readAnchor(Reader& reader, const json& root, Anchor& anchor)
{
    const json* entry = reader.member(root, "", "anchor", true);
    if (!entry)
        return false;
    if (!entry->is_object())
        return reader.fail("anchor", "expected an object");
    if (!reader.number(*entry, "anchor", "latitude", true, anchor.mLatitude) ||
        !reader.number(*entry, "anchor", "longitude", true, anchor.mLongitude) ||
        !reader.number(*entry, "anchor", "altitude", false, anchor.mAltitude))
        return false;
    if (std::abs(anchor.mLatitude) > 84.0)
        return reader.fail("anchor.latitude", "must lie within [-84, 84] (UTM)");
    if (std::abs(anchor.mLongitude) > 180.0)
        return reader.fail("anchor.longitude", "must lie within [-180, 180]");
    return true;
}

// Left unchanged when the description has none.
bool readTileDepth(Reader& reader, const json& root, unsigned& tileDepth)
{
    double depth = tileDepth;
    if (!reader.number(root, "", "tileDepth", false, depth))
        return false;
    if (depth != std::floor(depth) || depth < 0 || depth > QxVenueDescription::mscMaxTileDepth)
        return reader.fail("tileDepth", "expected a whole number from 0 to " +
                                            std::to_string(QxVenueDescription::mscMaxTileDepth));
    tileDepth = static_cast<unsigned>(depth);
    return true;
}

// The image files listed under `key`, read relative to `folder`. Icons name files of the bundle, so their
// names must be ids.
bool readImages(Reader& reader, const json& root, const char* key, const std::string& folder,
                std::vector<Texture>& textures)
{
    const json* entries = reader.member(root, "", key, false);
    if (!entries)
        return true;
    if (!entries->is_array())
        return reader.fail(key, "expected an array");
    const bool icons = std::string(key) == "icons";
    std::set<std::string> names;
    for (size_t i = 0; i < entries->size(); ++i) {
        const json& entry = (*entries)[i];
        const std::string where = Reader::index(key, i);
        if (!entry.is_object())
            return reader.fail(where, "expected an object");
        Texture texture;
        if (!reader.string(entry, where, "name", true, texture.mName) ||
            !reader.string(entry, where, "file", true, texture.mFile))
            return false;
        if (!names.insert(texture.mName).second)
            return reader.fail(where + ".name", "\"" + texture.mName + "\" is used twice");
        if (icons && !QxVenueDescription::isId(texture.mName))
            return reader.fail(where + ".name",
                               "\"" + texture.mName + "\" may hold only letters, digits, '-' and '_'");
        const std::filesystem::path file = std::filesystem::path(folder) / texture.mFile;
        if (!readFile(file, texture.mBytes) || texture.mBytes.empty())
            return reader.fail(where + ".file", "cannot read \"" + file.string() + "\"");
        textures.push_back(std::move(texture));
    }
    return true;
}

// The index in `textures` of the entry's optional image under `key`; `out` unchanged without one.
bool readImageIndex(Reader& reader, const json& object, const std::string& where, const char* key,
                    const std::vector<Texture>& textures, int& out)
{
    std::string name;
    if (!reader.string(object, where, key, false, name))
        return false;
    if (name.empty())
        return true;
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i].mName == name) {
            out = static_cast<int>(i);
            return true;
        }
    return reader.fail(where + "." + key, std::string("no ") + key + " is named \"" + name + "\"");
}

bool readRoom(Reader& reader, const json& entry, const std::string& where, const QxVenueDescription& venue,
              const Floor& floor, Room& room)
{
    if (!entry.is_object())
        return reader.fail(where, "expected an object");
    if (!reader.string(entry, where, "name", true, room.mName) || !reader.rect(entry, where, "rect", room.mRect) ||
        !reader.colour(entry, where, room.mColour) ||
        !readImageIndex(reader, entry, where, "texture", venue.mTextures, room.mTexture) ||
        !readImageIndex(reader, entry, where, "icon", venue.mIcons, room.mIcon))
        return false;
    if (!inside(room.mRect, floor.mOutline))
        return reader.fail(where + ".rect", "lies outside the floor's outline");
    return true;
}

bool readFloor(Reader& reader, const json& entry, const std::string& where, const QxVenueDescription& venue,
               std::set<std::string>& floorIds, Floor& floor)
{
    if (!entry.is_object())
        return reader.fail(where, "expected an object");
    if (!reader.id(entry, where, floorIds, floor.mId) ||
        !reader.string(entry, where, "name", false, floor.mName) ||
        !reader.number(entry, where, "elevation", false, floor.mElevation) ||
        !reader.rect(entry, where, "outline", floor.mOutline) || !reader.colour(entry, where, floor.mColour) ||
        !readImageIndex(reader, entry, where, "texture", venue.mTextures, floor.mTexture))
        return false;
    const json* rooms = reader.member(entry, where, "rooms", false);
    if (rooms && !rooms->is_array())
        return reader.fail(where + ".rooms", "expected an array");
    for (size_t r = 0; rooms && r < rooms->size(); ++r) {
        Room room;
        if (!readRoom(reader, (*rooms)[r], Reader::index(where + ".rooms", r), venue, floor, room))
            return false;
        floor.mRooms.push_back(std::move(room));
    }
    return true;
}

// Floor ids are unique across buildings.
bool readBuilding(Reader& reader, const json& entry, const std::string& where, const QxVenueDescription& venue,
                  std::set<std::string>& buildingIds, std::set<std::string>& floorIds, Building& building)
{
    if (!entry.is_object())
        return reader.fail(where, "expected an object");
    if (!reader.id(entry, where, buildingIds, building.mId) ||
        !reader.string(entry, where, "name", false, building.mName))
        return false;
    const json* floors = reader.member(entry, where, "floors", true);
    if (!floors)
        return false;
    if (!floors->is_array() || floors->empty())
        return reader.fail(where + ".floors", "expected a non-empty array");
    for (size_t f = 0; f < floors->size(); ++f) {
        Floor floor;
        if (!readFloor(reader, (*floors)[f], Reader::index(where + ".floors", f), venue, floorIds, floor))
            return false;
        building.mFloors.push_back(std::move(floor));
    }
    return true;
}

bool readBuildings(Reader& reader, const json& root, const QxVenueDescription& venue,
                   std::vector<Building>& buildings)
{
    const json* entries = reader.member(root, "", "buildings", true);
    if (!entries)
        return false;
    if (!entries->is_array() || entries->empty())
        return reader.fail("buildings", "expected a non-empty array");
    std::set<std::string> buildingIds;
    std::set<std::string> floorIds;
    for (size_t b = 0; b < entries->size(); ++b) {
        Building building;
        if (!readBuilding(reader, (*entries)[b], Reader::index("buildings", b), venue, buildingIds, floorIds,
                          building))
            return false;
        buildings.push_back(std::move(building));
    }
    return true;
}

} // namespace

bool QxVenueDescription::parse(const std::string& text, const std::string& sourceName, const std::string& folder,
                               std::string& error)
{
    *this = QxVenueDescription();
    // nlohmann reports syntax errors by exception; this is the one place the builder meets them.
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        error = sourceName + ": not valid JSON: " + e.what();
        return false;
    }
    if (!root.is_object()) {
        error = sourceName + ": expected a JSON object at the top";
        return false;
    }

    // Each step stops at the first failure, which the reader keeps.
    Reader reader(sourceName);
    const bool ok =
        reader.string(root, "", "name", true, mName) && readAnchor(reader, root, mAnchor) &&
        readTileDepth(reader, root, mTileDepth) && readImages(reader, root, "textures", folder, mTextures) &&
        readImages(reader, root, "icons", folder, mIcons) && readBuildings(reader, root, *this, mBuildings);
    if (!ok)
        error = reader.getError();
    return ok;
}

bool QxVenueDescription::isId(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

std::vector<const QxVenueDescription::Floor*> QxVenueDescription::getFloors() const
{
    std::vector<const Floor*> floors;
    for (const Building& building : mBuildings)
        for (const Floor& floor : building.mFloors)
            floors.push_back(&floor);
    return floors;
}

bool QxVenueDescription::Floor::usesTextures() const
{
    return mTexture >= 0 ||
           std::any_of(mRooms.begin(), mRooms.end(), [](const Room& room) { return room.mTexture >= 0; });
}

std::vector<QxVenueDescription::Colour> QxVenueDescription::getSwatchColours() const
{
    std::vector<Colour> colours;
    auto add = [&](const Colour& colour) {
        const auto same = [&](const Colour& c) {
            return c.mRed == colour.mRed && c.mGreen == colour.mGreen && c.mBlue == colour.mBlue &&
                   c.mAlpha == colour.mAlpha;
        };
        if (std::none_of(colours.begin(), colours.end(), same))
            colours.push_back(colour);
    };
    for (const Floor* floor : getFloors()) {
        if (!floor->usesTextures())
            continue;
        add(floor->mColour);
        for (const Room& room : floor->mRooms)
            add(room.mColour);
    }
    return colours;
}

double QxVenueDescription::computeRootSize() const
{
    double reach = 0.0;
    for (const Floor* floor : getFloors()) {
        const Rect& r = floor->mOutline;
        for (double v : {r.mMinX, r.mMinY, r.mMaxX, r.mMaxY})
            reach = std::max(reach, std::abs(v));
    }
    double size = 1.0;
    while (size < 2.0 * reach)
        size *= 2.0;
    return size;
}
