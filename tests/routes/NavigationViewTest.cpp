// The navigation view in the shipped description, driven as a user drives it: synthetic taps on its buttons,
// rows and drag bar, pans of its list and swipes of its pages, in a 320 x 480 window on the virtual clock. The
// navigation controller and the instruction source are the real ones over a scripted navigation; the test
// plays only the overlay's answer.
#include "NavigationFakes.h"

#include "support/SignalLog.h"

#include "framework/ZQRMapView.h"
#include "platform/controls/Button.h"
#include "platform/controls/ProgressView.h"
#include "platform/controls/TextView.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/tables/TableView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "routes/ZQRRouteRequest.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/interaction/ZQRDeviceOrientationSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/navigation/ZQRInstructionRequestSignal.h"
#include "sdk/navigation/ZQRInstructionView.h"
#include "sdk/navigation/ZQRNavigationController.h"
#include "sdk/navigation/ZQRNavigationOverlayDestroyedSignal.h"
#include "sdk/navigation/ZQRNavigationOverlayGeneratedSignal.h"
#include "sdk/navigation/ZQRNavigationView.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using platform::Point;
using platform::Rect;
using platform::RunLoop;
using platform::Window;

namespace {

using Strings = std::vector<std::string>;

// The layout direction for the test; left to right again afterwards.
class NavigationDirectionScope
{
public:
    explicit NavigationDirectionScope(bool rightToLeft)
    {
        platform::Application::sharedApplication().setUserInterfaceLayoutDirection(
            rightToLeft ? platform::Application::LayoutDirection::eRightToLeft
                        : platform::Application::LayoutDirection::eLeftToRight);
    }
    ~NavigationDirectionScope()
    {
        platform::Application::sharedApplication().setUserInterfaceLayoutDirection(
            platform::Application::LayoutDirection::eLeftToRight);
    }
    NavigationDirectionScope(const NavigationDirectionScope&) = delete;
    NavigationDirectionScope& operator=(const NavigationDirectionScope&) = delete;
};

QxEngine::QxPosition pagePosition(double latitude)
{
    return QxEngine::QxPosition(6.6, latitude, 0.0);
}

std::string navigationRequestText(const ZQRSignal& signal)
{
    if (const auto* request = dynamic_cast<const ZQRInstructionRequestSignal*>(&signal))
        return std::to_string(request->getMInstructionIndex());
    return {};
}

} // namespace

// A map view without a map in a 320 x 480 window; the navigation view laid out as the choreographer lays it
// out, across the top, half the map view high (240 points). The controller is told the map is loaded.
class NavigationViewFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        mWindow.addSubview(mMapView);
        ZQRStateMachine* machine = mMapView->getMStateMachine();
        ASSERT_TRUE(machine);
        mController =
            std::dynamic_pointer_cast<ZQRNavigationController>(machine->getComponent("navigationController"));
        const auto choreographer = machine->getComponent("uiChoreographer");
        mView = choreographer
                    ? std::dynamic_pointer_cast<ZQRNavigationView>(choreographer->getComponent("navigationView"))
                    : nullptr;
        ASSERT_TRUE(mController && mView);
        ASSERT_TRUE(mView->getView());
        mController->handleMapLoaded(ZQRMapLoadedSignal(nullptr));
        mView->addView(mMapView.get(), [this] {
            platform::View& root = *mView->getView();
            platform::View& map = *mMapView;
            platform::LayoutConstraint::activate({
                root.leadingAnchor().constraintEqualTo(map.leadingAnchor()),
                root.trailingAnchor().constraintEqualTo(map.trailingAnchor()),
                root.topAnchor().constraintEqualTo(map.topAnchor()),
                root.heightAnchor().constraintEqualTo(map.heightAnchor(), 0.5, 0.0),
            });
        });
        advance(0.0);
    }
    void TearDown() override { RunLoop::main().runUntilIdle(); }

    void advance(double seconds)
    {
        mWindow.layoutIfNeeded();
        RunLoop::main().runUntilIdle();
        RunLoop::main().advance(
            std::chrono::duration_cast<RunLoop::Clock::duration>(std::chrono::duration<double>(seconds)));
        RunLoop::main().runUntilIdle();
        mWindow.layoutIfNeeded();
    }
    void post(std::shared_ptr<const ZQRSignal> signal)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::move(signal), mMapView.get());
        RunLoop::main().runUntilIdle();
    }
    QxEngine::QxRefPtr<ScriptedNavigation> navigation(size_t count)
    {
        std::vector<ScriptedNavigation::Stretch> stretches;
        for (size_t k = 0; k < count; ++k)
            stretches.push_back(
                {"f1", {pagePosition(46.0 + 0.1 * double(k)), pagePosition(46.05 + 0.1 * double(k))}});
        return QxEngine::QxRefPtr<ScriptedNavigation>(new ScriptedNavigation("n", stretches));
    }
    // A route of `count` instructions handed to the controller in the route state: the display is requested
    // and the instruction source answers; the overlay has not answered yet.
    void requestDisplay(size_t count)
    {
        mNavigation = navigation(count);
        post(std::make_shared<ZQRRouteRequestSignal>(
            std::make_shared<ZQRRouteRequest>(), nullptr,
            QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>(mNavigation.get())));
        if (!mController->getMIsRouteState())
            mController->handleState(ZQRStateSignal(5, ZQRNavigationController::mscRouteState));
        RunLoop::main().runUntilIdle();
    }
    // The overlay's answer; the display becomes ready, the generating message fades out.
    void finishDisplay()
    {
        post(std::make_shared<ZQRNavigationOverlayGeneratedSignal>());
        advance(0.001);
        advance(1.0);
    }
    void display(size_t count)
    {
        requestDisplay(count);
        finishDisplay();
    }
    // The route screen left: the display is taken down and the controller is idle again.
    void leave()
    {
        mView->handleMapRequest(ZQRMapRequestSignal());
        mController->handleState(ZQRStateSignal(ZQRNavigationController::mscRouteState, 5));
        RunLoop::main().runUntilIdle();
        post(std::make_shared<ZQRNavigationOverlayDestroyedSignal>());
    }
    Point centreOf(const platform::View& view) const
    {
        const Rect rect = view.convertRectToView(view.getBounds(), nullptr);
        return {rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2};
    }
    bool tap(const platform::View& view)
    {
        mWindow.layoutIfNeeded();
        const Point point = centreOf(view);
        if (!mWindow.sendTouch(Window::TouchPhase::eBegan, point))
            return false;
        mWindow.sendTouch(Window::TouchPhase::eEnded, point);
        advance(1.0);
        return true;
    }
    // A finger moved by (dx, dy) over `seconds` a frame at a time, then held still for `hold` seconds (no
    // velocity left), then lifted; everything it started settles.
    void drag(const Point& from, double dx, double dy, double seconds, double hold = 0.0)
    {
        mWindow.layoutIfNeeded();
        mWindow.sendTouch(Window::TouchPhase::eBegan, from);
        const int moves = 10;
        for (int i = 1; i <= moves; ++i) {
            advance(seconds / moves);
            mWindow.sendTouch(Window::TouchPhase::eMoved, {from.x + dx * i / moves, from.y + dy * i / moves});
        }
        if (hold > 0.0)
            advance(hold);
        mWindow.sendTouch(Window::TouchPhase::eEnded, {from.x + dx, from.y + dy});
        advance(1.0);
    }
    double pageWidth() const { return mView->getMScrollView()->getBounds().size.width; }
    double shownPage() const { return mView->getMScrollView()->getContentOffset().x / pageWidth(); }

    platform::VirtualClock mClock;
    Window mWindow{Rect{{0, 0}, {320, 480}}};
    std::shared_ptr<ZQRMapView> mMapView = std::make_shared<ZQRMapView>(Rect{{0, 0}, {320, 480}});
    std::shared_ptr<ZQRNavigationController> mController;
    std::shared_ptr<ZQRNavigationView> mView;
    QxEngine::QxRefPtr<ScriptedNavigation> mNavigation;
    SignalLog mRequests{mMapView.get(), {"InstructionRequest"}, navigationRequestText};
};

// While a display is built the message says the route is prepared; a second route while one is shown says a
// new one is being found. Pages and rows are built behind the message, one per instruction with the source's
// text, and the message fades out when the display is ready.
TEST_F(NavigationViewFixture, GeneratingAndRegeneratingTextsCoverTheViewUntilReady)
{
    requestDisplay(4);
    EXPECT_FALSE(mView->getMIsNavigationReady());
    EXPECT_FALSE(mView->getMGeneratingRouteView()->isHidden());
    EXPECT_EQ(mView->getMGeneratingRouteView()->getAlpha(), 1.0);
    // The rebuild puts the header back in place, under the message, which covers it.
    EXPECT_TRUE(mView->getMInstructionListView()->isHidden());
    EXPECT_EQ(mView->getMGeneratingRouteView()->getFrame(), mView->getMInstructionView()->getFrame());
    EXPECT_EQ(mView->getMNibContainerView()->getSubviews().back(), mView->getMGeneratingRouteView());
    EXPECT_EQ(mView->getMGeneratingRouteTextView()->getText(),
              ZQRMapView::localizedString("NavigationView.GeneratingRoute", ""));
    ASSERT_EQ(mView->getMInstructions().size(), 4u);
    ASSERT_EQ(mView->getMInstructionViewScrollArray().size(), 4u);
    ASSERT_EQ(mView->getMInstructionViewTableArray().size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(mView->getMInstructionViewScrollArray()[k]->getMDescription()->getText(),
                  mView->getMInstructions()[k].getMText());
        EXPECT_EQ(mView->getMInstructionViewTableArray()[k]->getMDescription()->getText(),
                  mView->getMInstructions()[k].getMText());
        EXPECT_EQ(mView->getMInstructionViewScrollArray()[k]->getSuperview(), mView->getMScrollView().get());
    }
    EXPECT_FALSE(mView->getMInstructions()[0].getMText().empty());

    finishDisplay();
    EXPECT_TRUE(mView->getMIsNavigationReady());
    EXPECT_TRUE(mView->getMGeneratingRouteView()->isHidden());
    EXPECT_FALSE(mView->getMInstructionView()->isHidden());
    EXPECT_FALSE(mView->getMInstructionListView()->isHidden());

    // A newer route: the shown display is taken down first, then the new one is requested.
    post(std::make_shared<ZQRRouteRequestSignal>(
        std::make_shared<ZQRRouteRequest>(), nullptr,
        QxEngine::QxRefPtr<QxNavigationModule::QxINavigation>(navigation(2).get())));
    post(std::make_shared<ZQRNavigationOverlayDestroyedSignal>());
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(mView->getMIsNavigationReady());
    EXPECT_EQ(mView->getMGeneratingRouteTextView()->getText(),
              ZQRMapView::localizedString("NavigationView.RegeneratingRoute", ""));
    EXPECT_EQ(mView->getMGeneratingRouteView()->getAlpha(), 1.0);
    EXPECT_EQ(mView->getMInstructionViewScrollArray().size(), 2u);

    // Back on the map the instructions are dropped, the pages stay until the next rebuild.
    mView->handleMapRequest(ZQRMapRequestSignal());
    EXPECT_FALSE(mView->getMIsNavigationReady());
    EXPECT_TRUE(mView->getMInstructions().empty());
    EXPECT_EQ(mView->getMInstructionViewScrollArray().size(), 2u);
}

// The fault: the controller moved on while the display was built. The view ignores the change then, and on
// ready shows the controller's instruction instead of the first.
TEST_F(NavigationViewFixture, AnInstructionSetBeforeReadyIsShownOnReady)
{
    requestDisplay(5);
    post(std::make_shared<ZQRInstructionRequestSignal>(3));
    ASSERT_EQ(mController->getMCurrentInstructionIndex(), 3u);
    EXPECT_EQ(mView->getMInstructionIndex(), 0u) << "not ready: the signal is ignored";
    EXPECT_EQ(mView->getMScrollView()->getContentOffset().x, 0.0);

    finishDisplay();
    EXPECT_EQ(mController->getMCurrentInstructionIndex(), 3u);
    EXPECT_EQ(mView->getMInstructionIndex(), 3u);
    EXPECT_DOUBLE_EQ(shownPage(), 3.0);
    EXPECT_FLOAT_EQ(mView->getMProgressView()->getProgress(), 3.0f / 5.0f);
    EXPECT_FALSE(mView->getMBackButton()->isHidden());
    EXPECT_FALSE(mView->getMForwardButton()->isHidden());
}

// Forward and back through taps on the buttons: each asks the controller, and the page, progress and buttons
// follow its answer; at either end its button is hidden.
TEST_F(NavigationViewFixture, BackAndForwardFollowTheControllersAnswers)
{
    display(3);
    mRequests.take();
    const struct
    {
        const char* mButton;
        uint64_t mIndex;
        bool mBackHidden;
        bool mForwardHidden;
    } steps[] = {{"forward", 1, false, false},
                 {"forward", 2, false, true},
                 {"back", 1, false, false},
                 {"back", 0, true, false}};
    EXPECT_TRUE(mView->getMBackButton()->isHidden());
    EXPECT_FLOAT_EQ(mView->getMProgressView()->getProgress(), 0.0f);
    for (const auto& step : steps) {
        const bool forward = std::string(step.mButton) == "forward";
        ASSERT_TRUE(tap(forward ? *mView->getMForwardButton() : *mView->getMBackButton())) << step.mButton;
        EXPECT_EQ(mRequests.take(), Strings{"InstructionRequest " + std::to_string(step.mIndex)});
        EXPECT_EQ(mView->getMInstructionIndex(), step.mIndex);
        EXPECT_DOUBLE_EQ(shownPage(), double(step.mIndex));
        EXPECT_FLOAT_EQ(mView->getMProgressView()->getProgress(), float(step.mIndex) / 3.0f);
        EXPECT_EQ(mView->getMBackButton()->isHidden(), step.mBackHidden) << step.mIndex;
        EXPECT_EQ(mView->getMForwardButton()->isHidden(), step.mForwardHidden) << step.mIndex;
    }
}

// Pages run from the leading edge: right to left, instruction 0 is the rightmost page, following instruction
// i shows page n − 1 − i, and a swipe towards the next page asks for instruction 1 in both directions.
TEST_F(NavigationViewFixture, PagesMapToInstructionsInBothDirections)
{
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        const NavigationDirectionScope direction(rightToLeft);
        display(4);
        mRequests.take();
        const double width = pageWidth();
        ASSERT_GT(width, 0.0);
        EXPECT_EQ(mView->getMScrollView()->getContentSize().width, 4 * width);
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(mView->getMInstructionViewScrollArray()[k]->getFrame().origin.x,
                      width * double(rightToLeft ? 3 - k : k))
                << k;
        EXPECT_DOUBLE_EQ(shownPage(), rightToLeft ? 3.0 : 0.0);

        // The next instruction lies towards the trailing edge: the finger moves the other way.
        const Point centre = centreOf(*mView->getMScrollView());
        drag(centre, rightToLeft ? 120.0 : -120.0, 0.0, 0.2);
        EXPECT_EQ(mRequests.take(), Strings{"InstructionRequest 1"});
        EXPECT_EQ(mView->getMInstructionIndex(), 1u);
        EXPECT_DOUBLE_EQ(shownPage(), rightToLeft ? 2.0 : 1.0);

        post(std::make_shared<ZQRInstructionRequestSignal>(3));
        advance(1.0);
        EXPECT_DOUBLE_EQ(shownPage(), rightToLeft ? 0.0 : 3.0);
        leave();
    }
}

// The list hangs behind the header, only its drag bar showing, its top at hI + hD − hL; its body is the
// table's content or twice the header, whichever is larger. A drag moves it (clamped at both ends) and its
// release picks the end by the vertical velocity, still or downwards expanding it; a tap on the drag bar
// toggles it; a row asks for its instruction and collapses the list even when the controller refuses.
TEST_F(NavigationViewFixture, TheListSlidesBetweenItsLimits)
{
    const double hI = ZQRNavigationView::mscHeaderHeight, hD = ZQRNavigationView::mscDragBarHeight;
    for (const size_t count : {size_t(2), size_t(4)}) {
        SCOPED_TRACE(std::to_string(count) + " instructions");
        display(count);
        const double body = std::max(double(count) * ZQRNavigationView::mscRowHeight, 2 * hI);
        EXPECT_EQ(mView->getMInstructionListViewHeightConstraint()->getConstant(), body + hD);
        EXPECT_EQ(mView->getListLimit(), hI + hD - (body + hD));
        EXPECT_EQ(mView->getMInstructionListView()->getFrame().origin.y, hI + hD - (body + hD));
        EXPECT_EQ(mView->getMInstructionViewTopConstraint()->getConstant(), 0.0);
        leave();
    }
    display(4);
    mRequests.take();
    const double limit = mView->getListLimit();
    platform::View& dragBar = *mView->getMDragIndicatorContainerView();
    platform::View& list = *mView->getMInstructionListView();

    // Down and held still: expanded; a long pull stops at the top.
    drag(centreOf(dragBar), 0.0, 400.0, 0.3, 0.5);
    EXPECT_EQ(mView->getMInstructionListViewTopConstraint()->getConstant(), 0.0);
    EXPECT_EQ(mView->getMInstructionViewTopConstraint()->getConstant(), limit);
    EXPECT_TRUE(mView->getMInstructionView()->isHidden());
    EXPECT_EQ(list.getFrame().origin.y, 0.0);

    // A short flick up from there: collapsed again.
    drag(centreOf(dragBar), 0.0, -30.0, 0.1);
    EXPECT_EQ(mView->getMInstructionListViewTopConstraint()->getConstant(), limit);
    EXPECT_EQ(mView->getMInstructionViewTopConstraint()->getConstant(), 0.0);
    EXPECT_FALSE(mView->getMInstructionView()->isHidden());

    // A short pull down that goes on moving: expanded.
    drag(centreOf(dragBar), 0.0, 30.0, 0.1);
    EXPECT_EQ(mView->getMInstructionListViewTopConstraint()->getConstant(), 0.0);

    // Taps on the drag bar toggle.
    ASSERT_TRUE(tap(dragBar));
    EXPECT_EQ(mView->getMInstructionListViewTopConstraint()->getConstant(), limit);
    ASSERT_TRUE(tap(dragBar));
    EXPECT_EQ(mView->getMInstructionListViewTopConstraint()->getConstant(), 0.0);

    // A row: its instruction is asked for and the list collapses.
    mRequests.take();
    platform::View* row = mView->getMTableView()->viewWithAccessibilityIdentifier("zqr.navigation.row.2");
    ASSERT_TRUE(row);
    ASSERT_TRUE(tap(*row));
    EXPECT_EQ(mRequests.take(), Strings{"InstructionRequest 2"});
    EXPECT_EQ(mView->getMInstructionIndex(), 2u);
    EXPECT_EQ(mView->getMInstructionListViewTopConstraint()->getConstant(), limit);
    EXPECT_FALSE(mView->getMTableView()->indexPathForSelectedRow().has_value());

    // The current row again: the controller refuses, the list collapses all the same.
    ASSERT_TRUE(tap(dragBar));
    row = mView->getMTableView()->viewWithAccessibilityIdentifier("zqr.navigation.row.2");
    ASSERT_TRUE(row && tap(*row));
    EXPECT_EQ(mRequests.take(), Strings{"InstructionRequest 2"});
    EXPECT_EQ(mView->getMInstructionIndex(), 2u);
    EXPECT_EQ(mView->getMInstructionListViewTopConstraint()->getConstant(), limit);
}

// An empty instruction list takes every page and row away and builds none.
TEST_F(NavigationViewFixture, AnEmptyListClearsPagesAndRows)
{
    display(3);
    ASSERT_EQ(mView->getMInstructionViewScrollArray().size(), 3u);
    leave();
    display(0);
    EXPECT_TRUE(mView->getMInstructionViewScrollArray().empty());
    EXPECT_TRUE(mView->getMInstructionViewTableArray().empty());
    EXPECT_TRUE(mView->getMScrollView()->getSubviews().empty());
    EXPECT_EQ(mView->getMTableView()->numberOfRowsInSection(0), 0);
    EXPECT_FLOAT_EQ(mView->getMProgressView()->getProgress(), 0.0f);
}

// Turned to landscape the pages are built again at the new width and the current instruction is shown again;
// the list keeps its rows and hangs collapsed.
TEST_F(NavigationViewFixture, ARotationRebuildsThePagesAtTheNewWidthOnTheCurrentInstruction)
{
    display(4);
    post(std::make_shared<ZQRInstructionRequestSignal>(2));
    advance(1.0);
    const double portrait = pageWidth();
    mWindow.setFrame(Rect{{0, 0}, {480, 320}});
    mMapView->setFrame(Rect{{0, 0}, {480, 320}});
    advance(0.0);
    mView->handleDeviceOrientation(ZQRDeviceOrientationSignal(platform::Notification{}));
    advance(1.0);
    EXPECT_GT(pageWidth(), portrait);
    EXPECT_EQ(mView->getMScrollView()->getContentSize().width, 4 * pageWidth());
    EXPECT_EQ(mView->getMInstructionViewScrollArray().size(), 4u);
    EXPECT_DOUBLE_EQ(shownPage(), 2.0);
    EXPECT_FLOAT_EQ(mView->getMProgressView()->getProgress(), 0.5f);
    EXPECT_EQ(mView->getMInstructionListViewTopConstraint()->getConstant(), mView->getListLimit());
}
