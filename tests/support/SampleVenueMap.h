#pragma once
// The sample venue loaded through the public map view, in a window, on the run loop's virtual clock, as a
// host does: components found by class, time moved on explicitly so that animations are exact.
#include "application/QxIEngine.h"
#include "framework/ZQRLoadReport.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/views/Window.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/loading/ZQRMapLoader.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class SampleVenueMap
{
public:
    // The map folder of the sample bundle the build generates.
    static std::string samplePath() { return std::filesystem::path(QX_SAMPLE_BUNDLE_DIR).parent_path().string(); }

    explicit SampleVenueMap(platform::Size size = {640.0, 480.0}, std::string mapPath = samplePath())
        : mWindow(platform::Rect{{0.0, 0.0}, size}),
          mView(std::make_shared<ZQRMapView>(platform::Rect{{0.0, 0.0}, size})), mMapPath(std::move(mapPath))
    {
        mWindow.addSubview(mView);
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "State", static_cast<const void*>(mView.get()), [this](const platform::Notification& n) {
                if (const auto report = ZQRLoadReport::fromNotification(n))
                    mState = report->mNewState;
            });
    }
    ~SampleVenueMap()
    {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        mView->unloadMap();
        platform::RunLoop::main().runUntilIdle();
    }
    SampleVenueMap(const SampleVenueMap&) = delete;
    SampleVenueMap& operator=(const SampleVenueMap&) = delete;

    // Loads the map and waits for the map state; false when the map failed or took too long.
    bool load()
    {
        mView->setMapPath(mMapPath);
        mView->loadMap();
        return waitForState(ZQRLoadReport::mscMapState);
    }

    // Runs the loop, moving virtual time on a frame at a time whenever nothing is left to do now, until
    // `done` answers true or `timeout` of real time passes. Virtual time moves only as fast as work that
    // other threads finish (loading) lets it, so time-outs of the layer do not fire early.
    bool waitUntil(const std::function<bool()>& done, std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        platform::RunLoop& loop = platform::RunLoop::main();
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            mWindow.layoutIfNeeded();
            if (loop.runUntilIdle() == 0) {
                loop.runUntil([] { return true; }, std::chrono::milliseconds(2));
                loop.advance(std::chrono::milliseconds(16));
            }
        }
        loop.runUntilIdle();
        return true;
    }
    bool waitForState(int64_t state)
    {
        return waitUntil([&] { return mState == state || mState == ZQRLoadReport::mscErrorState; }) &&
               mState == state;
    }
    // Moves virtual time on by `seconds`, running every timer, frame and animation due on the way.
    void advance(double seconds)
    {
        mWindow.layoutIfNeeded();
        platform::RunLoop::main().runUntilIdle();
        platform::RunLoop::main().advance(std::chrono::duration_cast<platform::RunLoop::Clock::duration>(
            std::chrono::duration<double>(seconds)));
        platform::RunLoop::main().runUntilIdle();
    }

    ZQRMapView& view() { return *mView; }
    const std::shared_ptr<ZQRMapView>& viewPtr() { return mView; }
    platform::Window& window() { return mWindow; }
    int64_t state() const { return mState; }

    // The first component of the class in the running state machine; null when none runs.
    template <class T> std::shared_ptr<T> component() const
    {
        if (!mView->getMStateMachine())
            return nullptr;
        for (const auto& [id, component] : mView->getMStateMachine()->getComponents())
            if (auto found = std::dynamic_pointer_cast<T>(component))
                return found;
        return nullptr;
    }
    QxEngine::QxIEngine* engine() const
    {
        const auto loader = component<ZQRMapLoader>();
        return loader ? loader->getEngine() : nullptr;
    }

private:
    platform::VirtualClock mClock;
    platform::Window mWindow;
    std::shared_ptr<ZQRMapView> mView;
    std::string mMapPath;
    int64_t mState = -1;
};
