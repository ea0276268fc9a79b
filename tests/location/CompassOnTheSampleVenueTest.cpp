// The compass on the sample venue (whose parameters enable it), loaded through the public map view on the
// virtual clock: the button as the choreographer shows it, switched by its own tap and by a tap on the map,
// the camera turned by the headings, and the icon following the camera's bearing, down to the picture.
#include "support/ImageCompare.h"
#include "support/SampleVenueMap.h"
#include "support/TestFiles.h"

#include "camera/ZQRCameraContext.h"
#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "platform/controls/Button.h"
#include "platform/drawing/Snapshot.h"
#include "platform/sensors/HeadingSource.h"
#include "sdk/compass/ZQRCompassDataSource.h"
#include "sdk/compass/ZQRCompassView.h"
#include "sdk/framework/ZQRComponent.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/views/ZQRUiChoreographer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

using platform::HeadingSource;

class CompassOnSample : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        HeadingSource::setHeadingAvailable(true);
        HeadingSource::setAuthorizationStatus(HeadingSource::eAuthorizedWhenInUse);
        msMap = new SampleVenueMap();
        msLoaded = msMap->load();
    }
    static void TearDownTestSuite()
    {
        delete msMap;
        msMap = nullptr;
        HeadingSource::setAuthorizationStatus(HeadingSource::eNotDetermined);
        platform::RunLoop::main().runUntilIdle();
    }

    void SetUp() override
    {
        ASSERT_TRUE(msLoaded) << "the sample venue did not load";
        msMap->advance(1.0);
        mSource = msMap->component<ZQRCompassDataSource>();
        ASSERT_NE(mSource, nullptr);
        const auto choreographer = msMap->component<ZQRUiChoreographer>();
        ASSERT_NE(choreographer, nullptr);
        mCompass = std::dynamic_pointer_cast<ZQRCompassView>(choreographer->getComponent("compassView"));
        ASSERT_NE(mCompass, nullptr);
        ASSERT_NE(mCompass->getView()->getSuperview(), nullptr) << "the compass is not shown";
        // The tracker button shares the corner, above the compass.
        if (const auto tracker =
                std::dynamic_pointer_cast<ZQRViewInterface>(choreographer->getComponent("locationTrackerView")))
            tracker->getView()->setHidden(true);
    }

    // A finger down and up at the middle of the view.
    static void tapAt(const platform::View& view)
    {
        const platform::Rect frame = view.convertRectToView(view.getBounds(), &msMap->window());
        const platform::Point centre{frame.origin.x + frame.size.width / 2,
                                     frame.origin.y + frame.size.height / 2};
        msMap->window().sendTouch(platform::Window::TouchPhase::eBegan, centre);
        msMap->window().sendTouch(platform::Window::TouchPhase::eEnded, centre);
        msMap->advance(0.1);
    }
    static double turnOf(const platform::View& view)
    {
        return std::atan2(view.getTransform().b, view.getTransform().a) * 180.0 / M_PI;
    }
    // The difference of two angles in degrees, -180 to 180.
    static double angleBetween(double a, double b) { return std::remainder(a - b, 360.0); }
    static void feedHeading(double degrees)
    {
        platform::Heading heading;
        heading.mHeadingAccuracy = 5.0;
        heading.mTrueHeading = degrees;
        heading.mMagneticHeading = degrees;
        HeadingSource::deliverHeading(heading);
    }

    static SampleVenueMap* msMap;
    static bool msLoaded;
    std::shared_ptr<ZQRCompassDataSource> mSource;
    std::shared_ptr<ZQRCompassView> mCompass;
};

SampleVenueMap* CompassOnSample::msMap = nullptr;
bool CompassOnSample::msLoaded = false;

// A raised circle of the theme's light primary colour with the icon; its own tap switches the compass on and
// the icon takes the accent colour; a tap on the map switches it off again and the icon turns grey.
TEST_F(CompassOnSample, TheButtonSwitchesTheCompassOnAndATapOnTheMapSwitchesItOff)
{
    const platform::View& container = *mCompass->getView();
    const platform::Button& button = *mCompass->getMCompassButton();
    const auto theme = std::dynamic_pointer_cast<ZQRThemeLoader>(mCompass->getTopLevelComponent("themeLoader"));
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(container.getBackgroundColor(), theme->colorPrimaryLight().value());
    EXPECT_DOUBLE_EQ(container.getAlpha(), 0.95);
    EXPECT_DOUBLE_EQ(container.getCornerRadius(), 22.0);
    EXPECT_EQ(container.getFrame().size, (platform::Size{44.0, 44.0}));
    EXPECT_EQ(button.getFrame(), container.getBounds());
    const platform::Image off = button.getCurrentBackgroundImage();
    ASSERT_FALSE(off.isEmpty());
    EXPECT_FALSE(mSource->getMIsEnabled());

    tapAt(button);
    EXPECT_TRUE(mSource->getMIsEnabled());
    EXPECT_TRUE(mCompass->getMIsCompassEnabled());
    const platform::Image on = button.getCurrentBackgroundImage();
    ASSERT_EQ(on.mWidth, off.mWidth);
    EXPECT_NE(on.mPixels, off.mPixels) << "the icon keeps the colour of the compass switched off";

    // The sky above the venue: no place, no control.
    msMap->window().sendTouch(platform::Window::TouchPhase::eBegan, {320.0, 100.0});
    msMap->window().sendTouch(platform::Window::TouchPhase::eEnded, {320.0, 100.0});
    msMap->advance(0.1);
    EXPECT_EQ(msMap->state(), ZQRLoadReport::mscMapState);
    EXPECT_FALSE(mSource->getMIsEnabled());
    EXPECT_FALSE(mCompass->getMIsCompassEnabled());
    EXPECT_EQ(button.getCurrentBackgroundImage().mPixels, off.mPixels);
}

// With the compass on, a heading turns the camera (the compass parameters are enabled) and the icon with it;
// a camera moved by the host turns the icon to the new bearing. The picture is of the compass's corner
// with the camera turned to 120 degrees: the icon's north points down and to the left.
TEST_F(CompassOnSample, TheIconFollowsTheHeadingAndTheCameraBearing)
{
    const platform::Button& button = *mCompass->getMCompassButton();
    tapAt(button);
    ASSERT_TRUE(mSource->getMIsEnabled());

    feedHeading(60.0);
    msMap->advance(1.0);
    std::shared_ptr<ZQRCameraContext> context = msMap->view().getCameraContext();
    ASSERT_NE(context, nullptr);
    EXPECT_NEAR(angleBetween(context->getBearing(), 60.0), 0.0, 0.5);
    EXPECT_NEAR(angleBetween(turnOf(button), -context->getBearing()), 0.0, 0.01);

    msMap->view().updateCamera(ZQRCameraUpdate::cameraUpdateWithBuilderBlock([](ZQRCameraUpdateBuilder& builder) {
        builder.setHeading(ZQRCameraHeading::cameraHeadingWithHeading(120.0f));
    }));
    msMap->advance(1.0);
    context = msMap->view().getCameraContext();
    ASSERT_NE(context, nullptr);
    EXPECT_NEAR(angleBetween(context->getBearing(), 120.0), 0.0, 0.5);
    EXPECT_NEAR(angleBetween(turnOf(button), -context->getBearing()), 0.0, 0.01);

    // The corner of the window around the compass, its shadow included.
    const platform::Image window = platform::Snapshot::capture(msMap->window());
    const platform::Rect frame =
        mCompass->getView()->convertRectToView(mCompass->getView()->getBounds(), &msMap->window());
    const int margin = 4;
    const int left = std::max(0, int(std::floor(frame.origin.x * window.mScale)) - margin);
    const int top = std::max(0, int(std::floor(frame.origin.y * window.mScale)) - margin);
    const int right =
        std::min(window.mWidth, int(std::ceil((frame.origin.x + frame.size.width) * window.mScale)) + margin);
    const int bottom =
        std::min(window.mHeight, int(std::ceil((frame.origin.y + frame.size.height) * window.mScale)) + margin);
    platform::Image corner(right - left, bottom - top, window.mScale);
    for (int y = top; y < bottom; ++y)
        std::copy_n(window.pixel(left, y), 4 * (right - left), corner.pixel(0, y - top));
    platform::Image expected;
    platform::readPng(testDataPath("location/compass-turned.png"), expected);
    // The map shows through the circle's edge, drawn by the driver: a few pixels may differ.
    EXPECT_TRUE(matchesPicture(corner, expected, 12, 0.02, "compass-turned"));

    // Off again for the other tests.
    tapAt(button);
    EXPECT_FALSE(mSource->getMIsEnabled());
}
