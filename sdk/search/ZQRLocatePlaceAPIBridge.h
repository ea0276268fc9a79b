#pragma once
#include "framework/ZQRSearchViewInterface.h"
#include "sdk/framework/ZQRComponent.h"

#include <memory>

class ZQRComponentRegistry;
class ZQRLocatePlaceFinishSignal;

// Serves the map view's showSearchViewWithTitle ("locatePlaceAPIBridge"): asks for the search screen under
// the bridge's id with the host's title, and keeps the host's callback weakly, replacing any earlier one.
// The answer addressed to the bridge first asks for the map (ZQRMapRequestSignal), then tells the callback
// held, once: a non-empty place id is a choice, no place id or an empty one a cancel; the callback is then
// forgotten. A callback the host released meanwhile hears nothing. Main thread only.
class ZQRLocatePlaceAPIBridge : public ZQRComponent, public ZQRSearchViewInterface
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocatePlaceAPIBridge";

    // Calls load().
    ZQRLocatePlaceAPIBridge(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void load() {}

    void showSearchViewWithTitle(const std::string& title,
                                 std::shared_ptr<ZQRSearchViewCallback> callback) override;

    void handleLocatePlaceFinish(const ZQRLocatePlaceFinishSignal& signal);

    // Whether a search of the host is waiting for its answer (a callback is held and still alive).
    bool isPending() const { return !mCallback.expired(); }

private:
    std::weak_ptr<ZQRSearchViewCallback> mCallback;
};
