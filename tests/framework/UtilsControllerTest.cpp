// The utilities controller: position utilities made when both the map and the parameters are loaded, in
// either order, announced asynchronously, and made anew by every later signal.
#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"
#include "sdk/positions/ZQRUtilsController.h"

#include "application/QxIApplication.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// An application without an engine: enough for utilities that are only handed out.
class EngineLessApplication : public QxApplication::QxIApplication
{
public:
    QxEngine::QxIEngine* getEngine() override { return nullptr; }
    QxEngine::QxIEngineContext* getEngineContext() const override { return nullptr; }
};

// The fixture runs a state machine whose one component is the utilities controller, and notes in
// mHeard what the controller announces. The two post helpers run the main loop until it is idle,
// so a test can look at mHeard and the controller as soon as they return.
class UtilsControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const nlohmann::json description = {
            {"machine", {{"initialState", "loadMap"}, {"transitions", nlohmann::json::object()}}},
            {"components",
             {{{"class", "ZQRUtilsController"},
               {"id", "utilsController"},
               {"handles", {{{"signal", "MapLoaded"}}, {{"signal", "ParametersLoaded"}}}}}}},
        };
        mMachine = std::make_unique<ZQRStateMachine>(&mView, description);
        // The id must match the one in the description above. The cast gives null for a component
        // of another class, and the assertion then ends the set-up before a test uses the pointer.
        mController = std::dynamic_pointer_cast<ZQRUtilsController>(mMachine->getComponent("utilsController"));
        ASSERT_NE(mController, nullptr);
        // The lambda captures the fixture, so TearDown has to remove this observer before the
        // fixture is destroyed.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "PositionUtilsReady", &mView, [this](const platform::Notification& notification) {
                const auto signal = std::dynamic_pointer_cast<const ZQRPositionUtilsReadySignal>(
                    ZQRSignal::getSignal(notification.mUserInfo));
                // A signal of another type is noted as null rather than skipped, so it still
                // counts in the size checks.
                mHeard.push_back(signal ? signal->getMPositionUtils() : nullptr);
            });
    }
    void TearDown() override
    {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        // The machine was given a pointer to mView, so it goes while the view still exists. The
        // loop is then drained so that nothing left in the queue runs during the next test.
        mMachine.reset();
        platform::RunLoop::main().runUntilIdle();
    }

    void postMapLoaded(QxApplication::QxIApplication* application)
    {
        // The signal carries no engine view, just the application set on the next line.
        auto signal = std::make_shared<ZQRMapLoadedSignal>(nullptr);
        signal->setMQxApplication(application);
        ZQRNotificationCenter::postAsyncNotificationWithSignal(signal, &mView);
        // One run delivers the posted signal and also the announcement the controller posts in
        // answer to it.
        platform::RunLoop::main().runUntilIdle();
    }
    void postParametersLoaded(const std::shared_ptr<ZQRVenueLayout>& venueLayout)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRParametersLoadedSignal>(nullptr, venueLayout), &mView);
        platform::RunLoop::main().runUntilIdle();
    }

    platform::VirtualClock mClock;
    // Declared before mMachine and mController because members are destroyed in reverse order: the
    // view outlives both.
    ZQRMapView mView{ZQRMapView::WithoutLoad{}};
    std::unique_ptr<ZQRStateMachine> mMachine;
    std::shared_ptr<ZQRUtilsController> mController;
    EngineLessApplication mApplication;
    // The fixture owns the layout. The last test drops this pointer to make the layout disappear,
    // which works because neither the controller nor its utilities keep it alive.
    std::shared_ptr<ZQRVenueLayout> mVenueLayout =
        std::make_shared<ZQRVenueLayout>(nlohmann::json::object(), nlohmann::json::object());
    // The utilities each PositionUtilsReady carried, while they still lived.
    std::vector<std::shared_ptr<ZQRPositionUtils>> mHeard;
};

} // namespace

TEST_F(UtilsControllerTest, WhicheverSignalComesSecondMakesAndAnnouncesTheUtilities)
{
    for (bool mapFirst : {true, false}) {
        SCOPED_TRACE(mapFirst ? "map first" : "parameters first");
        // Both passes share one controller. Without clearing its inputs, the second pass would
        // begin with the application and the layout of the first, and its first signal would
        // already make utilities.
        mController->setMQxApplication(nullptr);
        mController->setMVenueLayout(nullptr);
        mController->setMPositionUtils(nullptr);
        mHeard.clear();

        if (mapFirst)
            postMapLoaded(&mApplication);
        else
            postParametersLoaded(mVenueLayout);
        // One input alone must neither announce nor store anything.
        EXPECT_TRUE(mHeard.empty());
        EXPECT_EQ(mController->getMPositionUtils(), nullptr);

        if (mapFirst)
            postParametersLoaded(mVenueLayout);
        else
            postMapLoaded(&mApplication);
        // The size is asserted before the element is read, since an empty vector has no mHeard[0].
        ASSERT_EQ(mHeard.size(), 1u);
        ASSERT_NE(mHeard[0], nullptr);
        // The pointers are compared, so the announced utilities must be the very object the
        // controller holds.
        EXPECT_EQ(mHeard[0], mController->getMPositionUtils());
        EXPECT_EQ(mHeard[0]->getMQxApplication(), &mApplication);
        EXPECT_EQ(mHeard[0]->getMVenueLayout(), mVenueLayout);
    }
}

TEST_F(UtilsControllerTest, LaterSignalsReplaceTheUtilitiesAndAGoneVenueMakesNone)
{
    postParametersLoaded(mVenueLayout);
    postMapLoaded(&mApplication);
    ASSERT_EQ(mHeard.size(), 1u);
    // A weak pointer, so that the test does not keep the first utilities alive. Once mHeard is
    // cleared, the controller is left to decide how long they live.
    std::weak_ptr<ZQRPositionUtils> first = mHeard[0];
    mHeard.clear();

    // A later signal of either kind: new utilities, announced; the controller lets the old ones go.
    postMapLoaded(&mApplication);
    postParametersLoaded(mVenueLayout);
    ASSERT_EQ(mHeard.size(), 2u);
    // mHeard owns both objects at this point, so different addresses really mean different
    // utilities and not memory used twice.
    EXPECT_NE(mHeard[0], mHeard[1]);
    EXPECT_EQ(mHeard[1], mController->getMPositionUtils());
    EXPECT_TRUE(first.expired());
    mHeard.clear();

    // The parameters loader has let the venue layout go: a new map makes nothing.
    std::weak_ptr<ZQRPositionUtils> kept = mController->getMPositionUtils();
    mVenueLayout.reset();
    postMapLoaded(&mApplication);
    EXPECT_TRUE(mHeard.empty());
    // When nothing new can be made, the controller keeps the utilities it had instead of dropping
    // them.
    EXPECT_FALSE(kept.expired());
}
