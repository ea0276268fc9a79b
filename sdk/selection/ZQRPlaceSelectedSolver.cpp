/*
 * Turns a place selection into a question to the host, and the host's answer into the signal that
 * follows it. The two handlers do not call each other: the first posts a request and the second
 * runs when a reply arrives, with no state kept in the solver between them. The place id and
 * position that the second one passes on therefore have to come back inside the reply.
 */
#include "sdk/selection/ZQRPlaceSelectedSolver.h"

#include "framework/ZQRMapView.h"
#include "framework/ZQRPlace.h"
#include "framework/ZQRPosition.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRPlaceConsumedMapRequestSignal.h"
#include "sdk/places/ZQRDidSelectPlaceSignal.h"
#include "sdk/places/ZQRPlaceInfoSignal.h"
#include "sdk/selection/ZQRDidSelectPlaceMediatorReplySignal.h"
#include "sdk/selection/ZQRDidSelectPlaceMediatorRequestSignal.h"

void ZQRPlaceSelectedSolver::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRPlaceSelectedSolver>()
        .handles(&ZQRPlaceSelectedSolver::handleDidSelectPlace)
        .handles(&ZQRPlaceSelectedSolver::handleDidSelectPlaceMediatorReply);
}

void ZQRPlaceSelectedSolver::handleDidSelectPlace(const ZQRDidSelectPlaceSignal& signal)
{
    ZQRMapView* mapView = getMapView();
    // An id the map view cannot resolve stops here, before a position is looked up or the host is
    // asked.
    if (!mapView || !mapView->getPlace(signal.getPlaceID()))
        return;
    // Where it was picked, else the place's own position. No optional is assigned after it is made: GCC's
    // flow analysis takes the empty one's storage for read at -O1.
    std::shared_ptr<ZQRPosition> placePosition;
    if (!signal.getPosition()) {
        placePosition = mapView->getPlacePosition(signal.getPlaceID());
        if (!placePosition)
            return;
    }
    // When the signal has no position, placePosition is set by now, because the block above
    // returned otherwise.
    const ZQRPosition& position = signal.getPosition() ? *signal.getPosition() : *placePosition;
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRDidSelectPlaceMediatorRequestSignal>(signal.getPlaceID(), position), mapView);
}

void ZQRPlaceSelectedSolver::handleDidSelectPlaceMediatorReply(const ZQRDidSelectPlaceMediatorReplySignal& signal)
{
    ZQRMapView* mapView = getMapView();
    if (!mapView)
        return;
    // The consumed signal is built without a place or position; only the other branch passes on
    // those of the reply.
    if (signal.getConsumeEvent())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRPlaceConsumedMapRequestSignal>(), mapView);
    else
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRPlaceInfoSignal>(signal.getPlaceID(), signal.getPosition()), mapView);
}
