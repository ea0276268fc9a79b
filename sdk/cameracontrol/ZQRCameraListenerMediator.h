#pragma once
#include "sdk/framework/ZQRComponent.h"

#include <memory>

class ZQRCameraContextUpdateSignal;
class ZQRCameraListener;
class ZQRCameraListenerSignal;
class ZQRComponentRegistry;

// Tells the host's camera listener that the camera moved, at most once per drawn frame that changed the camera
// context (the camera manager's ZQRCameraContextUpdateSignal). Holds the listener without owning it: the host
// keeps it alive, and a released listener is simply not called. Main thread.
class ZQRCameraListenerMediator : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRCameraListenerMediator";

    // Calls load().
    ZQRCameraListenerMediator(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void load() {}

    // The latest listener wins; an empty one stops the calls.
    void handleCameraListener(const ZQRCameraListenerSignal& signal);
    void handleCameraContextUpdate(const ZQRCameraContextUpdateSignal& signal);

    std::shared_ptr<ZQRCameraListener> getMCameraListener() const { return mCameraListener.lock(); }

private:
    std::weak_ptr<ZQRCameraListener> mCameraListener;
};
