#pragma once
#include "foundation/QxReferenced.h"
#include "sdk/framework/ZQRComponent.h"
#include "sdk/navigationoverlay/ZQRNavigationColors.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

class ZQRAppParams;
class ZQRComponentRegistry;
class ZQRInstructionDecorator;
class ZQRInstructionSignal;
class ZQRMapLoadedSignal;
class ZQRNavigationDestroyRequestSignal;
class ZQRNavigationDisplayReadySignal;
class ZQRNavigationDisplayRequestSignal;
class ZQROverlayViewManager;
class ZQRParametersLoadedSignal;
class ZQRPositionUtils;
class ZQRPositionUtilsReadySignal;
class ZQRResourceManager;
class ZQRThemeLoader;
class ZQRThemeUpdatedSignal;
class ZQRVenueLayout;

namespace QxApplication {
class QxIApplication;
}
namespace QxEngine {
class QxIEngine;
class QxInstanceFactory;
class QxLayerManager;
} // namespace QxEngine
namespace QxNavigationModule {
class QxINavigation;
}

// The displayed navigation drawn on the map ("navigationOverlay"). On a display request it builds, in one
// later turn of the main loop, the decorators of every instruction: the start pin (instruction 0), the
// floor-change bubble (going up or down, with an instruction after it), exactly one maneuver marker or pin
// (waypoint, end), and the route line, all off the map; then it answers ZQRNavigationOverlayGeneratedSignal.
// The ready signal styles them for the current instruction and shows them; a change of the current
// instruction restyles only the instructions between the old and the new one, both included; a theme
// change recolours them all. A destroy request disposes of them in a later turn and answers
// ZQRNavigationOverlayDestroyedSignal, after the generated signal of a creation still queued.
//
// The application is the map loader's; the resource manager, venue layout and theme belong to other
// components and are held weakly. A queued creation or destruction whose overlay is gone does nothing.
// Main thread only.
class ZQRNavigationOverlay : public ZQRComponent, public std::enable_shared_from_this<ZQRNavigationOverlay>
{
public:
    static constexpr std::string_view mscClassName = "ZQRNavigationOverlay";

    using Decorators = std::vector<std::shared_ptr<ZQRInstructionDecorator>>;

    ZQRNavigationOverlay(ZQRMapView* mapView, const nlohmann::json& element);
    // Disposes of every decorator at once.
    ~ZQRNavigationOverlay() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal);
    void handleThemeUpdated(const ZQRThemeUpdatedSignal& signal);
    void handleNavigationDisplayRequest(const ZQRNavigationDisplayRequestSignal& signal);
    void handleNavigationDisplayReady(const ZQRNavigationDisplayReadySignal& signal);
    void handleInstruction(const ZQRInstructionSignal& signal);
    void handleNavigationDestroyRequest(const ZQRNavigationDestroyRequestSignal& signal);

    // Queues the creation of the decorators of mQxNavigation.
    void createNavigation();
    void destroyNavigationAsync();
    // Disposes of every decorator, lets go of the navigation and posts the destroyed signal.
    void destroyNavigation();
    void updateNavigationAll(int32_t currentInstruction);
    // update() with `current` on the decorators of every instruction from min to max of the two.
    void updateNavigationWithPreviousInstruction(int32_t previous, int32_t current);
    void updateThemeNavigation(int32_t currentInstruction);
    void setNavigationVisible(bool visible);
    void loadTheme();

    bool getMNavigationDisplayReady() const { return mNavigationDisplayReady; }
    uint64_t getMCurrentInstructionIndex() const { return mCurrentInstructionIndex; }
    const std::map<int32_t, Decorators>& getMNavigationOverlay() const { return mNavigationOverlay; }
    const ZQRNavigationColorDictionaryPtr& getMColorDictionary() const { return mColorDictionary; }
    const QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>& getMQxNavigation() const { return mQxNavigation; }

private:
    // The creation itself, run by the queued work.
    void generateDecorators();
    template <class Visit> void forEachDecorator(Visit visit) const;

    bool mNavigationDisplayReady = false;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
    // Places the floor-change bubbles on the map.
    std::weak_ptr<ZQROverlayViewManager> mOverlayViewManager;
    QxApplication::QxIApplication* mQxApplication = nullptr;
    QxEngine::QxIEngine* mQxEngine = nullptr;
    QxEngine::QxInstanceFactory* mQxInstanceFactory = nullptr;
    QxEngine::QxLayerManager* mQxLayerManager = nullptr;
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> mQxNavigation;
    uint64_t mCurrentInstructionIndex = 0;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::shared_ptr<ZQRAppParams> mAppParams;
    std::map<int32_t, Decorators> mNavigationOverlay;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
    ZQRNavigationColorDictionaryPtr mColorDictionary;
};
