#pragma once
#include "framework/ZQRAnchorMode.h"

#include <cstdint>
#include <memory>
#include <string>

class ZQRPosition;
namespace platform {
class View;
}

// Host views that follow a position or a place of the map on screen, under ids the host chooses. Each
// operation answers whether it was done. Anchor modes are ZQRAnchorMode values; the operations without one
// take kAnchorModeDefault, and re-anchoring at a position takes it too, while re-anchoring on a place keeps
// the view's mode. The views stay the host's: they are kept alive while they are overlay views. Main thread
// only.
class ZQROverlayViewInterface
{
public:
    virtual ~ZQROverlayViewInterface() = default;

    virtual bool addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                                  const ZQRPosition& position) = 0;
    virtual bool addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                                  const ZQRPosition& position, int64_t anchorMode) = 0;
    virtual bool addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                                  const std::string& placeID) = 0;
    virtual bool addOverlayViewID(const std::string& overlayID, std::shared_ptr<platform::View> view,
                                  const std::string& placeID, int64_t anchorMode) = 0;
    virtual bool setOverlayViewID(const std::string& overlayID, const ZQRPosition& position) = 0;
    virtual bool setOverlayViewID(const std::string& overlayID, const std::string& placeID) = 0;
    virtual bool removeOverlayViewID(const std::string& overlayID) = 0;
};
