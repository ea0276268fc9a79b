#pragma once
#include <string>

// The map's style as the host sets it through the map view. Main thread only.
class ZQRStyleInterface
{
public:
    virtual ~ZQRStyleInterface() = default;

    // Draws the map's labels with the font of that name (a file name in the map's fonts folder, or an
    // absolute path); false when no map is loaded or the engine could not load the font.
    virtual bool setMapFont(const std::string& fontName) = 0;
};
