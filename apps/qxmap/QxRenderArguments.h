#pragma once

#include <string>
#include <vector>

// The arguments of `qxmap render`: --out FILE (required), --size WIDTHxHEIGHT (pixels), --bundle DIR (the
// default bundle otherwise) and --timeout SECONDS (how long the run may take, from loading the map to
// writing the picture), --route FROM,TO (the shortest route between two places, drawn on the map) and
// --renderer gles2|vulkan (the back end that draws; OpenGL ES 2 by default), and --engine-only (the engine
// alone draws the bundle from its configuration's start camera, without the map view).
struct QxRenderArguments
{
    enum Renderer
    {
        eRendererGLES2,
        eRendererVulkan
    };

    static constexpr int mscDefaultWidth = 1024;
    static constexpr int mscDefaultHeight = 768;
    static constexpr double mscDefaultTimeout = 60.0;
    // A day.
    static constexpr double mscLongestTimeout = 86400.0;

    std::string mOut;
    std::string mBundle;
    int mWidth = mscDefaultWidth;
    int mHeight = mscDefaultHeight;
    // Seconds.
    double mTimeout = mscDefaultTimeout;
    // --route FROM,TO: places (IDs or exact names) whose shortest route is drawn; empty for none.
    std::string mRouteFrom;
    std::string mRouteTo;
    Renderer mRenderer = eRendererGLES2;
    // The engine's view alone instead of the public map view.
    bool mEngineOnly = false;

    // Reads the arguments that follow the command's name. False with the reason in `error` for an unknown
    // option, an option without its value, a malformed or out-of-range value, or no --out.
    bool parse(const std::vector<std::string>& arguments, std::string& error);
};
