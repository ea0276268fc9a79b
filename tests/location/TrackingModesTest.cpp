// The location tracking modes on the sample venue, through the public map view and real signals: the bridge's
// start-up, its toggle list, follow mode turning locations into explore requests, a tap on the map ending it,
// and the tracker button's mode index and picture driven by taps on the real button.
#include "support/SampleVenueMap.h"
#include "support/SignalLog.h"

#include "camera/ZQRCameraDistanceRange.h"
#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraUpdate.h"
#include "framework/ZQRLocation.h"
#include "framework/ZQRLocationTrackingMode.h"
#include "framework/ZQRLocationTrackingModeListener.h"
#include "framework/ZQRMapView.h"
#include "platform/controls/Button.h"
#include "platform/drawing/Image.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/cameracontrol/ZQRLocationTrackingModeRequestSignal.h"
#include "sdk/compass/ZQRCompassRequestSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/location/ZQRLocationTrackerView.h"
#include "sdk/location/ZQRLocationTrackingButtonToggleModesRequestSignal.h"
#include "sdk/location/ZQRLocationTrackingModeAPIBridge.h"
#include "sdk/location/ZQRLocationTrackingModeStateSignal.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/views/ZQRUiChoreographer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using Modes = std::vector<ZQRLocationTrackingMode>;

const Strings mscTrackingSignals = {"LocationTrackingModeRequest", "LocationTrackingModeState",
                                    "LocationTrackingButtonToggleModesRequest", "CompassRequest",
                                    "ExploreRequest"};

std::string modesText(const Modes& modes)
{
    std::string text;
    for (ZQRLocationTrackingMode mode : modes)
        text += (text.empty() ? "" : ",") + std::to_string(mode);
    return text;
}

// Each signal with what it carries; an explore request as its target's latitude, heading and distance range.
std::string describe(const ZQRSignal& signal)
{
    if (const auto* request = dynamic_cast<const ZQRLocationTrackingModeRequestSignal*>(&signal))
        return std::to_string(request->getMLocationTrackingMode());
    if (const auto* state = dynamic_cast<const ZQRLocationTrackingModeStateSignal*>(&signal))
        return std::to_string(state->getMLocationTrackingMode());
    if (const auto* toggle = dynamic_cast<const ZQRLocationTrackingButtonToggleModesRequestSignal*>(&signal))
        return modesText(toggle->getMLocationTrackingModes());
    if (const auto* compass = dynamic_cast<const ZQRCompassRequestSignal*>(&signal))
        return compass->getMEnable() ? "on" : "off";
    if (const auto* explore = dynamic_cast<const ZQRExploreRequestSignal*>(&signal)) {
        const std::shared_ptr<const ZQRCameraUpdate>& update = explore->getMCameraUpdate();
        if (!update || update->getTargets().size() != 1 ||
            !std::holds_alternative<ZQRPosition>(update->getTargets()[0]))
            return "other";
        const ZQRPosition& target = std::get<ZQRPosition>(update->getTargets()[0]);
        const auto range = ZQRCameraDistanceRange::cameraDistanceRangeMinRadius(10.0, 100.0);
        std::string heading = "heading ?";
        if (update->getHeading()->isEqualToHeading(ZQRCameraHeading::cameraHeadingCurrent().get()))
            heading = "heading current";
        for (float degrees : {0.0f, 90.0f})
            if (update->getHeading()->isEqualToHeading(ZQRCameraHeading::cameraHeadingWithHeading(degrees).get()))
                heading = "heading " + std::to_string(int(degrees));
        return "lat " + std::to_string(target.getLatitude()).substr(0, 7) + " " + heading +
               (update->getDistanceRange()->isEqual(range.get()) ? " radius 10-100" : " other range");
    }
    return {};
}

std::shared_ptr<const ZQRLocation> locationAt(double latitude, double bearing)
{
    return std::make_shared<const ZQRLocation>(ZQRPosition(latitude, 6.6323, 0.0), bearing, 5.0);
}

} // namespace

// The map loaded with a log of the tracking signals from the first one on and a host listener of the mode.
class TrackingModes : public testing::Test
{
protected:
    void SetUp() override
    {
        mListener->mMapDidUpdateLocationTrackingMode = [this](ZQRMapView&, int64_t mode) {
            mHeard.push_back(mode);
        };
        mMap.view().setLocationTrackingModeListener(mListener);
        mMap.view().setMapPath(SampleVenueMap::samplePath());
        mMap.view().loadMap();
        mModeBeforeDelivery = mMap.view().getLocationTrackingMode();
        ASSERT_TRUE(mMap.waitForState(ZQRLoadReport::mscMapState));
        mMap.advance(2.0);
    }

    // Feeds a location 2 s after the previous one (the acceptance chain takes one a second).
    void feed(std::shared_ptr<const ZQRLocation> location)
    {
        mMap.advance(2.0);
        mMap.view().updateLocation(std::move(location));
        mMap.advance(0.0);
    }
    // The lines so far, without the explore requests of others (the map's first view).
    Strings take()
    {
        Strings lines;
        for (std::string& line : mLog.take())
            if (line != "ExploreRequest other")
                lines.push_back(std::move(line));
        return lines;
    }
    void setMode(ZQRLocationTrackingMode mode)
    {
        mMap.view().setLocationTrackingMode(mode);
        mMap.advance(0.0);
    }

    SampleVenueMap mMap;
    SignalLog mLog{&mMap.view(), mscTrackingSignals, describe};
    std::shared_ptr<ZQRLocationTrackingModeListener> mListener =
        std::make_shared<ZQRLocationTrackingModeListener>();
    std::vector<int64_t> mHeard;
    ZQRLocationTrackingMode mModeBeforeDelivery = 0;
};

// Start-up: the mode reads as the largest 64-bit value until the first request is delivered; then the toggle
// list [none, follow], the request for none, its state and a compass switched off, and the host hears 0.
// Requesting the mode in force posts nothing; every change posts its state and a compass request, on for
// follow only (custom to none included).
TEST_F(TrackingModes, StartUpSettlesOnNoneAndEveryChangeSwitchesTheCompass)
{
    EXPECT_EQ(mModeBeforeDelivery, ZQRLocationTrackingModeAPIBridge::mscNoMode);
    EXPECT_EQ(mModeBeforeDelivery, INT64_MAX);
    EXPECT_EQ(take(), (Strings{"LocationTrackingButtonToggleModesRequest 0,2", "LocationTrackingModeRequest 0",
                               "LocationTrackingModeState 0", "CompassRequest off"}));
    EXPECT_EQ(mHeard, std::vector<int64_t>{0});
    EXPECT_EQ(mMap.view().getLocationTrackingMode(), ZQRLocationTrackingModeNone);

    const struct
    {
        ZQRLocationTrackingMode mode;
        Strings posted;
    } changes[] = {
        {ZQRLocationTrackingModeNone, {"LocationTrackingModeRequest 0"}},
        {ZQRLocationTrackingModeFollow,
         {"LocationTrackingModeRequest 2", "LocationTrackingModeState 2", "CompassRequest on"}},
        {ZQRLocationTrackingModeCustom,
         {"LocationTrackingModeRequest 1", "LocationTrackingModeState 1", "CompassRequest off"}},
        {ZQRLocationTrackingModeNone,
         {"LocationTrackingModeRequest 0", "LocationTrackingModeState 0", "CompassRequest off"}},
        {7, {"LocationTrackingModeRequest 7", "LocationTrackingModeState 7", "CompassRequest off"}},
    };
    for (const auto& change : changes) {
        mMap.view().setLocationTrackingMode(change.mode);
        mMap.advance(0.0);
        EXPECT_EQ(take(), change.posted) << change.mode;
        EXPECT_EQ(mMap.view().getLocationTrackingMode(), change.mode);
    }
    EXPECT_EQ(mHeard, (std::vector<int64_t>{0, 2, 1, 0, 7}));
}

// The toggle list is sanitised: each mode once, ascending, other values kept; fewer than two modes leave the
// list in force and post nothing.
TEST_F(TrackingModes, ToggleListsAreSortedWithoutRepeatsAndShortOnesIgnored)
{
    take();
    const struct
    {
        Modes given;
        Modes stored;
        bool posted;
    } cases[] = {
        {{2, 0, 2}, {0, 2}, true}, {{2, 1}, {1, 2}, true}, {{1}, {1, 2}, false},
        {{1, 1}, {1, 2}, false},   {{}, {1, 2}, false},    {{5, 2, 1, 0, 1}, {0, 1, 2, 5}, true},
    };
    for (const auto& c : cases) {
        mMap.view().setLocationTrackingButtonToggleModes(c.given);
        mMap.advance(0.0);
        EXPECT_EQ(mMap.view().getLocationTrackingButtonToggleModes(), std::optional<Modes>(c.stored))
            << modesText(c.given);
        EXPECT_EQ(take(), c.posted ? Strings{"LocationTrackingButtonToggleModesRequest " + modesText(c.stored)}
                                   : Strings{})
            << modesText(c.given);
    }
    EXPECT_EQ(ZQRLocationTrackingModeAPIBridge::sanitizeTrackingModes(std::nullopt), (Modes{0, 2}));
}

// In follow mode each accepted location asks the explore solver to frame it from 10 to 100 metres, turned to
// its bearing when it has one (0 included) and keeping the camera's heading when it has none; in modes none
// and custom locations move nothing. A tap on the map ends follow mode.
TEST_F(TrackingModes, FollowModeFramesEachLocationUntilTheMapIsTapped)
{
    for (ZQRLocationTrackingMode mode : {ZQRLocationTrackingModeNone, ZQRLocationTrackingModeCustom}) {
        setMode(mode);
        take();
        feed(locationAt(46.51905, 0.0));
        feed(locationAt(46.51915, -1.0));
        EXPECT_EQ(take(), Strings{}) << mode;
    }
    setMode(ZQRLocationTrackingModeFollow);
    take();
    feed(locationAt(46.51905, -1.0));
    feed(locationAt(46.51915, 0.0));
    feed(locationAt(46.51905, 90.0));
    EXPECT_EQ(take(), (Strings{"ExploreRequest lat 46.5190 heading current radius 10-100",
                               "ExploreRequest lat 46.5191 heading 0 radius 10-100",
                               "ExploreRequest lat 46.5190 heading 90 radius 10-100"}));

    // The middle of the map, where the tap hits the venue's ground.
    const platform::Point middle{320.0, 240.0};
    ASSERT_TRUE(mMap.window().sendTouch(platform::Window::TouchPhase::eBegan, middle));
    ASSERT_TRUE(mMap.window().sendTouch(platform::Window::TouchPhase::eEnded, middle));
    mMap.advance(0.5);
    EXPECT_EQ(mMap.view().getLocationTrackingMode(), ZQRLocationTrackingModeNone);
    const Strings afterTap = take();
    EXPECT_NE(std::find(afterTap.begin(), afterTap.end(), "LocationTrackingModeState 0"), afterTap.end());
    feed(locationAt(46.51915, 90.0));
    EXPECT_EQ(take(), Strings{});
}

// The tracker button: disabled, with the disabled picture, until a location comes; then each state shows the
// picture of its mode and moves the index to the mode's entry (a mode outside the list keeps the index); a
// tap asks for the entry after the index, wrapping round; a new list starts at index 0; a location-less
// update disables it again, and a disabled button asks for nothing.
TEST_F(TrackingModes, TheTrackerButtonShowsTheModeAndTapsCycleThroughTheList)
{
    const auto choreographer = mMap.component<ZQRUiChoreographer>();
    ASSERT_NE(choreographer, nullptr);
    const auto view =
        std::dynamic_pointer_cast<ZQRLocationTrackerView>(choreographer->getComponent("locationTrackerView"));
    const auto resources = mMap.component<ZQRResourceManager>();
    const auto theme = mMap.component<ZQRThemeLoader>();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(resources, nullptr);
    ASSERT_NE(theme, nullptr);
    platform::Button& button = *view->getMTrackerButton();
    ASSERT_NE(button.getWindow(), nullptr) << "the tracker button is not on screen";

    // The picture of each look, recoloured as the button's table says.
    const auto picture = [&](const std::string& name) {
        const bool disabled = name == "icon_location_tracker_disabled";
        const bool accented =
            name == "icon_location_tracker_enabled_custom" || name == "icon_location_tracker_enabled_follow";
        std::shared_ptr<const platform::Image> image;
        resources->getImage(name, *(accented ? theme->colorAccent() : theme->buttonColorDisabled()),
                            *theme->colorAccentInverse(),
                            *(disabled ? theme->buttonColorDisabled() : theme->textColorSecondary()),
                            [&](const ZQRResourceManager::ImagePtr& delivered) { image = delivered; });
        mMap.advance(0.0);
        return image ? image->mPixels : std::vector<std::uint8_t>{};
    };
    const auto shows = [&](const std::string& name) {
        mMap.advance(0.0);
        const std::vector<std::uint8_t> expected = picture(name);
        return !expected.empty() && button.getCurrentBackgroundImage().mPixels == expected;
    };
    const auto tap = [&] {
        take();
        const platform::Point centre = button.convertPointToView({22.0, 22.0}, nullptr);
        mMap.window().sendTouch(platform::Window::TouchPhase::eBegan, centre);
        mMap.window().sendTouch(platform::Window::TouchPhase::eEnded, centre);
        mMap.advance(0.0);
        Strings requests;
        for (const std::string& line : take())
            if (line.rfind("LocationTrackingModeRequest", 0) == 0)
                requests.push_back(line.substr(line.find(' ') + 1));
        return requests;
    };

    EXPECT_FALSE(view->getMEnabled());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(shows("icon_location_tracker_disabled"));
    EXPECT_EQ(tap(), Strings{});

    feed(locationAt(46.51905, -1.0));
    EXPECT_TRUE(button.isEnabled());
    EXPECT_TRUE(shows("icon_location_tracker_enabled"));
    EXPECT_EQ(view->getMCurrentToggleTrackingModeIndex(), 0u);

    EXPECT_EQ(tap(), Strings{"2"});
    EXPECT_EQ(view->getMCurrentToggleTrackingModeIndex(), 1u);
    EXPECT_TRUE(shows("icon_location_tracker_enabled_follow"));
    EXPECT_EQ(tap(), Strings{"0"});
    EXPECT_EQ(view->getMCurrentToggleTrackingModeIndex(), 0u);
    EXPECT_TRUE(shows("icon_location_tracker_enabled"));

    // The host's custom is not in the list: its picture, the index stays, a tap asks for the entry after it.
    setMode(ZQRLocationTrackingModeCustom);
    EXPECT_TRUE(shows("icon_location_tracker_enabled_custom"));
    EXPECT_EQ(view->getMCurrentToggleTrackingModeIndex(), 0u);
    EXPECT_EQ(tap(), Strings{"2"});

    // A new list starts at index 0 and keeps the picture until the next state.
    mMap.view().setLocationTrackingButtonToggleModes({0, 1, 2});
    mMap.advance(0.0);
    EXPECT_EQ(view->getMCurrentToggleTrackingModeIndex(), 0u);
    EXPECT_TRUE(shows("icon_location_tracker_enabled_follow"));
    setMode(ZQRLocationTrackingModeFollow);
    setMode(ZQRLocationTrackingModeCustom);
    EXPECT_EQ(view->getMCurrentToggleTrackingModeIndex(), 1u);
    setMode(ZQRLocationTrackingModeFollow);
    EXPECT_EQ(view->getMCurrentToggleTrackingModeIndex(), 2u);
    take();
    EXPECT_EQ(tap(), Strings{"0"});

    setMode(7);
    EXPECT_TRUE(shows("icon_location_tracker_no_valid_location"));

    feed(nullptr);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(shows("icon_location_tracker_disabled"));
    EXPECT_EQ(tap(), Strings{});
}
