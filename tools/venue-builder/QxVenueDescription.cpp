/*
 * Turns the JSON text of a venue into a QxVenueDescription and answers questions derived from the
 * loaded data, such as its floors, footprints, colours and root size. Loading goes through
 * parse(), which hands one Reader from step to step; the Reader collects failures with their paths
 * and, once the anchor is known, converts points to the venue's frame. Later steps look up what
 * earlier ones stored: images come before categories, categories before rooms, and floors with
 * their paths before connectors and languages. Cross references are stored as indexes into the
 * venue's lists, so entries are appended and not reordered. The queries at the end work on the
 * stored data alone and keep no state between calls.
 */
#include "QxVenueDescription.h"

#include "QxMapSymbols.h"
#include "QxUtf8Check.h"
#include "QxVenueModelBuilder.h"
#include "QxVenueRoutingGraph.h"

#include "foundation/QxRefPtr.h"
#include "positions/QxProjectionXform.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>

using json = nlohmann::json;

namespace {

// Reads one description, remembering every failure with the path of the entry that caused it. A reader of
// one entry stops at its first failure; the lists of entries go on with the next one, so that a user converting
// a venue sees every bad entry in one run. Entries that others name (images, categories, floors, buildings)
// are kept even when something in them failed, so that what names them does not fail as well.
class Reader
{
public:
    // Beyond this many, failures are only counted: a converted file can be wrong thousands of times over.
    static constexpr size_t mscMaxMessages = 100;

    explicit Reader(const std::string& sourceName) : mSourceName(sourceName) {}

    // From here on, points are WGS84 longitude and latitude, converted through the projection (whose
    // offsets make the anchor the origin).
    void setGeographic(QxRefPtr<QxProjectionXform> projection) { mProjection = std::move(projection); }
    bool isGeographic() const { return mProjection != nullptr; }

    // Returns false so that a caller can record a failure and give up, or mark itself failed, in
    // one statement. An empty `where` stands for the top-level object and is left out of the
    // message.
    bool fail(const std::string& where, const std::string& what)
    {
        // Past the cap the text is dropped but the count goes on, which bounds the memory a badly
        // converted file can take.
        if (mErrors.size() < mscMaxMessages)
            mErrors.push_back(mSourceName + ": " + (where.empty() ? std::string() : where + ": ") + what);
        // hasFailed() and the closing line of getError() rest on this count, not on the list: 130
        // failures give 100 lines and "and 30 more".
        ++mFailures;
        return false;
    }
    bool hasFailed() const { return mFailures > 0; }
    // One line per failure, in the order they were found.
    std::string getError() const
    {
        std::string text;
        for (const std::string& error : mErrors)
            text += (text.empty() ? "" : "\n") + error;
        if (mFailures > mErrors.size())
            text += "\n" + mSourceName + ": and " + std::to_string(mFailures - mErrors.size()) + " more";
        return text;
    }

    // The pointer leads into the parsed tree, so it is good only while the root lives. Null alone
    // does not tell a missing optional key from a missing required one; only the latter is
    // recorded here. A JSON null counts as present, so the type checks of the callers refuse it.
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

    // An absent optional key is a success that leaves `out` untouched, so a default set before the
    // call survives. An empty string in the file does overwrite the default.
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

    // Same contract as string(): absent and optional means true with `out` unchanged. Whole
    // numbers are accepted as well as fractions, since both are numbers to the JSON library.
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
        // Entered into `seen` only once it is well formed, so a malformed id does not block a
        // later one. `out` keeps the text even when the id is refused, which lets the caller store
        // the entry under it.
        if (!seen.insert(out).second)
            return fail(join(where, "id"), "\"" + out + "\" is used twice");
        return true;
    }

    // A point of the description in the venue's frame, checked to lie within reach.
    bool point(const std::string& at, double first, double second, QxVenueDescription::Point& out)
    {
        // For metres this pair is already the result. For WGS84, `first` is the longitude and
        // `second` the latitude, and toXYZ overwrites both members with projected metres; note
        // that it takes the latitude first.
        out = {first, second};
        if (mProjection) {
            double z = 0.0;
            // The range test stands before the projection call so that it short-circuits:
            // coordinates beyond the limits are refused without being projected. The latitude
            // limit is the one readAnchor() sets for the anchor.
            if (std::abs(second) > 84.0 || std::abs(first) > 180.0 ||
                !mProjection->toXYZ(&out.mX, &out.mY, &z, true, true, second, first, 0.0))
                return fail(at, "expected longitude and latitude within UTM's reach");
        }
        // Tested on each axis by itself and after conversion, so the permitted region is a square
        // around the anchor, in metres whichever way the points were written.
        if (std::abs(out.mX) > QxVenueDescription::mscMaxReach ||
            std::abs(out.mY) > QxVenueDescription::mscMaxReach)
            return fail(at, "lies farther than " + std::to_string(int(QxVenueDescription::mscMaxReach)) +
                                " m from the anchor");
        return true;
    }

    // [minX, minY, maxX, maxY]; in WGS84, [west, south, east, north], whose corners the projection turns a
    // little: `polygon` gets the corners as they are in the venue's frame, `out` their bounding box.
    bool rect(const json& object, const std::string& where, const char* key, QxVenueDescription::Rect& out,
              QxVenueDescription::Polygon* polygon = nullptr)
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
        }
        // Compared as written, before projection. Equal values fail too, so a rectangle always has
        // an area, and one that crosses the 180th meridian (west 179, east -179) is refused.
        if (!(v[0] < v[2]) || !(v[1] < v[3]))
            return fail(at, "min must be below max on both axes");
        std::vector<QxVenueDescription::Point> ring(4);
        // Counter-clockwise from the south-west, the same order makeRectangle() gives. The
        // database's geofences promise this order for rectangles, so keep the two alike.
        const double corners[4][2] = {{v[0], v[1]}, {v[2], v[1]}, {v[2], v[3]}, {v[0], v[3]}};
        for (int i = 0; i < 4; ++i)
            if (!point(at, corners[i][0], corners[i][1], ring[size_t(i)]))
                return false;
        // Set only after all four corners were converted; a failure above leaves the caller's
        // polygon as it was.
        if (polygon)
            polygon->mRings = {ring};
        // Starts from the first corner and not from zeros, since the rectangle need not contain
        // the origin. In metres the box equals the four numbers read; in WGS84 it encloses the
        // slightly turned ring.
        out = {ring[0].mX, ring[0].mY, ring[0].mX, ring[0].mY};
        for (const QxVenueDescription::Point& p : ring)
            out = {std::min(out.mMinX, p.mX), std::min(out.mMinY, p.mY), std::max(out.mMaxX, p.mX),
                   std::max(out.mMaxY, p.mY)};
        return true;
    }

    // Rings of [x, y] points (further numbers, such as a height, are ignored), the first the outer
    // boundary; a single ring may stand alone. A ring may repeat its first point at its end.
    bool polygon(const json& value, const std::string& at, QxVenueDescription::Polygon& out)
    {
        const char* shape = "expected rings of [x, y] points: [[[x, y], ...], ...]";
        if (!value.is_array() || value.empty() || !value[0].is_array())
            return fail(at, shape);
        // The first thing inside the first entry tells the two forms apart. In [[0, 0], [4, 0],
        // [4, 3]] it is the number 0, so this is one ring; in [[[0, 0], ...]] it is an array, so
        // these are rings. An empty first entry counts as a ring and fails below for want of
        // points.
        const bool single = !value[0].empty() && value[0][0].is_number();
        const json rings = single ? json::array({value}) : value;
        size_t corners = 0;
        out.mRings.clear();
        for (size_t r = 0; r < rings.size(); ++r) {
            const json& ring = rings[r];
            // A ring standing alone is reported without a ring index, because the user wrote none:
            // "polygon[2]" and not "polygon[0][2]".
            const std::string ringAt = single ? at : index(at, r);
            if (!ring.is_array())
                return fail(ringAt, shape);
            std::vector<QxVenueDescription::Point> points;
            for (size_t p = 0; p < ring.size(); ++p) {
                const json& xy = ring[p];
                if (!xy.is_array() || xy.size() < 2 || !xy[0].is_number() || !xy[1].is_number() ||
                    !std::isfinite(xy[0].get<double>()) || !std::isfinite(xy[1].get<double>()))
                    return fail(index(ringAt, p), "expected [x, y]");
                QxVenueDescription::Point point;
                // Needs `this->`, since the local variable `point` hides the method of the same
                // name.
                if (!this->point(index(ringAt, p), xy[0].get<double>(), xy[1].get<double>(), point))
                    return false;
                points.push_back(point);
            }
            // Exact comparison is enough: equal input pairs go through the same conversion and
            // come out equal. The size test keeps a ring of one point from being compared with
            // itself. Stored rings are therefore open, and code that walks their edges has to join
            // the last point to the first.
            if (points.size() > 1 && points.front().mX == points.back().mX &&
                points.front().mY == points.back().mY)
                points.pop_back();
            // Counted after the closing point is gone, so [a, b, a] has two points left and fails.
            if (points.size() < 3)
                return fail(ringAt, "a ring needs three points or more");
            corners += points.size();
            out.mRings.push_back(std::move(points));
        }
        // The limit holds for all rings of the polygon together, holes included, and a polygon
        // with exactly that many corners passes.
        if (corners > QxVenueDescription::mscMaxCorners)
            return fail(at, "has more than " + std::to_string(QxVenueDescription::mscMaxCorners) + " corners");
        return true;
    }

    // With `required` false, a missing or empty colour is a success that leaves `out` alone.
    // `present` then tells the caller whether one was written, so that it can choose its own
    // fallback.
    bool colour(const json& object, const std::string& where, QxVenueDescription::Colour& out,
                bool required = true, bool* present = nullptr)
    {
        std::string text;
        if (!string(object, where, "color", required, text))
            return false;
        if (present)
            *present = !text.empty();
        if (text.empty() && !required)
            return true;
        const bool shaped = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                            text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!shaped)
            return fail(join(where, "color"), "expected \"#rrggbb\" or \"#rrggbbaa\", got \"" + text + "\"");
        // The shape test above admits only hex digits at these positions, so stoul has two digits
        // to read and does not throw. "#a7c6da" gives 0xa7, 0xc6, 0xda and alpha 255; only the
        // nine-character form reaches byte(7).
        auto byte = [&](size_t at) {
            return static_cast<std::uint8_t>(std::stoul(text.substr(at, 2), nullptr, 16));
        };
        out = {byte(1), byte(3), byte(5), text.size() == 9 ? byte(7) : std::uint8_t(255)};
        return true;
    }

    // Builds the paths shown in messages: "buildings[0]" and "floors" give "buildings[0].floors",
    // while an empty `where` gives the bare key.
    static std::string join(const std::string& where, const std::string& key)
    {
        return where.empty() ? key : where + "." + key;
    }
    static std::string index(const std::string& where, size_t i) { return where + "[" + std::to_string(i) + "]"; }

private:
    std::string mSourceName;
    // Holds at most mscMaxMessages entries; mFailures may be larger.
    std::vector<std::string> mErrors;
    size_t mFailures = 0;
    // Null as long as points are in metres; point() takes its being set as the sign to convert.
    QxRefPtr<QxProjectionXform> mProjection;
};

// Sharing an area, not only an edge.
bool overlaps(const QxVenueDescription::Rect& a, const QxVenueDescription::Rect& b)
{
    // The comparisons are strict: a box from 0 to 10 and another from 10 to 20 fail at 10 < 10 and
    // do not overlap.
    return a.mMinX < b.mMaxX && b.mMinX < a.mMaxX && a.mMinY < b.mMaxY && b.mMinY < a.mMaxY;
}

// The box around the points of all rings. A polygon without points would give a default Rect, but
// the callers pass what Reader::polygon() accepted, which has at least one ring of three points.
QxVenueDescription::Rect envelopeOf(const QxVenueDescription::Polygon& polygon)
{
    QxVenueDescription::Rect r;
    bool first = true;
    for (const auto& ring : polygon.mRings)
        for (const QxVenueDescription::Point& p : ring) {
            r = first ? QxVenueDescription::Rect{p.mX, p.mY, p.mX, p.mY}
                      : QxVenueDescription::Rect{std::min(r.mMinX, p.mX), std::min(r.mMinY, p.mY),
                                                 std::max(r.mMaxX, p.mX), std::max(r.mMaxY, p.mY)};
            first = false;
        }
    return r;
}

// What an area of each kind is when the description does not say: its colour and its height.
struct KindDefaults
{
    // The spelling the description uses under "kind"; readRoom() compares it exactly, upper and
    // lower case included.
    const char* mName;
    QxVenueDescription::Colour mColour;
    double mHeight;
};

// Indexed by QxVenueDescription::Kind, and readRoom() turns the position of a matching name
// straight into the enumerator. The rows must therefore stay in the enumerators' order, and a new
// kind needs its row at the same place.
const KindDefaults kKinds[QxVenueDescription::eKindCount] = {
    {"room", {0xe8, 0xe2, 0xd4, 0xff}, 0.0},    {"corridor", {0xf4, 0xf1, 0xea, 0xff}, 0.0},
    {"wall", {0x8c, 0x86, 0x7e, 0xff}, 1.2},    {"door", {0xf4, 0xf1, 0xea, 0xff}, 0.0},
    {"stairs", {0xc0, 0xc0, 0xc0, 0xff}, 0.0},  {"lift", {0xb8, 0xc4, 0xd0, 0xff}, 0.0},
    {"toilets", {0xa7, 0xc6, 0xda, 0xff}, 0.0}, {"inaccessible", {0xb4, 0xae, 0xa6, 0xff}, 0.0},
    {"window", {0xa9, 0xcf, 0xe6, 0xff}, 1.2},
};

// Areas are at most this high: a wall of a storey.
constexpr double kMaxHeight = 50.0;
// Furniture drawn larger than life reads from afar; beyond this it would outgrow a storey.
constexpr double kMaxScale = 5.0;

// False when the file cannot be opened or reading breaks off. An empty file is a success with no
// bytes, so a caller that needs content has to test for it. Binary mode keeps the bytes as they
// are on Windows, where text mode would change line ends.
bool readFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    return !stream.bad();
}

} // namespace

// The file's own folder becomes the base for relative image paths, and its bare name the prefix of
// messages. When the file cannot be opened the description keeps its old content, since only
// parse() resets it.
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

// The points of the venue depend on this: parse() reads no buildings, site or connectors when it
// fails. A missing altitude keeps the value the Anchor already has.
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

// "coordinates": "metres" (the default) or "wgs84", whose points are [longitude, latitude].
bool readCoordinates(Reader& reader, const json& root, const Anchor& anchor)
{
    std::string coordinates;
    if (!reader.string(root, "", "coordinates", false, coordinates))
        return false;
    // An empty string is treated like a missing key, so it means metres and no projection is set.
    if (coordinates.empty() || coordinates == "metres")
        return true;
    if (coordinates != "wgs84")
        return reader.fail("coordinates", "expected \"metres\" or \"wgs84\"");
    // The anchor's UTM position is computed first and then given to a second projection as its
    // offsets, so the anchor itself maps to about (0, 0). The projection must be handed over
    // before the first point is read, because Reader::point() converts only from then on.
    int zone = 0;
    bool north = true;
    double x = 0.0, y = 0.0;
    QxRefPtr<QxProjectionXform> projection(new QxProjectionXform());
    if (!QxVenueDescription::computeSceneProjection(anchor, zone, north, x, y) ||
        !projection->createProjection("utm", zone, north, x, y))
        return reader.fail("anchor", "cannot be projected to UTM");
    reader.setGeographic(projection);
    return true;
}

// Left unchanged when the description has none.
bool readTileDepth(Reader& reader, const json& root, unsigned& tileDepth)
{
    // Starts as the current value, so without the key it passes the checks and is stored back
    // unchanged. It is read as a floating-point number, so 3.0 counts as 3.
    double depth = tileDepth;
    if (!reader.number(root, "", "tileDepth", false, depth))
        return false;
    // 2.5 and -1 are refused here. The range has to be tested before the cast below, since
    // converting a value that does not fit an unsigned is undefined in C++.
    if (depth != std::floor(depth) || depth < 0 || depth > QxVenueDescription::mscMaxTileDepth)
        return reader.fail("tileDepth", "expected a whole number from 0 to " +
                                            std::to_string(QxVenueDescription::mscMaxTileDepth));
    tileDepth = static_cast<unsigned>(depth);
    return true;
}

// One image of the list under `key`: a file read relative to `folder`, or for an icon a map symbol ("symbol",
// with the badge's "color"). Icons name files of the bundle, so their names must be ids. `texture` keeps its
// name when only its image failed, so that what names it is not refused as well.
bool readImage(Reader& reader, const json& entry, const std::string& where, bool icons, const std::string& folder,
               std::set<std::string>& names, Texture& texture)
{
    if (!entry.is_object())
        return reader.fail(where, "expected an object");
    std::string symbol;
    // The order inside the condition matters: "symbol" is read first because a file is required
    // only without one. For textures the symbol is not looked at, so they need a file.
    if (!reader.string(entry, where, "name", true, texture.mName) ||
        (icons && !reader.string(entry, where, "symbol", false, symbol)) ||
        !reader.string(entry, where, "file", symbol.empty(), texture.mFile))
        return false;
    // A repeated name is reported but the image still gets into the list; readImageIndex() then
    // resolves the name to the first one.
    if (!names.insert(texture.mName).second)
        return reader.fail(where + ".name", "\"" + texture.mName + "\" is used twice");
    if (icons && !QxVenueDescription::isId(texture.mName))
        return reader.fail(where + ".name",
                           "\"" + texture.mName + "\" may hold only letters, digits, '-' and '_'");
    if (!symbol.empty()) {
        // The badge's colour when the entry gives none; the optional read below leaves it as it
        // stands.
        QxVenueDescription::Colour colour = {0x00, 0x73, 0xb0, 0xff};
        std::string error;
        if (!reader.colour(entry, where, colour, false))
            return false;
        // Empty bytes mean that the drawing failed, and `error` then says why. When an entry has
        // both a symbol and a file, the symbol is drawn and the file is not opened.
        texture.mBytes = QxMapSymbols::drawIcon(QxMapSymbols::getFolder(), symbol, colour, error);
        if (texture.mBytes.empty())
            return reader.fail(where + ".symbol", error);
        return true;
    }
    // A relative name is looked up beside the description. The path operator drops the folder when
    // the name is absolute, so an absolute path is taken as it is.
    const std::filesystem::path file = std::filesystem::path(folder) / texture.mFile;
    // An empty file is refused as well: readFile() accepts it, but there is no image in it.
    if (!readFile(file, texture.mBytes) || texture.mBytes.empty())
        return reader.fail(where + ".file", "cannot read \"" + file.string() + "\"");
    return true;
}

// The image files listed under `key`.
bool readImages(Reader& reader, const json& root, const char* key, const std::string& folder,
                std::vector<Texture>& textures)
{
    const json* entries = reader.member(root, "", key, false);
    if (!entries)
        return true;
    if (!entries->is_array())
        return reader.fail(key, "expected an array");
    // Only icons may be drawn from symbols and must have ids for names, so the key decides how
    // strictly the entries are read.
    const bool icons = std::string(key) == "icons";
    std::set<std::string> names;
    bool ok = true;
    for (size_t i = 0; i < entries->size(); ++i) {
        Texture texture;
        if (!readImage(reader, (*entries)[i], Reader::index(key, i), icons, folder, names, texture))
            ok = false;
        // Entries that failed are kept as long as they have a name. Without one nothing can refer
        // to them, so they are dropped; indexes therefore count the kept images, and if entry 0
        // has no name, entry 1 gets index 0.
        if (!texture.mName.empty())
            textures.push_back(std::move(texture));
    }
    return ok;
}

// The index in `textures` of the entry's optional image under `key`; `out` unchanged without one.
bool readImageIndex(Reader& reader, const json& object, const std::string& where, const char* key,
                    const std::vector<Texture>& textures, int& out)
{
    std::string name;
    if (!reader.string(object, where, key, false, name))
        return false;
    // An empty string means no image, the same as leaving the key out.
    if (name.empty())
        return true;
    for (size_t i = 0; i < textures.size(); ++i)
        if (textures[i].mName == name) {
            out = static_cast<int>(i);
            return true;
        }
    // The key doubles as the noun of the message, as in: no texture is named "oak".
    return reader.fail(where + "." + key, std::string("no ") + key + " is named \"" + name + "\"");
}

// Categories: an id, a name, the colour of their areas and an icon, named or, without one, the symbol of the
// category's id in QxMapSymbols' table (an icon named after the category, added to the icons).
bool readCategory(Reader& reader, const json& entry, const std::string& where, QxVenueDescription& venue,
                  std::set<std::string>& ids, QxVenueDescription::Category& category)
{
    if (!entry.is_object())
        return reader.fail(where, "expected an object");
    // The id is read first, so a category whose later fields fail still has it and
    // readCategories() can keep it. mHasColour records whether a colour was written, which
    // readRoom() needs to choose between the category's colour and the kind's.
    if (!reader.id(entry, where, ids, category.mId) ||
        !reader.string(entry, where, "name", false, category.mName) ||
        !reader.colour(entry, where, category.mColour, false, &category.mHasColour) ||
        !readImageIndex(reader, entry, where, "icon", venue.mIcons, category.mIcon))
        return false;
    if (category.mName.empty())
        category.mName = category.mId;
    // A named icon wins; the table of symbols is asked only when the index is still negative. An
    // id the table does not hold leaves the category without an icon, which is no failure.
    const QxMapSymbols::Entry* symbol =
        category.mIcon < 0 ? QxMapSymbols::findCategorySymbol(category.mId) : nullptr;
    if (!symbol)
        return true;
    const auto named = [&](const Texture& icon) { return icon.mName == category.mId; };
    // The drawn icon takes the category's id as its name. If the user already has an icon of that
    // name, adding it would put two icons of one name into the list, so the user is asked to refer
    // to theirs explicitly.
    if (std::any_of(venue.mIcons.begin(), venue.mIcons.end(), named))
        return reader.fail(where + ".icon",
                           "an icon is named \"" + category.mId + "\" like the category: name it as its icon");
    std::string error;
    Texture icon;
    icon.mName = category.mId;
    icon.mBytes = QxMapSymbols::drawIcon(QxMapSymbols::getFolder(), symbol->mSymbol, symbol->mColour, error);
    if (icon.mBytes.empty())
        return reader.fail(where, error);
    // Taken before the append, so it is the position the new icon is about to get: with three
    // icons in the list the category gets index 3.
    category.mIcon = static_cast<int>(venue.mIcons.size());
    venue.mIcons.push_back(std::move(icon));
    return true;
}

// Has to run after the icons are read, because categories look icons up by name and append their
// own, and before the buildings, whose rooms name categories.
bool readCategories(Reader& reader, const json& root, QxVenueDescription& venue)
{
    const json* entries = reader.member(root, "", "categories", false);
    if (!entries)
        return true;
    if (!entries->is_array())
        return reader.fail("categories", "expected an array");
    std::set<std::string> ids;
    bool ok = true;
    for (size_t i = 0; i < entries->size(); ++i) {
        QxVenueDescription::Category category;
        if (!readCategory(reader, (*entries)[i], Reader::index("categories", i), venue, ids, category))
            ok = false;
        // Room::mCategory is an index into this list, and the database numbers categories from 1
        // in the same order.
        if (!category.mId.empty())
            venue.mCategories.push_back(std::move(category));
    }
    return ok;
}

// A room ("rooms": a name required, kind room) or an area ("areas": any kind, the name optional); its shape
// is a "rect" or a "polygon".
bool readRoom(Reader& reader, const json& entry, const std::string& where, const QxVenueDescription& venue,
              const Floor& floor, bool area, Room& room)
{
    if (!entry.is_object())
        return reader.fail(where, "expected an object");
    std::string kind;
    // Names are required in "rooms" and optional in "areas". A "kind" in "rooms" is not read, so
    // such an entry keeps the kind a new Room starts with.
    if (!reader.string(entry, where, "name", !area, room.mName) ||
        (area && !reader.string(entry, where, "kind", false, kind)))
        return false;
    if (!kind.empty()) {
        int found = -1;
        for (int k = 0; k < QxVenueDescription::eKindCount; ++k)
            if (kind == kKinds[k].mName)
                found = k;
        if (found < 0)
            return reader.fail(where + ".kind", "\"" + kind +
                                                    "\" is no kind: room, corridor, wall, door, window, stairs, "
                                                    "lift, toilets or inaccessible");
        // The row number in kKinds is the enumerator's value.
        room.mKind = static_cast<QxVenueDescription::Kind>(found);
    }
    // When an entry has both shapes, the polygon is used and the "rect" is not looked at.
    if (entry.contains("polygon")) {
        if (!reader.polygon(entry["polygon"], where + ".polygon", room.mPolygon))
            return false;
        // Every room ends up with both a polygon and a box, so the overlap test below and
        // computeRootSize() need only the box.
        room.mRect = envelopeOf(room.mPolygon);
    } else if (!reader.rect(entry, where, "rect", room.mRect, &room.mPolygon)) {
        return false;
    }
    std::string category;
    if (!reader.string(entry, where, "category", false, category))
        return false;
    if (!category.empty()) {
        for (size_t c = 0; c < venue.mCategories.size(); ++c)
            if (venue.mCategories[c].mId == category)
                room.mCategory = static_cast<int>(c);
        if (room.mCategory < 0)
            return reader.fail(where + ".category", "no category is named \"" + category + "\"");
    }
    bool coloured = false;
    // The kind's height goes in before "height" is read and stays if the key is missing: a wall
    // becomes 1.2 m high, a room 0. The kind must therefore be settled by now.
    room.mHeight = kKinds[room.mKind].mHeight;
    if (!reader.colour(entry, where, room.mColour, false, &coloured) ||
        !reader.number(entry, where, "height", false, room.mHeight) ||
        !readImageIndex(reader, entry, where, "texture", venue.mTextures, room.mTexture) ||
        !readImageIndex(reader, entry, where, "icon", venue.mIcons, room.mIcon))
        return false;
    // The first colour found wins: the room's own, then its category's if one was written, then
    // the kind's. Toilets in a category without a colour get a7c6da from the table.
    if (!coloured)
        room.mColour = room.mCategory >= 0 && venue.mCategories[size_t(room.mCategory)].mHasColour
                           ? venue.mCategories[size_t(room.mCategory)].mColour
                           : kKinds[room.mKind].mColour;
    if (room.mHeight < 0.0 || room.mHeight > kMaxHeight)
        return reader.fail(where + ".height", "expected 0 to " + std::to_string(int(kMaxHeight)) + " metres");
    // Walls drawn on the outline reach past it, so an area need only overlap it.
    if (!overlaps(room.mRect, floor.mOutline))
        return reader.fail(where + (entry.contains("polygon") ? ".polygon" : ".rect"),
                           "lies outside the floor's outline");
    return true;
}

// A model standing on the floor: {"model", "position": [x, y], "heading", "scale"}.
bool readFurniture(Reader& reader, const json& entry, const std::string& where, const Floor& floor,
                   QxVenueDescription::Furniture& furniture)
{
    if (!entry.is_object())
        return reader.fail(where, "expected an object");
    // A missing heading or scale keeps the value of the new Furniture. The heading is taken as any
    // finite number, while the scale is checked further down.
    if (!reader.string(entry, where, "model", true, furniture.mModel) ||
        !reader.number(entry, where, "heading", false, furniture.mHeading) ||
        !reader.number(entry, where, "scale", false, furniture.mScale))
        return false;
    // The message lists every known model, so that a misspelt name can be corrected without
    // looking elsewhere.
    if (!QxVenueModelBuilder::isName(furniture.mModel)) {
        std::string names;
        for (const std::string& name : QxVenueModelBuilder::getNames())
            names += (names.empty() ? "" : ", ") + name;
        return reader.fail(where + ".model", "\"" + furniture.mModel + "\" is no model: " + names);
    }
    // Zero is refused and exactly 5 is accepted.
    if (!(furniture.mScale > 0.0 && furniture.mScale <= kMaxScale))
        return reader.fail(where + ".scale", "expected above 0 and at most " + std::to_string(int(kMaxScale)));
    const json* position = reader.member(entry, where, "position", true);
    if (!position)
        return false;
    // Stricter than the points of rings and lines: exactly two numbers, with no further one such
    // as a height.
    if (!position->is_array() || position->size() != 2 || !(*position)[0].is_number() ||
        !(*position)[1].is_number() || !std::isfinite((*position)[0].get<double>()) ||
        !std::isfinite((*position)[1].get<double>()))
        return reader.fail(where + ".position", "expected [x, y]");
    if (!reader.point(where + ".position", (*position)[0].get<double>(), (*position)[1].get<double>(),
                      furniture.mPosition))
        return false;
    const QxVenueDescription::Rect& outline = floor.mOutline;
    const QxVenueDescription::Point& p = furniture.mPosition;
    // The position is in the venue's frame by now, as the outline is. A piece standing exactly on
    // the edge counts as inside, and it is the box around the outline that is tested.
    if (p.mX < outline.mMinX || p.mX > outline.mMaxX || p.mY < outline.mMinY || p.mY > outline.mMaxY)
        return reader.fail(where + ".position", "lies outside the floor's outline");
    return true;
}

// Points on the border count as inside, so a footpath may end exactly on the edge of the outline's
// box.
bool insideBox(const QxVenueDescription::Rect& box, const QxVenueDescription::Point& p)
{
    return p.mX >= box.mMinX && p.mX <= box.mMaxX && p.mY >= box.mMinY && p.mY <= box.mMaxY;
}

// One point of a line, "[x, y]" (further numbers are ignored), within the floor's outline.
bool readLinePoint(Reader& reader, const json& xy, const std::string& at, const Floor& floor,
                   QxVenueDescription::Point& out)
{
    if (!xy.is_array() || xy.size() < 2 || !xy[0].is_number() || !xy[1].is_number() ||
        !std::isfinite(xy[0].get<double>()) || !std::isfinite(xy[1].get<double>()))
        return reader.fail(at, "expected [x, y]");
    // Converted before the test below, because the outline is kept in venue metres even when the
    // file is in WGS84.
    if (!reader.point(at, xy[0].get<double>(), xy[1].get<double>(), out))
        return false;
    if (!insideBox(floor.mOutline, out))
        return reader.fail(at, "lies outside the floor's outline");
    return true;
}

// Footpaths: lines of [x, y] points as drawn. A point repeating the one before it adds nothing.
bool readPaths(Reader& reader, const json& entry, const std::string& where, Floor& floor)
{
    // Lines that can be read are stored even when others fail. Connectors later refuse a floor
    // whose list stays empty, so the paths must be read before them.
    const json* paths = reader.member(entry, where, "paths", false);
    if (!paths)
        return true;
    const std::string at = where + ".paths";
    if (!paths->is_array())
        return reader.fail(at, "expected an array of lines: [[[x, y], [x, y], ...], ...]");
    bool ok = true;
    for (size_t l = 0; l < paths->size(); ++l) {
        const json& line = (*paths)[l];
        const std::string lineAt = Reader::index(at, l);
        if (!line.is_array()) {
            ok = reader.fail(lineAt, "expected a line of [x, y] points");
            continue;
        }
        std::vector<QxVenueDescription::Point> points;
        bool read = true;
        // Stops at the first bad point, so one broken line gives one message and not one for every
        // point.
        for (size_t p = 0; read && p < line.size(); ++p) {
            QxVenueDescription::Point point;
            read = readLinePoint(reader, line[p], Reader::index(lineAt, p), floor, point);
            // Compared with the last point kept, not the last one read: [0, 0], [0, 0], [5, 0]
            // leaves two points, and no segment has zero length.
            if (read && (points.empty() || points.back().mX != point.mX || points.back().mY != point.mY))
                points.push_back(point);
        }
        // Asked only when all points could be read; otherwise a line cut short by a bad point
        // would get a second, misleading message.
        if (read && points.size() < 2)
            read = reader.fail(lineAt, "a line needs two different points or more");
        if (read)
            floor.mPaths.push_back(std::move(points));
        ok = ok && read;
    }
    return ok;
}

// An optional integer within +-1000.
bool readLevel(Reader& reader, const json& entry, const std::string& where, std::int64_t& out)
{
    // Without the key `out` keeps its value, which is how the default that readBuilding() sets
    // comes through.
    const json* value = reader.member(entry, where, "level", false);
    if (!value)
        return true;
    // The JSON type must be an integer, so 2.0 is refused although its value is whole.
    if (!value->is_number_integer() || std::abs(value->get<std::int64_t>()) > 1000)
        return reader.fail(where + ".level", "expected an integer from -1000 to 1000");
    out = value->get<std::int64_t>();
    return true;
}

// "connectedFloors": floor ids, checked once every floor is known.
bool readConnectedFloors(Reader& reader, const json& entry, const std::string& where, Floor& floor)
{
    // Only the form is checked here, because a floor may name one that comes later in the file.
    // checkIds() looks the ids up when all floors are there.
    const json* list = reader.member(entry, where, "connectedFloors", false);
    if (!list)
        return true;
    if (!list->is_array())
        return reader.fail(where + ".connectedFloors", "expected an array of floor ids");
    for (size_t i = 0; i < list->size(); ++i) {
        if (!(*list)[i].is_string())
            return reader.fail(Reader::index(where + ".connectedFloors", i), "expected a floor id");
        floor.mConnectedFloors.push_back((*list)[i].get<std::string>());
    }
    return true;
}

bool readFloor(Reader& reader, const json& entry, const std::string& where, const QxVenueDescription& venue,
               std::set<std::string>& floorIds, Floor& floor)
{
    if (!entry.is_object())
        return reader.fail(where, "expected an object");
    // The id comes first, so the floor has it even if a later field fails. A failure here returns
    // before the outline and rooms are read, since rooms could not be checked without an outline.
    if (!reader.id(entry, where, floorIds, floor.mId) ||
        !reader.string(entry, where, "name", false, floor.mName) ||
        !reader.string(entry, where, "shortName", false, floor.mShortName) ||
        !reader.string(entry, where, "description", false, floor.mDescription) ||
        !reader.number(entry, where, "elevation", false, floor.mElevation) ||
        !readLevel(reader, entry, where, floor.mLevel) || !readConnectedFloors(reader, entry, where, floor))
        return false;
    if (floor.mShortName.empty())
        floor.mShortName = floor.mName;
    // A rectangle, or rings of points.
    const json* outline = entry.contains("outline") ? &entry["outline"] : nullptr;
    // An array whose first element is itself an array is a polygon. Anything else goes to rect(),
    // which also reports a missing outline.
    if (outline && outline->is_array() && !outline->empty() && (*outline)[0].is_array()) {
        if (!reader.polygon(*outline, where + ".outline", floor.mOutlinePolygon))
            return false;
        floor.mOutline = envelopeOf(floor.mOutlinePolygon);
    } else if (!reader.rect(entry, where, "outline", floor.mOutline, &floor.mOutlinePolygon)) {
        return false;
    }
    // A floor must state its colour, unlike rooms and buildings, which can do without.
    if (!reader.colour(entry, where, floor.mColour) ||
        !readImageIndex(reader, entry, where, "texture", venue.mTextures, floor.mTexture))
        return false;
    // Each room, line and piece of furniture on its own: one that fails leaves the others to be checked.
    bool ok = true;
    // Both lists go into mRooms, the rooms first. Place IDs count the places of a floor in this
    // order, so swapping the two would renumber them.
    for (const char* key : {"rooms", "areas"}) {
        const json* rooms = reader.member(entry, where, key, false);
        if (rooms && !rooms->is_array()) {
            ok = reader.fail(where + "." + key, "expected an array");
            continue;
        }
        for (size_t r = 0; rooms && r < rooms->size(); ++r) {
            Room room;
            if (readRoom(reader, (*rooms)[r], Reader::index(where + "." + key, r), venue, floor,
                         std::string(key) == "areas", room))
                floor.mRooms.push_back(std::move(room));
            else
                ok = false;
        }
    }
    // The call stands left of && so that the paths are read even when a room has failed.
    ok = readPaths(reader, entry, where, floor) && ok;
    const json* furniture = reader.member(entry, where, "furniture", false);
    if (furniture && !furniture->is_array())
        return reader.fail(where + ".furniture", "expected an array");
    for (size_t f = 0; furniture && f < furniture->size(); ++f) {
        QxVenueDescription::Furniture piece;
        if (readFurniture(reader, (*furniture)[f], Reader::index(where + ".furniture", f), floor, piece))
            floor.mFurniture.push_back(std::move(piece));
        else
            ok = false;
    }
    return ok;
}

// Floor ids are unique across buildings.
bool readBuilding(Reader& reader, const json& entry, const std::string& where, const QxVenueDescription& venue,
                  std::set<std::string>& buildingIds, std::set<std::string>& floorIds, Building& building)
{
    if (!entry.is_object())
        return reader.fail(where, "expected an object");
    if (!reader.id(entry, where, buildingIds, building.mId) ||
        !reader.string(entry, where, "name", false, building.mName) ||
        !reader.string(entry, where, "shortName", false, building.mShortName) ||
        !reader.string(entry, where, "description", false, building.mDescription))
        return false;
    if (building.mShortName.empty())
        building.mShortName = building.mName;
    // The key is optional, but once written it must hold a colour: an empty string is refused
    // here, unlike for rooms and categories.
    if (entry.contains("color") && !reader.colour(entry, where, building.mColour))
        return false;
    const json* floors = reader.member(entry, where, "floors", true);
    if (!floors)
        return false;
    if (!floors->is_array() || floors->empty())
        return reader.fail(where + ".floors", "expected a non-empty array");
    // Levels are unique within one building only; two buildings may both have a level 0.
    std::set<std::int64_t> levels;
    bool ok = true;
    for (size_t f = 0; f < floors->size(); ++f) {
        Floor floor;
        // The position in the list is the default level, so floors written from the ground up get
        // 0, 1, 2. Mixed with explicit levels this can collide: a first floor with "level": 1 and
        // a second without one both come to 1, which is reported below.
        floor.mLevel = std::int64_t(f);
        const std::string at = Reader::index(where + ".floors", f);
        // Kept when it failed, so that connectors and texts naming it are checked against it.
        ok = readFloor(reader, (*floors)[f], at, venue, floorIds, floor) && ok;
        if (!levels.insert(floor.mLevel).second)
            ok = reader.fail(at + ".level", "level " + std::to_string(floor.mLevel) + " is used twice");
        building.mFloors.push_back(std::move(floor));
    }
    // The footprint: as written, else the box around the floors.
    const json* outline = entry.contains("outline") ? &entry["outline"] : nullptr;
    if (outline && outline->is_array() && !outline->empty() && (*outline)[0].is_array()) {
        if (!reader.polygon(*outline, where + ".outline", building.mOutlinePolygon))
            return false;
        building.mOutline = envelopeOf(building.mOutlinePolygon);
    } else if (outline) {
        if (!reader.rect(entry, where, "outline", building.mOutline, &building.mOutlinePolygon))
            return false;
    } else {
        // There is a first floor to start from, since an empty list was refused above. This branch
        // fills the box and the polygon just as the written outlines do, so later code need not
        // know which it was.
        QxVenueDescription::Rect box = building.mFloors.front().mOutline;
        for (const Floor& floor : building.mFloors) {
            box.mMinX = std::min(box.mMinX, floor.mOutline.mMinX);
            box.mMinY = std::min(box.mMinY, floor.mOutline.mMinY);
            box.mMaxX = std::max(box.mMaxX, floor.mOutline.mMaxX);
            box.mMaxY = std::max(box.mMaxY, floor.mOutline.mMaxY);
        }
        building.mOutline = box;
        building.mOutlinePolygon = QxVenueDescription::makeRectangle(box);
    }
    return ok;
}

// In parse() `buildings` is the list inside `venue` itself. The readers called from here use only
// the textures, icons and categories of `venue`, so it does not matter to them that the list grows
// meanwhile.
bool readBuildings(Reader& reader, const json& root, const QxVenueDescription& venue,
                   std::vector<Building>& buildings)
{
    const json* entries = reader.member(root, "", "buildings", true);
    if (!entries)
        return false;
    if (!entries->is_array() || entries->empty())
        return reader.fail("buildings", "expected a non-empty array");
    std::set<std::string> buildingIds;
    // One set for all buildings, which is what makes floor ids unique across the venue.
    std::set<std::string> floorIds;
    bool ok = true;
    for (size_t b = 0; b < entries->size(); ++b) {
        Building building;
        ok = readBuilding(reader, (*entries)[b], Reader::index("buildings", b), venue, buildingIds, floorIds,
                          building) &&
             ok;
        // Added whether it failed or not; checkIds(), readConnectors() and readLanguages() look up
        // ids in it.
        buildings.push_back(std::move(building));
    }
    return ok;
}

// The outside around the buildings: a floor of no building, its id unique among the floors.
bool readSite(Reader& reader, const json& root, QxVenueDescription& venue)
{
    const json* entry = reader.member(root, "", "site", false);
    if (!entry)
        return true;
    // Filled with the ids of the building floors, so that readFloor() refuses a site that repeats
    // one. mHasSite is still false at this point, so getFloors() does not yet list the site.
    std::set<std::string> floorIds;
    for (const Floor* floor : venue.getFloors())
        floorIds.insert(floor->mId);
    bool ok = readFloor(reader, *entry, "site", venue, floorIds, venue.mSite);
    // The site is read like any floor and would accept the list, so it is refused afterwards.
    if (!venue.mSite.mConnectedFloors.empty())
        ok = reader.fail("site.connectedFloors", "the site is no building's floor");
    // Set even when the site failed, so that connectors and texts naming it still find it.
    venue.mHasSite = true;
    return ok;
}

// Ids that name places of their own in the map database (the site, buildings, floors and "limits") are
// unique together; connected floors name other floors of the buildings.
bool checkIds(Reader& reader, const QxVenueDescription& venue)
{
    // Starts with the id of the place that limits the camera, so nothing else can take it.
    std::set<std::string> ids{QxVenueDescription::mscLimitsPlaceId};
    // Collected in full before the check starts, because a floor may be connected to one listed
    // after it. The site is not among them, so no floor can name it.
    std::set<std::string> buildingFloors;
    for (const QxVenueDescription::Building& building : venue.mBuildings)
        for (const Floor& floor : building.mFloors)
            buildingFloors.insert(floor.mId);
    // A floor id that repeats another floor's was refused as it was read; an empty one was never read.
    std::set<std::string> floorIds;
    bool ok = true;
    for (size_t b = 0; b < venue.mBuildings.size(); ++b) {
        const QxVenueDescription::Building& building = venue.mBuildings[b];
        const std::string where = Reader::index("buildings", b);
        // An empty id was reported when it was read and is passed over. With a building "a" that
        // has a floor "a", the building enters the set here and the floor is refused below.
        if (!building.mId.empty() && !ids.insert(building.mId).second)
            ok = reader.fail(where + ".id", "\"" + building.mId + "\" names a floor or place already");
        for (size_t f = 0; f < building.mFloors.size(); ++f) {
            const Floor& floor = building.mFloors[f];
            const std::string at = Reader::index(where + ".floors", f);
            // The order of the conditions avoids a second message: if the id repeats that of
            // another floor, the insertion into floorIds fails and the evaluation ends. Only the
            // first floor with an id is compared with buildings and places.
            if (!floor.mId.empty() && floorIds.insert(floor.mId).second && !ids.insert(floor.mId).second)
                ok = reader.fail(at + ".id", "\"" + floor.mId + "\" names a building or place already");
            for (size_t c = 0; c < floor.mConnectedFloors.size(); ++c)
                if (!buildingFloors.count(floor.mConnectedFloors[c]) || floor.mConnectedFloors[c] == floor.mId)
                    ok = reader.fail(Reader::index(at + ".connectedFloors", c),
                                     "\"" + floor.mConnectedFloors[c] + "\" is no other floor of a building");
        }
    }
    // A site that shares its id with a floor was refused by readFloor() already, so only clashes
    // with buildings and the limits place are left to find.
    if (venue.mHasSite && !floorIds.count(venue.mSite.mId) && !ids.insert(venue.mSite.mId).second)
        ok = reader.fail("site.id", "\"" + venue.mSite.mId + "\" names a building or place already");
    return ok;
}

// A language's place texts ({id: {"name", "icon", "description", "categories"}}) or category texts ({id:
// {"name", "icon"}}), each text a string and the categories a list of them; kept in `out` as they are.
bool readLanguagePlaceTexts(Reader& reader, const std::string& where, bool places, const json& entries, json& out)
{
    // Checks keys and types only; the ids themselves and the category ids in the lists are not
    // looked up. `places` admits "description" and "categories" on top of the two common keys.
    // Good fields are kept even when others of the same entry fail.
    if (!entries.is_object())
        return reader.fail(where, "expected an object of texts by id");
    bool ok = true;
    // An object from the start, so a group without entries is written as {} and not as null.
    out = json::object();
    for (const auto& [id, fields] : entries.items()) {
        const std::string at = where + "." + id;
        if (!fields.is_object()) {
            ok = reader.fail(at, "expected an object of texts");
            continue;
        }
        for (const auto& [key, value] : fields.items()) {
            const bool text = key == "name" || key == "icon" || (places && key == "description");
            const bool list = places && key == "categories";
            if (!text && !list)
                ok = reader.fail(at + "." + key,
                                 places ? "expected \"name\", \"icon\", \"description\" or \"categories\""
                                        : "expected \"name\" or \"icon\"");
            else if (text && !value.is_string())
                ok = reader.fail(at + "." + key, "expected a string");
            else if (list && (!value.is_array() || !std::all_of(value.begin(), value.end(),
                                                                [](const json& v) { return v.is_string(); })))
                ok = reader.fail(at + "." + key, "expected a list of category ids");
            else
                out[id][key] = value;
        }
    }
    return ok;
}

// Texts in other languages: {"<language>": {"<id>": {"name", "shortName", "description"}}}, with the place and
// category texts of the language under "places" and "categories".
bool readLanguages(Reader& reader, const json& root, QxVenueDescription& venue)
{
    const json* entry = reader.member(root, "", "languages", false);
    if (!entry)
        return true;
    if (!entry->is_object())
        return reader.fail("languages", "expected an object of languages");
    // What a text may refer to. It is why the languages are read after the buildings and the site.
    std::set<std::string> ids;
    for (const QxVenueDescription::Building& building : venue.mBuildings) {
        ids.insert(building.mId);
        for (const Floor& floor : building.mFloors)
            ids.insert(floor.mId);
    }
    if (venue.mHasSite)
        ids.insert(venue.mSite.mId);
    bool ok = true;
    for (const auto& [language, texts] : entry->items()) {
        const std::string where = "languages." + language;
        // A folder of the bundle's resources, beside "default" and "media".
        if (!QxVenueDescription::isId(language) || language.size() > 35 || language == "default" ||
            language == "media") {
            ok = reader.fail(where, "expected a language such as \"fr\" or \"de-CH\"");
            continue;
        }
        if (!texts.is_object()) {
            ok = reader.fail(where, "expected an object of texts by id");
            continue;
        }
        // Creates the language's entry even if no text follows, so a language with only place
        // texts is still listed.
        auto& out = venue.mLanguages[language];
        json placeTexts = json::object();
        for (const auto& [id, fields] : texts.items()) {
            const std::string at = where + "." + id;
            if (id == "places" || id == "categories") {
                // The two group names are tested before the ids, so these keys are always read as
                // groups. The call stands left of && to run after earlier failures too, and
                // placeTexts[id] creates the member it fills.
                ok = readLanguagePlaceTexts(reader, at, id == "places", fields, placeTexts[id]) && ok;
                continue;
            }
            if (!ids.count(id)) {
                ok = reader.fail(at, "names no building, floor or site");
                continue;
            }
            if (!fields.is_object()) {
                ok = reader.fail(at, "expected {\"name\", \"shortName\", \"description\"}");
                continue;
            }
            for (const auto& [key, text] : fields.items()) {
                if (key != "name" && key != "shortName" && key != "description")
                    ok = reader.fail(at + "." + key, "expected \"name\", \"shortName\" or \"description\"");
                else if (!text.is_string())
                    ok = reader.fail(at + "." + key, "expected a string");
                else
                    out[id][key] = text.get<std::string>();
            }
        }
        // Kept as JSON text, and only when at least one of the two groups was written.
        if (!placeTexts.empty())
            venue.mLanguagePlaceTexts[language] = placeTexts.dump();
    }
    return ok;
}

// The application parameters, an object kept as the bundle's JSON text.
bool readAppParams(Reader& reader, const json& root, QxVenueDescription& venue)
{
    const json* entry = reader.member(root, "", "appParams", false);
    if (!entry)
        return true;
    if (!entry->is_object())
        return reader.fail("appParams", "expected an object of parameter sections");
    // Indented by two spaces, with non-ASCII characters left as they are instead of being escaped.
    // The library's default object type sorts its keys, so the text does not depend on the order
    // in the file.
    venue.mAppParams = entry->dump(2, ' ', false);
    return true;
}

// {"useSystemAsDefault": bool, "colors": {"<theme key>": "<text>"}}.
bool readTheme(Reader& reader, const json& root, QxVenueDescription& venue)
{
    const json* entry = reader.member(root, "", "theme", false);
    if (!entry)
        return true;
    if (!entry->is_object())
        return reader.fail("theme", "expected an object");
    if (const json* system = reader.member(*entry, "theme", "useSystemAsDefault", false)) {
        if (!system->is_boolean())
            return reader.fail("theme.useSystemAsDefault", "expected true or false");
        venue.mThemeUsesSystemColours = system->get<bool>();
    }
    const json* colours = reader.member(*entry, "theme", "colors", false);
    if (!colours)
        return true;
    if (!colours->is_object())
        return reader.fail("theme.colors", "expected an object of colours by key");
    // The binary search below needs sorted keys, which getThemeKeys() provides.
    const std::vector<std::string>& keys = QxVenueDescription::getThemeKeys();
    bool ok = true;
    // Each key is judged alone, and the good ones are stored even if others fail. The value may be
    // any string; it is not parsed as a colour.
    for (const auto& [key, text] : colours->items()) {
        if (!std::binary_search(keys.begin(), keys.end(), key))
            ok = reader.fail("theme.colors." + key, "is no theme key");
        else if (!text.is_string())
            ok = reader.fail("theme.colors." + key, "expected a string");
        else
            venue.mThemeColours[key] = text.get<std::string>();
    }
    return ok;
}

// The map's names on a map server: {"hash", "name", "timestamp", "secretCode"}, each optional.
bool readMap(Reader& reader, const json& root, QxVenueDescription& venue)
{
    // The defaults are filled in before the first return, so a venue without a "map" entry has
    // them too. They are made from the venue's name, which must have been read by then.
    QxVenueDescription::MapInfo& map = venue.mMap;
    map.mName = venue.mName;
    map.mHash = QxVenueDescription::makeDefaultMapHash(venue.mName);
    map.mTimestamp = QxVenueDescription::mscDefaultTimestamp;
    const json* entry = reader.member(root, "", "map", false);
    if (!entry)
        return true;
    if (!entry->is_object())
        return reader.fail("map", "expected an object");
    if (!reader.string(*entry, "map", "hash", false, map.mHash) ||
        !reader.string(*entry, "map", "name", false, map.mName))
        return false;
    // Catches a hash written as an empty string as well, since isId() refuses one. The default
    // passes by construction: it has at most 64 characters and is never empty.
    if (!QxVenueDescription::isId(map.mHash) || map.mHash.size() > 64)
        return reader.fail("map.hash", "\"" + map.mHash + "\" must be 1 to 64 letters, digits, '-' and '_'");
    // Like Reader::number(), this leaves `out` alone when the key is missing. The bounds are
    // inclusive and appear in the message.
    const auto integer = [&](const char* key, std::int64_t low, std::int64_t high, std::int64_t& out) {
        const json* value = reader.member(*entry, "map", key, false);
        if (!value)
            return true;
        if (!value->is_number_integer() || value->get<std::int64_t>() < low || value->get<std::int64_t>() > high)
            return reader.fail(std::string("map.") + key,
                               "expected an integer from " + std::to_string(low) + " to " + std::to_string(high));
        out = value->get<std::int64_t>();
        return true;
    };
    // Read into 64 bits and narrowed only after the range check, so the cast below cannot lose
    // anything. Without the key the code is 0.
    std::int64_t secretCode = 0;
    if (!integer("timestamp", 1, std::numeric_limits<std::int64_t>::max(), map.mTimestamp) ||
        !integer("secretCode", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                 secretCode))
        return false;
    map.mSecretCode = static_cast<std::int32_t>(secretCode);
    return true;
}

// Indexed by ConnectorKind in both directions: readConnector() turns a position into the
// enumerator and getConnectorKindName() does the reverse. The order must follow the enumerators.
const char* const kConnectorKinds[QxVenueDescription::eConnectorKindCount] = {"stairs", "escalator", "lift",
                                                                              "passage"};

// A connector's optional id, an attribute of its routing edges: it must not read as one of the graph's own
// attributes or as a kind of floor transition ("unknown"), which the SDK would take it for. Connectors may
// share one (a stair drawn flight by flight).
bool readConnectorId(Reader& reader, const json& entry, const std::string& where, std::string& out)
{
    // No id at all is fine and leaves `out` empty, but an id that is written must not be empty.
    // Reader::id() is not used because it would refuse an id that two connectors share.
    if (!entry.contains("id"))
        return true;
    if (!reader.string(entry, where, "id", true, out))
        return false;
    const std::string at = where + ".id";
    if (out.empty() || out.size() > 64)
        return reader.fail(at, "expected 1 to 64 characters");
    if (!QxVenueDescription::isId(out))
        return reader.fail(at, "\"" + out + "\" may hold only letters, digits, '-' and '_'");
    bool reserved = out == "unknown";
    // Runs over the graph's whole list of attributes, so a new attribute is reserved without a
    // change here.
    for (int a = 0; a < QxVenueRoutingGraph::eAttributeCount; ++a)
        reserved = reserved || out == QxVenueRoutingGraph::getAttributeName(QxVenueRoutingGraph::Attribute(a));
    if (reserved)
        return reader.fail(at, "\"" + out + "\" names a routing attribute already: choose another id");
    return true;
}

// One connector; each of its stops is checked, a bad one does not hide the others.
bool readConnector(Reader& reader, const json& entry, const std::string& where,
                   const std::vector<const Floor*>& floors, QxVenueDescription::Connector& connector)
{
    if (!entry.is_object())
        return reader.fail(where, "expected an object");
    std::string kind;
    if (!reader.string(entry, where, "kind", true, kind))
        return false;
    const auto named = std::find(std::begin(kConnectorKinds), std::end(kConnectorKinds), kind);
    if (named == std::end(kConnectorKinds))
        return reader.fail(where + ".kind",
                           "\"" + kind + "\" is no connector kind: stairs, escalator, lift or passage");
    // The distance from the start of the table is the enumerator's value.
    connector.mKind = static_cast<QxVenueDescription::ConnectorKind>(named - std::begin(kConnectorKinds));
    if (!readConnectorId(reader, entry, where, connector.mId))
        return false;
    const json* stops = reader.member(entry, where, "stops", true);
    if (!stops)
        return false;
    if (!stops->is_array() || stops->size() < 2)
        return reader.fail(where + ".stops",
                           "expected two stops or more: [{\"floor\": ..., \"at\": [x, y]}, ...]");
    bool ok = true;
    for (size_t s = 0; s < stops->size(); ++s) {
        const json& stopEntry = (*stops)[s];
        const std::string stopAt = Reader::index(where + ".stops", s);
        if (!stopEntry.is_object()) {
            ok = reader.fail(stopAt, "expected an object");
            continue;
        }
        std::string floorId;
        if (!reader.string(stopEntry, stopAt, "floor", true, floorId)) {
            ok = false;
            continue;
        }
        QxVenueDescription::Stop stop;
        // The number of floors serves as the mark for not found, as no valid index reaches it. A
        // stop stores its floor's index in getFloors() order, where the site comes last.
        stop.mFloor = floors.size();
        for (size_t f = 0; f < floors.size(); ++f)
            if (floors[f]->mId == floorId)
                stop.mFloor = f;
        if (stop.mFloor == floors.size()) {
            ok = reader.fail(stopAt + ".floor", "no floor is named \"" + floorId + "\"");
            continue;
        }
        // One stop per floor. Only accepted stops are compared, so a second stop on a floor whose
        // first one failed is judged on its own.
        const auto same = [&](const QxVenueDescription::Stop& other) { return other.mFloor == stop.mFloor; };
        if (std::any_of(connector.mStops.begin(), connector.mStops.end(), same)) {
            ok = reader.fail(stopAt + ".floor", "\"" + floorId + "\" has a stop already");
            continue;
        }
        // A stop is joined to the footpaths of its floor, so a floor without any has nothing to
        // connect to.
        if (floors[stop.mFloor]->mPaths.empty()) {
            ok = reader.fail(stopAt + ".floor", "\"" + floorId + "\" has no paths to join");
            continue;
        }
        const json* point = reader.member(stopEntry, stopAt, "at", true);
        if (!point || !readLinePoint(reader, *point, stopAt + ".at", *floors[stop.mFloor], stop.mPoint)) {
            ok = false;
            continue;
        }
        connector.mStops.push_back(stop);
    }
    return ok;
}

// Connectors between floors: {"kind", "stops": [{"floor": id, "at": [x, y]}, ...]}, read once every floor
// is known.
bool readConnectors(Reader& reader, const json& root, QxVenueDescription& venue)
{
    const json* entries = reader.member(root, "", "connectors", false);
    if (!entries)
        return true;
    if (!entries->is_array())
        return reader.fail("connectors", "expected an array");
    // These pointers lead into the venue's buildings and site. They stay valid because only
    // mConnectors grows in the loop below.
    const std::vector<const Floor*> floors = venue.getFloors();
    bool ok = true;
    for (size_t i = 0; i < entries->size(); ++i) {
        QxVenueDescription::Connector connector;
        // A failed connector is dropped, unlike a failed floor or category: nothing in the
        // description refers to connectors.
        if (readConnector(reader, (*entries)[i], Reader::index("connectors", i), floors, connector))
            venue.mConnectors.push_back(std::move(connector));
        else
            ok = false;
    }
    return ok;
}

} // namespace

// Starts from a default description, so nothing of an earlier load remains. When it returns false
// the object may be partly filled, with entries that failed their checks, and should not be used.
// `error` is written only on failure.
bool QxVenueDescription::parse(const std::string& text, const std::string& sourceName, const std::string& folder,
                               std::string& error)
{
    *this = QxVenueDescription();
    // nlohmann reports syntax errors by exception; this is the one place the builder meets them.
    json root;
    bool masked = false;
    try {
        // Bytes that are not UTF-8 are masked before parsing, so the parser does not stop at them
        // and the entry that holds them can be named below. A syntax error is reported ahead of
        // them.
        root = json::parse(QxUtf8Check::mask(text, masked));
    } catch (const json::parse_error& e) {
        error = sourceName + ": not valid JSON: " + e.what();
        return false;
    }
    if (masked) {
        const std::string where = QxUtf8Check::findMasked(root);
        error =
            sourceName + ": " + (where.empty() ? std::string() : where + ": ") + "holds bytes that are not UTF-8";
        return false;
    }
    if (!root.is_object()) {
        error = sourceName + ": expected a JSON object at the top";
        return false;
    }

    // Every step runs, each reporting what it finds, except that points cannot be read without knowing
    // where the anchor is and how they are written.
    Reader reader(sourceName);
    // The results of most steps are ignored on purpose: the reader counts the failures, and the
    // end of the function asks it. The name is read first because the defaults of the map are made
    // from it.
    reader.string(root, "", "name", true, mName);
    reader.string(root, "", "copyright", false, mCopyright);
    reader.string(root, "", "logo", false, mLogo);
    // The projection is built around the anchor, so the coordinates are looked at only if the
    // anchor is good.
    const bool frame = readAnchor(reader, root, mAnchor) && readCoordinates(reader, root, mAnchor);
    readTileDepth(reader, root, mTileDepth);
    // Images, categories and buildings must stay in this order: each refers to entries of the ones
    // before it by name and stores their index.
    readImages(reader, root, "textures", folder, mTextures);
    readImages(reader, root, "icons", folder, mIcons);
    readCategories(reader, root, *this);
    // Without a frame each point would fail or land in the wrong place, so the steps that read
    // points are skipped, along with those that look up floors. The remaining steps do not need
    // it.
    if (frame) {
        readBuildings(reader, root, *this, mBuildings);
        readSite(reader, root, *this);
        checkIds(reader, *this);
        readConnectors(reader, root, *this);
        readLanguages(reader, root, *this);
    }
    readAppParams(reader, root, *this);
    readTheme(reader, root, *this);
    readMap(reader, root, *this);
    if (reader.hasFailed())
        error = reader.getError();
    return !reader.hasFailed();
}

// Lower-cases letters and digits and turns each run of other characters between them into one '-':
// "Main Hall (East)" becomes "main-hall-east". In the C locale the bytes of a non-ASCII letter
// count as other characters, so an accented letter becomes a gap.
std::string QxVenueDescription::makeDefaultMapHash(const std::string& name)
{
    std::string hash;
    bool gap = false;
    for (char c : name) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            // The dash is written only when another letter or digit follows, so none appears at
            // the start or the end of the name.
            if (gap && !hash.empty())
                hash += '-';
            hash += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            gap = false;
        } else {
            gap = true;
        }
    }
    // The cut can fall just behind a dash, which the loop below then removes.
    if (hash.size() > 64)
        hash.resize(64);
    while (!hash.empty() && hash.back() == '-')
        hash.pop_back();
    // A name without a single letter or digit would leave nothing, and the hash must not be empty.
    return hash.empty() ? "map" : hash;
}

// The empty text is no id. The cast is needed because isalnum is undefined for negative values,
// which a plain char can have for non-ASCII bytes.
bool QxVenueDescription::isId(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

// Each model once, however many pieces use it, and sorted by name, so the result does not depend
// on the order of the furniture.
std::vector<std::string> QxVenueDescription::getFurnitureModels() const
{
    std::set<std::string> models;
    for (const Floor* floor : getFloors())
        for (const Furniture& furniture : floor->mFurniture)
            models.insert(furniture.mModel);
    return std::vector<std::string>(models.begin(), models.end());
}

// The order is a contract: Stop::mFloor holds indexes into it, and the database numbers its floors
// by it. With the site last, adding one leaves the other indexes as they were. The pointers lead
// into this object and end with it, or when its buildings change.
std::vector<const QxVenueDescription::Floor*> QxVenueDescription::getFloors() const
{
    std::vector<const Floor*> floors;
    for (const Building& building : mBuildings)
        for (const Floor& floor : building.mFloors)
            floors.push_back(&floor);
    if (mHasSite)
        floors.push_back(&mSite);
    return floors;
}

// The lowest level from 0 upwards, or the lowest of all when every level is negative: -1, 0, 1
// gives 0; 2, 3 gives 2; -2, -1 gives -2. It goes by level, not by elevation or list order, and
// needs at least one floor.
const QxVenueDescription::Floor& QxVenueDescription::Building::getGroundFloor() const
{
    const Floor* ground = nullptr;
    const Floor* lowest = &mFloors.front();
    for (const Floor& floor : mFloors) {
        if (floor.mLevel >= 0 && (!ground || floor.mLevel < ground->mLevel))
            ground = &floor;
        if (floor.mLevel < lowest->mLevel)
            lowest = &floor;
    }
    return ground ? *ground : *lowest;
}

// The elevation of the highest slab, not of a roof. It starts from the first floor and not from 0,
// so a building wholly below zero gets its true value.
double QxVenueDescription::Building::getTopElevation() const
{
    double top = mFloors.front().mElevation;
    for (const Floor& floor : mFloors)
        top = std::max(top, floor.mElevation);
    return top;
}

// The stored outline if its first ring can enclose an area, else the box around the floors'
// outlines, worked out on each call. The building must have a floor for that.
QxVenueDescription::Polygon QxVenueDescription::Building::getFootprint() const
{
    if (!mOutlinePolygon.mRings.empty() && mOutlinePolygon.mRings[0].size() >= 3)
        return mOutlinePolygon;
    Rect box = mFloors.front().mOutline;
    for (const Floor& floor : mFloors)
        box = {std::min(box.mMinX, floor.mOutline.mMinX), std::min(box.mMinY, floor.mOutline.mMinY),
               std::max(box.mMaxX, floor.mOutline.mMaxX), std::max(box.mMaxY, floor.mOutline.mMaxY)};
    return makeRectangle(box);
}

const std::vector<std::string>& QxVenueDescription::getThemeKeys()
{
    // Built once, at the first call, and shared by all later ones; C++ guarantees that concurrent
    // first calls do not build it twice.
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out = {"colorPrimary",
                                        "colorPrimaryDark",
                                        "colorPrimaryLight",
                                        "colorAccent",
                                        "colorAccentDark",
                                        "colorAccentInverse",
                                        "textColorPrimary",
                                        "textColorSecondary",
                                        "buttonColorEnabled",
                                        "buttonColorEnabledInverse",
                                        "buttonColorDisabled",
                                        "buttonColorDisabledInverse",
                                        "buildingNormalPinForeground",
                                        "buildingNormalPinBackground"};
        // readTheme() searches the list by halves, so it must be sorted. Sorting here lets a new
        // key be added anywhere above.
        std::sort(out.begin(), out.end());
        return out;
    }();
    return keys;
}

// Texture indexes count from 0, and a negative one means none. One textured room is enough to make
// the whole floor count.
bool QxVenueDescription::Floor::usesTextures() const
{
    return mTexture >= 0 ||
           std::any_of(mRooms.begin(), mRooms.end(), [](const Room& room) { return room.mTexture >= 0; });
}

// The distinct colours of the floors that use textures, in order of first appearance, so the same
// venue gives the same list. On such a floor the colours of all rooms are taken, textured or not;
// floors without any texture add nothing.
std::vector<QxVenueDescription::Colour> QxVenueDescription::getSwatchColours() const
{
    std::vector<Colour> colours;
    auto add = [&](const Colour& colour) {
        // Alpha counts too: two colours that differ only in transparency are two swatches.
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

// The side of a square centred on the origin that holds every outline and room, rounded up to a
// power of two. A farthest coordinate of 37.5 needs 75 and gives 128; one of 32 needs 64 and gives
// exactly 64. Without floors the result is 1.
double QxVenueDescription::computeRootSize() const
{
    double reach = 0.0;
    for (const Floor* floor : getFloors()) {
        const Rect& r = floor->mOutline;
        for (double v : {r.mMinX, r.mMinY, r.mMaxX, r.mMaxY})
            reach = std::max(reach, std::abs(v));
        // Rooms are measured as well, since walls on the outline may reach beyond it.
        for (const Room& room : floor->mRooms)
            for (double v : {room.mRect.mMinX, room.mRect.mMinY, room.mRect.mMaxX, room.mRect.mMaxY})
                reach = std::max(reach, std::abs(v));
    }
    double size = 1.0;
    while (size < 2.0 * reach)
        size *= 2.0;
    return size;
}

const char* QxVenueDescription::getConnectorKindName(ConnectorKind kind)
{
    // A value outside the enumeration gives an empty string and not a null pointer, so the result
    // can be put into a std::string directly.
    return kind >= 0 && kind < eConnectorKindCount ? kConnectorKinds[kind] : "";
}

// Decides which areas get a place in the database. Place IDs count only these, so letting another
// kind in would shift the IDs of the places after it.
bool QxVenueDescription::Room::isPlace() const
{
    return mKind == eRoom || mKind == eStairs || mKind == eLift || mKind == eToilets;
}

const char* QxVenueDescription::getKindName(Kind kind)
{
    return kind >= 0 && kind < eKindCount ? kKinds[kind].mName : "";
}

// Three quarters of each colour channel, with the alpha unchanged: 0xe8 (232) becomes 174. The
// product is computed as an int, so 255 * 3 does not overflow the byte.
QxVenueDescription::Colour QxVenueDescription::computeGroundColour(const Colour& colour)
{
    auto darker = [](std::uint8_t value) { return static_cast<std::uint8_t>(value * 3 / 4); };
    return {darker(colour.mRed), darker(colour.mGreen), darker(colour.mBlue), colour.mAlpha};
}

bool QxVenueDescription::computeSceneProjection(const Anchor& anchor, int& zone, bool& north, double& xOffset,
                                                double& yOffset)
{
    // UTM zones are 6 degrees wide and numbered from 1 at 180 degrees west: longitude 8.5 gives
    // 188.5 / 6 = 31.4, so zone 32. Longitude 180 would come out as 61 and is clamped to 60.
    zone = std::clamp(static_cast<int>(std::floor((anchor.mLongitude + 180.0) / 6.0)) + 1, 1, 60);
    // The equator counts as north.
    north = anchor.mLatitude >= 0.0;
    // Created with zero offsets, so the result is the anchor's plain UTM position. That position
    // then serves as the offsets of the projection which readCoordinates() sets up, so points and
    // layers share one origin.
    QxRefPtr<QxProjectionXform> projection(new QxProjectionXform());
    double z = 0.0;
    if (!projection->createProjection("utm", zone, north, 0.0, 0.0) ||
        !projection->toXYZ(&xOffset, &yOffset, &z, false, true, anchor.mLatitude, anchor.mLongitude,
                           anchor.mAltitude))
        return false;
    // To the millimetre, as the layers' projection descriptor writes them.
    xOffset = std::round(xOffset * 1000.0) / 1000.0;
    yOffset = std::round(yOffset * 1000.0) / 1000.0;
    return true;
}

// Empty for an area without a name; neither its kind nor its category stands in for one.
std::string QxVenueDescription::getPlaceName(const Room& room) const
{
    return room.mName;
}

// The room's own icon, else its category's, else -1. A category without an icon also gives a
// negative index, so callers must test the result before using it on mIcons.
int QxVenueDescription::getRoomIcon(const Room& room) const
{
    if (room.mIcon >= 0)
        return room.mIcon;
    return room.mCategory >= 0 ? mCategories[size_t(room.mCategory)].mIcon : -1;
}

// A single ring, counter-clockwise from the south-west and without a repeated closing point, as
// Reader::rect() and Reader::polygon() store theirs.
QxVenueDescription::Polygon QxVenueDescription::makeRectangle(const Rect& rect)
{
    return {{{{rect.mMinX, rect.mMinY},
              {rect.mMaxX, rect.mMinY},
              {rect.mMaxX, rect.mMaxY},
              {rect.mMinX, rect.mMaxY}}}};
}
