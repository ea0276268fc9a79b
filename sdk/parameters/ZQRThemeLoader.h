#pragma once
#include "platform/drawing/Color.h"
#include "platform/views/AdaptiveColor.h"
#include "sdk/framework/ZQRComponent.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class ZQRBundleManifest;
class ZQRBundleReadySignal;
class ZQRComponentRegistry;

// The fourteen named colours the layer's screens, buttons and map markers are drawn with ("themeLoader" in
// the state machine's description). They start as the built-in table; each time a map bundle becomes ready
// (ZQRBundleReadySignal, before the map is loaded) the bundle's qx_app_theme.json is applied, and
// ZQRThemeUpdatedSignal is posted asynchronously with the map view as sender, whether or not the bundle has a
// theme. Views read the colours when they draw and again on every ThemeUpdated.
//
// The file, downloaded with the map, is trusted for nothing: one that is missing, unreadable, malformed or
// of the wrong shape gives the defaults. Version 2 ({"version": 2, "useSystemAsDefault": bool, "themes":
// {"light": {key: text}}}) reads only the light theme, over the system's adaptive colours when
// "useSystemAsDefault" is set; any other version reads the top-level object as the theme. A theme's text
// for a key is read by the first rule that applies: containing "system", the system's adaptive colour of the
// key; containing "#", the colour of the whole text (ZQRColor::colorFromHexColorCode); containing "qx_", the
// built-in colour; anything else, a value that is no text included, the key's default (the system colour
// when the system colours are the defaults, else the built-in one). A key the theme does not name takes its
// default; keys that are not among the fourteen are ignored.
//
// A colour text of the wrong length gives that key no colour: its getter answers none, and every reader
// keeps what it drew with (or the platform's default) rather than failing.
//
// The system colours follow the light or dark appearance: a getter resolves them for the appearance of the
// moment it is called. Main thread only.
class ZQRThemeLoader : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRThemeLoader";
    static constexpr const char* mscThemeFileName = "qx_app_theme.json";
    // The theme keys, which are the getters' names too.
    static const std::array<std::string_view, 14> mscThemeKeys;

    ZQRThemeLoader(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    // Registers the class and its handlers.
    static void registerClass(ZQRComponentRegistry& registry);

    void handleBundleReady(const ZQRBundleReadySignal& signal);

    // The current colour of each key for the current appearance; none when the theme gave it no colour.
    std::optional<platform::Color> colorPrimary() const { return colorForKey("colorPrimary"); }
    std::optional<platform::Color> colorPrimaryDark() const { return colorForKey("colorPrimaryDark"); }
    std::optional<platform::Color> colorPrimaryLight() const { return colorForKey("colorPrimaryLight"); }
    std::optional<platform::Color> colorAccent() const { return colorForKey("colorAccent"); }
    std::optional<platform::Color> colorAccentDark() const { return colorForKey("colorAccentDark"); }
    std::optional<platform::Color> colorAccentInverse() const { return colorForKey("colorAccentInverse"); }
    std::optional<platform::Color> textColorPrimary() const { return colorForKey("textColorPrimary"); }
    std::optional<platform::Color> textColorSecondary() const { return colorForKey("textColorSecondary"); }
    std::optional<platform::Color> buttonColorEnabled() const { return colorForKey("buttonColorEnabled"); }
    std::optional<platform::Color> buttonColorEnabledInverse() const
    {
        return colorForKey("buttonColorEnabledInverse");
    }
    std::optional<platform::Color> buttonColorDisabled() const { return colorForKey("buttonColorDisabled"); }
    std::optional<platform::Color> buttonColorDisabledInverse() const
    {
        return colorForKey("buttonColorDisabledInverse");
    }
    std::optional<platform::Color> buildingNormalPinForeground() const
    {
        return colorForKey("buildingNormalPinForeground");
    }
    std::optional<platform::Color> buildingNormalPinBackground() const
    {
        return colorForKey("buildingNormalPinBackground");
    }
    // The same by theme key; none for a key that is not a theme key too.
    std::optional<platform::Color> colorForKey(std::string_view key) const;

    // Whether the system colours are the defaults: false until a version-2 theme says so, then as the last
    // version-2 theme left it.
    bool getMIsSystemDefault() const { return mIsSystemDefault; }

private:
    void prepareSystemColor();
    void loadQXDefaultColors();
    void loadColors(const std::shared_ptr<ZQRBundleManifest>& manifest);
    void loadColorsFromDictionary(const std::map<std::string, platform::AdaptiveColor, std::less<>>& keys);
    void loadLightThemeFromFile(const nlohmann::json& file);
    void loadThemeFromFile(const nlohmann::json& theme);
    platform::AdaptiveColor getAvailableSystemColor(std::string_view key, bool isSystemDefine) const;
    std::optional<platform::AdaptiveColor> parseColorValue(const platform::AdaptiveColor& defaultColor,
                                                           std::string_view key, const std::string& value,
                                                           const platform::AdaptiveColor& qxDefaultColor) const;
    void setColorForKey(std::string_view key, std::optional<platform::AdaptiveColor> color);

    bool mIsSystemDefault = false;
    std::map<std::string, platform::AdaptiveColor, std::less<>> mSystemColorKeyValues;
    std::map<std::string, std::optional<platform::AdaptiveColor>, std::less<>> mColors;
};
