#pragma once
#include "sdk/framework/ZQRComponent.h"

#include <memory>
#include <string_view>

class QxIMapModule;
class ZQRComponentRegistry;
class ZQRDatasetSelectedSignal;
class ZQRMapLoadedSignal;
class ZQRPlace;
class ZQRPlaceDataLoadedSignal;
class ZQRPlaceDataUpdatedSignal;

namespace QxApplication {
class QxIApplication;
}

// The component "placeOverlay": the map's place labels show the names of the place data rather than the
// texts of the map data. Once place data is loaded it writes the name of every place with place data into the
// map module as that place's label; a place whose data is replaced has its label written again, or cleared
// (empty text, no icon) when the new data has neither name nor icon. When the first dataset is shown it takes
// every engine point then in the scene out of draw-on-top mode, so that labels and markers are hidden by the
// rooms in front of them; points made later keep their own setting.
//
// Places added later without an update (new places, run-time places) get no label from it. A place without a
// name keeps the map data's text. Without the map module (before the map is loaded) nothing is written.
// Main thread only.
class ZQRPlaceOverlay : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceOverlay";

    ZQRPlaceOverlay(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRPlaceOverlay() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);
    void handlePlaceDataUpdated(const ZQRPlaceDataUpdatedSignal& signal);
    void handleDatasetSelected(const ZQRDatasetSelectedSignal& signal);

    // The place's name as its label; nothing for a place without a name.
    void setPlaceOverlay(const ZQRPlace& place);
    // The place's label without text and without icon override.
    void resetPlaceOverlay(const ZQRPlace& place);

    QxIMapModule* getMQxMapModule() const { return mQxMapModule; }
    QxApplication::QxIApplication* getMQxApplication() const { return mQxApplication; }

private:
    // Not owned: the application's, valid while the map is loaded.
    QxIMapModule* mQxMapModule = nullptr;
    QxApplication::QxIApplication* mQxApplication = nullptr;
};
