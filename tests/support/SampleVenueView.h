#pragma once

#include "application/QxIEngine.h"
#include "map/QxIDatabase.h"
#include "map/QxMapData.h"
#include "platform/runtime/DisplayLink.h"
#include "platform/runtime/RunLoop.h"
#include "view/QxEAGLView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// Asks the view for a frame and runs the main run loop until the display link has drawn and paused with
// nothing left to load.
inline ::testing::AssertionResult drawUntilSettled(QxEAGLView& view, QxEngine::QxIEngine& engine)
{
    platform::DisplayLink* link = view.getDisplayLink();
    int pendingTasks = 0, queuedRequests = 0, loadedRequests = 0, busyThreads = 0;
    view.requestRendering();
    platform::RunLoop& loop = platform::RunLoop::main();
    const platform::RunLoop::TimerId poll = loop.addTimer(std::chrono::milliseconds(100), [] {});
    const bool loaded = loop.runUntil(
        [&] {
            return link->getTickCount() > 0 && link->isPaused() &&
                   engine.isLoaded(pendingTasks, queuedRequests, loadedRequests, busyThreads);
        },
        std::chrono::seconds(120));
    loop.removeTimer(poll);
    if (!loaded)
        return ::testing::AssertionFailure() << "the venue did not load";
    return ::testing::AssertionSuccess();
}

// Loads the sample venue into the view's engine and runs frames until it is drawn.
inline ::testing::AssertionResult loadSample(QxEAGLView& view, QxEngine::QxIEngine& engine)
{
    const std::string config = std::string(QX_SAMPLE_BUNDLE_DIR) + "/qx_config.xml";
    if (!engine.getDatabase()->loadConfiguration(config, 0, "") || !engine.getDatabase()->selectDataset(0u))
        return ::testing::AssertionFailure() << "cannot load " << config;
    return drawUntilSettled(view, engine);
}

// The place ID of the sample's place of that name, empty when there is none.
inline std::string placeNamed(const QxMapData& data, const std::string& name)
{
    for (const auto& [placeID, poi] : data.mPois)
        if (poi.mName == name)
            return placeID;
    return {};
}
