#pragma once

namespace platform {

// The system's light or dark appearance, which the host sets (from its own setting or an option). Main
// thread.
class Appearance
{
public:
    enum Style
    {
        eLight,
        eDark
    };

    // eLight until the host says otherwise.
    static Style current();
    // A change is announced to every view in a window (View::appearanceDidChange with the style before),
    // window by window in the order the windows were made, each tree parent first. Setting the style it
    // already has announces nothing.
    static void setCurrent(Style style);
};

} // namespace platform
