// hello-map: the smallest host of the SDK. It puts an engine view on a headless OpenGL ES context, loads a map
// bundle into it, runs the view's frames on the main loop until the map has loaded and writes that first
// whole frame to a PNG file.
//
//     hello-map BUNDLE-FOLDER OUT.png
//
// Exit status 0 when the picture is written, 1 when it cannot be (the message says why), 2 for wrong
// arguments.

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "framework/ZQRMapView.h"
#include "map/QxIDatabase.h"
#include "platform/drawing/Image.h"
#include "platform/runtime/DisplayLink.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/RunLoop.h"
#include "view/QxEAGLView.h"

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr double scWidth = 640.0;
constexpr double scHeight = 480.0;
constexpr std::chrono::seconds scTimeout(60);

int fail(const std::string& message)
{
    std::cerr << "hello-map: " << message << std::endl;
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: hello-map BUNDLE-FOLDER OUT.png" << std::endl;
        return 2;
    }
    const std::string config = std::string(argv[1]) + "/qx_config.xml";
    std::cout << "hello-map: qxmap SDK " << ZQRMapView::getVersion() << ", resources in "
              << (ZQRMapView::getBundle().empty() ? std::string("(none)") : ZQRMapView::getBundle()) << std::endl;

    // The view makes the application with its renderer (OpenGL ES 2 by default) when it starts.
    QxEAGLView view(platform::Rect{{0.0, 0.0}, {scWidth, scHeight}});
    view.startAnimation();
    QxApplication::QxIApplication* application = view.getApplication();
    if (!application)
        return fail("the engine could not be started (no OpenGL ES device?)");
    QxEngine::QxIEngine* engine = application->getEngine();
    QxEngine::QxIDatabase* database = engine->getDatabase();
    if (!database->loadConfiguration(config, 0, "") || !database->selectDataset(0u))
        return fail(config + ": " + engine->getErrorString(engine->getLastError()));

    // The view draws on demand: once a frame is asked for, the display link ticks until a frame asks for no
    // further one. The map is loaded when the link rests and the engine has nothing left to load; a slow
    // timer keeps the loop asking while load threads work.
    platform::DisplayLink* link = view.getDisplayLink();
    int pendingTasks = 0, queuedRequests = 0, loadedRequests = 0, busyThreads = 0;
    const auto loaded = [&] {
        return link->getTickCount() > 0 && link->isPaused() &&
               engine->isLoaded(pendingTasks, queuedRequests, loadedRequests, busyThreads);
    };
    view.requestRendering();
    platform::RunLoop& loop = platform::RunLoop::main();
    const platform::RunLoop::TimerId poll = loop.addTimer(std::chrono::milliseconds(100), [] {});
    const bool finished = loop.runUntil(loaded, scTimeout);
    loop.removeTimer(poll);
    if (!finished)
        return fail("the map did not finish loading within " + std::to_string(scTimeout.count()) + " s");
    if (const std::vector<std::string> failures = engine->getLoadFailures(); !failures.empty())
        return fail("part of the map did not load: " + failures.front());

    const platform::Image picture = view.captureToImage();
    platform::Error error;
    if (picture.isEmpty())
        return fail("nothing could be drawn");
    if (!platform::writePng(picture, argv[2], &error))
        return fail("cannot write " + std::string(argv[2]) + ": " + error.mReason);
    std::cout << "hello-map: wrote " << argv[2] << " (" << picture.mWidth << " x " << picture.mHeight << " pixels)"
              << std::endl;
    return 0;
}
