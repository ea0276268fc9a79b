#pragma once

#include "platform/View.h"

#include <string>
#include <vector>

namespace platform {

// The root of a tree of views on a screen: its views are "in a window" (View::getWindow) and hear the
// system's appearance changes. A window is its own window. Main thread only.
class Window : public View
{
public:
    explicit Window(const Rect& frame);
    // Takes its subviews out first, so that they hear didMoveToWindow() while the window is whole.
    ~Window() override;

    // The screen's edges that bars or rounded corners cover, in points; the host sets them. Views read their
    // share through getSafeAreaInsets() and their safe-area layout guide.
    const EdgeInsets& getWindowSafeAreaInsets() const { return mSafeAreaInsets; }
    void setWindowSafeAreaInsets(const EdgeInsets& insets);

    enum class TouchPhase
    {
        eBegan,
        eMoved,
        eEnded,
        eCancelled
    };
    // One synthetic finger at a point of the window: a touch that begins goes to the view that hitTest
    // finds there, and its later phases go to that same view, wherever the finger is. False when no view
    // took the touch (or no touch is under way for a later phase).
    bool sendTouch(TouchPhase phase, const Point& point);

    // The tree as text, one view a line, indented by depth: class, frame, hidden, alpha and text.
    std::string dumpTree();

    // Tells every view of every window that the appearance changed from `previous` (Appearance does).
    static void announceAppearanceChange(Appearance::Style previous);
    // The windows that exist, in the order they were made.
    static std::vector<Window*> allWindows();

private:
    EdgeInsets mSafeAreaInsets;
};

} // namespace platform
