#pragma once
#include "platform/drawing/Color.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class ZQRThemeLoader;

// The colours a navigation is drawn with, by "<role>_<state>": roles "foreground", "background" and "stroke"
// (the green, blue and red layers of a recoloured image), states "past", "current" and "future". Built from
// the theme by the navigation overlay and shared, unchanged, by every decorator it hands it to.
using ZQRNavigationColorDictionary = std::map<std::string, platform::Color, std::less<>>;
using ZQRNavigationColorDictionaryPtr = std::shared_ptr<const ZQRNavigationColorDictionary>;

class ZQRNavigationColors
{
public:
    ZQRNavigationColors() = delete;

    static constexpr std::string_view mscForeground = "foreground";
    static constexpr std::string_view mscBackground = "background";
    static constexpr std::string_view mscStroke = "stroke";
    static constexpr std::string_view mscPast = "past";
    static constexpr std::string_view mscCurrent = "current";
    static constexpr std::string_view mscFuture = "future";

    // "<role>_<state>".
    static std::string key(std::string_view role, std::string_view state);
    // The nine colours: foregrounds colorAccentInverse; backgrounds colorAccentDark (future), colorAccent
    // (current) and buttonColorDisabled (past); strokes the future and past backgrounds made darker, and
    // colorAccentDark for the current state. A theme colour the theme does not give leaves its entries out,
    // and the decorators then keep the images they have.
    static ZQRNavigationColorDictionaryPtr dictionaryFromTheme(const ZQRThemeLoader& theme);

    // The foreground, background and stroke colours of a state; none when the dictionary is absent or lacks
    // one of them.
    struct StateColors
    {
        platform::Color mForeground;
        platform::Color mBackground;
        platform::Color mStroke;
    };
    static std::optional<StateColors> colorsOfState(const ZQRNavigationColorDictionaryPtr& dictionary,
                                                    std::string_view state);
};
