#pragma once

// The frame benchmarks' explored floor: one floor of the generated venue of 20 buildings of 15 floors, as a
// host sees it through the public map view, on either back end. The floor shown is the first building's
// ground floor, explored through the map interface; which floors and buildings the engine then draws is the
// layer and building managers' choice (visibleLayers tells).

#include "FrameBenchScenes.h"

#include "application/QxIEngine.h"
#include "camera/ZQRSceneUpdate.h"
#include "framework/ZQRLoadReport.h"
#include "framework/ZQRMapListener.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/DisplayLink.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/views/Window.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxLayerManager.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoader.h"
#include "view/QxEAGLView.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace framebench {

constexpr const char* scBuilding = "b01";
constexpr const char* scFloor = "b01-L00";
// Wall-clock bound of loading and of settling after the explore, seconds.
constexpr int scLoadSeconds = 300;

// The generated venue loaded through a map view in a window of the benchmark's size, then explored.
struct MapViewScene
{
    platform::Window mWindow{platform::Rect{{0.0, 0.0}, {double(scWidth), double(scHeight)}}};
    std::shared_ptr<ZQRMapView> mView;
    int64_t mState = -1;
    std::string mError;
    std::shared_ptr<ZQRMapListener> mMapListener = std::make_shared<ZQRMapListener>();
    int mScenes = 0;
    int64_t mLastViewMode = -1;
    // Runs after each frame when set (a wait for the frame to complete).
    std::function<void()> mFinish;

    explicit MapViewScene(QxEAGLView::RendererChoice renderer = QxEAGLView::eRendererOpenGLES2)
    {
        // The map view's engine view takes the back end chosen when it is made.
        QxEAGLView::setRendererChoice(renderer);
        mView = std::make_shared<ZQRMapView>(platform::Rect{{0.0, 0.0}, {double(scWidth), double(scHeight)}});
        mWindow.addSubview(mView);
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "State", static_cast<const void*>(mView.get()), [this](const platform::Notification& n) {
                if (const auto report = ZQRLoadReport::fromNotification(n))
                    mState = report->mNewState;
            });
        mMapListener->mMapSceneDidUpdate = [this](ZQRMapView&, const ZQRSceneContext&, int64_t viewMode) {
            ++mScenes;
            mLastViewMode = viewMode;
        };
        mView->setMapListener(mMapListener);
        mView->setMapPath(std::filesystem::path(QX_GENERATED_BUNDLE_DIR).parent_path().string());
        mView->loadMap();
        platform::RunLoop& loop = platform::RunLoop::main();
        loop.runUntil(
            [this] {
                mWindow.layoutIfNeeded();
                return mState == ZQRLoadReport::mscMapState || mState == ZQRLoadReport::mscErrorState;
            },
            std::chrono::seconds(scLoadSeconds));
        if (mState != ZQRLoadReport::mscMapState || !engineView()) {
            mError =
                "the generated venue did not load through the map view (state " + std::to_string(mState) + ")";
            return;
        }
        // Explore requests wait for the first view, which waits until the map has drawn and then rested a
        // moment (frames forced one after the other would keep it from resting): the loop runs on its own
        // until the first view is there, and again until the floor's.
        if (!waitForScenes(1)) {
            mError = "the generated venue's first view was not shown";
            return;
        }
        mView->updateScene(ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode::eFloor, scFloor));
        if (!waitForScenes(2) || mLastViewMode != 1) {
            mError = std::string("floor ") + scFloor + " was not explored";
            return;
        }
        settle();
    }
    ~MapViewScene()
    {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        mView->unloadMap();
        platform::RunLoop::main().runUntilIdle();
        QxEAGLView::setRendererChoice(QxEAGLView::eRendererOpenGLES2);
    }
    MapViewScene(const MapViewScene&) = delete;
    MapViewScene& operator=(const MapViewScene&) = delete;

    std::shared_ptr<ZQRMapLoader> loader() const
    {
        if (!mView->getMStateMachine())
            return nullptr;
        for (const auto& [id, component] : mView->getMStateMachine()->getComponents())
            if (auto found = std::dynamic_pointer_cast<ZQRMapLoader>(component))
                return found;
        return nullptr;
    }
    ZQREAGLView* engineView() const
    {
        const auto found = loader();
        return found && found->getEngine() ? found->getMQxEAGLView().get() : nullptr;
    }
    QxEngine::QxViewer* viewer() const { return engineView()->getEngineContext()->getViewer(); }

    // One frame as the host's main loop runs it, then `mFinish`.
    void frame()
    {
        ZQREAGLView* view = engineView();
        view->requestRendering();
        view->getDisplayLink()->tick();
        platform::RunLoop::main().runUntilIdle();
        if (mFinish)
            mFinish();
    }
    bool isLoading() const
    {
        int pendingTasks = 0, queuedRequests = 0, loadedRequests = 0, busyThreads = 0;
        return !loader()->getEngine()->isLoaded(pendingTasks, queuedRequests, loadedRequests, busyThreads);
    }
    bool waitForScenes(int scenes)
    {
        return platform::RunLoop::main().runUntil(
            [&] {
                mWindow.layoutIfNeeded();
                return mScenes >= scenes;
            },
            std::chrono::seconds(scLoadSeconds));
    }
    // The loop's own frames until the explore's camera move and floor fades have ended (the display link
    // rests) and nothing is left to load, within the bound.
    void settle()
    {
        platform::RunLoop& loop = platform::RunLoop::main();
        platform::DisplayLink* link = engineView()->getDisplayLink();
        const platform::RunLoop::TimerId poll = loop.addTimer(std::chrono::milliseconds(100), [] {});
        engineView()->requestRendering();
        loop.runUntil(
            [&] {
                mWindow.layoutIfNeeded();
                return link->isPaused() && !isLoading();
            },
            std::chrono::seconds(scLoadSeconds));
        loop.removeTimer(poll);
    }
    size_t visibleLayers() const
    {
        size_t visible = 0;
        for (const auto& layer : loader()->getEngine()->getLayerManager()->getLayers())
            visible += layer && layer->isVisible() ? 1 : 0;
        return visible;
    }
    // The render queue's triangles in world space.
    std::vector<Vertex> triangles() const { return renderQueueTriangles(*viewer()); }
};

} // namespace framebench
