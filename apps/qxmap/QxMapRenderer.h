#pragma once

#include "QxRenderArguments.h"

#include <chrono>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "foundation/QxReferenced.h"

class QxEAGLView;
class QxRunWatchdog;
class ZQRMapView;
namespace platform {
class Window;
}

// `qxmap render`: draws a map bundle the way an application does and writes the picture to a PNG file. A
// public map view fills a window of the options' size (pixels, at scale 1) and loads the bundle through its
// state machine, with the options' renderer (OpenGL ES 2 on a headless context, or Vulkan drawing into an
// offscreen target) for the engine view it makes; once it is in the map state, the main run loop runs the
// engine view's frames, rendered on demand, until nothing is left to load and no frame is asked for (the
// first view's camera move included). What the window shows is written: the map with the layer's views over
// it. A route, when asked for, is drawn through the application interface of the map view's engine.
//
// With --engine-only the engine's view alone (no map view) starts its application, takes the bundle's
// configuration and loads its first dataset, seen from the configuration's start camera through a field of
// view of mscEngineOnlyFieldOfView across the window's width; its last frame is read back and written. Main
// thread only.
//
// The options' timeout counts from construction. run() is bounded by it as a whole: a step that blocks
// (a bundle file or the picture's file that never gives way) ends the process, with exit status eFailure and
// a message naming the step, a second after the timeout.
class QxMapRenderer
{
public:
    enum ExitCode
    {
        eSuccess = 0,
        // No drawing context or device, a bundle the engine cannot load (a layer of it included), loading that
        // does not finish within the timeout, nothing drawn, or a file that cannot be written.
        eFailure = 1,
        eBadArguments = 2
    };

    // Degrees across the window's width, engine only: the engine's reference field of view (52 degrees over
    // 400 pixels), into whose cone the venue builder fits its start camera.
    static constexpr double mscEngineOnlyFieldOfView = 52.0;

    explicit QxMapRenderer(const QxRenderArguments& options);
    // The view goes, and the engine with it.
    ~QxMapRenderer();

    // load(), then writePicture(). What was written goes to `out`, a failure to `err`, one line each.
    ExitCode run(std::ostream& out, std::ostream& err);

    // Makes the view and runs its frames until the bundle's map has loaded (through the map view: the map
    // state; engine only: every layer of its first dataset). False, with the reason in `error`, when it cannot,
    // or when the timeout passes first.
    bool load(std::string& error);
    // With the options' route: draws it and runs frames until they have settled again. True without one.
    bool drawRoute(std::string& error);
    // Reads the current frame back and writes it to the options' file. False, with the reason in `error`,
    // when nothing can be drawn or the file cannot be written.
    bool writePicture(std::string& error);
    // The engine view that draws; null before load().
    QxEAGLView* getView() const { return mEngineView; }

private:
    // load() through a public map view, from the device checks on.
    bool loadThroughMapView(std::string& error);
    // What the watchdog of run() says should the step that starts now block past the timeout.
    void startStep(const std::string& message);
    // Runs the view's frames until nothing is left to load and no frame is asked for, within the timeout.
    bool settle(std::string& error);
    // "<timeout> s".
    std::string timeoutText() const;
    // What is left of the timeout, which counts from the start of the run; zero once it has passed.
    std::chrono::steady_clock::duration timeLeft() const;

    QxRenderArguments mOptions;
    std::chrono::steady_clock::time_point mStarted;
    std::unique_ptr<QxRunWatchdog> mWatchdog;
    // Engine only: the engine view, owned.
    std::unique_ptr<QxEAGLView> mView;
    // Through the map view: the window, the map view in it, and its engine view, which the map view owns.
    std::unique_ptr<platform::Window> mWindow;
    std::shared_ptr<ZQRMapView> mMapView;
    QxEAGLView* mEngineView = nullptr;
    // The drawn route's lines and markers, held while the map shows them.
    std::vector<QxEngine::QxRefPtr<QxEngine::QxReferenced>> mRoute;
};
