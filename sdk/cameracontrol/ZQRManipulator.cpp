/*
 * Gathers what a fit of the drag manipulator needs from separate signals, then performs the fit.
 * Map loading supplies the engine view and the raw manipulator pointer, place data supplies the
 * store of places, and the surface-stable and dataset-selected signals both run the same fit. A
 * fit reshapes the manipulator's box when the limits place can be found, then copies the box's
 * altitudes into the range kept here. A missing piece skips its step without an error, and the
 * next of those two signals tries again.
 */
#include "sdk/cameracontrol/ZQRManipulator.h"

#include "application/QxIApplication.h"
#include "application/QxManipulatorFactory.h"
#include "manipulators/QxManipulator.h"
#include "scene/QxIViewPoint.h"
#include "sdk/camera/ZQRCameraViewpoint.h"
#include "sdk/cameracontrol/ZQRManipulatorReadySignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRDatasetSelectedSignal.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRSurfaceStableSignal.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"

#include <vector>

ZQRManipulator::ZQRManipulator(ZQRMapView* mapView, const nlohmann::json& element) : ZQRComponent(mapView, element)
{
    load();
}

ZQRManipulator::~ZQRManipulator()
{
    // Only forgets the pointer; nothing is deleted, because the manipulator is not owned here.
    m2DManipulator = nullptr;
}

void ZQRManipulator::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRManipulator>()
        .handles(&ZQRManipulator::handleMapLoaded)
        .handles(&ZQRManipulator::handlePositionUtilsReady)
        .handles(&ZQRManipulator::handlePlaceDataLoaded)
        .handles(&ZQRManipulator::handleSurfaceStable)
        .handles(&ZQRManipulator::handleDatasetSelected);
}

void ZQRManipulator::load()
{
    // This range stands until a box has been read, so before then only altitudes below 0 fall
    // outside it.
    mMinAltitude = 0.0;
    mMaxAltitude = std::numeric_limits<double>::infinity();
}

void ZQRManipulator::handleMapLoaded(const ZQRMapLoadedSignal& signal)
{
    mQxEAGLView = signal.getMQxEAGLView();
    // Cleared first, so that a load without an application or factory cannot leave the previous
    // map's pointer paired with the new view, which getM2DManipulator() would then hand out.
    m2DManipulator = nullptr;
    if (QxApplication::QxIApplication* application = signal.getMQxApplication())
        if (QxManipulatorFactory* factory = application->getManipulatorFactory())
            m2DManipulator = factory->getManipulator(mscDragManipulatorName);
    // weak_from_this() is still empty during construction, so the announcement has to wait for a
    // handler such as this one.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRManipulatorReadySignal>(weak_from_this()), mapView);
}

void ZQRManipulator::handlePositionUtilsReady(const ZQRPositionUtilsReadySignal& signal)
{
    mPositionUtils = signal.getMPositionUtils();
}

void ZQRManipulator::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    mPoiDao = signal.getMPoiDao();
}

void ZQRManipulator::handleSurfaceStable(const ZQRSurfaceStableSignal&)
{
    adjustManipulatorBoundingBoxAndRetrieveAltitudeRange();
}

void ZQRManipulator::handleDatasetSelected(const ZQRDatasetSelectedSignal&)
{
    adjustManipulatorBoundingBoxAndRetrieveAltitudeRange();
}

QxManipulator* ZQRManipulator::getM2DManipulator() const
{
    // A raw pointer cannot tell whether its target still exists, so the weakly held view answers
    // for it. Other methods should come through here instead of reading the member.
    return mQxEAGLView.expired() ? nullptr : m2DManipulator;
}

bool ZQRManipulator::isCameraViewpointWithinBoundaries(const ZQRCameraViewpoint& viewpoint) const
{
    const std::shared_ptr<ZQRPositionUtils> positionUtils = mPositionUtils.lock();
    if (!positionUtils || !positionUtils->getMQxPositionToolbox())
        return false;
    return positionUtils->isPositionWithinCameraBoundaries(
        positionUtils->focusPositionFromViewPoint(viewpoint.viewPoint()));
}

void ZQRManipulator::adjustManipulatorBoundingBoxAndRetrieveAltitudeRange()
{
    QxManipulator* manipulator = getM2DManipulator();
    const std::shared_ptr<ZQRPoiDao> poiDao = mPoiDao.lock();
    // The store is asked only when the manipulator exists too; if either is missing, limits stays
    // null and the fit is skipped.
    const std::shared_ptr<ZQRPoi> limits = manipulator && poiDao ? poiDao->get(mscLimitsPlaceID) : nullptr;
    if (limits) {
        // A local copy, so overwriting the altitudes below leaves the place's own outline as it
        // was.
        std::vector<QxEngine::QxPosition> positions = limits->getBoundingPositions();
        QxEngine::QxPosition lower;
        QxEngine::QxPosition upper;
        // The floor of the box the engine was configured with stays the floor of the fitted one.
        if (manipulator->getBoundingBox(lower, upper))
            for (QxEngine::QxPosition& position : positions)
                position.mZOrAltitude = lower.mZOrAltitude;
        manipulator->setBoundingBoxFromPositions(positions, true);
    }
    // Outside the condition and after the fit: it reads the fitted box, or without a limits place
    // the box the manipulator already had.
    retrieveManipulatorAltitudeRange();
}

void ZQRManipulator::retrieveManipulatorAltitudeRange()
{
    QxManipulator* manipulator = getM2DManipulator();
    QxEngine::QxPosition lower;
    QxEngine::QxPosition upper;
    if (!manipulator || !manipulator->getBoundingBox(lower, upper))
        return;
    // Replaces whatever setMinAltitude() and setMaxAltitude() stored: a box from 5 to 900 gives
    // exactly that range.
    mMinAltitude = lower.mZOrAltitude;
    mMaxAltitude = upper.mZOrAltitude;
}
