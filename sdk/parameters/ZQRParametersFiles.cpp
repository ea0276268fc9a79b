/*
 * Turns a map bundle's JSON files into the application parameters and the venue layout. The layout
 * is built together with its display texts, which are gathered from the default and the
 * preferred-language files, or made from the layout's own ids when neither has any. A missing
 * parameters file still yields an object with defaults, whereas a missing layout file yields null,
 * so callers must check only the latter for it.
 */
#include "sdk/parameters/ZQRParametersFiles.h"

#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/utilities/ZQRAccessors.h"
#include "sdk/utilities/ZQRJson.h"
#include "sdk/utilities/ZQRLocale.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace {

// The file's "locale.<language>.venueLayout" object; null when any step is missing or not an object.
const nlohmann::json* venueTexts(const nlohmann::json& file, const std::string& language)
{
    // The result points into `file` and must not outlive it.
    const nlohmann::json* locale = ZQRAccessors::dictionaryForKey(file, "locale");
    const nlohmann::json* texts = locale ? ZQRAccessors::dictionaryForKey(*locale, language) : nullptr;
    return texts ? ZQRAccessors::dictionaryForKey(*texts, "venueLayout") : nullptr;
}

nlohmann::json namedByItself(const std::string& id)
{
    // The JSON library makes this an object, not an array, because each element is a pair starting
    // with a string.
    return {{"name", id}, {"shortName", id}, {"description", ""}};
}

// Layer, building and floor ids all become keys of one flat object: layer "L" with building "B"
// holding floor "F" gives the keys L, B and F. An id used twice keeps a single entry.
nlohmann::json fallbackLocalization(const nlohmann::json& layout)
{
    nlohmann::json localization = nlohmann::json::object();
    if (const nlohmann::json* layer = ZQRAccessors::objectOrNilForKey(layout, "layer");
        layer && layer->is_string())
        localization[layer->get<std::string>()] = namedByItself(layer->get<std::string>());
    if (const nlohmann::json* buildings = ZQRAccessors::dictionaryForKey(layout, "buildings")) {
        for (const auto& [buildingId, building] : buildings->items()) {
            localization[buildingId] = namedByItself(buildingId);
            if (const nlohmann::json* floors = ZQRAccessors::dictionaryForKey(building, "floors")) {
                for (const auto& [floorId, floor] : floors->items())
                    localization[floorId] = namedByItself(floorId);
            }
        }
    }
    return localization;
}

} // namespace

std::shared_ptr<ZQRAppParams> ZQRParametersFiles::loadApplicationParameters(const ZQRBundleManifest& manifest)
{
    const auto path = manifest.pathForResource("qx_app_params.json");
    return std::make_shared<ZQRAppParams>(path ? ZQRJson::initWithJsonFile(*path) : nlohmann::json::object());
}

std::shared_ptr<ZQRVenueLayout> ZQRParametersFiles::loadVenueLayout(const ZQRBundleManifest& manifest)
{
    const auto path = manifest.pathForResource("qx_venue_layout.json");
    if (!path)
        return nullptr;
    const nlohmann::json layout = ZQRJson::initWithJsonFile(*path);
    // A bundle without a resource path passes an empty string, which skips the text files and
    // leads to the fallback names.
    const nlohmann::json localization =
        loadLocalization(manifest.getMResourcePath().value_or(std::string()), layout);
    return std::make_shared<ZQRVenueLayout>(layout, localization);
}

nlohmann::json ZQRParametersFiles::loadLocalization(const std::string& resourcePath, const nlohmann::json& layout)
{
    std::vector<nlohmann::json> localizations;
    // An empty path would otherwise give "/default/qx_localized.json", at the root of the file
    // system.
    if (!resourcePath.empty()) {
        const nlohmann::json defaults = ZQRJson::initWithJsonFile(resourcePath + "/default/qx_localized.json");
        if (const nlohmann::json* texts = venueTexts(defaults, "default"))
            localizations.push_back(*texts);
        // Without a language the path would name the resource folder's own file: there is nothing to read.
        const std::string language = ZQRLocale::preferredMapLanguage(resourcePath);
        if (!language.empty()) {
            // The language names both the folder and the key inside the file: "fr" reads
            // fr/qx_localized.json and takes its locale.fr.venueLayout. The texts are copied into
            // the list, since the parsed file ends with this block.
            const nlohmann::json translated =
                ZQRJson::initWithJsonFile(resourcePath + "/" + language + "/qx_localized.json");
            if (const nlohmann::json* texts = venueTexts(translated, language))
                localizations.push_back(*texts);
        }
    }
    // The fallback is all or nothing: once either file supplies a venueLayout object, even one
    // lacking some ids, no names are made from the layout.
    if (localizations.empty())
        localizations.push_back(fallbackLocalization(layout));
    nlohmann::json merged = nlohmann::json::object();
    // Merges in the order collected, the default texts before the translated ones.
    for (const nlohmann::json& localization : localizations)
        merged = ZQRJson::dictionaryByMerging(merged, localization);
    return merged;
}
