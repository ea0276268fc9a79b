#include "QxMapRenderer.h"

#include "QxEngineViews.h"
#include "QxLoadFailureSummary.h"
#include "QxRouteCommand.h"
#include "QxRunWatchdog.h"
#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "framework/ZQRLoadReport.h"
#include "framework/ZQRMapListener.h"
#include "framework/ZQRMapView.h"
#include "map/QxIDatabase.h"
#include "platform/drawing/GLESContext.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/Snapshot.h"
#include "platform/runtime/DisplayLink.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "scene/QxICamera.h"
#include "view/QxEAGLView.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>

namespace {

std::string sizeText(const QxRenderArguments& options)
{
    return std::to_string(options.mWidth) + " x " + std::to_string(options.mHeight) + " pixels";
}

// The run's own checks report a timeout with more detail than the watchdog can: they get this long to.
constexpr std::chrono::seconds scWatchdogGrace(1);

} // namespace

QxMapRenderer::QxMapRenderer(const QxRenderArguments& options)
    : mOptions(options), mStarted(std::chrono::steady_clock::now())
{}

QxMapRenderer::~QxMapRenderer()
{
    // The route's objects, then the map view's components, while the engine they belong to lives.
    mRoute.clear();
    mEngineView = nullptr;
    if (mMapView) {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        mMapView->unloadMap();
        platform::RunLoop::main().runUntilIdle();
    }
    mMapView.reset();
    mWindow.reset();
}

QxMapRenderer::ExitCode QxMapRenderer::run(std::ostream& out, std::ostream& err)
{
    const auto limit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(mOptions.mTimeout)) +
                       scWatchdogGrace - (std::chrono::steady_clock::now() - mStarted);
    mWatchdog = std::make_unique<QxRunWatchdog>(limit, "qxmap render: the map did not finish loading within " +
                                                           timeoutText() + " (still starting)");
    std::string error;
    const bool done = load(error) && drawRoute(error) && writePicture(error);
    mWatchdog->disarm();
    if (!done) {
        err << "qxmap render: " << error << std::endl;
        return eFailure;
    }
    out << "qxmap render: wrote " << mOptions.mOut << " (" << sizeText(mOptions) << ")" << std::endl;
    return eSuccess;
}

void QxMapRenderer::startStep(const std::string& message)
{
    if (mWatchdog)
        mWatchdog->setMessage("qxmap render: " + message);
}

std::chrono::steady_clock::duration QxMapRenderer::timeLeft() const
{
    const auto left = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double>(mOptions.mTimeout)) -
                      (std::chrono::steady_clock::now() - mStarted);
    return std::max(left, std::chrono::steady_clock::duration::zero());
}

std::string QxMapRenderer::timeoutText() const
{
    std::ostringstream text;
    text << mOptions.mTimeout << " s";
    return text.str();
}

bool QxMapRenderer::load(std::string& error)
{
    const auto fail = [&error](const std::string& message) {
        error = message;
        return false;
    };
    const std::filesystem::path config = std::filesystem::path(mOptions.mBundle) / "qx_config.xml";
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(config, ignored))
        return fail("no map bundle in '" + mOptions.mBundle + "': it has no qx_config.xml");

    const bool vulkan = mOptions.mRenderer == QxRenderArguments::eRendererVulkan;
    std::string why;
    if (vulkan && !QxEAGLView::isVulkanAvailable())
        return fail("no Vulkan device to draw with");
    if (!vulkan && !platform::GLESContext::isAvailable(&why))
        return fail("no OpenGL ES device to draw with: " + why);
    if (!mOptions.mEngineOnly)
        return loadThroughMapView(error);
    // The renderer choice is read when a view is made; other views of the process keep theirs.
    const QxEAGLView::RendererChoice choice = QxEAGLView::getRendererChoice();
    const bool offscreen = QxEAGLView::getVulkanOffscreen();
    QxEAGLView::setRendererChoice(vulkan ? QxEAGLView::eRendererVulkan : QxEAGLView::eRendererOpenGLES2);
    // The picture is read back, which a window's images do not allow: offscreen even where a display exists.
    QxEAGLView::setVulkanOffscreen(true);
    mView =
        std::make_unique<QxEAGLView>(platform::Rect{{0, 0}, {double(mOptions.mWidth), double(mOptions.mHeight)}});
    QxEAGLView::setRendererChoice(choice);
    QxEAGLView::setVulkanOffscreen(offscreen);
    QxEAGLView& view = *mView;
    mEngineView = mView.get();
    if (!vulkan && !view.getContext())
        return fail("no OpenGL ES context could be made");
    view.startAnimation();
    if (!view.getApplication())
        return fail("the engine could not be started");

    QxEngine::QxIEngine* engine = view.getApplication()->getEngine();
    QxEngine::QxIDatabase* database = engine->getDatabase();
    // The engine's own field of view grows with the window (52 degrees over 400 pixels): a larger window
    // would show the start camera's venue small amid its surroundings. The window's width spans the
    // reference angle instead, the cone a bundle's start camera holds its venue in, at any size.
    engine->getLayoutManager()->setFieldOfView(mscEngineOnlyFieldOfView);
    const auto lastError = [engine] {
        const int code = engine->getLastError();
        return engine->getErrorString(code) + " (error " + std::to_string(code) + ")";
    };
    const std::string loading = "the map did not finish loading within " + timeoutText();
    startStep(loading + " (still reading " + config.string() + ")");
    if (!database->loadConfiguration(config.string(), 0, ""))
        return fail(config.string() + ": " + lastError());
    startStep(loading + " (still opening the layers of its first dataset)");
    if (!database->selectDataset(0u)) {
        const std::string missing = QxLoadFailureSummary::describe(*engine);
        return fail(config.string() + ": the first dataset does not load: " + lastError() +
                    (missing.empty() ? "" : " (" + missing + ")"));
    }
    startStep(loading + " (still waiting for its layers)");

    return settle(error);
}

bool QxMapRenderer::loadThroughMapView(std::string& error)
{
    const auto fail = [&error](const std::string& message) {
        error = message;
        return false;
    };
    const bool vulkan = mOptions.mRenderer == QxRenderArguments::eRendererVulkan;
    // The map view makes its engine view with it, reading the class-wide choice then; the picture is read
    // back, which a window's images do not allow.
    const QxEAGLView::RendererChoice choice = QxEAGLView::getRendererChoice();
    const bool offscreen = QxEAGLView::getVulkanOffscreen();
    QxEAGLView::setRendererChoice(vulkan ? QxEAGLView::eRendererVulkan : QxEAGLView::eRendererOpenGLES2);
    QxEAGLView::setVulkanOffscreen(true);
    // A point is a pixel.
    platform::Screen::setMainScale(1.0);
    const platform::Rect frame{{0.0, 0.0}, {double(mOptions.mWidth), double(mOptions.mHeight)}};
    mWindow = std::make_unique<platform::Window>(frame);
    mMapView = std::make_shared<ZQRMapView>(frame);
    QxEAGLView::setRendererChoice(choice);
    QxEAGLView::setVulkanOffscreen(offscreen);
    mWindow->addSubview(mMapView);

    std::optional<int64_t> settled;
    std::string lastError;
    for (const char* name : {"State", "Error"})
        platform::NotificationCenter::defaultCenter().addObserver(
            this, name, static_cast<const void*>(mMapView.get()), [&](const platform::Notification& notification) {
                const std::optional<ZQRLoadReport> report = ZQRLoadReport::fromNotification(notification);
                if (!report || settled)
                    return;
                if (report->mEvent == "Error")
                    lastError = report->mErrorText;
                else if (report->mNewState == ZQRLoadReport::mscMapState ||
                         report->mNewState == ZQRLoadReport::mscErrorState)
                    settled = report->mNewState;
            });
    // The map state comes before the first view: that waits until the map has drawn and rested, and only
    // then are the floors shown and the camera put in front of them. A picture taken in between is sky.
    // Shared with the listener, which the map view may still call after this function has returned (a load
    // that timed out goes on until the renderer unloads it).
    const auto explored = std::make_shared<bool>(false);
    const auto mapListener = std::make_shared<ZQRMapListener>();
    mapListener->mMapSceneDidUpdate = [explored](ZQRMapView&, const ZQRSceneContext&, int64_t) {
        *explored = true;
    };
    mMapView->setMapListener(mapListener);
    std::error_code failed;
    const std::filesystem::path bundle = std::filesystem::absolute(mOptions.mBundle, failed);
    mMapView->setMapPath(failed ? mOptions.mBundle : bundle.lexically_normal().string());
    startStep("the map did not finish loading within " + timeoutText() + " (still loading through the map view)");
    mMapView->loadMap();
    platform::RunLoop::main().runUntil(
        [&] {
            mWindow->layoutIfNeeded();
            return settled.has_value();
        },
        timeLeft());
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    if (!settled)
        return fail("the map did not finish loading within " + timeoutText() + " (the map view is still loading)");
    if (*settled == ZQRLoadReport::mscErrorState)
        return fail("the map view could not load the map: " +
                    (lastError.empty() ? std::string("it ended in the error state") : lastError));
    startStep("the map did not finish loading within " + timeoutText() + " (still waiting for its first view)");
    const bool firstView = platform::RunLoop::main().runUntil(
        [&] {
            mWindow->layoutIfNeeded();
            return *explored;
        },
        timeLeft());
    mMapView->setMapListener(nullptr);
    if (!firstView)
        return fail("the map did not finish loading within " + timeoutText() + " (the first view was not shown)");
    // What the explore set going (the floors shown, the camera moved) is posted to the loop: it is under way
    // before the engine is asked whether it rests.
    platform::RunLoop::main().runUntilIdle();
    mWindow->layoutIfNeeded();
    mEngineView = QxEngineViews::find(*mWindow);
    if (!mEngineView || !mEngineView->getApplication())
        return fail("the map view shows no engine view");
    // The engine view was drawing at 1 x 1 until the map state put it on screen: its surface of the window's
    // size comes with its next frame.
    mEngineView->requestRendering();
    platform::RunLoop::main().runUntil(
        [&] {
            mWindow->layoutIfNeeded();
            return mEngineView->hasVulkanLayer() || mEngineView->hasSurface();
        },
        timeLeft());
    startStep("the map did not finish loading within " + timeoutText() + " (still waiting for its layers)");
    return settle(error);
}

bool QxMapRenderer::settle(std::string& error)
{
    const auto fail = [&error](const std::string& message) {
        error = message;
        return false;
    };
    QxEAGLView& view = *mEngineView;
    QxEngine::QxIEngine* engine = view.getApplication()->getEngine();
    // Loaded once a frame has asked for no further one and nothing is left to load: a frame that completes
    // a load asks for the next, whose update may start loads of what has come into view.
    platform::DisplayLink* link = view.getDisplayLink();
    int pendingTasks = 0, queuedRequests = 0, loadedRequests = 0, busyThreads = 0;
    bool noSurface = false;
    const auto loaded = [&] {
        if (link->getTickCount() == 0)
            return false;
        // Frames without a surface draw nothing and complete no load. A Vulkan view draws into its renderer's
        // own target.
        noSurface = !view.hasVulkanLayer() && !view.hasSurface();
        return noSurface ||
               (link->isPaused() && engine->isLoaded(pendingTasks, queuedRequests, loadedRequests, busyThreads));
    };
    view.requestRendering();
    // The loop asks after each of its turns. A load that ends without asking for a frame (a request
    // cancelled on its load thread) wakes nothing: a slow timer keeps the question coming.
    platform::RunLoop& loop = platform::RunLoop::main();
    const platform::RunLoop::TimerId poll = loop.addTimer(std::chrono::milliseconds(100), [] {});
    const bool finished = loop.runUntil(loaded, timeLeft());
    loop.removeTimer(poll);
    if (!finished) {
        engine->isLoaded(pendingTasks, queuedRequests, loadedRequests, busyThreads);
        std::ostringstream message;
        message << "the map did not finish loading within " << mOptions.mTimeout << " s (" << link->getTickCount()
                << " frames; pending tasks " << pendingTasks << ", queued load requests " << queuedRequests
                << ", finished load requests " << loadedRequests << ", busy load threads " << busyThreads << ")";
        return fail(message.str());
    }
    if (noSurface)
        return fail("no drawing surface of " + sizeText(mOptions) + " could be made");
    // A map with a floor or its textures missing is no picture of the bundle.
    if (const std::string missing = QxLoadFailureSummary::describe(*engine); !missing.empty())
        return fail("part of the map did not load: " + missing);
    return true;
}

bool QxMapRenderer::drawRoute(std::string& error)
{
    if (mOptions.mRouteFrom.empty())
        return true;
    startStep("the route was not drawn within " + timeoutText());
    if (!QxRouteCommand::drawRoute(*mEngineView->getApplication(), mOptions.mRouteFrom, mOptions.mRouteTo, mRoute,
                                   error))
        return false;
    return settle(error);
}

bool QxMapRenderer::writePicture(std::string& error)
{
    startStep("the picture was not written to " + mOptions.mOut + " within " + timeoutText());
    const platform::Image picture = mWindow       ? platform::Snapshot::capture(*mWindow)
                                    : mEngineView ? mEngineView->captureToImage()
                                                  : platform::Image();
    if (picture.isEmpty()) {
        error = "nothing could be drawn at " + sizeText(mOptions);
        return false;
    }
    platform::Error failure;
    if (!platform::writePng(picture, mOptions.mOut, &failure)) {
        error = "cannot write the picture: " + failure.mReason;
        return false;
    }
    return true;
}
