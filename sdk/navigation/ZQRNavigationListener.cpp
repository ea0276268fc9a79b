/*
 * Forwards the engine's choice of a new instruction to the controller's map view as a posted
 * signal and ignores position updates.
 */
#include "sdk/navigation/ZQRNavigationListener.h"

#include "routing/QxINavigation.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/navigation/ZQRInstructionRequestSignal.h"
#include "sdk/navigation/ZQRNavigationController.h"

void ZQRNavigationListener::notifyPositionUpdated(
    const QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigation>&, const QxEngine::QxPosition&, double)
{}

void ZQRNavigationListener::notifyNewInstruction(const QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigation>&,
                                                 uint32_t index)
{
    // The locked pointer keeps the controller alive until its map view has been read. A listener
    // that was never given a controller also stops here.
    const std::shared_ptr<ZQRNavigationController> controller = mController.lock();
    if (!controller)
        return;
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRInstructionRequestSignal>(index),
                                                           controller->getMapView());
}
