#pragma once
#include "platform/sensors/HeadingSourceDelegate.h"
#include "sdk/framework/ZQRComponent.h"

#include <memory>
#include <string>

class ZQRComponentRegistry;
class ZQRCompassRequestSignal;
class ZQRMapTapGestureSignal;

namespace platform {
class HeadingSource;
}

// The device heading's source ("compassDataSource"): switches the platform heading source on and off on
// request (ZQRCompassRequestSignal; a tap on the map switches it off), asks the user for authorisation when
// it is not yet determined, announces every change of its state (ZQRCompassStateSignal, asynchronously) and
// broadcasts each valid heading (ZQRCompassDataSignal, coalesced).
//
// States: off (at construction), waiting for authorisation (off, with the waiting flag set: the next grant
// switches it on, a refusal leaves it waiting), on. A request that changes nothing announces nothing. Without
// a compass, or with authorisation restricted or denied, a request to switch on shows the "location services
// disabled" alert and leaves it off. Main thread only.
class ZQRCompassDataSource : public ZQRComponent, private platform::HeadingSourceDelegate
{
public:
    static constexpr std::string_view mscClassName = "ZQRCompassDataSource";
    // The heading source's settings: metres, and the smallest change of heading worth an update in degrees.
    static constexpr double mscDistanceFilter = 1.0;
    static constexpr double mscHeadingFilter = 5.0;

    // Makes the heading source, its delegate this component; heading updates are not started.
    ZQRCompassDataSource(ZQRMapView* mapView, const nlohmann::json& element);
    // Stops the heading updates and lets the source go.
    ~ZQRCompassDataSource() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Whether the device offers headings at all.
    static bool isCompassAvailable();

    // Switches the compass to the requested state, asking or alerting as the authorisation requires.
    void setCompassDataSource(bool enabled);
    // Starts or stops the heading updates and announces the state.
    void setCompassMode(bool enabled);

    void handleCompassRequest(const ZQRCompassRequestSignal& signal);
    void handleMapTapGesture(const ZQRMapTapGestureSignal& signal);

    const platform::HeadingSource& getMLocationManager() const { return *mLocationManager; }
    bool getMIsEnabled() const { return mIsEnabled; }
    bool getMWaitingUserAuthorisation() const { return mWaitingUserAuthorisation; }

private:
    void didUpdateHeading(platform::HeadingSource& source, const platform::Heading& heading) override;
    void didChangeAuthorizationStatus(platform::HeadingSource& source, int status) override;
    // The alert titled "LocationServices.DisabledTitle" with the message of the key (none when empty) and
    // one closing button.
    void showLocationServicesDisabledAlert(const std::string& messageKey);

    std::unique_ptr<platform::HeadingSource> mLocationManager;
    bool mIsEnabled = false;
    bool mWaitingUserAuthorisation = false;
};
