/*
 * Holds the current tracking mode and the button's toggle list and announces changes to both
 * through asynchronous signals. Setting a mode only posts a request, which comes back to this
 * component's own handler; the stored mode changes there, so requests from other senders take the
 * same path. A mode that differs from the stored one is announced with a state signal, followed by
 * a compass request. The toggle list is an immutable vector behind a mutex, replaced as a whole.
 */
#include "sdk/location/ZQRLocationTrackingModeAPIBridge.h"

#include "sdk/cameracontrol/ZQRLocationTrackingModeRequestSignal.h"
#include "sdk/compass/ZQRCompassRequestSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/interaction/ZQRMapTapGestureSignal.h"
#include "sdk/location/ZQRLocationTrackingButtonToggleModesRequestSignal.h"
#include "sdk/location/ZQRLocationTrackingModeStateSignal.h"

#include <algorithm>

ZQRLocationTrackingModeAPIBridge::ZQRLocationTrackingModeAPIBridge(ZQRMapView* mapView,
                                                                   const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

void ZQRLocationTrackingModeAPIBridge::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRLocationTrackingModeAPIBridge>()
        .handles(&ZQRLocationTrackingModeAPIBridge::handleLocationTrackingModeRequest)
        .handles(&ZQRLocationTrackingModeAPIBridge::handleMapTapGesture);
}

void ZQRLocationTrackingModeAPIBridge::load()
{
    // Posted ahead of the mode request, so that the button has its list before the first state
    // signal is to be matched against it.
    setToggleTrackingModes(std::nullopt);
    // The first request for no tracking is announced only if the value stored here differs from
    // it, because the handler ignores a repeated mode.
    mLocationTrackingMode = mscNoMode;
    setLocationTrackingMode(ZQRLocationTrackingModeNone);
}

void ZQRLocationTrackingModeAPIBridge::setLocationTrackingMode(ZQRLocationTrackingMode mode)
{
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRLocationTrackingModeRequestSignal>(mode), getMapView());
}

void ZQRLocationTrackingModeAPIBridge::setLocationTrackingButtonToggleModes(
    const std::vector<ZQRLocationTrackingMode>& modes)
{
    setToggleTrackingModes(modes);
}

std::optional<std::vector<ZQRLocationTrackingMode>>
ZQRLocationTrackingModeAPIBridge::getLocationTrackingButtonToggleModes()
{
    std::shared_ptr<const std::vector<ZQRLocationTrackingMode>> modes;
    {
        std::lock_guard<std::mutex> lock(mToggleTrackingModesMutex);
        // Copying the pointer is all that needs the lock: the vector behind it is const, so its
        // contents can be copied after release even if the list is replaced meanwhile.
        modes = mToggleTrackingModes;
    }
    if (!modes)
        return std::nullopt;
    return *modes;
}

std::vector<ZQRLocationTrackingMode> ZQRLocationTrackingModeAPIBridge::getDefaultTrackingModes()
{
    return {ZQRLocationTrackingModeNone, ZQRLocationTrackingModeFollow};
}

std::vector<ZQRLocationTrackingMode> ZQRLocationTrackingModeAPIBridge::sanitizeTrackingModes(
    const std::optional<std::vector<ZQRLocationTrackingMode>>& modes)
{
    if (!modes)
        return getDefaultTrackingModes();
    std::vector<ZQRLocationTrackingMode> sanitized = *modes;
    // std::unique removes only adjacent duplicates, hence the sort, which also replaces the
    // caller's order with that of the enum values. Follow, none, follow comes out as two entries;
    // an empty list stays empty and does not become the default.
    std::sort(sanitized.begin(), sanitized.end());
    sanitized.erase(std::unique(sanitized.begin(), sanitized.end()), sanitized.end());
    return sanitized;
}

void ZQRLocationTrackingModeAPIBridge::setToggleTrackingModes(
    const std::optional<std::vector<ZQRLocationTrackingMode>>& modes)
{
    auto sanitized = std::make_shared<const std::vector<ZQRLocationTrackingMode>>(sanitizeTrackingModes(modes));
    // A list too short to toggle is ignored without a signal and the earlier one stays: follow
    // given twice shrinks to one entry and ends here.
    if (sanitized->size() < 2)
        return;
    {
        std::lock_guard<std::mutex> lock(mToggleTrackingModesMutex);
        mToggleTrackingModes = sanitized;
    }
    // Posted after the lock is released, with a copy of the list owned by the signal.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRLocationTrackingButtonToggleModesRequestSignal>(*sanitized), getMapView());
}

void ZQRLocationTrackingModeAPIBridge::handleLocationTrackingModeRequest(
    const ZQRLocationTrackingModeRequestSignal& signal)
{
    const ZQRLocationTrackingMode mode = signal.getMLocationTrackingMode();
    // A repeat sends neither a state signal nor a compass request, for instance when the map is
    // tapped while tracking is already off.
    if (mode == mLocationTrackingMode)
        return;
    updateAndSendTrackingMode(mode);
    // Every other mode, custom included, asks for the compass to be off.
    sendCompassRequest(mode == ZQRLocationTrackingModeFollow);
}

// A tap on the map ends tracking through the ordinary request path, so the button and the camera
// learn of it from the state signal.
void ZQRLocationTrackingModeAPIBridge::handleMapTapGesture(const ZQRMapTapGestureSignal&)
{
    setLocationTrackingMode(ZQRLocationTrackingModeNone);
}

void ZQRLocationTrackingModeAPIBridge::updateAndSendTrackingMode(ZQRLocationTrackingMode mode)
{
    mLocationTrackingMode = mode;
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRLocationTrackingModeStateSignal>(mode), getMapView());
}

void ZQRLocationTrackingModeAPIBridge::sendCompassRequest(bool enable)
{
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRCompassRequestSignal>(enable),
                                                           getMapView());
}
