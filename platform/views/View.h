#pragma once

#include "platform/drawing/Color.h"
#include "platform/layout/Geometry.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/views/Appearance.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class GestureRecognizer;
class KeyedArchive;
class Painter;
class ShapeLayer;
struct Image;
class Window;

// A rectangle of a view that has no view of its own, placed by its owner; constraints may use its anchors.
// The safe-area guide of a view is its bounds inset by the part of the window's safe-area insets that the
// view overlaps.
class LayoutGuide : public LayoutItem
{
public:
    explicit LayoutGuide(View* owner) : mOwner(owner) {}
    View* getLayoutOwner() const override { return mOwner; }
    // In the owner's bounds.
    Rect getLayoutFrame() const;

private:
    View* mOwner;
};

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
class View : public LayoutItem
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
    // As addSubview, at `index` of the subviews (0 is the bottom; beyond the end is the top).
    bool insertSubview(std::shared_ptr<View> view, size_t index);
    // Moves a subview to the top or the bottom of its siblings; nothing for a view that is not a subview.
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    // Leaves the superview (and its window); the superview's reference to it goes, which may be the last.
    void removeFromSuperview();
    const std::vector<std::shared_ptr<View>>& getSubviews() const { return mSubviews; }
    View* getSuperview() const { return mSuperview; }
    Window* getWindow() const { return mWindow; }
    // After the view's window changed; getWindow() tells the new one (null: out of any window).
    virtual void didMoveToWindow() {}
    // The system's appearance changed while the view was in a window; `previous` is the style before.
    virtual void appearanceDidChange(Appearance::Style previous);

    View* getLayoutOwner() const override { return mSuperview; }

    // The class's name, for the text dump of a tree (Window::dumpTree) and for error texts.
    virtual const char* getClassName() const { return "View"; }
    // What a view shows as text (a label's text, a button's current title), for the text dump.
    virtual std::string getDumpText() const { return {}; }

    // A hidden view and its subviews are neither drawn nor touched; so is a view of alpha 0 (not exactly:
    // below 0.01). Alpha multiplies down the tree and is kept within 0..1.
    bool isHidden() const { return mHidden; }
    void setHidden(bool hidden) { mHidden = hidden; }
    double getAlpha() const { return mAlpha; }
    void setAlpha(double alpha);
    // Clear (alpha 0) by default.
    const Color& getBackgroundColor() const { return mBackgroundColor; }
    void setBackgroundColor(const Color& color) { mBackgroundColor = color; }
    // Off: touches pass through the view and its subviews to what lies beneath.
    bool isUserInteractionEnabled() const { return mUserInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { mUserInteractionEnabled = enabled; }
    // Applied about the centre of the frame, as drawn and as touched; the frame itself is not changed.
    const AffineTransform& getTransform() const { return mTransform; }
    void setTransform(const AffineTransform& transform) { mTransform = transform; }
    int getTag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }
    // The first view of the subtree (this one included, depth first) with the tag, or null.
    View* viewWithTag(int tag);
    // A name for automation: a host driving the screens (a scripted session, a test) finds the views it
    // touches by these names instead of by their place in the tree. Empty by default.
    const std::string& getAccessibilityIdentifier() const { return mAccessibilityIdentifier; }
    void setAccessibilityIdentifier(std::string identifier) { mAccessibilityIdentifier = std::move(identifier); }
    // The first view of the subtree (this one included, depth first) with the name, or null.
    View* viewWithAccessibilityIdentifier(const std::string& identifier);

    // The size the content wants, in points; kNoIntrinsicMetric in a direction that has none.
    static constexpr double kNoIntrinsicMetric = -1.0;
    virtual Size intrinsicContentSize() const { return {kNoIntrinsicMetric, kNoIntrinsicMetric}; }
    // After the content changed its wish: the next layout reads it again.
    void invalidateIntrinsicContentSize();
    // How much the view resists growing beyond (hugging) or shrinking below (compression resistance) its
    // intrinsic size; defaults 250 and 750.
    float getContentHuggingPriority(LayoutAxis axis) const;
    void setContentHuggingPriority(float priority, LayoutAxis axis);
    float getContentCompressionResistancePriority(LayoutAxis axis) const;
    void setContentCompressionResistancePriority(float priority, LayoutAxis axis);
    // True (the default): the frame is the view's own to set, and constraints do not move it; false: active
    // constraints place it at layout time.
    bool getTranslatesAutoresizingMaskIntoConstraints() const { return mTranslatesAutoresizingMask; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates)
    {
        mTranslatesAutoresizingMask = translates;
        mNeedsSolve = true;
    }
    // While a view animation moves the frame of a view that constraints place (ViewAnimation), layout passes
    // leave that frame to the animation.
    bool isFrameHeldByAnimation() const { return mFrameHeldByAnimation; }
    void setFrameHeldByAnimation(bool held) { mFrameHeldByAnimation = held; }
    // The active constraints this view keeps (those whose nearest common ancestor it is).
    const std::vector<std::shared_ptr<LayoutConstraint>>& getConstraints() const { return mConstraints; }
    LayoutGuide& getSafeAreaLayoutGuide() { return mSafeAreaGuide; }
    // The part of the window's safe-area insets that this view overlaps; none outside a window.
    EdgeInsets getSafeAreaInsets() const;

    // A layer's rounded corners (radius in points, content clipped to them when the view clips) and border
    // (width in points, drawn inside the bounds, over the content).
    double getCornerRadius() const { return mCornerRadius; }
    void setCornerRadius(double radius) { mCornerRadius = radius; }
    double getBorderWidth() const { return mBorderWidth; }
    void setBorderWidth(double width) { mBorderWidth = width; }
    const Color& getBorderColor() const { return mBorderColor; }
    void setBorderColor(const Color& color) { mBorderColor = color; }

    // Whether a point of the view's bounds is inside it (the bounds, by default).
    virtual bool pointInside(const Point& point) const;
    // The deepest view of the subtree that takes a touch at the point (in this view's bounds): null for a
    // hidden, transparent or non-interactive view, or a point outside it; subviews are asked top first,
    // and a subview may reach outside an unclipped parent.
    virtual View* hitTest(const Point& point);
    // Between the bounds of two views of one tree, through every frame, bounds origin and transform on the
    // way; null `other` stands for the window (the root of the tree).
    Point convertPointToView(const Point& point, const View* other) const;
    Point convertPointFromView(const Point& point, const View* other) const;
    Rect convertRectToView(const Rect& rect, const View* other) const;

    // Paints what the view itself shows (not its background, border, shadow or subviews, which the painter
    // does) into its bounds. The base paints nothing.
    virtual void drawContent(Painter& painter) const;
    // Shape layers drawn as part of the view, over its own content and below its subviews, the first (index 0)
    // at the bottom. Inserting a layer the view already holds moves it; an index beyond the end is the top;
    // null is ignored.
    void insertSublayer(std::shared_ptr<ShapeLayer> layer, size_t index);
    const std::vector<std::shared_ptr<ShapeLayer>>& getSublayers() const { return mSublayers; }
    // Called before the view is painted (Snapshot), ahead of the window's layout, for every view that will be
    // drawn, parents first: a view that makes what it draws lazily (its layers, its animations) does it here,
    // where it may change layers, constraints and animations, which painting itself must not.
    virtual void willPaint() {}

    // A view drawn by a renderer rather than painted (the engine's view) gives its last frame here, with
    // the frame's scale; false when it has none.
    virtual bool copyRenderedContent(Image& image) const;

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
    // Lays out this view's subtree when anything in it asks: solves the active constraints kept in the
    // subtree, gives the views that constraints place (translatesAutoresizingMaskIntoConstraints false) their
    // frames, then runs layoutSubviews of every marked view, parents first; views marked again meanwhile get
    // further rounds, a bounded number. This view's own frame is its superview's to set: call it on the root
    // of a tree to lay out everything. Required constraints that conflict are dropped for the pass, with a
    // log line.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}

    // Touch phases, each with the touches that changed in it, not every touch on the screen. A cancelled
    // touch ends without its gesture having happened. The base ignores them.
    virtual void touchesBegan(const TouchList& touches);
    virtual void touchesMoved(const TouchList& touches);
    virtual void touchesEnded(const TouchList& touches);
    virtual void touchesCancelled(const TouchList& touches);

    // The recognisers that see the touches of this view and of the views inside it before they do (see
    // GestureRecognizer); kept in the order added. Adding one that another view has moves it here; null is
    // ignored.
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    // Nothing for a recogniser that is not attached to this view.
    void removeGestureRecognizer(GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& getGestureRecognizers() const
    {
        return mGestureRecognizers;
    }

protected:
    // Sets the subtree's window and then tells each of its views, parent first.
    void moveToWindow(Window* window);

private:
    friend class Window;
    friend class LayoutConstraint;
    friend class LayoutPass;

    Rect mFrame;
    Rect mBounds;
    double mContentScale;
    bool mOpaque = true;
    bool mMultipleTouchEnabled = false;
    unsigned mAutoresizingMask = 0;
    bool mNeedsLayout = true;
    // Something the constraint solve reads changed (not this view's own layoutSubviews' business).
    bool mNeedsSolve = false;
    bool mClipsToBounds = false;
    bool mHidden = false;
    double mAlpha = 1.0;
    Color mBackgroundColor{0.0, 0.0, 0.0, 0.0};
    bool mUserInteractionEnabled = true;
    AffineTransform mTransform;
    int mTag = 0;
    std::string mAccessibilityIdentifier;
    float mHugging[2] = {LayoutPriority::kDefaultLow, LayoutPriority::kDefaultLow};
    float mCompressionResistance[2] = {LayoutPriority::kDefaultHigh, LayoutPriority::kDefaultHigh};
    bool mTranslatesAutoresizingMask = true;
    bool mFrameHeldByAnimation = false;
    std::vector<std::shared_ptr<LayoutConstraint>> mConstraints;
    LayoutGuide mSafeAreaGuide{this};
    double mCornerRadius = 0.0;
    double mBorderWidth = 0.0;
    Color mBorderColor{0.0, 0.0, 0.0, 1.0};
    Size mShadowOffset{0.0, -3.0};
    double mShadowRadius = 3.0;
    Color mShadowColor;
    float mShadowOpacity = 0.0f;
    std::vector<std::shared_ptr<View>> mSubviews;
    std::vector<std::shared_ptr<ShapeLayer>> mSublayers;
    std::vector<std::shared_ptr<GestureRecognizer>> mGestureRecognizers;
    View* mSuperview = nullptr;
    Window* mWindow = nullptr;
};

} // namespace platform
