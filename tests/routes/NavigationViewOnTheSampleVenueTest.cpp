// The navigation view over the sample venue's route overview, as a user sees it once a route from the ground
// floor to the second is shown: the first instruction's page with its forward button and progress, the drag
// bar under it. Only the header and the drag bar are compared: the map around them is other tests' business.
#include "support/ImageCompare.h"
#include "support/SampleVenueMap.h"
#include "support/SignalLog.h"
#include "support/TestFiles.h"

#include "framework/ZQRComputeRouteCallback.h"
#include "framework/ZQRMapView.h"
#include "platform/controls/Button.h"
#include "platform/drawing/Snapshot.h"
#include "routes/ZQRRouteRequest.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/navigation/ZQRInstructionView.h"
#include "sdk/navigation/ZQRNavigationOverlayGeneratedSignal.h"
#include "sdk/navigation/ZQRNavigationView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// The part of the picture under the rectangle (window points).
platform::Image cropped(const platform::Image& picture, const platform::Rect& rect)
{
    const double scale = picture.mScale;
    const int left = int(std::lround(rect.origin.x * scale)), top = int(std::lround(rect.origin.y * scale));
    const int width = std::min(int(std::lround(rect.size.width * scale)), picture.mWidth - left);
    const int height = std::min(int(std::lround(rect.size.height * scale)), picture.mHeight - top);
    platform::Image part(std::max(0, width), std::max(0, height), scale);
    for (int y = 0; y < part.mHeight; ++y)
        for (int x = 0; x < part.mWidth; ++x)
            std::copy_n(picture.pixel(left + x, top + y), 4, part.pixel(x, y));
    return part;
}

} // namespace

TEST(NavigationViewOnTheSampleVenue, TheRouteOverviewShowsTheFirstInstruction)
{
    SampleVenueMap map({320, 480});
    ASSERT_TRUE(map.load());
    map.advance(1.0);
    bool requested = false;
    SignalLog log(&map.view(), {"NavigationDisplayRequest"}, [&requested](const ZQRSignal&) {
        requested = true;
        return std::string();
    });
    auto asked = std::make_shared<ZQRRouteRequest>(ZQRRouteRequestTypeFastest, ZQRRouteDestinationsOrderInOrder);
    asked->setOrigin(std::string("main-0.3"));
    asked->addDestination(std::string("main-2.7"));
    auto callback = std::make_shared<ZQRComputeRouteCallback>();
    callback->mComputeRouteDidFinish = [](ZQRMapView&, const auto&, const auto&) { return true; };
    map.view().computeRoute(asked, callback);
    ASSERT_TRUE(map.waitUntil([&] { return requested; }));
    // The overlay's part of the display, as the overlay answers.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRNavigationOverlayGeneratedSignal>(),
                                                           &map.view());
    const auto choreographer = map.view().getMStateMachine()->getComponent("uiChoreographer");
    ASSERT_TRUE(choreographer);
    const auto view = std::dynamic_pointer_cast<ZQRNavigationView>(choreographer->getComponent("navigationView"));
    ASSERT_TRUE(view);
    ASSERT_TRUE(map.waitUntil([&] { return view->getMIsNavigationReady(); }));
    map.advance(3.0);
    ASSERT_EQ(map.state(), 9);
    ASSERT_TRUE(view->getView()->getWindow()) << "shown in the route state";
    ASSERT_GT(view->getMInstructions().size(), 2u);
    EXPECT_EQ(view->getMInstructionIndex(), 0u);
    EXPECT_TRUE(view->getMBackButton()->isHidden());
    EXPECT_FALSE(view->getMForwardButton()->isHidden());
    EXPECT_TRUE(view->getMGeneratingRouteView()->isHidden());
    EXPECT_EQ(view->getView()->getFrame().size.height, 240.0);

    map.window().layoutIfNeeded();
    const platform::Image picture = platform::Snapshot::capture(map.window());
    // The header and the drag bar under it; below them the root lets the map (and what is drawn on it) show.
    platform::Rect frame = view->getView()->convertRectToView(view->getView()->getBounds(), nullptr);
    frame.size.height = view->getMInstructionView()->getFrame().size.height +
                        view->getMDragIndicatorContainerView()->getFrame().size.height;
    platform::Image expected;
    platform::Error error;
    if (!platform::readPng(testDataPath("routes/navigation-view-overview.png"), expected, &error))
        ADD_FAILURE() << error.mReason;
    // The icons and text are the painter's and exact; the map shows through the view's slight transparency.
    EXPECT_TRUE(matchesPicture(cropped(picture, frame), expected, 12, 0.01, "navigation-view-overview"));
}
