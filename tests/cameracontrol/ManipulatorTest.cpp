// The drag manipulator's set-up on the sample venue: the altitude range it reports, the fit to the "limits"
// place and the boundary test of viewpoints.
#include "FakePoiDao.h"
#include "support/SampleVenueMap.h"

#include "application/QxIApplication.h"
#include "application/QxManipulatorFactory.h"
#include "foundation/QxPositionToolbox.h"
#include "manipulators/QxManipulator.h"
#include "scene/QxICamera.h"
#include "sdk/camera/ZQRCameraViewpoint.h"
#include "sdk/cameracontrol/ZQRManipulator.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRSurfaceStableSignal.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRUtilsController.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ManipulatorOnSample, ReportsTheDragBoxFitsItToTheLimitsAndRefusesViewpointsOutside)
{
    SampleVenueMap map;
    ASSERT_TRUE(map.load());
    const auto component = map.component<ZQRManipulator>();
    ASSERT_NE(component, nullptr);
    QxManipulator* drag =
        map.component<ZQRMapLoader>()->getMQxEAGLView()->getApplication()->getManipulatorFactory()->getManipulator(
            "2D");
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(component->getM2DManipulator(), drag);

    // No "limits" place in the data: the configured box, as the engine has it.
    QxEngine::QxPosition lower;
    QxEngine::QxPosition upper;
    ASSERT_TRUE(drag->getBoundingBox(lower, upper));
    EXPECT_DOUBLE_EQ(component->getMinAltitude(), lower.mZOrAltitude);
    EXPECT_DOUBLE_EQ(component->getMaxAltitude(), upper.mZOrAltitude);

    // A viewpoint is inside when the ground point it looks at is.
    const auto utils = map.component<ZQRUtilsController>()->getMPositionUtils();
    const QxEngine::QxICamera* camera = map.engine()->getLayoutManager();
    ASSERT_NE(camera, nullptr);
    QxEngine::QxIViewPoint viewPoint = const_cast<QxEngine::QxICamera*>(camera)->getViewpoint();
    viewPoint.mPosition = utils->geoConvertToWGS84(viewPoint.mPosition);
    EXPECT_TRUE(component->isCameraViewpointWithinBoundaries(ZQRCameraViewpoint(viewPoint)));
    QxEngine::QxIViewPoint far = viewPoint;
    far.mPosition.mXOrLongitude += 1.0;
    EXPECT_FALSE(component->isCameraViewpointWithinBoundaries(ZQRCameraViewpoint(far)));

    // A "limits" place: the box shrinks to it, its floor stays, its top frames the place.
    const QxEngine::QxPosition centre = utils->geoConvertToWGS84(utils->focusPositionFromViewPoint(viewPoint));
    std::vector<QxEngine::QxPosition> outline;
    for (double heading : {45.0, 135.0, 225.0, 315.0})
        outline.push_back(utils->geoConvertToWGS84(
            utils->getMQxPositionToolbox()->offsetPosition(centre, heading, 0.0, 20.0 * std::sqrt(2.0))));
    auto pois = std::make_shared<FakePoiDao>();
    pois->add(ZQRManipulator::mscLimitsPlaceID, "site", 0.0, outline, centre);
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRPlaceDataLoadedSignal>(nullptr, nullptr, pois), &map.view());
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRSurfaceStableSignal>(),
                                                           &map.view());
    platform::RunLoop::main().runUntilIdle();
    EXPECT_DOUBLE_EQ(component->getMinAltitude(), lower.mZOrAltitude);
    EXPECT_GT(component->getMaxAltitude(), component->getMinAltitude());
    QxEngine::QxPosition fittedLower;
    QxEngine::QxPosition fittedUpper;
    ASSERT_TRUE(drag->getBoundingBox(fittedLower, fittedUpper));
    EXPECT_DOUBLE_EQ(component->getMaxAltitude(), fittedUpper.mZOrAltitude);
    // 30 m from the centre lies outside the 40 m square.
    QxEngine::QxIViewPoint beside = viewPoint;
    beside.mPosition = utils->geoConvertToWGS84(
        utils->getMQxPositionToolbox()->offsetPosition(viewPoint.mPosition, 90.0, 0.0, 30.0));
    EXPECT_TRUE(component->isCameraViewpointWithinBoundaries(ZQRCameraViewpoint(viewPoint)));
    EXPECT_FALSE(component->isCameraViewpointWithinBoundaries(ZQRCameraViewpoint(beside)));
}
