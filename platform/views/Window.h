#pragma once

#include "platform/views/View.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class GestureRecognizer;

// The root of a tree of views on a screen: its views are "in a window" (View::getWindow) and hear the
// system's appearance changes. A window is its own window. Main thread only.
class Window : public View
{
public:
    explicit Window(const Rect& frame);
    // Takes its subviews out first, so that they hear didMoveToWindow() while the window is whole.
    ~Window() override;

    const char* getClassName() const override { return "Window"; }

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
    // One synthetic finger at a point of the window (in its bounds): a touch that begins goes to the view that
    // hitTest finds there, after a layout, and its later phases go to that same view, wherever the finger is
    // and even when the view left the tree meanwhile (it is kept until the touch ends). Each view gets the
    // location in its own bounds. A touch that begins while another is under way cancels that one first.
    // False when no view took the touch (or no touch is under way for a later phase).
    //
    // Gesture recognisers: when the touch begins, those attached to the hit view and to its ancestors (the
    // hit view's first, each view's in the order added) whose delegate lets them have it see each phase
    // before the view does; they are kept, with the view, until the touch ends, and are then reset. Once one
    // of them that cancels touches in its view has recognised its gesture, the view hears touchesCancelled
    // instead of that phase and nothing more of the touch.
    bool sendTouch(TouchPhase phase, const Point& point);

    // The tree as text after a layout, one view a line, indented two spaces a level:
    //   Label frame=(10, 20, 100, 44) hidden=no alpha=1 text="Loading"
    // (numbers to two decimals at most; the text part only when getDumpText() has one, quoted and escaped).
    std::string dumpTree();

    // Tells every view of every window that the appearance changed from `previous` (Appearance does).
    static void announceAppearanceChange(Appearance::Style previous);
    // The windows that exist, in the order they were made.
    static std::vector<Window*> allWindows();

private:
    EdgeInsets mSafeAreaInsets;
    // The view of the touch under way (null: none); held, unless it is the window itself.
    View* mTouchView = nullptr;
    std::shared_ptr<View> mTouchViewHold;
    // The recognisers that see the touch under way, and whether one of them took it from the view.
    std::vector<std::shared_ptr<GestureRecognizer>> mTouchRecognizers;
    bool mTouchViewCancelled = false;
};

} // namespace platform
