#pragma once
#include "sdk/framework/ZQRComponent.h"

#include <memory>

class ZQRComponentRegistry;
class ZQRMapLoadedSignal;
class ZQRParametersLoadedSignal;
class ZQRPositionUtils;
class ZQRVenueLayout;

namespace QxApplication {
class QxIApplication;
}

// Makes the position utilities of the loaded map once both the engine and the venue layout exist
// ("utilsController" in the state machine's description). Whichever of MapLoaded and ParametersLoaded comes
// second makes them and posts ZQRPositionUtilsReadySignal asynchronously, with the map view as sender; every
// later one of either signal makes and announces a new object, which replaces the old one. The controller
// owns the utilities; the signal carries them weakly. Main thread only.
class ZQRUtilsController : public ZQRComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRUtilsController";

    ZQRUtilsController(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRUtilsController() override;
    std::string_view getClassName() const override { return mscClassName; }
    // Registers the class and its handlers.
    static void registerClass(ZQRComponentRegistry& registry);

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    // Makes, keeps and announces new utilities when the venue layout still exists and an application is
    // known; otherwise nothing.
    void ifReadyCreateAndPostPositionUtils();

    // Owned by the map loader's engine view; not freed here.
    QxApplication::QxIApplication* getMQxApplication() const { return mQxApplication; }
    void setMQxApplication(QxApplication::QxIApplication* application) { mQxApplication = application; }
    // Null once the parameters loader has let it go.
    std::shared_ptr<ZQRVenueLayout> getMVenueLayout() const { return mVenueLayout.lock(); }
    void setMVenueLayout(const std::shared_ptr<ZQRVenueLayout>& venueLayout) { mVenueLayout = venueLayout; }
    const std::shared_ptr<ZQRPositionUtils>& getMPositionUtils() const { return mPositionUtils; }
    void setMPositionUtils(std::shared_ptr<ZQRPositionUtils> positionUtils)
    {
        mPositionUtils = std::move(positionUtils);
    }

private:
    QxApplication::QxIApplication* mQxApplication = nullptr;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils;
};
