#pragma once

class QxEAGLView;
namespace platform {
class View;
}

// What a host can learn of the engine views in its view tree through the public headers: which view draws
// the engine, and whether its engine has anything left to load. Main thread only.
class QxEngineViews
{
public:
    // The first engine view in the tree, depth first, the root included; null when none.
    static QxEAGLView* find(platform::View& root);
    // Whether the view's engine has nothing left to load (no pending main-thread task, queued or finished
    // load request, or busy load thread); true without an engine, which loads nothing.
    static bool isLoaded(QxEAGLView& view);
};
