#pragma once

#include "platform/Appearance.h"
#include "platform/Color.h"
#include "platform/Geometry.h"

#include <memory>
#include <vector>

namespace platform {

class KeyedArchive;
class Window;

// The touches of one phase, each as its location in the receiving view, in points.
using TouchList = std::vector<Point>;

// A rectangle of the screen that draws and receives touches. Its frame places it in its parent, its bounds
// are its own coordinate system (same size as the frame), and its content scale says how many pixels of a
// drawing surface make one point. Main thread only.
//
// Views form trees: a view owns its subviews (shared, so that others may hold them too) and knows its
// superview and the window at the root of its tree, if any. When a view's window changes (it, or an
// ancestor, is added to or removed from a tree in a window) every view of its subtree hears
// didMoveToWindow(), parent first, after the whole subtree has the new window. A view that goes away
// leaves its subviews without a superview (and without a window).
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
    // From its stored form (encodeWithCoder): the frame under "frame"; a zero frame when there is none.
    explicit View(const KeyedArchive& coder);
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View();

    // Writes the view's frame under "frame". Subclasses add their own values after calling it.
    virtual void encodeWithCoder(KeyedArchive& coder) const;

    // Adds the view at the end (on top) of the subviews, taking it from its former superview first. False,
    // and nothing changed, for null, this view itself or one of its ancestors.
    bool addSubview(std::shared_ptr<View> view);
    // Leaves the superview (and its window); the superview's reference to it goes, which may be the last.
    void removeFromSuperview();
    const std::vector<std::shared_ptr<View>>& getSubviews() const { return mSubviews; }
    View* getSuperview() const { return mSuperview; }
    Window* getWindow() const { return mWindow; }
    // After the view's window changed; getWindow() tells the new one (null: out of any window).
    virtual void didMoveToWindow() {}
    // The system's appearance changed while the view was in a window; `previous` is the style before.
    virtual void appearanceDidChange(Appearance::Style previous);

    bool getClipsToBounds() const { return mClipsToBounds; }
    void setClipsToBounds(bool clips) { mClipsToBounds = clips; }

    // The drop shadow drawn under the view's content, as a layer's: offset in points (y down), blur radius
    // in points, colour, and opacity from 0 (the default: no shadow) to 1. Shown only when the view does not
    // clip to its bounds.
    const Size& getShadowOffset() const { return mShadowOffset; }
    void setShadowOffset(const Size& offset) { mShadowOffset = offset; }
    double getShadowRadius() const { return mShadowRadius; }
    void setShadowRadius(double radius) { mShadowRadius = radius; }
    const Color& getShadowColor() const { return mShadowColor; }
    void setShadowColor(const Color& color) { mShadowColor = color; }
    float getShadowOpacity() const { return mShadowOpacity; }
    void setShadowOpacity(float opacity) { mShadowOpacity = opacity; }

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

protected:
    // Sets the subtree's window and then tells each of its views, parent first.
    void moveToWindow(Window* window);

private:
    friend class Window;

    Rect mFrame;
    Rect mBounds;
    double mContentScale;
    bool mOpaque = true;
    bool mMultipleTouchEnabled = false;
    unsigned mAutoresizingMask = 0;
    bool mNeedsLayout = true;
    bool mClipsToBounds = false;
    Size mShadowOffset{0.0, -3.0};
    double mShadowRadius = 3.0;
    Color mShadowColor;
    float mShadowOpacity = 0.0f;
    std::vector<std::shared_ptr<View>> mSubviews;
    View* mSuperview = nullptr;
    Window* mWindow = nullptr;
};

} // namespace platform
