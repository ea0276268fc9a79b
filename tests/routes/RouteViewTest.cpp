// The route header in the shipped description, in a 320 x 480 window on the virtual clock: synthetic taps on
// its close and options buttons, the route set-up view's answers posted by the test, and the signals the
// header posts read back.
#include "NavigationFakes.h"

#include "support/SignalLog.h"

#include "framework/ZQRMapView.h"
#include "platform/controls/Button.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "routes/ZQRRouteRequest.h"
#include "routes/ZQRRouteResult.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"
#include "sdk/routesetup/ZQRRouteSetupViewFinishSignal.h"
#include "sdk/routesetup/ZQRRouteSetupViewRequestSignal.h"
#include "sdk/routesetup/ZQRRouteView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// The route signals and the set-up view's request: the request's destinations, and for a route whether
// its result and navigation are the test's first or second route's.
struct RouteHeaderNames
{
    const ZQRRouteResult* mFirstResult = nullptr;
    const ZQRRouteResult* mSecondResult = nullptr;
    std::string mHeaderID;
};
RouteHeaderNames gRouteHeaderNames;

std::string routeHeaderStops(const ZQRRouteRequest* request)
{
    if (!request)
        return "none";
    std::string text;
    for (const ZQRRouteRequest::Stop& stop : request->getDestinations())
        text += (text.empty() ? "" : " ") + ZQRRouteRequest::describeStop(stop);
    return "[" + text + "]";
}

std::string describeRouteHeaderSignal(const ZQRSignal& signal)
{
    if (const auto* setup = dynamic_cast<const ZQRRouteSetupViewRequestSignal*>(&signal))
        return (setup->getMReceiverID() == gRouteHeaderNames.mHeaderID ? "header " : "other ") +
               routeHeaderStops(setup->getMRouteRequest().get());
    if (const auto* route = dynamic_cast<const ZQRRouteRequestSignal*>(&signal)) {
        const ZQRRouteResult* result = route->getMRouteResult().get();
        const auto* navigation = dynamic_cast<const ScriptedNavigation*>(route->getMQxNavigation().get());
        return routeHeaderStops(route->getMRouteRequest().get()) + " " +
               (result == gRouteHeaderNames.mFirstResult    ? "first"
                : result == gRouteHeaderNames.mSecondResult ? "second"
                                                            : "?") +
               " " + (navigation ? navigation->mName : "?") + " kept " +
               std::to_string(route->getMKeptDestinations().size());
    }
    return {};
}

} // namespace

// A map view without a map in a 320 x 480 window; the header laid out as the choreographer lays it out,
// across the top.
class RouteHeaderFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        mWindow.addSubview(mMapView);
        ZQRStateMachine* machine = mMapView->getMStateMachine();
        ASSERT_TRUE(machine);
        const auto choreographer = machine->getComponent("uiChoreographer");
        mHeader = choreographer ? std::dynamic_pointer_cast<ZQRRouteView>(choreographer->getComponent("routeView"))
                                : nullptr;
        ASSERT_TRUE(mHeader && mHeader->getView());
        gRouteHeaderNames = {mFirstResult.get(), mSecondResult.get(), mHeader->getID()};
        addHeader();
    }
    void TearDown() override { platform::RunLoop::main().runUntilIdle(); }

    int addHeader()
    {
        int constrained = 0;
        mHeader->addView(mMapView.get(), [this, &constrained] {
            ++constrained;
            platform::View& root = *mHeader->getView();
            platform::View& map = *mMapView;
            platform::LayoutConstraint::activate({
                root.leadingAnchor().constraintEqualTo(map.leadingAnchor()),
                root.trailingAnchor().constraintEqualTo(map.trailingAnchor()),
                root.topAnchor().constraintEqualTo(map.topAnchor()),
            });
        });
        mWindow.layoutIfNeeded();
        return constrained;
    }
    void post(std::shared_ptr<const ZQRSignal> signal)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), mMapView.get());
        platform::RunLoop::main().runUntilIdle();
    }
    bool tap(const platform::View& view)
    {
        mWindow.layoutIfNeeded();
        const platform::Rect rect = view.convertRectToView(view.getBounds(), nullptr);
        const platform::Point point{rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
        if (!mWindow.sendTouch(platform::Window::TouchPhase::eBegan, point))
            return false;
        mWindow.sendTouch(platform::Window::TouchPhase::eEnded, point);
        platform::RunLoop::main().runUntilIdle();
        return true;
    }
    std::shared_ptr<ZQRRouteRequest> request(std::vector<ZQRRouteRequest::Stop> stops)
    {
        auto made = std::make_shared<ZQRRouteRequest>();
        made->setOrigin(std::string("entrance"));
        made->setDestinations(std::move(stops));
        return made;
    }
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> navigation(const std::string& name)
    {
        return QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>(
            new ScriptedNavigation(name, {{"f1", {QxEngine::QxPosition(6.6, 46.5, 0.0)}}}));
    }
    // The first route, to A and B, shown.
    void showFirstRoute()
    {
        post(std::make_shared<ZQRRouteRequestSignal>(request({std::string("A"), std::string("B")}), mFirstResult,
                                                     navigation("one")));
        mLog.take();
    }

    platform::VirtualClock mClock;
    platform::Window mWindow{platform::Rect{{0, 0}, {320, 480}}};
    std::shared_ptr<ZQRMapView> mMapView = std::make_shared<ZQRMapView>(platform::Rect{{0, 0}, {320, 480}});
    std::shared_ptr<ZQRRouteView> mHeader;
    std::shared_ptr<const ZQRRouteResult> mFirstResult =
        std::make_shared<ZQRRouteResult>(std::vector<ZQRRouteRequest::Stop>{}, 60.0, 70.0);
    std::shared_ptr<const ZQRRouteResult> mSecondResult =
        std::make_shared<ZQRRouteResult>(std::vector<ZQRRouteRequest::Stop>{}, 30.0, 35.0);
    SignalLog mLog{
        mMapView.get(), {"RouteSetupViewRequest", "RouteRequest", "MapRequest"}, describeRouteHeaderSignal};
};

// Options opens the set-up view on the shown route, answering to the header. Left without a new route, the
// set-up view's answer brings the same route back (request, result, navigation and kept destinations); a new
// route from it is shown instead; an answer to someone else, or to nobody, is ignored.
TEST_F(RouteHeaderFixture, OptionsReopenTheEditorAndItsAnswerShowsTheSameOrTheNewRoute)
{
    EXPECT_EQ(mHeader->getMTitle()->getText(), ZQRMapView::localizedString("RouteView.Title"));
    EXPECT_EQ(mHeader->getMOptionsButton()->getCurrentTitle(), ZQRMapView::localizedString("RouteView.Options"));
    EXPECT_EQ(mHeader->getMOptionsButton()->getAccessibilityIdentifier(), "zqr.route.options");
    EXPECT_EQ(addHeader(), 0) << "added again to the same parent, the constraints are made once";

    showFirstRoute();
    ASSERT_TRUE(tap(*mHeader->getMOptionsButton()));
    EXPECT_EQ(mLog.take(), std::vector<std::string>{"RouteSetupViewRequest header [A B]"});

    post(std::make_shared<ZQRRouteSetupViewFinishSignal>(mHeader->getID()));
    EXPECT_EQ(mLog.take(), std::vector<std::string>{"RouteRequest [A B] first one kept 2"});

    const auto changed = request({std::string("C")});
    post(std::make_shared<ZQRRouteSetupViewFinishSignal>(mHeader->getID(), changed.get(), mSecondResult,
                                                         navigation("two"),
                                                         std::vector<ZQRRouteRequest::Stop>{std::string("C")}));
    EXPECT_EQ(mLog.take(), std::vector<std::string>{"RouteRequest [C] second two kept 1"});

    post(std::make_shared<ZQRRouteSetupViewFinishSignal>("someone else"));
    post(std::make_shared<ZQRRouteSetupViewFinishSignal>(""));
    EXPECT_EQ(mLog.take(), std::vector<std::string>{});
}

// Close asks for the map, and the header forgets the route: the options then open the set-up view on none.
TEST_F(RouteHeaderFixture, CloseAsksForTheMapAndForgetsTheRoute)
{
    showFirstRoute();
    EXPECT_EQ(mHeader->getMCloseButton()->getAccessibilityIdentifier(), "zqr.route.close");
    ASSERT_TRUE(tap(*mHeader->getMCloseButton()));
    EXPECT_EQ(mLog.take(), std::vector<std::string>{"MapRequest"});
    EXPECT_EQ(mHeader->getMRouteRequest(), nullptr);
    EXPECT_EQ(mHeader->getMRouteResult(), nullptr);
    EXPECT_EQ(mHeader->getMQxNavigation(), nullptr);
}

// The "navigationParams": the options button shows unless switched off (or without parameters); the header
// casts a shadow when no navigation view is shown under it (or without parameters). The close button sits on
// the leading side and the options on the trailing side in either layout direction.
TEST_F(RouteHeaderFixture, NavigationParametersDecideTheOptionsButtonAndTheShadow)
{
    struct Case
    {
        const char* mParams;
        bool mOptionsShown;
        bool mShadow;
    };
    const Case cases[] = {
        {"{}", true, false},
        {R"({"navigationParams": {"optionsButtonAvailable": false}})", false, false},
        {R"({"navigationParams": {"optionsButtonAvailable": true, "navigationViewAvailable": true}})", true,
         false},
        {R"({"navigationParams": {"navigationViewAvailable": false}})", true, true},
        {"none", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mParams);
        const std::string text = c.mParams;
        const auto params = text == "none" ? nullptr : std::make_shared<ZQRAppParams>(nlohmann::json::parse(text));
        mHeader->handleParametersLoaded(ZQRParametersLoadedSignal(params, {}));
        EXPECT_EQ(!mHeader->getMOptionsButton()->isHidden(), c.mOptionsShown);
        const platform::View& root = *mHeader->getMNibContainerView();
        EXPECT_EQ(root.getShadowOpacity() > 0.0f, c.mShadow);
        if (c.mShadow) {
            EXPECT_EQ(root.getShadowRadius(), 2.0);
        }
    }

    for (const auto direction : {platform::Application::LayoutDirection::eLeftToRight,
                                 platform::Application::LayoutDirection::eRightToLeft}) {
        platform::Application::sharedApplication().setUserInterfaceLayoutDirection(direction);
        mWindow.layoutIfNeeded();
        const bool leftToRight = direction == platform::Application::LayoutDirection::eLeftToRight;
        const double close = mHeader->getMCloseButton()->getFrame().origin.x;
        const double options = mHeader->getMOptionsButton()->getFrame().origin.x;
        EXPECT_EQ(close < options, leftToRight) << "close at " << close << ", options at " << options;
        EXPECT_GT(mHeader->getMNibContainerView()->getFrame().size.height, 0.0);
    }
    platform::Application::sharedApplication().setUserInterfaceLayoutDirection(
        platform::Application::LayoutDirection::eLeftToRight);
}
