// The viewer's listener registrations and its redraw requests, whose notification is held during an update
// and told once at its end.
#include "support/TestEngine.h"

#include "application/QxViewer.h"
#include "application/QxViewerNotifications.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using QxEngine::QxViewer;
using QxEngine::QxViewerNotifications;

TEST(ViewerNotifications, AListenerIsRegisteredOncePerCodeOfTheViewer)
{
    QxViewer viewer;
    QxViewerNotifications notifications(viewer);
    RecordingListener listener;
    RecordingListener other;
    struct Case
    {
        const char* what;
        unsigned code;
        QxEngine::QxIViewerListener* listener;
        bool expected;
    };
    const Case cases[] = {
        {"the last code", QxViewer::eRedrawRequested, &listener, true},
        {"the same pair again", QxViewer::eRedrawRequested, &listener, false},
        {"another listener", QxViewer::eRedrawRequested, &other, true},
        {"another code", QxViewer::eUpdateBegin, &listener, true},
        {"beyond the codes", QxViewer::eNotificationCount, &listener, false},
        {"no listener", QxViewer::eUpdateEnd, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(notifications.add(c.code, c.listener), c.expected) << c.what;

    // Told in registration order, once each, with the viewer as sender; out-of-range codes tell nobody.
    std::vector<std::string> heard;
    listener.mOnNotify = [&](unsigned, QxEngine::QxSceneHost* sender) {
        heard.push_back("listener");
        EXPECT_EQ(sender, &viewer);
    };
    other.mOnNotify = [&](unsigned, QxEngine::QxSceneHost*) { heard.push_back("other"); };
    notifications.notify(QxViewer::eRedrawRequested);
    notifications.notify(QxViewer::eNotificationCount);
    EXPECT_EQ(heard, (std::vector<std::string>{"listener", "other"}));

    notifications.remove(QxViewer::eRedrawRequested, &listener);
    notifications.remove(QxViewer::eRedrawRequested, &listener);
    notifications.notify(QxViewer::eRedrawRequested);
    EXPECT_EQ(heard, (std::vector<std::string>{"listener", "other", "other"}));
    EXPECT_EQ(notifications.add(QxViewer::eRedrawRequested, &listener), true);
}

// Each case is a run of steps: h holds the notifications, x releases them, r asks for a redraw with
// notification, q without, d draws (takes the request back). After each step the listener has heard the
// given number of redraw notifications.
TEST(ViewerNotifications, ARedrawRequestedWhileHeldIsToldOnceAtTheReleaseIfAFrameIsStillWanted)
{
    struct Case
    {
        const char* what;
        std::string steps;
        std::vector<unsigned> heard;
    };
    const Case cases[] = {
        {"not held: told at once", "r", {1}},
        {"a request without notification", "q", {0}},
        {"held until the release", "hrx", {0, 0, 1}},
        {"several requests, one notification", "hrrrx", {0, 0, 0, 0, 1}},
        {"nothing asked for", "hx", {0, 0}},
        {"only a request without notification", "hqx", {0, 0, 0}},
        {"drawn before the release", "hrdx", {0, 0, 0, 0}},
        {"drawn, then a later release finds a frame asked for", "hrdxhqx", {0, 0, 0, 0, 0, 0, 1}},
        {"drawn, and the later release finds none either", "hrdxhx", {0, 0, 0, 0, 0, 0}},
        {"told at the release, then at once again", "hrxr", {0, 0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxViewer viewer;
        QxViewerNotifications notifications(viewer);
        RecordingListener listener;
        ASSERT_TRUE(notifications.add(QxViewer::eRedrawRequested, &listener));
        std::vector<unsigned> heard;
        for (char step : c.steps) {
            switch (step) {
            case 'h':
                notifications.holdRedrawNotifications();
                break;
            case 'x':
                notifications.releaseRedrawNotifications();
                break;
            case 'r':
                notifications.requestRedraw(true);
                break;
            case 'q':
                notifications.requestRedraw(false);
                break;
            case 'd':
                notifications.takeRedrawRequest();
                break;
            }
            heard.push_back(unsigned(listener.mCodes.size()));
        }
        EXPECT_EQ(heard, c.heard);
    }
}
