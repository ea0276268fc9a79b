#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A venue as its description file gives it (samples/venue/README.md documents the JSON). Lengths are
// metres in the venue's frame: x east, y north, origin at the geographic anchor. Checked on load: ids are
// unique and usable as file and layer names, rectangles are not empty, rooms lie inside their floor's
// outline, textures and icons are named once and readable, icon names are ids.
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

    // An image file: a texture of floors and rooms (by its index in mTextures), or an icon (in mIcons).
    struct Texture
    {
        std::string mName;
        // As written in the description, relative to its folder.
        std::string mFile;
        std::vector<unsigned char> mBytes;
    };

    struct Room
    {
        std::string mName;
        Rect mRect;
        Colour mColour;
        // Index into mTextures, -1 for none.
        int mTexture = -1;
        // Index into mIcons of the image that marks the room on the map, -1 for none.
        int mIcon = -1;
    };

    struct Floor
    {
        // Unique in the venue; names the floor's layer and its archive file.
        std::string mId;
        std::string mName;
        // Height of the floor's slab above the anchor.
        double mElevation = 0.0;
        Rect mOutline;
        Colour mColour;
        int mTexture = -1;
        std::vector<Room> mRooms;

        // The slab or a room names a texture: the floor's layer then has the texture library.
        bool usesTextures() const;
    };

    struct Building
    {
        std::string mId;
        std::string mName;
        std::vector<Floor> mFloors;
    };

    // WGS84 degrees; altitude in metres.
    struct Anchor
    {
        double mLatitude = 0.0;
        double mLongitude = 0.0;
        double mAltitude = 0.0;
    };

    static constexpr unsigned mscDefaultTileDepth = 3;
    static constexpr unsigned mscMaxTileDepth = 8;
    // A venue, not a country: beyond this the scene's single-precision coordinates lose centimetres.
    static constexpr double mscMaxReach = 20000.0;

    // Reads and checks the file; texture files are read relative to its folder. False with a message that
    // names the file and the offending entry ("venue.json: buildings[0].floors[1].rooms[2].rect: ...").
    bool load(const std::string& path, std::string& error);
    // The same for text already read; `sourceName` prefixes messages, texture paths are relative to
    // `folder`.
    bool parse(const std::string& text, const std::string& sourceName, const std::string& folder,
               std::string& error);

    // Letters, digits, '-' and '_', at least one: usable as a file, layer and image name.
    static bool isId(const std::string& text);

    // Every floor of every building, in description order.
    std::vector<const Floor*> getFloors() const;
    // Side of the square, centred on the anchor, that holds every outline: the smallest power of two at
    // least twice the largest distance of an outline edge from the anchor along x or y.
    double computeRootSize() const;
    // The colours that floors with textures draw through the library (see QxVenueTileBuilder): every
    // distinct colour of their slabs and rooms, in description order. They follow mTextures in the library.
    std::vector<Colour> getSwatchColours() const;

    std::string mName;
    Anchor mAnchor;
    unsigned mTileDepth = mscDefaultTileDepth;
    std::vector<Texture> mTextures;
    // Images that mark rooms on the map. Their names are ids: each names an image file of the bundle.
    std::vector<Texture> mIcons;
    std::vector<Building> mBuildings;
};
