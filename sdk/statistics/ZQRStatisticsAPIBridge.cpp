/*
 * Keeps one shared statistics parameters object that the getters read and the setters write. Each
 * setter changes the object first and then goes through interfaceUsed(), which marks the host's
 * choice and asks for an update signal. Updates are held back until the map's parameters arrive;
 * that arrival may swap the object and then sends the first one.
 */
#include "sdk/statistics/ZQRStatisticsAPIBridge.h"

#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/statistics/ZQRStatisticsParams.h"
#include "sdk/statistics/ZQRStatisticsParamsUpdatedSignal.h"

#include <nlohmann/json.hpp>

ZQRStatisticsAPIBridge::ZQRStatisticsAPIBridge(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

void ZQRStatisticsAPIBridge::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRStatisticsAPIBridge>().handles(&ZQRStatisticsAPIBridge::handleParametersLoaded);
}

void ZQRStatisticsAPIBridge::load()
{
    // Created here so that setters and getters have an object to work on before the map's
    // parameters arrive.
    mStatisticsParams = std::make_shared<ZQRStatisticsParams>(nlohmann::json());
    mIsReceivedParametersLoadedSignal = false;
    mIsStatisticsInterfaceUsed = false;
}

void ZQRStatisticsAPIBridge::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    // Must be set before the send below, which does nothing while this is false.
    mIsReceivedParametersLoadedSignal = true;
    const auto& appParams = signal.getMAppParams();
    // The choice is between whole objects, with no merging: after an early setStatisticsLog(true),
    // the map's section is ignored, its tracked places included. Without a section the held object
    // stays.
    if (!mIsStatisticsInterfaceUsed && appParams && appParams->getMStatisticsParams())
        mStatisticsParams = appParams->getMStatisticsParams();
    sendStatisticsParamsUpdate();
}

void ZQRStatisticsAPIBridge::sendStatisticsParamsUpdate()
{
    // An early setter call is not lost: its value stays in the held object and goes out when the
    // parameters arrive.
    if (!mIsReceivedParametersLoadedSignal)
        return;
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRStatisticsParamsUpdatedSignal>(mStatisticsParams), mapView);
}

void ZQRStatisticsAPIBridge::interfaceUsed()
{
    // Stays set from here on, so a later parameters signal sends an update but keeps the held
    // object.
    mIsStatisticsInterfaceUsed = true;
    sendStatisticsParamsUpdate();
}

void ZQRStatisticsAPIBridge::setStatisticsLog(bool enabled)
{
    // Once the map's section has been adopted, this writes into that section itself, not into a
    // copy.
    mStatisticsParams->setMEnabled(enabled);
    interfaceUsed();
}

void ZQRStatisticsAPIBridge::setStatisticsLogCamera(bool enabled)
{
    mStatisticsParams->setMLogCamera(enabled);
    interfaceUsed();
}

void ZQRStatisticsAPIBridge::setStatisticsLogLocation(bool enabled)
{
    mStatisticsParams->setMLogLocation(enabled);
    interfaceUsed();
}

void ZQRStatisticsAPIBridge::setStatisticsLogInterest(bool enabled)
{
    mStatisticsParams->setMLogInterest(enabled);
    interfaceUsed();
}

bool ZQRStatisticsAPIBridge::isStatisticsLog()
{
    return mStatisticsParams->getMEnabled();
}

bool ZQRStatisticsAPIBridge::isStatisticsLogCamera()
{
    return mStatisticsParams->getMLogCamera();
}

bool ZQRStatisticsAPIBridge::isStatisticsLogLocation()
{
    return mStatisticsParams->getMLogLocation();
}

bool ZQRStatisticsAPIBridge::isStatisticsLogInterest()
{
    return mStatisticsParams->getMLogInterest();
}

void ZQRStatisticsAPIBridge::setStatisticsTrackedPlaceIDs(const std::vector<std::string>& placeIDs)
{
    mStatisticsParams->setMTrackedPlaceIDs(placeIDs);
    interfaceUsed();
}

std::vector<std::string> ZQRStatisticsAPIBridge::getStatisticsTrackedPlaceIDs()
{
    return mStatisticsParams->getMTrackedPlaceIDs();
}
