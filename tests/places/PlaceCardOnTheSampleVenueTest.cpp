// The place card over the sample venue, as a user sees it: a shop given a name and a description by the host,
// selected through the public map view, its card short, then long after a tap on its title, and the short
// card again with the host's language read right to left (close button and route button change sides).
#include "framework/ZQRMapView.h"
#include "platform/controls/Button.h"
#include "platform/drawing/Snapshot.h"
#include "platform/gestures/PanGestureRecognizer.h"
#include "platform/runtime/Application.h"
#include "platform/views/WebView.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/placecard/ZQRPlaceInfoView.h"

#include "support/ImageCompare.h"
#include "support/SampleVenueMap.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* scShop = "main-1.3";

// The layout direction for the test; left to right again afterwards.
class DirectionForTheTest
{
public:
    explicit DirectionForTheTest(bool rightToLeft)
    {
        platform::Application::sharedApplication().setUserInterfaceLayoutDirection(
            rightToLeft ? platform::Application::LayoutDirection::eRightToLeft
                        : platform::Application::LayoutDirection::eLeftToRight);
    }
    ~DirectionForTheTest()
    {
        platform::Application::sharedApplication().setUserInterfaceLayoutDirection(
            platform::Application::LayoutDirection::eLeftToRight);
    }
    DirectionForTheTest(const DirectionForTheTest&) = delete;
    DirectionForTheTest& operator=(const DirectionForTheTest&) = delete;
};

::testing::AssertionResult looksLike(SampleVenueMap& map, const std::string& name)
{
    map.window().layoutIfNeeded();
    const platform::Image picture = platform::Snapshot::capture(map.window());
    platform::Image expected;
    platform::Error error;
    if (!platform::readPng(testDataPath("places/" + name + ".png"), expected, &error))
        ADD_FAILURE() << error.mReason;
    // The engine's text is anti-aliased by the driver: a few hundred pixels may differ.
    return matchesPicture(picture, expected, 12, 0.01, name);
}

} // namespace

TEST(PlaceCardOnTheSampleVenue, TheShortAndLongCardAndTheRightToLeftCardMatchTheirPictures)
{
    for (const bool rightToLeft : {false, true}) {
        SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
        DirectionForTheTest direction(rightToLeft);
        SampleVenueMap map({320, 480});
        ASSERT_TRUE(map.load());
        map.advance(1);
        ASSERT_TRUE(map.view().setPlaceID(
            scShop, R"({"name": "Book Corner", "description": "<h3>Book Corner</h3><p>Maps, guides and )"
                    R"(novels in four languages.</p><p>Open 9&ndash;19</p>"})"));
        map.view().showPlaceInfo(scShop);
        map.advance(3);
        const auto choreographer = map.view().getMStateMachine()->getComponent("uiChoreographer");
        ASSERT_TRUE(choreographer);
        const auto card =
            std::dynamic_pointer_cast<ZQRPlaceInfoView>(choreographer->getComponent("placeInfoView"));
        ASSERT_TRUE(card);
        ASSERT_EQ(map.state(), 6);
        ASSERT_TRUE(card->getView()->getWindow());
        EXPECT_FALSE(card->getMRouteButton()->isHidden()) << "a shop of the venue is routable";
        EXPECT_TRUE(card->getMPanRecognizer()->isEnabled()) << "the description has loaded";
        EXPECT_EQ(card->getMWebView()->getPageText(), "Book Corner\nMaps, guides and novels in four languages.\n"
                                                      "Open 9\u201319");
        const double close = card->getMCloseButton()->getFrame().origin.x;
        const double route = card->getMRouteButton()->getFrame().origin.x;
        EXPECT_EQ(close < route, !rightToLeft);
        EXPECT_TRUE(looksLike(map, rightToLeft ? "card-short-rtl" : "card-short"));
        if (rightToLeft)
            continue;

        const platform::View& title = *card->getMCenterView();
        const platform::Point point = title.convertPointToView(
            {title.getBounds().size.width / 2, title.getBounds().size.height / 2}, nullptr);
        map.window().sendTouch(platform::Window::TouchPhase::eBegan, point);
        map.window().sendTouch(platform::Window::TouchPhase::eEnded, point);
        map.advance(3);
        EXPECT_TRUE(card->getIsLongPlaceInfoViewDisplayed());
        EXPECT_TRUE(looksLike(map, "card-long"));
    }
}
