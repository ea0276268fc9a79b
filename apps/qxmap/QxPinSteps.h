#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

class ZQRMapView;
namespace platform {
class View;
}

// The session's pinned labels: small views of the host, each reading its id, pinned to a place or a position
// of the map through the map view's overlay-view operations. The labels are the session's; the map holds them
// while they are pinned.
class QxPinSteps
{
public:
    // The reason the arguments of `pin` are wrong (ID, PLACE or LAT,LON@BUILDING/FLOOR, an optional anchor mode
    // from 0 to 8); empty when right.
    static std::string check(const std::vector<std::string>& arguments);
    // The reason the label cannot be pinned (the map refused the place or position), empty when it is; a label
    // pinned again under its id moves to the new anchor.
    std::string pin(ZQRMapView& view, const std::vector<std::string>& arguments);
    // The reason the label cannot be taken off (no label of that id is pinned), empty when it is.
    std::string unpin(ZQRMapView& view, const std::string& id);

private:
    std::map<std::string, std::shared_ptr<platform::View>> mLabels;
};
