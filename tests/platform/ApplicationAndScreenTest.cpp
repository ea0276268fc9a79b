/*
 * Checks two pieces of process-wide state: whether the shared application is active, with the
 * notifications its changes send, and the main screen scale, from which the font resolution is
 * derived. Both tests put the state back to active and to scale 1 at their end, since later tests
 * in the same process would see it.
 */
#include "platform/runtime/Application.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/views/Screen.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using platform::Application;
using platform::NotificationCenter;
using platform::Screen;

TEST(ApplicationActivity, EachChangeIsAnnouncedOnceWithTheSharedApplicationAsSender)
{
    Application& application = Application::sharedApplication();
    ASSERT_TRUE(application.isActive());
    std::vector<std::string> heard;
    // Only the address of `owner` is used, as the key under which both observers are removed
    // together.
    int owner = 0;
    for (const char* name :
         {Application::mscDidBecomeActiveNotification, Application::mscWillResignActiveNotification}) {
        NotificationCenter::defaultCenter().addObserver(
            &owner, name, &application, [&](const platform::Notification& notification) {
                // Noting the state at delivery shows on which side of the change a notification is
                // sent.
                heard.push_back(notification.mName +
                                (application.isActive() ? " while active" : " while inactive"));
            });
    }

    application.setActive(true); // already active: nothing
    application.setActive(false);
    application.setActive(false);
    application.setActive(true);
    application.setActive(false);
    application.setActive(true);
    // The observers refer to local variables, so they must be gone before the test returns.
    NotificationCenter::defaultCenter().removeObserver(&owner);

    const std::string resign = std::string(Application::mscWillResignActiveNotification) + " while active";
    const std::string become = std::string(Application::mscDidBecomeActiveNotification) + " while active";
    // Six calls make four changes, as the first and third repeat the current state. Both names
    // come with "while active" because resigning is announced before the flag drops and becoming
    // active after it rises.
    EXPECT_EQ(heard, (std::vector<std::string>{resign, become, resign, become}));
    EXPECT_TRUE(application.isActive());
}

TEST(ScreenFontDPI, IsOneHundredSixtyPerWholePixelPerPoint)
{
    struct Case
    {
        double mScale;
        unsigned mDPI;
    };
    // The scale is cut to whole pixels and multiplied by 160: 2.6 counts as 2 and gives 320. A
    // scale of 0.5 would be cut to 0, so at least 1 is used.
    const std::vector<Case> cases = {
        {1.0, 160},
        {2.0, 320},
        {2.6, 320},
        {3.0, 480},
        // Below one pixel per point: still a usable resolution.
        {0.5, 160},
        // Far beyond any screen: the answer saturates instead of wrapping.
        {1e12, std::numeric_limits<unsigned>::max()},
    };
    for (const Case& c : cases) {
        Screen::setMainScale(c.mScale);
        EXPECT_EQ(Screen::getFontDPI(), c.mDPI) << c.mScale;
    }
    // Ignored scales leave the last one.
    Screen::setMainScale(2.0);
    // Zero and negative scales are dropped, so the 2.0 set before still gives 320.
    Screen::setMainScale(0.0);
    Screen::setMainScale(-3.0);
    EXPECT_EQ(Screen::getFontDPI(), 320u);
    Screen::setMainScale(1.0);
}
