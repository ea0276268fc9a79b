#pragma once
#include "sdk/framework/ZQRComponent.h"

class ZQRComponentRegistry;
class ZQRDidSelectPlaceMediatorReplySignal;
class ZQRDidSelectPlaceSignal;

// Decides what a selected place becomes. A selection (ZQRDidSelectPlaceSignal, from a pick, a search or the
// host's showPlaceInfo) of a place the map view knows, with a position (the signal's, else the place's
// own), asks the host through the place listener mediator; the mediator's reply ends the exchange with
// ZQRPlaceConsumedMapRequestSignal when the host consumed the selection, else with ZQRPlaceInfoSignal, which
// opens the place information. A selection without a known place or a position ends silently. Every signal
// is posted asynchronously with the map view as sender. One solver and one mediator per map view, one reply
// per request: the exchange carries no requester. Main thread only.
class ZQRPlaceSelectedSolver : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceSelectedSolver";

    ZQRPlaceSelectedSolver(ZQRMapView* mapView, const nlohmann::json& element) : ZQRComponent(mapView, element) {}
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleDidSelectPlace(const ZQRDidSelectPlaceSignal& signal);
    void handleDidSelectPlaceMediatorReply(const ZQRDidSelectPlaceMediatorReplySignal& signal);
};
