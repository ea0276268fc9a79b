#pragma once
#include "framework/ZQRLocationTrackingMode.h"
#include "framework/ZQRLocationTrackingModeInterface.h"
#include "sdk/framework/ZQRComponent.h"

#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ZQRComponentRegistry;
class ZQRLocationTrackingModeRequestSignal;
class ZQRMapTapGestureSignal;

// The location tracking mode ("locationTrackingModeAPIBridge", behind ZQRLocationTrackingModeInterface): the one
// owner of the mode. Every change comes as a ZQRLocationTrackingModeRequestSignal; a request for another mode
// than the stored one stores it, posts ZQRLocationTrackingModeStateSignal and then a ZQRCompassRequestSignal, on
// exactly in follow mode. A tap on the map asks for mode none. Also keeps the tracker button's toggle modes.
//
// Start-up, at construction: posts the default toggle modes [none, follow], stores mscNoMode, and asks for mode
// none, so every listener of the state hears none once and the compass is asked to switch off. Until that
// request is delivered getLocationTrackingMode answers mscNoMode. Every signal is posted asynchronously with
// the map view as sender. Main thread only, except getLocationTrackingButtonToggleModes (any thread: the list
// is replaced whole).
class ZQRLocationTrackingModeAPIBridge : public ZQRComponent, public ZQRLocationTrackingModeInterface
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocationTrackingModeAPIBridge";
    // The stored mode before the first request is handled: a value no request carries, so that request always
    // changes the mode.
    static constexpr ZQRLocationTrackingMode mscNoMode = std::numeric_limits<ZQRLocationTrackingMode>::max();

    // Runs the start-up.
    ZQRLocationTrackingModeAPIBridge(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void load();

    // Takes effect when the request is delivered; the stored mode changes only then.
    void setLocationTrackingMode(ZQRLocationTrackingMode mode) override;
    ZQRLocationTrackingMode getLocationTrackingMode() override { return mLocationTrackingMode; }
    // Sanitised (sanitizeTrackingModes); a result of fewer than two modes is ignored, the list in force stays.
    void setLocationTrackingButtonToggleModes(const std::vector<ZQRLocationTrackingMode>& modes) override;
    std::optional<std::vector<ZQRLocationTrackingMode>> getLocationTrackingButtonToggleModes() override;

    // [none, follow].
    static std::vector<ZQRLocationTrackingMode> getDefaultTrackingModes();
    // Nothing: the default modes. Otherwise each mode once, ascending; values outside the three modes stay.
    static std::vector<ZQRLocationTrackingMode>
    sanitizeTrackingModes(const std::optional<std::vector<ZQRLocationTrackingMode>>& modes);

    void handleLocationTrackingModeRequest(const ZQRLocationTrackingModeRequestSignal& signal);
    void handleMapTapGesture(const ZQRMapTapGestureSignal& signal);

private:
    void setToggleTrackingModes(const std::optional<std::vector<ZQRLocationTrackingMode>>& modes);
    void updateAndSendTrackingMode(ZQRLocationTrackingMode mode);
    void sendCompassRequest(bool enable);

    ZQRLocationTrackingMode mLocationTrackingMode = mscNoMode;
    mutable std::mutex mToggleTrackingModesMutex;
    std::shared_ptr<const std::vector<ZQRLocationTrackingMode>> mToggleTrackingModes;
};
