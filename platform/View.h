#pragma once

#include "platform/Geometry.h"

#include <vector>

namespace platform {

// The touches of one phase, each as its location in the receiving view, in points.
using TouchList = std::vector<Point>;

// A rectangle of the screen that draws and receives touches. Its frame places it in its parent, its bounds
// are its own coordinate system (same size as the frame), and its content scale says how many pixels of a
// drawing surface make one point. Main thread only.
class View
{
public:
    enum AutoresizingMask : unsigned
    {
        eFlexibleLeftMargin = 0x01,
        eFlexibleWidth = 0x02,
        eFlexibleRightMargin = 0x04,
        eFlexibleTopMargin = 0x08,
        eFlexibleHeight = 0x10,
        eFlexibleBottomMargin = 0x20
    };

    // Bounds at the origin with the frame's size; content scale of the main screen.
    explicit View(const Rect& frame);
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View() = default;

    const Rect& getFrame() const { return mFrame; }
    // The bounds take the new size and keep their origin; a new size asks for a layout.
    void setFrame(const Rect& frame);
    const Rect& getBounds() const { return mBounds; }
    // The frame takes the new size; a new size asks for a layout.
    void setBounds(const Rect& bounds);
    double getContentScaleFactor() const { return mContentScale; }
    // A new scale asks for a layout; values that are not positive and finite are ignored.
    void setContentScaleFactor(double scale);

    bool isOpaque() const { return mOpaque; }
    void setOpaque(bool opaque) { mOpaque = opaque; }
    bool isMultipleTouchEnabled() const { return mMultipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { mMultipleTouchEnabled = enabled; }
    // How the view follows its parent's size (AutoresizingMask bits); kept for the parent's layout.
    unsigned getAutoresizingMask() const { return mAutoresizingMask; }
    void setAutoresizingMask(unsigned mask) { mAutoresizingMask = mask; }

    // Layout is deferred: changes mark the view, and the next layoutIfNeeded runs layoutSubviews once for
    // all of them. The host calls layoutIfNeeded before it draws.
    void setNeedsLayout() { mNeedsLayout = true; }
    bool needsLayout() const { return mNeedsLayout; }
    void layoutIfNeeded();
    virtual void layoutSubviews() {}

    // Touch phases, each with the touches that changed in it, not every touch on the screen. A cancelled
    // touch ends without its gesture having happened. The base ignores them.
    virtual void touchesBegan(const TouchList& touches);
    virtual void touchesMoved(const TouchList& touches);
    virtual void touchesEnded(const TouchList& touches);
    virtual void touchesCancelled(const TouchList& touches);

private:
    Rect mFrame;
    Rect mBounds;
    double mContentScale;
    bool mOpaque = true;
    bool mMultipleTouchEnabled = false;
    unsigned mAutoresizingMask = 0;
    bool mNeedsLayout = true;
};

} // namespace platform
