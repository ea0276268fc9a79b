/*
 * Turns requests for the compass into a running or stopped heading source, and its callbacks into
 * signals. Requests and map taps meet in setCompassDataSource(), which checks the current state,
 * then the device, then the authorisation. When the user must be asked first, the switch is
 * completed later by didChangeAuthorizationStatus(). Both routes end in setCompassMode(), the one
 * place that changes the enabled flag and announces it.
 */
#include "sdk/compass/ZQRCompassDataSource.h"

#include "framework/ZQRMapView.h"
#include "platform/sensors/HeadingSource.h"
#include "platform/views/Alert.h"
#include "sdk/compass/ZQRCompassDataSignal.h"
#include "sdk/compass/ZQRCompassRequestSignal.h"
#include "sdk/compass/ZQRCompassStateSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/interaction/ZQRMapTapGestureSignal.h"

ZQRCompassDataSource::ZQRCompassDataSource(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element), mLocationManager(std::make_unique<platform::HeadingSource>())
{
    mLocationManager->setDelegate(this);
    mLocationManager->setDistanceFilter(mscDistanceFilter);
    mLocationManager->setDesiredAccuracy(platform::HeadingSource::mscAccuracyThreeKilometers);
    mLocationManager->setHeadingFilter(mscHeadingFilter);
}

ZQRCompassDataSource::~ZQRCompassDataSource()
{
    // Stops the source directly instead of through setCompassMode(), so no state signal is posted
    // during destruction. The delegate is cleared because the source holds a pointer to this
    // object.
    mLocationManager->stopUpdatingHeading();
    mLocationManager->setDelegate(nullptr);
}

void ZQRCompassDataSource::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRCompassDataSource>()
        .handles(&ZQRCompassDataSource::handleCompassRequest)
        .handles(&ZQRCompassDataSource::handleMapTapGesture);
}

bool ZQRCompassDataSource::isCompassAvailable()
{
    return platform::HeadingSource::headingAvailable();
}

void ZQRCompassDataSource::setCompassDataSource(bool enabled)
{
    // Waiting for authorisation still counts as off here, so another request to switch on passes
    // and asks again.
    if (enabled == mIsEnabled)
        return;
    // Switching off comes before the device and authorisation checks, so it works even after
    // authorisation has been withdrawn.
    if (!enabled) {
        setCompassMode(false);
        return;
    }
    // Checked before the authorisation, so a device without a compass never prompts the user for a
    // permission it cannot use.
    if (!isCompassAvailable()) {
        showLocationServicesDisabledAlert("");
        return;
    }
    switch (platform::HeadingSource::authorizationStatus()) {
    case platform::HeadingSource::eRestricted:
    case platform::HeadingSource::eDenied:
        showLocationServicesDisabledAlert("LocationServices.DisabledMsg");
        break;
    case platform::HeadingSource::eAuthorizedAlways:
    case platform::HeadingSource::eAuthorizedWhenInUse:
        setCompassMode(true);
        break;
    case platform::HeadingSource::eNotDetermined:
        // The platform here always offers the when-in-use request.
        mLocationManager->requestWhenInUseAuthorization();
        // Nothing starts yet: the enabled flag stays false and no state signal goes out until a
        // grant arrives.
        mWaitingUserAuthorisation = true;
        break;
    default:
        break;
    }
}

void ZQRCompassDataSource::setCompassMode(bool enabled)
{
    if (enabled)
        mLocationManager->startUpdatingHeading();
    else
        mLocationManager->stopUpdatingHeading();
    // Set before the signal is posted, so listeners that query the component find the announced
    // state. There is no check for a repeated value here; setCompassDataSource() does that.
    mIsEnabled = enabled;
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRCompassStateSignal>(enabled),
                                                           getMapView());
}

void ZQRCompassDataSource::handleCompassRequest(const ZQRCompassRequestSignal& signal)
{
    setCompassDataSource(signal.getMEnable());
}

void ZQRCompassDataSource::handleMapTapGesture(const ZQRMapTapGestureSignal&)
{
    setCompassDataSource(false);
}

void ZQRCompassDataSource::didUpdateHeading(platform::HeadingSource&, const platform::Heading& heading)
{
    // A negative accuracy drops the update, so listeners keep the last heading they were given.
    if (heading.mHeadingAccuracy < 0.0)
        return;
    // Zero is a valid true heading; only a negative one falls back to the magnetic value. True 0
    // with magnetic 4 gives 0, while true -1 with magnetic 87 gives 87.
    const double direction = heading.mTrueHeading >= 0.0 ? heading.mTrueHeading : heading.mMagneticHeading;
    ZQRNotificationCenter::enqueueCoalescingNotificationWithSignal(
        std::make_shared<ZQRCompassDataSignal>(direction), getMapView());
}

void ZQRCompassDataSource::didChangeAuthorizationStatus(platform::HeadingSource&, int status)
{
    const bool granted = status == platform::HeadingSource::eAuthorizedAlways ||
                         status == platform::HeadingSource::eAuthorizedWhenInUse;
    // A grant that no request here is waiting for must not switch the compass on.
    if (!granted || !mWaitingUserAuthorisation)
        return;
    // Cleared so that a later report of the same grant cannot switch on a compass that has since
    // been switched off.
    mWaitingUserAuthorisation = false;
    setCompassMode(true);
}

void ZQRCompassDataSource::showLocationServicesDisabledAlert(const std::string& messageKey)
{
    // Only informs the user: the enabled flag is untouched and no state signal follows.
    platform::Alert alert;
    alert.mTitle = ZQRMapView::localizedString("LocationServices.DisabledTitle", "");
    alert.mMessage = messageKey.empty() ? std::string() : ZQRMapView::localizedString(messageKey, "");
    alert.mActions.push_back({ZQRMapView::localizedString("Alert.Ok", ""), platform::AlertAction::eDefault, {}});
    platform::showAlert(alert);
}
