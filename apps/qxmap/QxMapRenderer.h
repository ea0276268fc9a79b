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

// `qxmap render`: draws a map bundle the way an application does and writes the picture to a PNG file. An
// engine view of the options' size starts its application with the options' renderer: OpenGL ES 2 on a
// headless context, or Vulkan drawing into an offscreen target; the engine takes the bundle's configuration and
// loads its first dataset; the main run loop then runs the view's frames, rendered on demand, until the map has
// loaded: nothing left to load and no frame asked for. The last frame is read back and written. Main thread only.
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

    explicit QxMapRenderer(const QxRenderArguments& options);
    // The view goes, and the engine with it.
    ~QxMapRenderer();

    // load(), then writePicture(). What was written goes to `out`, a failure to `err`, one line each.
    ExitCode run(std::ostream& out, std::ostream& err);

    // Makes the view and runs its frames until the bundle's map has loaded, every layer of its first
    // dataset. False, with the reason in `error`, when it cannot, or when the timeout passes first.
    bool load(std::string& error);
    // With the options' route: draws it and runs frames until they have settled again. True without one.
    bool drawRoute(std::string& error);
    // Reads the current frame back and writes it to the options' file. False, with the reason in `error`,
    // when nothing can be drawn or the file cannot be written.
    bool writePicture(std::string& error);
    // Null before load().
    QxEAGLView* getView() const { return mView.get(); }

private:
    // What the watchdog of run() says should the step that starts now block past the timeout.
    void startStep(const std::string& message);
    // Runs the view's frames until nothing is left to load and no frame is asked for, within the timeout.
    bool settle(std::string& error);
    // "<timeout> s".
    std::string timeoutText() const;

    QxRenderArguments mOptions;
    std::chrono::steady_clock::time_point mStarted;
    std::unique_ptr<QxRunWatchdog> mWatchdog;
    std::unique_ptr<QxEAGLView> mView;
    // The drawn route's lines and markers, held while the map shows them.
    std::vector<QxEngine::QxRefPtr<QxEngine::QxReferenced>> mRoute;
};
