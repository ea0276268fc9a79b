#pragma once
#include "platform/drawing/Color.h"
#include "platform/views/Appearance.h"

namespace platform {

// A colour with one value for the light appearance and one for the dark: what it stands for follows the
// appearance setting (Appearance::current()) at the moment it is resolved, so a colour kept somewhere shows
// the right value after the setting changes. A colour made from one value is the same in both. A plain
// value, copied freely; resolving reads the appearance setting, so main thread only.
class AdaptiveColor
{
public:
    // Opaque black in both appearances.
    AdaptiveColor() = default;
    // The same value in both appearances.
    AdaptiveColor(const Color& color) : mLight(color), mDark(color) {}
    AdaptiveColor(const Color& light, const Color& dark) : mLight(light), mDark(dark) {}

    // The value for the current appearance.
    Color resolvedColor() const { return resolvedColor(Appearance::current()); }
    Color resolvedColor(Appearance::Style style) const { return style == Appearance::eDark ? mDark : mLight; }
    const Color& getLight() const { return mLight; }
    const Color& getDark() const { return mDark; }
    bool operator==(const AdaptiveColor&) const = default;

    // The system's adaptive colours that the app-facing layer draws with. The values are this platform's own
    // choice: each pair keeps its role's contrast in both appearances (backgrounds dark in dark, labels light).
    // Plain backgrounds of screens.
    static AdaptiveColor systemBackgroundColor();
    // Backgrounds of grouped content on top of systemBackgroundColor.
    static AdaptiveColor secondarySystemBackgroundColor();
    // Text of primary importance, and its quieter secondary form.
    static AdaptiveColor labelColor();
    static AdaptiveColor secondaryLabelColor();
    // The mid grey and a lighter grey of the system's grey scale.
    static AdaptiveColor systemGrayColor();
    static AdaptiveColor systemGray3Color();
    // The system's blue-green accent.
    static AdaptiveColor systemTealColor();

private:
    Color mLight;
    Color mDark;
};

} // namespace platform
