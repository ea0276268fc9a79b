/*
 * Turns the theme's colours into a dictionary keyed by role and state, and reads it back one state
 * at a time. A colour the theme lacks travels as an empty optional and ends as an absent entry,
 * which makes the lookup of each state that needs it fail as a whole.
 */
#include "sdk/navigationoverlay/ZQRNavigationColors.h"

#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/utilities/ZQRColor.h"

// For example, "stroke" and "past" give "stroke_past". Writing and reading both go through here,
// so the two cannot drift apart.
std::string ZQRNavigationColors::key(std::string_view role, std::string_view state)
{
    std::string joined(role);
    joined += '_';
    joined += state;
    return joined;
}

// Without colorAccentDark, the future background and both the future and current strokes are left
// out, and six entries remain.
ZQRNavigationColorDictionaryPtr ZQRNavigationColors::dictionaryFromTheme(const ZQRThemeLoader& theme)
{
    const std::optional<platform::Color> inverse = theme.colorAccentInverse();
    const std::optional<platform::Color> dark = theme.colorAccentDark();
    const std::optional<platform::Color> accent = theme.colorAccent();
    const std::optional<platform::Color> disabled = theme.buttonColorDisabled();
    const std::optional<platform::Color> darkDarker = dark ? ZQRColor::darkerColor(*dark) : std::nullopt;
    const std::optional<platform::Color> disabledDarker =
        disabled ? ZQRColor::darkerColor(*disabled) : std::nullopt;

    auto dictionary = std::make_shared<ZQRNavigationColorDictionary>();
    const auto put = [&](std::string_view role, std::string_view state, const std::optional<platform::Color>& c) {
        if (c)
            dictionary->emplace(key(role, state), *c);
    };
    put(mscForeground, mscFuture, inverse);
    put(mscBackground, mscFuture, dark);
    put(mscStroke, mscFuture, darkDarker);
    put(mscForeground, mscCurrent, inverse);
    put(mscBackground, mscCurrent, accent);
    put(mscStroke, mscCurrent, dark);
    put(mscForeground, mscPast, inverse);
    put(mscBackground, mscPast, disabled);
    put(mscStroke, mscPast, disabledDarker);
    return dictionary;
}

// All three or nothing, so that no image is recoloured with half a set. In the example of a theme
// without colorAccentDark, "past" still has its colours, while "current" and "future" yield none.
std::optional<ZQRNavigationColors::StateColors>
ZQRNavigationColors::colorsOfState(const ZQRNavigationColorDictionaryPtr& dictionary, std::string_view state)
{
    if (!dictionary)
        return std::nullopt;
    const auto foreground = dictionary->find(key(mscForeground, state));
    const auto background = dictionary->find(key(mscBackground, state));
    const auto stroke = dictionary->find(key(mscStroke, state));
    if (foreground == dictionary->end() || background == dictionary->end() || stroke == dictionary->end())
        return std::nullopt;
    return StateColors{foreground->second, background->second, stroke->second};
}
