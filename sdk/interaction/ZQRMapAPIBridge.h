#pragma once
#include "framework/ZQRMapInterface.h"
#include "sdk/framework/ZQRComponent.h"

class ZQRComponentRegistry;

// Serves the map view's camera and scene operations ("mapAPIBridge"): each becomes an explore request
// (ZQRExploreRequestSignal), posted synchronously with the map view as sender, so the explore solver has
// acted on it when the host's call returns. Camera requests carry the API move reason, scene requests the
// internal one. setFocusOnMap asks for the map screen (ZQRMapRequestSignal, asynchronously). Main thread only.
class ZQRMapAPIBridge : public ZQRComponent, public ZQRMapInterface
{
public:
    static constexpr std::string_view mscClassName = "ZQRMapAPIBridge";

    ZQRMapAPIBridge(ZQRMapView* mapView, const nlohmann::json& element) : ZQRComponent(mapView, element) {}
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void updateCamera(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate) override;
    void animateCamera(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate) override;
    // Animated whatever the duration: what 0 seconds means is the camera manager's.
    void animateCamera(std::shared_ptr<const ZQRCameraUpdate> cameraUpdate, float duration,
                       std::shared_ptr<ZQRAnimationCallback> callback) override;
    void updateScene(std::shared_ptr<const ZQRSceneUpdate> sceneUpdate) override;
    void animateScene(std::shared_ptr<const ZQRSceneUpdate> sceneUpdate) override;
    void setFocusOnMap() override;
};
