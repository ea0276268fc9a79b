#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A venue as its description file gives it (samples/venue/README.md documents the JSON). Lengths are
// metres in the venue's frame: x east, y north, origin at the geographic anchor; a description in WGS84
// longitude and latitude is converted to that frame on load, through the anchor's UTM zone. Checked on load:
// ids are unique and usable as file and layer names, rectangles are not empty, polygons have rings of three
// points or more, every area overlaps its floor's outline, textures, icons and categories are named once
// and readable, icon names are ids, footpaths and connectors lie within their floors' outlines and name
// floors that exist, a building's levels are unique, the ids of buildings, floors, the site and "limits"
// are unique together (each names a place of the map), connected floors exist, texts of other languages
// name what exists, and theme keys are the theme's. Polygons are kept as written: crossing edges are
// resolved when they are drawn (QxVenueGeometry::repair); footpaths are kept as drawn too and become a graph
// when the map database is written (QxVenueRoutingGraph).
class QxVenueDescription
{
public:
    // Axis-aligned, min < max on both axes.
    struct Rect
    {
        double mMinX = 0.0;
        double mMinY = 0.0;
        double mMaxX = 0.0;
        double mMaxY = 0.0;
    };

    struct Colour
    {
        std::uint8_t mRed = 0;
        std::uint8_t mGreen = 0;
        std::uint8_t mBlue = 0;
        std::uint8_t mAlpha = 255;
    };

    struct Point
    {
        double mX = 0.0;
        double mY = 0.0;
    };

    // The first ring is the outer boundary, the others holes. A ring does not repeat its first point.
    struct Polygon
    {
        std::vector<std::vector<Point>> mRings;
    };

    // What an area is. Rooms, stairs, lifts and toilets are places of the map; the others are drawn only.
    // Doors and windows open the walls they cross; a window fills its opening with a pane of glass as high
    // as a wall. A kind the builder does not know is refused, the entry named.
    enum Kind
    {
        eRoom,
        eCorridor,
        eWall,
        eDoor,
        eStairs,
        eLift,
        eToilets,
        eInaccessible,
        eWindow,
        eKindCount
    };

    // A group of places (shops of a trade, places to eat, services): their default colour and icon. Its
    // number in the map database is its index + 1.
    struct Category
    {
        std::string mId;
        std::string mName;
        Colour mColour;
        bool mHasColour = false;
        // Index into mIcons, -1 for none.
        int mIcon = -1;
    };

    // An image file: a texture of floors and rooms (by its index in mTextures), or an icon (in mIcons). An
    // icon is a PNG file or a map symbol drawn by the builder (QxMapSymbols).
    struct Texture
    {
        std::string mName;
        // As written in the description, relative to its folder; empty for a symbol.
        std::string mFile;
        std::vector<unsigned char> mBytes;
    };

    // A room or another area of a floor ("rooms" and "areas" of the description, in that order).
    struct Room
    {
        // May be empty for an area; a place then has no name (getPlaceName): a name made up from its kind or
        // category ("Toilets") would name many places alike, and a search for it would find any of them.
        std::string mName;
        // The polygon's bounding box.
        Rect mRect;
        Polygon mPolygon;
        Colour mColour;
        // Index into mTextures, -1 for none.
        int mTexture = -1;
        // Index into mIcons of the image that marks the room on the map, -1 for none (then its category's).
        int mIcon = -1;
        Kind mKind = eRoom;
        // Index into mCategories, -1 for none.
        int mCategory = -1;
        // Metres above the slab: 0 draws a flat surface (at QxVenueTileBuilder::mscRoomHeight), more raises
        // the area to that height with walls around it.
        double mHeight = 0.0;

        bool isPlace() const;
    };

    // A model of the builder's furniture (QxVenueModelBuilder) standing on a floor.
    struct Furniture
    {
        // One of QxVenueModelBuilder::getNames().
        std::string mModel;
        // Where its foot stands, inside the floor's outline.
        Point mPosition;
        // Degrees counter-clockwise from facing south; and the factor its size is drawn at (above 0).
        double mHeading = 0.0;
        double mScale = 1.0;
    };

    struct Floor
    {
        // Unique in the venue; names the floor's layer and its archive file.
        std::string mId;
        std::string mName;
        // The floor selector's short name (default the name) and a line about the floor (default none).
        std::string mShortName;
        std::string mDescription;
        // Storey number: 0 at street level, negative for basements. Default: the floor's place in its
        // building's list, from 0.
        std::int64_t mLevel = 0;
        // Floors (of another building, usually) shown together with this one: a passage between them.
        std::vector<std::string> mConnectedFloors;
        // Height of the floor's slab above the anchor.
        double mElevation = 0.0;
        // The slab's polygon and its bounding box.
        Rect mOutline;
        Polygon mOutlinePolygon;
        Colour mColour;
        int mTexture = -1;
        std::vector<Room> mRooms;
        std::vector<Furniture> mFurniture;
        // Footpaths drawn on the floor, each a line of two points or more, no point repeating the one before
        // it. Lines meet where they cross or share a point.
        std::vector<std::vector<Point>> mPaths;

        // The slab or a room names a texture: the floor's layer then has the texture library.
        bool usesTextures() const;
    };

    struct Building
    {
        std::string mId;
        std::string mName;
        std::string mShortName;
        std::string mDescription;
        // The building's footprint: its place's outline (a geofence) and the foot of its model in the global
        // view. Default: the box around its floors' outlines.
        Rect mOutline;
        Polygon mOutlinePolygon;
        // The walls of its model.
        Colour mColour{0xc9, 0xc3, 0xb8, 0xff};
        std::vector<Floor> mFloors;
        // The floor of the smallest level at or above 0, else the lowest one.
        const Floor& getGroundFloor() const;
        // The slab of its highest floor.
        double getTopElevation() const;
        // mOutlinePolygon; the box around its floors' outlines when that is empty (a venue made in code).
        Polygon getFootprint() const;
    };

    // How a connector moves people between floors.
    enum ConnectorKind
    {
        eConnectorStairs,
        eConnectorEscalator,
        eConnectorLift,
        // A level way between floors of two buildings, walked both ways.
        eConnectorPassage,
        eConnectorKindCount
    };

    // Where a connector meets a floor: the floor (its index in getFloors()) and the landing's point, which
    // is joined to the floor's nearest footpath.
    struct Stop
    {
        size_t mFloor = 0;
        Point mPoint;
    };

    // Stairs, an escalator or a lift between floors. Stairs join each stop with the next both ways, an
    // escalator only from each stop to the next (a pair of escalators makes both directions), a lift every
    // stop with every other. Two stops or more, each on another floor, each floor with footpaths.
    struct Connector
    {
        ConnectorKind mKind = eConnectorStairs;
        std::vector<Stop> mStops;
        // The transition's own name ("id"), an attribute of the connector's routing edges beside its kind's;
        // empty for none.
        std::string mId;
    };

    // How the map server and the bundle's descriptor.json name the map ("map" of the description, every key
    // optional).
    struct MapInfo
    {
        // The map's folder on a map server: an id. Default: the venue's name as an id (makeDefaultMapHash).
        std::string mHash;
        // The descriptor's "name". Default: the venue's name.
        std::string mName;
        // The descriptor's "timestamp": newer copies of a map have greater ones. Default mscDefaultTimestamp,
        // a fixed value, so that the same description always gives the same bytes.
        std::int64_t mTimestamp = 0;
        // The descriptor's "secret_code", the map's access code. Default 0.
        std::int32_t mSecretCode = 0;
    };
    // Above 0: a map whose timestamp is 0 counts as "none chosen yet" when copies are compared.
    static constexpr std::int64_t mscDefaultTimestamp = 1;

    // WGS84 degrees; altitude in metres.
    struct Anchor
    {
        double mLatitude = 0.0;
        double mLongitude = 0.0;
        double mAltitude = 0.0;
    };

    // The place of the map database whose outline bounds where the camera may go.
    static constexpr const char* mscLimitsPlaceId = "limits";
    // Room for the walls of an area of this many corners, with 16-bit indices.
    static constexpr size_t mscMaxCorners = 5000;
    static constexpr unsigned mscDefaultTileDepth = 3;
    static constexpr unsigned mscMaxTileDepth = 8;
    // A venue, not a country: beyond this the scene's single-precision coordinates lose centimetres.
    static constexpr double mscMaxReach = 20000.0;

    // Reads and checks the file; texture files are read relative to its folder. False with a message of one
    // line per bad entry, each naming the file and the entry ("venue.json: buildings[0].floors[1].rooms[2].rect:
    // ..."): the whole description is checked, not only up to its first fault.
    bool load(const std::string& path, std::string& error);
    // The same for text already read; `sourceName` prefixes messages, texture paths are relative to
    // `folder`.
    bool parse(const std::string& text, const std::string& sourceName, const std::string& folder,
               std::string& error);

    // Letters, digits, '-' and '_', at least one: usable as a file, layer and image name.
    static bool isId(const std::string& text);
    // The venue's name as an id: letters and digits lower-cased, every other run of characters one '-', none
    // at either end ("Sample Venue" gives "sample-venue"); "map" when nothing is left.
    static std::string makeDefaultMapHash(const std::string& name);
    // The four corners of a rectangle, counter-clockwise from (minX, minY).
    static Polygon makeRectangle(const Rect& rect);
    // "room", "corridor", "wall", "door", "stairs", "lift", "toilets", "inaccessible", "window".
    static const char* getKindName(Kind kind);
    // "stairs", "escalator", "lift", "passage".
    static const char* getConnectorKindName(ConnectorKind kind);
    // The fourteen colour keys of a theme, sorted.
    static const std::vector<std::string>& getThemeKeys();
    // The colour of an area's foot, where a raised area meets the slab: its colour, darker.
    static Colour computeGroundColour(const Colour& colour);
    // The anchor's UTM zone and hemisphere, and the anchor's coordinates in it to the millimetre: the
    // offsets that make it the scene's origin. False when PROJ cannot make the projection.
    static bool computeSceneProjection(const Anchor& anchor, int& zone, bool& north, double& xOffset,
                                       double& yOffset);

    // The models the floors' furniture uses, each once, sorted.
    std::vector<std::string> getFurnitureModels() const;
    // Every floor of every building, in description order, then the site when there is one.
    std::vector<const Floor*> getFloors() const;
    // The name a place shows: the room's own, empty when it has none (the map then shows the place's icon
    // alone, and the SDK's place data carries an empty name, which it allows).
    std::string getPlaceName(const Room& room) const;
    // The image that marks a room: its own, else its category's; -1 for none.
    int getRoomIcon(const Room& room) const;
    // Side of the square, centred on the anchor, that holds every outline and area: the smallest power of
    // two at least twice the largest distance of a bounding box's edge from the anchor along x or y.
    double computeRootSize() const;
    // The colours that floors with textures draw through the library (see QxVenueTileBuilder): every
    // distinct colour of their slabs and rooms, in description order. They follow mTextures in the library.
    std::vector<Colour> getSwatchColours() const;

    std::string mName;
    // Optional: the notice drawn over the map ("copyright"), and the text of the logo badge the builder
    // draws into the bundle ("logo"). Empty for none.
    std::string mCopyright;
    std::string mLogo;
    Anchor mAnchor;
    MapInfo mMap;
    unsigned mTileDepth = mscDefaultTileDepth;
    std::vector<Texture> mTextures;
    // Images that mark rooms on the map. Their names are ids: each names an image file of the bundle.
    std::vector<Texture> mIcons;
    std::vector<Category> mCategories;
    std::vector<Building> mBuildings;
    std::vector<Connector> mConnectors;
    // The outside around the buildings ("site"): a floor of no building, drawn in the global view, whose
    // layer holds the buildings' models. mSite is meaningful only when mHasSite.
    bool mHasSite = false;
    Floor mSite;
    // Texts in other languages ("languages"): language folder -> id of the site, a building or a floor ->
    // "name", "shortName" or "description" -> text. The venue's own texts are the default language.
    std::map<std::string, std::map<std::string, std::map<std::string, std::string>>> mLanguages;
    // Place and category texts in other languages (the "places" and "categories" of a language): language
    // folder -> the JSON text {"places": {id: {"name", "icon", "description", "categories"}}, "categories":
    // {id: {"name", "icon"}}}, written as they are over the venue's own place texts.
    std::map<std::string, std::string> mLanguagePlaceTexts;
    // The application parameters ("appParams"), as the JSON text the bundle carries.
    std::string mAppParams = "{}";
    // The theme ("theme"): whether the platform's adaptive colours are the defaults, and the light
    // theme's texts by key (getThemeKeys()).
    bool mThemeUsesSystemColours = false;
    std::map<std::string, std::string> mThemeColours;
};
