// The camera manager on the sample venue, loaded through the public map view on the virtual clock with the
// OpenGL ES 2 engine: framing, animation timing, merged moves, altitude ranges, the finish callback and the
// camera reports. Places come from a small fake POI access handed to the running components.
#include "FakePoiDao.h"
#include "support/SampleVenueMap.h"

#include "application/QxIApplication.h"
#include "application/QxManipulatorFactory.h"
#include "camera/QxAnimation.h"
#include "camera/ZQRCameraContext.h"
#include "camera/ZQRCameraDistanceRange.h"
#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraPitch.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "camera/ZQRSceneContext.h"
#include "foundation/QxPositionToolbox.h"
#include "framework/ZQRAnimationCallback.h"
#include "scene/QxICamera.h"
#include "sdk/camera/ZQRCameraConfig.h"
#include "sdk/camera/ZQRCameraViewpoint.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/cameracontrol/ZQRCameraManager.h"
#include "sdk/cameracontrol/ZQRCameraReadySignal.h"
#include "sdk/cameracontrol/ZQRManipulator.h"
#include "sdk/cameracontrol/ZQRManipulatorReadySignal.h"
#include "sdk/cameracontrol/ZQRMapDragGestureSignal.h"
#include "sdk/compass/ZQRCompassDataSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRFrameDrawnSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"
#include "sdk/positions/ZQRUtilsController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// One loaded sample venue for the suite: loading it takes most of a test's time.
class CameraManagerOnSample : public ::testing::Test
{
protected:
    // The result of the load is only stored here and asserted in SetUp, so a venue that fails to
    // load fails each test with a message before its body uses the map.
    static void SetUpTestSuite()
    {
        msMap = new SampleVenueMap();
        msLoaded = msMap->load();
    }
    static void TearDownTestSuite()
    {
        delete msMap;
        msMap = nullptr;
    }

    // The map is shared, so a test starts from the camera the previous one left behind. A test
    // that depends on its starting heading or pitch has to set them itself.
    void SetUp() override
    {
        ASSERT_TRUE(msLoaded) << "the sample venue did not load";
        mManager = msMap->component<ZQRCameraManager>();
        ASSERT_NE(mManager, nullptr);
        ASSERT_NE(camera(), nullptr);
        ASSERT_NE(utils(), nullptr);
        // Let the initial view settle, then give the components a place around the point looked at.
        msMap->advance(2.0);
        // The box is a square 30 m wide centred on the present focus, so framing it keeps the
        // camera near where it stands. The POI access is new for each test, and the signal below
        // hands it to the components in place of the previous test's.
        mPois->add("box", "site", 0.0, outlineAround(focus(), 15.0), focus());
        post(std::make_shared<ZQRPlaceDataLoadedSignal>(nullptr, nullptr, mPois));
    }

    // Null as long as there is no engine. SetUp asserts the result once, which is why the tests
    // dereference it without a check.
    static QxEngine::QxICamera* camera()
    {
        return msMap->engine() ? msMap->engine()->getLayoutManager() : nullptr;
    }
    static std::shared_ptr<ZQRPositionUtils> utils()
    {
        const auto controller = msMap->component<ZQRUtilsController>();
        return controller ? controller->getMPositionUtils() : nullptr;
    }
    static QxManipulatorFactory* manipulators()
    {
        return msMap->engine()
                   ? msMap->component<ZQRMapLoader>()->getMQxEAGLView()->getApplication()->getManipulatorFactory()
                   : nullptr;
    }
    // The geographic point the camera looks at.
    static QxEngine::QxPosition focus()
    {
        // The focus is worked out from the viewpoint and then converted to WGS84, so x is a
        // longitude and y a latitude, both in degrees. Tolerances on it are therefore in degrees
        // too: 1e-6 of latitude is about 11 cm.
        return utils()->geoConvertToWGS84(utils()->focusPositionFromViewPoint(camera()->getViewpoint()));
    }
    // The camera's geographic position.
    static QxEngine::QxPosition cameraGeo() { return utils()->geoConvertToWGS84(camera()->getPosition()); }
    // A closed square of half side `metres` around the geographic centre.
    static std::vector<QxEngine::QxPosition> outlineAround(const QxEngine::QxPosition& centre, double metres)
    {
        const QxEngine::QxPositionToolbox* toolbox = utils()->getMQxPositionToolbox();
        std::vector<QxEngine::QxPosition> outline;
        // The corners lie on the diagonals, at the half side times the square root of two. For 15
        // m that is about 21.2 m at heading 45, which is 15 m east and 15 m north. Heading 45
        // comes again at the end to close the ring: five points for four corners.
        for (double heading : {45.0, 135.0, 225.0, 315.0, 45.0})
            outline.push_back(utils()->geoConvertToWGS84(
                toolbox->offsetPosition(centre, heading, 0.0, metres * std::sqrt(2.0))));
        return outline;
    }

    // Drains the run loop before returning, so a test can read the effect of the signal on the
    // next line. An animated move has only begun by then; msMap->advance plays it.
    static void post(std::shared_ptr<const ZQRSignal> signal)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), &msMap->view());
        platform::RunLoop::main().runUntilIdle();
    }
    // Wraps a camera update in an explore signal for the global view outside any building. A
    // duration of 0 leaves the length to the manager, which then takes 0.8 s. The signal is
    // returned unposted and not const, so a test can still set the reason of the move on it.
    static std::shared_ptr<ZQRExploreSignal> explore(std::shared_ptr<const ZQRCameraUpdate> update, bool animated,
                                                     float duration = 0.0f,
                                                     std::shared_ptr<ZQRAnimationCallback> callback = nullptr)
    {
        return std::make_shared<ZQRExploreSignal>(ZQRViewMode::eGlobal, ZQRSceneContext::initOutside(),
                                                  std::move(update), animated, true, std::move(callback),
                                                  duration);
    }
    // Whatever a test leaves out is of the "current" kind: it asks to keep what is in force
    // instead of setting a value. A test thus names only the parts it is about, and an empty
    // target list names no place at all.
    static std::shared_ptr<const ZQRCameraUpdate>
    update(std::vector<ZQRCameraTarget> targets,
           std::shared_ptr<const ZQRCameraHeading> heading = ZQRCameraHeading::cameraHeadingCurrent(),
           std::shared_ptr<const ZQRCameraPitch> pitch = ZQRCameraPitch::cameraPitchCurrent(),
           std::shared_ptr<const ZQRCameraDistanceRange> range =
               ZQRCameraDistanceRange::cameraDistanceCurrentAltitudeRange())
    {
        // The block captures the arguments by reference, so it may run only while this call lasts.
        return ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& builder) {
            builder.setTargets(targets);
            builder.setHeading(heading);
            builder.setPitch(pitch);
            builder.setDistanceRange(range);
        });
    }
    // The shorter way round between two headings, from 0 to 180 degrees. 359 and 1 differ by 358,
    // which gives 2; 370 and 10 differ by a full turn, which gives 0. A plain difference would
    // fail on a camera that stands just below 360 when 0 is expected.
    static double headingDifference(double a, double b)
    {
        const double d = std::fmod(std::fabs(a - b), 360.0);
        return std::min(d, 360.0 - d);
    }

    static SampleVenueMap* msMap;
    static bool msLoaded;
    std::shared_ptr<ZQRCameraManager> mManager;
    std::shared_ptr<FakePoiDao> mPois = std::make_shared<FakePoiDao>();
};

SampleVenueMap* CameraManagerOnSample::msMap = nullptr;
bool CameraManagerOnSample::msLoaded = false;

// Follows one animated move from start to end for a default and a given duration. While it runs,
// the "animation" manipulator is current and the manager keeps a reference to the update; at the
// end "2D" is current again, the reference is null and the host has been called once.
TEST_F(CameraManagerOnSample, AnAnimatedMoveLastsItsDurationAndTellsTheHostOnce)
{
    const struct
    {
        float duration;
        // A duration of 0 becomes 0.8 s; a positive one, such as 2.5 s, is taken as it is.
        float expected;
    } cases[] = {{0.0f, 0.8f}, {2.5f, 2.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        int finished = 0;
        auto callback = std::make_shared<ZQRAnimationCallback>();
        callback->mDidFinish = [&] { ++finished; };
        post(explore(update({std::string("box")}, ZQRCameraHeading::cameraHeadingWithHeading(30.0f),
                            ZQRCameraPitch::cameraPitchWithPitch(-45.0)),
                     true, c.duration, callback));
        ASSERT_TRUE(mManager->getMCameraAnimation());
        EXPECT_FLOAT_EQ(mManager->getMCameraAnimation()->getDuration(), c.expected);
        EXPECT_EQ(manipulators()->getCurrentManipulatorName(), "animation");
        EXPECT_NE(mManager->getMCameraUpdateReference(), nullptr);

        // The end is bracketed by 0.1 s on both sides: for 0.8 s the checks fall at 0.7 s, still
        // playing, and at 0.9 s, finished. The further second shows that the callback does not
        // come again.
        msMap->advance(c.expected - 0.1);
        EXPECT_EQ(finished, 0);
        EXPECT_TRUE(mManager->getMCameraAnimation()->isPlaying());
        msMap->advance(0.2);
        EXPECT_EQ(finished, 1);
        msMap->advance(1.0);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(manipulators()->getCurrentManipulatorName(), "2D");
        EXPECT_EQ(mManager->getMCameraUpdateReference(), nullptr);

        // The camera stands where the configuration said.
        const std::shared_ptr<const ZQRCameraViewpoint> target =
            mManager->getMCameraConfig()->getMCameraViewpoint();
        // The expected place is read from the manager's own configuration, so this compares the
        // end of the animation with what was computed for it, not with a framing written into the
        // test. Heading and pitch are compared with the values asked for.
        const QxEngine::QxPosition where = cameraGeo();
        EXPECT_NEAR(where.mYOrLatitude, target->mLatitude, 1e-6);
        EXPECT_NEAR(where.mXOrLongitude, target->mLongitude, 1e-6);
        EXPECT_NEAR(where.mZOrAltitude, target->mAltitude, 0.05);
        EXPECT_LT(headingDifference(camera()->getHeading(), 30.0), 0.01);
        EXPECT_NEAR(camera()->getPitch(), -45.0, 0.01);
    }
}

// The camera is checked straight after the post, with no time advanced, so the move has to be
// complete by then. The callback is handed over all the same, to show that a move without
// animation leaves it uncalled.
TEST_F(CameraManagerOnSample, AMoveWithoutAnimationIsImmediateAndCallsNoHost)
{
    int finished = 0;
    auto callback = std::make_shared<ZQRAnimationCallback>();
    callback->mDidFinish = [&] { ++finished; };
    post(explore(update({std::string("box")}, ZQRCameraHeading::cameraHeadingWithHeading(120.0f),
                        ZQRCameraPitch::cameraPitchWithPitch(-60.0)),
                 false, 0.0f, callback));
    EXPECT_LT(headingDifference(camera()->getHeading(), 120.0), 0.01);
    EXPECT_NEAR(camera()->getPitch(), -60.0, 0.01);
    EXPECT_EQ(mManager->getMCameraUpdateReference(), nullptr);
    // Two seconds outlast the default 0.8 s: an animation started by mistake would have ended by
    // now and raised the count.
    msMap->advance(2.0);
    EXPECT_EQ(finished, 0);
    EXPECT_LT(headingDifference(camera()->getHeading(), 120.0), 0.01);
}

// An update that keeps the "current" heading and pitch arrives during a move. It has to take them
// from the move's target, 90 and -40, and not from the camera half-way there, or each interruption
// would freeze a pose nobody asked for.
TEST_F(CameraManagerOnSample, ASecondUpdateDuringAMoveKeepsTheMovesHeadingAndPitch)
{
    // The start is set at once because the shared map may have been left at any heading. Had it
    // been left at 90, the camera would not be turning and the check half-way would fail.
    post(explore(update({std::string("box")}, ZQRCameraHeading::cameraHeadingWithHeading(0.0f),
                        ZQRCameraPitch::cameraPitchWithPitch(-70.0)),
                 false));
    post(explore(update({std::string("box")}, ZQRCameraHeading::cameraHeadingWithHeading(90.0f),
                        ZQRCameraPitch::cameraPitchWithPitch(-40.0)),
                 true, 1.0f));
    msMap->advance(0.4);
    // Half-way: the camera's own heading and pitch are neither the start's nor the target's.
    ASSERT_GT(headingDifference(camera()->getHeading(), 90.0), 1.0);
    // No target, heading or pitch of its own: all three have to come from the move in progress,
    // which has 0.6 s left. The new duration is 1 s, so the 1.5 s advanced below bring the merged
    // move to its end.
    post(explore(update({}), true, 1.0f));
    msMap->advance(1.5);
    EXPECT_LT(headingDifference(camera()->getHeading(), 90.0), 0.01);
    EXPECT_NEAR(camera()->getPitch(), -40.0, 0.01);
}

// Each case moves the camera at once with a distance range and reads the altitude limits the
// manager derived from it. A second move that names no range then has to find the same limits.
TEST_F(CameraManagerOnSample, DistanceRangesBecomeAltitudeRangesWithinTheManipulators)
{
    const auto manipulator = msMap->component<ZQRManipulator>();
    ASSERT_NE(manipulator, nullptr);
    // The map's own limits are read from the running manipulator and the expected values clamped
    // to them, so the cases hold whatever altitudes the venue allows. A range of lo - 10 to hi +
    // 10 comes back as lo to hi.
    const double lo = manipulator->getMinAltitude();
    const double hi = manipulator->getMaxAltitude();
    const auto clamp = [&](double value) { return std::clamp(value, lo, hi); };
    const struct
    {
        const char* what;
        std::shared_ptr<const ZQRCameraDistanceRange> range;
        double pitch;
        double min;
        double max;
    } cases[] = {
        // Radius times the sine of the pitch: 100 and 200 m at -30 degrees stand 50 and 100 m high.
        {"radius", ZQRCameraDistanceRange::cameraDistanceRangeMinRadius(100.0, 200.0), -30.0, clamp(50.0),
         clamp(100.0)},
        {"altitude", ZQRCameraDistanceRange::cameraDistanceRangeMinAltitude(60.0, 80.0), -50.0, clamp(60.0),
         clamp(80.0)},
        {"beyond the map's range", ZQRCameraDistanceRange::cameraDistanceRangeMinAltitude(lo - 10.0, hi + 10.0),
         -50.0, lo, hi},
        {"the map's own", ZQRCameraDistanceRange::cameraDistanceDefaultAltitudeRange(), -50.0, lo, hi},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        post(explore(update({std::string("box")}, ZQRCameraHeading::cameraHeadingCurrent(),
                            ZQRCameraPitch::cameraPitchWithPitch(c.pitch), c.range),
                     false));
        // The limits are plain arithmetic and are compared to 1e-9. The camera's altitude has been
        // through the framing and a conversion of coordinates, so it is allowed 5 cm.
        EXPECT_NEAR(mManager->getMCameraMinAltitude(), c.min, 1e-9);
        EXPECT_NEAR(mManager->getMCameraMaxAltitude(), c.max, 1e-9);
        EXPECT_GE(cameraGeo().mZOrAltitude, c.min - 0.05);
        EXPECT_LE(cameraGeo().mZOrAltitude, c.max + 0.05);

        // The range stays in force for the moves that keep the current range.
        post(explore(update({std::string("box")}), false));
        EXPECT_NEAR(mManager->getMCameraMinAltitude(), c.min, 1e-9);
        EXPECT_NEAR(mManager->getMCameraMaxAltitude(), c.max, 1e-9);
    }
}

// The POI access holds only "box", so "nothing" resolves to no place and there is nothing to
// frame. The camera keeps its latitude and longitude, while the heading, the pitch and the
// altitude range of the same update still apply.
TEST_F(CameraManagerOnSample, UnknownTargetsKeepThePositionTurnTiltAndClampTheAltitude)
{
    const QxEngine::QxPosition before = cameraGeo();
    const double ceiling = before.mZOrAltitude - 5.0;
    // The ceiling has to lie above the manipulator's minimum. Below it, the clamp to the map's own
    // range would win and the camera would not end at the ceiling.
    ASSERT_GT(ceiling, msMap->component<ZQRManipulator>()->getMinAltitude());
    // NAN gives no lower bound, so the ceiling alone acts. It is 5 m below the camera's altitude,
    // which brings the camera down by those 5 m.
    post(explore(update({std::string("nothing")}, ZQRCameraHeading::cameraHeadingWithHeading(45.0f),
                        ZQRCameraPitch::cameraPitchWithPitch(-65.0),
                        ZQRCameraDistanceRange::cameraDistanceRangeMinAltitude(NAN, ceiling)),
                 false));
    const QxEngine::QxPosition after = cameraGeo();
    EXPECT_NEAR(after.mYOrLatitude, before.mYOrLatitude, 1e-7);
    EXPECT_NEAR(after.mXOrLongitude, before.mXOrLongitude, 1e-7);
    EXPECT_NEAR(after.mZOrAltitude, ceiling, 0.05);
    EXPECT_LT(headingDifference(camera()->getHeading(), 45.0), 0.01);
    EXPECT_NEAR(camera()->getPitch(), -65.0, 0.01);
}

// The reason is read back as a number through the public view: 1 for a move by the API, 2 after a
// drag. The drag signal is enough by itself, with no camera update. A signal without an update
// makes no move, so the 2 has to survive it.
TEST_F(CameraManagerOnSample, TheReasonOfTheLastMoveReachesTheHost)
{
    auto moved = explore(update({std::string("box")}), false);
    moved->setMCameraMoveReason(ZQRCameraMoveReason::eAPI);
    post(moved);
    EXPECT_EQ(msMap->view().getCameraMoveReason(), 1);
    post(std::make_shared<ZQRMapDragGestureSignal>());
    EXPECT_EQ(msMap->view().getCameraMoveReason(), 2);
    // A move that cannot be made changes no reason.
    auto refused = explore(nullptr, false);
    refused->setMCameraMoveReason(ZQRCameraMoveReason::eInternal);
    post(refused);
    EXPECT_EQ(msMap->view().getCameraMoveReason(), 2);
    ASSERT_NE(msMap->view().getCameraContext(), nullptr);
}

// The same compass heading of 200 degrees is fed to a manager with the compass parameter on and to
// one with it off. The camera starts at heading 0, so 200 shows that the heading was applied and 0
// that it was ignored.
TEST_F(CameraManagerOnSample, CompassHeadingsTurnTheCameraAroundThePointLookedAtWhenTheParametersSaySo)
{
    const struct
    {
        bool enabled;
        double expectedHeading;
    } cases[] = {{true, 200.0}, {false, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enabled);
        post(explore(update({std::string("box")}, ZQRCameraHeading::cameraHeadingWithHeading(0.0f),
                            ZQRCameraPitch::cameraPitchWithPitch(-50.0)),
                     false));
        // Read after the framing above, which moves the camera. At a pitch of -50 the camera
        // stands to the side of this point, by about 0.84 times its height, so turning on the spot
        // would swing the view away from it. An unchanged focus shows that the camera circled the
        // point.
        const QxEngine::QxPosition looked = focus();
        // A manager of its own, with parameters of the case.
        auto manager = std::make_shared<ZQRCameraManager>(&msMap->view(), nlohmann::json::object());
        // The element of this manager is empty and names no signals, so it is fed by calling its
        // handlers directly. The compass heading comes last because the manager needs the view,
        // the position conversion and the parameters to act on it.
        manager->handleMapLoaded(ZQRMapLoadedSignal(msMap->component<ZQRMapLoader>()->getMQxEAGLView()));
        manager->handlePositionUtilsReady(ZQRPositionUtilsReadySignal(utils()));
        manager->handleParametersLoaded(ZQRParametersLoadedSignal(
            std::make_shared<ZQRAppParams>(nlohmann::json{{"compassParams", {{"enabled", c.enabled}}}}),
            std::weak_ptr<ZQRVenueLayout>()));
        manager->handleCompassData(ZQRCompassDataSignal(200.0));
        EXPECT_LT(headingDifference(camera()->getHeading(), c.expectedHeading), 0.01);
        EXPECT_NEAR(focus().mYOrLatitude, looked.mYOrLatitude, 1e-6);
        EXPECT_NEAR(focus().mXOrLongitude, looked.mXOrLongitude, 1e-6);
    }
}

// Drops a manager half a second before its animation is due to end, then lets that end pass. The
// finish callback must cope with a manager that is gone: it neither touches it nor calls the host.
TEST_F(CameraManagerOnSample, AnAnimationThatOutlivesItsManagerDoesNothingAtItsEnd)
{
    // A manager of its own, fed what the running one was given, that is dropped while its animation runs: the
    // engine keeps the animation and its finish callback after the manager is gone.
    auto manager = std::make_shared<ZQRCameraManager>(&msMap->view(), nlohmann::json::object());
    manager->handleMapLoaded(ZQRMapLoadedSignal(msMap->component<ZQRMapLoader>()->getMQxEAGLView()));
    manager->handlePositionUtilsReady(ZQRPositionUtilsReadySignal(utils()));
    manager->handlePlaceDataLoaded(ZQRPlaceDataLoadedSignal(nullptr, nullptr, mPois));
    manager->handleManipulatorReady(ZQRManipulatorReadySignal(msMap->component<ZQRManipulator>()));
    int finished = 0;
    auto callback = std::make_shared<ZQRAnimationCallback>();
    callback->mDidFinish = [&] { ++finished; };
    // Calling the handler directly keeps this move from the running manager. A posted signal would
    // reach that one as well and start a second animation on the same camera.
    manager->handleExplore(*explore(
        update({std::string("box")}, ZQRCameraHeading::cameraHeadingWithHeading(60.0f)), true, 0.5f, callback));
    // The test holds a reference of its own, so the animation can still be questioned once the
    // manager is gone.
    const QxEngine::QxRefPtr<QxEngine::QxAnimation> animation = manager->getMCameraAnimation();
    ASSERT_TRUE(animation);
    // Drops the test's pointer to the manager before any time has been advanced, so the 0.5 s
    // animation still has its end ahead of it. The 1.0 s advanced next goes past that end.
    manager.reset();
    msMap->advance(1.0);
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_EQ(finished, 0);
    // The running manager still moves the camera afterwards.
    post(explore(update({std::string("box")}, ZQRCameraHeading::cameraHeadingWithHeading(10.0f)), false));
    EXPECT_LT(headingDifference(camera()->getHeading(), 10.0), 0.01);
}

// Feeds hand-made frames to a manager on a view that loads nothing and lists the signals each
// frame brings. The first frame gives the ready signal and a context update; later ones give an
// update only when the camera has changed enough.
TEST(CameraManagerReports, TheFirstFrameGivesReadyThenAContextUpdateAndAnUnchangedFrameNothing)
{
    // Declared first and so destroyed last: the clock outlives the view and the manager built
    // after it.
    platform::VirtualClock clock;
    ZQRMapView view(ZQRMapView::WithoutLoad{});
    auto manager =
        std::make_shared<ZQRCameraManager>(&view, nlohmann::json{{"handles", {{{"signal", "FrameDrawn"}}}}});
    std::vector<std::string> heard;
    for (const char* name : {"CameraReady", "CameraContextUpdate"})
        platform::NotificationCenter::defaultCenter().addObserver(
            &heard, name, static_cast<const void*>(&view), [&](const platform::Notification& n) {
                heard.push_back(n.mName);
                // The cast gives null for a context update, so the manager is compared only in the
                // ready signal.
                if (const auto ready =
                        std::dynamic_pointer_cast<const ZQRCameraReadySignal>(ZQRSignal::getSignal(n.mUserInfo))) {
                    EXPECT_EQ(ready->getMCameraManager(), manager);
                }
            });
    // Returns the names heard for this frame alone: the swap empties the list for the next one.
    // The latitude goes into both the context's target and the focused position, and the longitude
    // stays at 6.6, so a frame differs from another only by its two arguments.
    const auto frame = [&](double latitude, double altitude) {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRFrameDrawnSignal>(
                std::make_shared<const ZQRCameraContext>(ZQRLatLng(latitude, 6.6), altitude, 100.0, -50.0, 10.0),
                QxEngine::QxPosition(6.6, latitude, 0.0)),
            &view);
        platform::RunLoop::main().runUntilIdle();
        std::vector<std::string> taken;
        taken.swap(heard);
        return taken;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(view.getCameraContext(), nullptr);
    EXPECT_EQ(frame(46.5, 80.0), (Names{"CameraReady", "CameraContextUpdate"}));
    EXPECT_EQ(frame(46.5, 80.00005), Names{});
    EXPECT_EQ(frame(46.50005, 80.0), Names{});
    EXPECT_EQ(frame(46.5, 80.5), Names{"CameraContextUpdate"});
    EXPECT_EQ(frame(46.501, 80.5), Names{"CameraContextUpdate"});
    ASSERT_NE(manager->getCameraContext(), nullptr);
    EXPECT_DOUBLE_EQ(manager->getCameraContext()->getTarget().getLatitude(), 46.501);
    EXPECT_DOUBLE_EQ(manager->getLatestFocusedPosition().mYOrLatitude, 46.501);
    // The notification centre is shared by the whole process, and the observer writes to a local
    // vector. Left registered, it would write to that vector after the test has returned.
    platform::NotificationCenter::defaultCenter().removeObserver(&heard);
}

// The source stands for the move in progress and the target for the incoming update. The first
// part sends a target that names nothing but paddings, so the rest has to come from the source;
// the second sends one that names everything and has to win throughout.
TEST(CameraManagerMerge, TheIncomingUpdateWinsExceptWhereItKeepsTheCurrentValues)
{
    const auto source = ZQRCameraUpdate::cameraUpdateWithBuilderBlock([](ZQRCameraUpdateBuilder& builder) {
        builder.setTargets({std::string("first")});
        builder.setHeading(ZQRCameraHeading::cameraHeadingWithHeading(90.0f));
        builder.setPitch(ZQRCameraPitch::cameraPitchWithPitch(-40.0));
        builder.setDistanceRange(ZQRCameraDistanceRange::cameraDistanceRangeMinAltitude(20.0, 30.0));
    });
    const struct
    {
        const char* what;
        double padding;
        unsigned expected;
    } paddings[] = {{"cut", 10.9, 10u}, {"whole", 3.0, 3u}, {"negative", -4.5, 0u}, {"NaN", NAN, 0u}};
    // Paddings are cut towards zero, not rounded: 10.9 gives 10. In C++ the conversion of -4.5 or
    // NaN to an unsigned number is undefined, so these have to become 0 before it. The merged
    // update and the helper called directly must agree.
    for (const auto& p : paddings) {
        SCOPED_TRACE(p.what);
        const auto target = ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& builder) {
            builder.setPaddingTop(p.padding);
            builder.setPaddingLeft(p.padding);
        });
        const auto merged = ZQRCameraManager::mergeSourceCameraUpdate(source, target);
        ASSERT_NE(merged, nullptr);
        EXPECT_EQ(merged->getPaddingTop(), p.expected);
        EXPECT_EQ(merged->getPaddingLeft(), p.expected);
        EXPECT_EQ(ZQRCameraManager::truncatePadding(p.padding), p.expected);
        // Current kinds and an empty target list stand for the move in progress.
        ASSERT_EQ(merged->getTargets().size(), 1u);
        EXPECT_EQ(std::get<std::string>(merged->getTargets()[0]), "first");
        EXPECT_TRUE(merged->getHeading()->isEqualToHeading(source->getHeading().get()));
        EXPECT_TRUE(merged->getPitch()->isEqualToPitch(source->getPitch().get()));
        EXPECT_TRUE(merged->getDistanceRange()->isEqualToCameraDistanceRange(source->getDistanceRange().get()));
    }
    const auto target = ZQRCameraUpdate::cameraUpdateWithBuilderBlock([](ZQRCameraUpdateBuilder& builder) {
        builder.setTargets({std::string("second")});
        builder.setHeading(ZQRCameraHeading::cameraHeadingWithHeading(10.0f));
        // The default pitch, and the default range on the next line, are values in their own right
        // and not "current" kinds. They therefore replace the source's -40 degrees and 20 to 30 m.
        builder.setPitch(ZQRCameraPitch::cameraPitchDefault());
        builder.setDistanceRange(ZQRCameraDistanceRange::cameraDistanceDefaultAltitudeRange());
    });
    const auto merged = ZQRCameraManager::mergeSourceCameraUpdate(source, target);
    EXPECT_EQ(std::get<std::string>(merged->getTargets()[0]), "second");
    EXPECT_TRUE(merged->getHeading()->isEqualToHeading(target->getHeading().get()));
    EXPECT_TRUE(merged->getPitch()->isEqualToPitch(target->getPitch().get()));
    EXPECT_TRUE(merged->getDistanceRange()->isEqualToCameraDistanceRange(target->getDistanceRange().get()));
    // With one side null there is nothing to merge, and the other comes back as the same object:
    // these lines compare pointers, not contents.
    EXPECT_EQ(ZQRCameraManager::mergeSourceCameraUpdate(nullptr, target), target);
    EXPECT_EQ(ZQRCameraManager::mergeSourceCameraUpdate(source, nullptr), source);
}
