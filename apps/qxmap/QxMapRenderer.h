#pragma once

#include "QxRenderOptions.h"

#include <iosfwd>
#include <memory>
#include <string>

class QxEAGLView;

// `qxmap render`: draws a map bundle the way an application does and writes the picture to a PNG file. An
// engine view of the options' size, on a headless OpenGL ES context, starts its application (OpenGL ES 2
// renderer); the engine takes the bundle's configuration and loads its first dataset; the main run loop then
// runs the view's frames, rendered on demand, until the map has loaded: nothing left to load and no frame
// asked for. The last frame is read back and written. Main thread only.
class QxMapRenderer
{
public:
    enum ExitCode
    {
        eSuccess = 0,
        // No drawing context, a bundle the engine cannot load, loading that does not finish within the
        // timeout, nothing drawn, or a file that cannot be written.
        eFailure = 1,
        eBadArguments = 2
    };

    explicit QxMapRenderer(const QxRenderOptions& options);
    // The view goes, and the engine with it.
    ~QxMapRenderer();

    // load(), then writePicture(). What was written goes to `out`, a failure to `err`, one line each.
    ExitCode run(std::ostream& out, std::ostream& err);

    // Makes the view and runs its frames until the bundle's map has loaded. False, with the reason in
    // `error`, when it cannot.
    bool load(std::string& error);
    // Reads the current frame back and writes it to the options' file. False, with the reason in `error`,
    // when nothing can be drawn or the file cannot be written.
    bool writePicture(std::string& error);
    // Null before load().
    QxEAGLView* getView() const { return mView.get(); }

private:
    QxRenderOptions mOptions;
    std::unique_ptr<QxEAGLView> mView;
};
