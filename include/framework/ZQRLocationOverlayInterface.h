#pragma once

// How the location is drawn on the map, as the host sets it through the map view. Main thread only.
class ZQRLocationOverlayInterface
{
public:
    virtual ~ZQRLocationOverlayInterface() = default;

    virtual void setCompassHeadingMarkerVisible(bool visible) = 0;
    virtual bool getCompassHeadingMarkerVisible() = 0;
};
