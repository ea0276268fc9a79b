/*
 * Keeps one optional colour per theme key in mColors and refills it whenever a bundle is ready.
 * Defaults come from two tables, the built-in hex colours and the system's adaptive ones, with
 * mIsSystemDefault choosing between them. loadColors picks the file's shape by its version,
 * loadThemeFromFile walks the keys, and parseColorValue judges each text. Stores go through
 * setColorForKey and reads through colorForKey, and the update signal is posted after the stores
 * are done.
 */
#include "sdk/parameters/ZQRThemeLoader.h"

#include "framework/ZQRMapView.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/utilities/ZQRAccessors.h"
#include "sdk/utilities/ZQRColor.h"
#include "sdk/utilities/ZQRJson.h"

#include <nlohmann/json.hpp>

namespace {

using platform::AdaptiveColor;

// The built-in colour of every theme key.
const std::map<std::string, std::string, std::less<>>& themeKeyValues()
{
    static const std::map<std::string, std::string, std::less<>> table = {
        {"colorPrimary", "#f3f3f3"},
        {"colorPrimaryDark", "#aaaeb3"},
        {"colorPrimaryLight", "#ffffff"},
        {"colorAccent", "#0dc7e7"},
        {"colorAccentDark", "#0096b5"},
        {"colorAccentInverse", "#ffffff"},
        {"textColorPrimary", "#3b3f43"},
        {"textColorSecondary", "#aaaeb3"},
        {"buttonColorEnabled", "#7e868e"},
        {"buttonColorEnabledInverse", "#ffffff"},
        {"buttonColorDisabled", "#d4d8db"},
        {"buttonColorDisabledInverse", "#ffffff"},
        {"buildingNormalPinForeground", "#7e868e"},
        {"buildingNormalPinBackground", "#ffffff"},
    };
    return table;
}

// The built-in table as colours (every text of it parses).
const std::map<std::string, AdaptiveColor, std::less<>>& qxDefaultColors()
{
    // The lambda runs once, on the first call; later lookups share the parsed map.
    static const std::map<std::string, AdaptiveColor, std::less<>> colors = [] {
        std::map<std::string, AdaptiveColor, std::less<>> parsed;
        for (const auto& [key, text] : themeKeyValues())
            parsed.emplace(key, ZQRColor::colorFromHexColorCode(text).value_or(platform::Color{}));
        return parsed;
    }();
    return colors;
}

AdaptiveColor qxDefaultColor(std::string_view key)
{
    const auto& colors = qxDefaultColors();
    // The transparent comparator std::less<> lets find take the string_view without building a
    // string for it.
    const auto found = colors.find(key);
    return found == colors.end() ? AdaptiveColor() : found->second;
}

} // namespace

const std::array<std::string_view, 14> ZQRThemeLoader::mscThemeKeys = {
    "colorPrimary",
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
    "buildingNormalPinBackground",
};

ZQRThemeLoader::ZQRThemeLoader(ZQRMapView* mapView, const nlohmann::json& element) : ZQRComponent(mapView, element)
{
    // Both tables are ready before any bundle arrives, so the getters answer with the built-in
    // colours from construction on.
    prepareSystemColor();
    loadQXDefaultColors();
}

void ZQRThemeLoader::prepareSystemColor()
{
    const AdaptiveColor background = AdaptiveColor::systemBackgroundColor();
    const AdaptiveColor teal = AdaptiveColor::systemTealColor();
    mSystemColorKeyValues = {
        {"colorPrimary", AdaptiveColor::secondarySystemBackgroundColor()},
        {"colorPrimaryDark", AdaptiveColor::systemGray3Color()},
        {"colorPrimaryLight", background},
        {"colorAccent", teal},
        {"colorAccentDark", ZQRColor::darkerColor(teal).value_or(teal)},
        {"colorAccentInverse", background},
        {"textColorPrimary", AdaptiveColor::labelColor()},
        {"textColorSecondary", AdaptiveColor::secondaryLabelColor()},
        {"buttonColorEnabled", AdaptiveColor::secondaryLabelColor()},
        {"buttonColorEnabledInverse", background},
        {"buttonColorDisabled", AdaptiveColor::systemGrayColor()},
        {"buttonColorDisabledInverse", background},
        {"buildingNormalPinForeground", AdaptiveColor::systemGrayColor()},
        {"buildingNormalPinBackground", background},
    };
}

void ZQRThemeLoader::loadQXDefaultColors()
{
    for (std::string_view key : mscThemeKeys)
        setColorForKey(key, qxDefaultColor(key));
}

void ZQRThemeLoader::handleBundleReady(const ZQRBundleReadySignal& signal)
{
    loadColors(signal.getMBundleManifest());
}

void ZQRThemeLoader::loadColors(const std::shared_ptr<ZQRBundleManifest>& manifest)
{
    // No manifest and a manifest without the theme file are treated alike: an empty path leads to
    // the defaults.
    const std::optional<std::string> path = manifest ? manifest->pathForResource(mscThemeFileName) : std::nullopt;
    if (!path) {
        loadColorsFromDictionary(qxDefaultColors());
    } else {
        const nlohmann::json file = ZQRJson::initWithJsonFile(*path);
        if (ZQRAccessors::integerForKey(file, "version", 0) == 2) {
            // The flag has to be set before the colours are read, because getAvailableSystemColor
            // consults it for every default. A file of another version leaves it as it was.
            mIsSystemDefault = ZQRAccessors::boolForKey(file, "useSystemAsDefault", false);
            if (mIsSystemDefault)
                loadColorsFromDictionary(mSystemColorKeyValues);
            loadLightThemeFromFile(file);
        } else {
            loadThemeFromFile(file);
        }
    }
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRThemeUpdatedSignal>(), mapView);
}

void ZQRThemeLoader::loadColorsFromDictionary(const std::map<std::string, AdaptiveColor, std::less<>>& keys)
{
    // Just the keys of the map are used. The colour comes from getAvailableSystemColor, so with
    // mIsSystemDefault set, a call with the built-in table still stores the system colours.
    for (const auto& entry : keys)
        setColorForKey(entry.first, getAvailableSystemColor(entry.first, false));
}

void ZQRThemeLoader::loadLightThemeFromFile(const nlohmann::json& file)
{
    const nlohmann::json* themes = ZQRAccessors::dictionaryForKey(file, "themes");
    // The light section is looked up only when "themes" was found; if either is missing, all keys
    // go back to their defaults.
    const nlohmann::json* light = themes ? ZQRAccessors::dictionaryForKey(*themes, "light") : nullptr;
    if (light)
        loadThemeFromFile(*light);
    else
        loadColorsFromDictionary(qxDefaultColors());
}

void ZQRThemeLoader::loadThemeFromFile(const nlohmann::json& theme)
{
    for (std::string_view key : mscThemeKeys) {
        // The two defaults differ once the system colours are on. For colorAccent, a text
        // containing "qx_" then gives the built-in #0dc7e7, while an unrecognised text gives the
        // system teal.
        const AdaptiveColor qxDefault = qxDefaultColor(key);
        const AdaptiveColor defaultColor = getAvailableSystemColor(key, false);
        const std::string name(key);
        if (!theme.is_object() || !theme.contains(name)) {
            setColorForKey(key, defaultColor);
            continue;
        }
        // A value of any other kind reads as an empty text: the default.
        setColorForKey(key,
                       parseColorValue(defaultColor, key, ZQRAccessors::stringForKey(theme, name), qxDefault));
    }
}

AdaptiveColor ZQRThemeLoader::getAvailableSystemColor(std::string_view key, bool isSystemDefine) const
{
    // isSystemDefine asks for the system colour whatever the flag says. The calls here pass false
    // and so leave the choice to mIsSystemDefault.
    if (isSystemDefine || mIsSystemDefault) {
        const auto found = mSystemColorKeyValues.find(key);
        if (found != mSystemColorKeyValues.end())
            return found->second;
    }
    return qxDefaultColor(key);
}

std::optional<AdaptiveColor> ZQRThemeLoader::parseColorValue(const AdaptiveColor& defaultColor,
                                                             std::string_view key, const std::string& value,
                                                             const AdaptiveColor& qxDefaultColor) const
{
    // The order of the tests decides mixed texts: one holding both "system" and "#" takes the
    // key's system colour and is not parsed as a hex code.
    if (value.find("system") != std::string::npos) {
        const auto found = mSystemColorKeyValues.find(key);
        if (found != mSystemColorKeyValues.end())
            return found->second;
    }
    if (value.find('#') != std::string::npos) {
        const std::optional<platform::Color> parsed = ZQRColor::colorFromHexColorCode(value);
        // An empty result is stored as it is and overwrites the key's former colour, so the
        // default does not take its place.
        if (!parsed)
            return std::nullopt;
        return AdaptiveColor(*parsed);
    }
    if (value.find("qx_") != std::string::npos)
        return qxDefaultColor;
    return defaultColor;
}

void ZQRThemeLoader::setColorForKey(std::string_view key, std::optional<AdaptiveColor> color)
{
    // Only the fourteen keys are properties.
    const auto found = mColors.find(key);
    if (found != mColors.end()) {
        found->second = std::move(color);
        return;
    }
    // The constructor has already stored all fourteen keys, so later calls with a theme key end at
    // the find above. This scan serves that first fill and drops foreign keys.
    for (std::string_view known : mscThemeKeys) {
        if (known == key) {
            mColors.emplace(std::string(key), std::move(color));
            return;
        }
    }
}

std::optional<platform::Color> ZQRThemeLoader::colorForKey(std::string_view key) const
{
    const auto found = mColors.find(key);
    // Two cases answer none: a key that was not stored, and a stored key whose colour text could
    // not be parsed.
    if (found == mColors.end() || !found->second)
        return std::nullopt;
    return found->second->resolvedColor();
}

void ZQRThemeLoader::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRThemeLoader>().handles(&ZQRThemeLoader::handleBundleReady);
}
