#pragma once
#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>

class ZQRAppParams;
class ZQRBundleManifest;
class ZQRVenueLayout;

// Reading a map bundle's parameters and venue description from its resource folder: qx_app_params.json,
// qx_venue_layout.json and the localised texts default/qx_localized.json and <language>/qx_localized.json.
// The files are downloaded data: whatever they hold (missing, truncated, not JSON, wrongly typed values)
// gives the defaults, never a failure. Main thread (the user's languages are read once per call).
class ZQRParametersFiles
{
public:
    // The parameters; every section at its defaults when the bundle has no readable parameters file.
    static std::shared_ptr<ZQRAppParams> loadApplicationParameters(const ZQRBundleManifest& manifest);
    // The venue with its merged localisation; null only when the bundle has no qx_venue_layout.json.
    static std::shared_ptr<ZQRVenueLayout> loadVenueLayout(const ZQRBundleManifest& manifest);
    // The "venueLayout" texts of the default file with those of the user's language over them (key by key,
    // the language's winning); when neither file has any, every identifier of the layout (its layer, its
    // buildings and their floors) named by itself with an empty description.
    static nlohmann::json loadLocalization(const std::string& resourcePath, const nlohmann::json& layout);
};
