#pragma once

#include <string>
#include <vector>

class QxVenueDescription;

// Writes a venue's map bundle into a folder:
// - "<floor id>.bin" per floor: a layer archive whose root is a quadtree layout (side computeRootSize(),
//   levels 0 to the description's tile depth, centred tiles, the anchor's UTM projection) followed by one
//   part per tile that the floor reaches into, at the offset the layout lists under the tile's number
//   (QxVenueTileBuilder gives the content);
// - "textures.bin" when a floor uses textures: a library layout followed by each image file's bytes
//   as a byte array, in description order, then the swatch of each colour of
//   QxVenueDescription::getSwatchColours() (a PNG file of one pixel), in that order;
// - "images/<icon name>.png" for each icon that a place uses, its own or its category's: the image file's
//   bytes or the drawn symbol (the engine's image folder, where the map finds the images of the map
//   database by name);
// - "models/<model>.bin" for each model that the floors' furniture uses (QxVenueModelBuilder): an archive
//   of the model's visual;
// - "models/building-<id>.bin" for each building when the venue has a site: the building's walls
//   (QxVenueModelBuilder::buildShell), which the site's layer places with the building's id as its "ID";
// - "map.db": the map database (QxVenueDatabaseWriter);
// - "DejaVuSans.ttf": the labels' default font, the file fontconfig finds for its family, in the
//   configuration's fonts folder (the bundle's own), where the engine reads it first;
// - "resources/": "qx_app_params.json" (the description's "appParams"), "qx_venue_layout.json" (the site's
//   layer as the global layer; per building its display index and per floor its layer, level, stack heights
//   and connected floors), "default/qx_localized.json" (the description's names of the site, buildings
//   and floors, and the place data of the places and categories: names, icons, categories) and
//   "<language>/qx_localized.json" per language of the description, and "qx_app_theme.json" (version 2);
// - "descriptor.json": the map's descriptor (QxVenueServerWriter);
// - "qx_config.xml": the initial mode "default", the dataset with its clip distances, its clear colour, a
//   camera looking down at 45 degrees across the venue's main axis at the centre of its floors, from where
//   the default field of view holds them all (QxVenueFraming), limits that give the dataset an extent
//   holding every outline, and one
//   "layer" element per floor (a simple layer over the floor's archive, with the library when the floor
//   uses a texture, translated to the floor's elevation, with a "model" element per piece of the floor's
//   furniture, placed in scene metres), the model library of the furniture's models, the
//   map database as the bundle's database resource, and the bundle's own folder as the configuration
//   folder ("configurationFolder"), so that the bundle loads whatever the folder is called. The renderers'
//   built-in techniques draw every tile and the engine looks for its own overlay font, so the bundle carries no
//   other resource.
// A machine without the labels' font builds no bundle (error).
// Written last, so a bundle with its configuration is whole. The same description always gives the same
// bytes.
class QxVenueBundleWriter
{
public:
    static constexpr const char* mscConfigFile = "qx_config.xml";
    static constexpr const char* mscLibraryFile = "textures.bin";
    static constexpr const char* mscDatabaseFile = "map.db";
    static constexpr const char* mscImageFolder = "images";
    // Beside the configuration: the library names its models with the folder, which the engine resolves
    // against the configuration's own folder.
    static constexpr const char* mscModelFolder = "models";
    // The logo badge, in the image folder, when the description has a logo.
    static constexpr const char* mscLogoFile = "logo.png";
    // The engine's default label font (QxTextLabelManager::mscDefaultFontName) and its family.
    static constexpr const char* mscLabelFontFile = "DejaVuSans.ttf";
    static constexpr const char* mscLabelFontFamily = "DejaVu Sans";
    // The SDK's files of the bundle, in this folder (the first of its name in the bundle).
    static constexpr const char* mscResourceFolder = "resources";
    static constexpr const char* mscAppParamsFile = "qx_app_params.json";
    static constexpr const char* mscVenueLayoutFile = "qx_venue_layout.json";
    static constexpr const char* mscThemeFile = "qx_app_theme.json";
    // In "default" and in each language's folder.
    static constexpr const char* mscLocalizedFile = "qx_localized.json";
    // Metres: the space the venue layout leaves between stacked floors; the storey of a building's highest
    // floor; and how far a building's model rises over its highest slab.
    static constexpr double mscStackGap = 0.5;
    static constexpr double mscStoreyHeight = 4.0;
    static constexpr double mscParapetHeight = 1.2;
    // The dataset's background, RRGGBBAA: a pale sky, apart from the greys of the slabs.
    static constexpr const char* mscClearColour = "0xa9c8e8ff";

    // False with a message when the folder or a file cannot be written. With `warnings`, adds what a user
    // should hear of a bundle that is written all the same (QxVenueDatabaseWriter::write).
    static bool write(const QxVenueDescription& venue, const std::string& folder, std::string& error,
                      std::vector<std::string>* warnings = nullptr);

    // "name=utm&zone=..&north=..&xoffset=..&yoffset=..": the UTM zone of the anchor, offset so that the
    // anchor is the scene's origin. Empty when the projection cannot be made.
    static std::string makeProjectionDescriptor(const QxVenueDescription& venue);
};
