#pragma once
#include "objects/QxIGeometryCallback.h"

#include <memory>

class ZQRMarkerOverlay;

// The focused-place pin's geometry callback: any event the engine reports for the pin (a tap) starts a
// bounce. Holds the overlay weakly and does nothing once it is gone. Main thread, from the engine's pick.
class ZQRMarkerListener : public Qx3DModule::QxIGeometryCallback
{
public:
    explicit ZQRMarkerListener(std::weak_ptr<ZQRMarkerOverlay> overlay);
    ~ZQRMarkerListener() override;

    void handleGeometryEvent(const Qx3DModule::QxIGeometryEvent& event) override;

private:
    std::weak_ptr<ZQRMarkerOverlay> mMarkerOverlay;
};
