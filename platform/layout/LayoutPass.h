#pragma once

#include "platform/layout/Geometry.h"
#include "platform/layout/LayoutSolver.h"

#include <map>
#include <vector>

namespace platform {

class LayoutItem;
class View;

// One solve of the active constraints kept in a subtree (View::layoutIfNeeded runs it each round).
//
// Every rectangle is expressed in the bounds coordinates of the subtree's root. A view that constraints place
// (translatesAutoresizingMaskIntoConstraints false, not the root) has four variables: left, top, width and
// height; any other view is its frame, fixed, within its superview's rectangle (which may hold variables);
// the root is its bounds. A safe-area guide is its owner's rectangle inset by the owner's insets as they are
// before the solve; when the solve moves the owner so that the insets change, the owner is marked for
// another round. Transforms play no part: they turn a view as drawn and touched, not its frame.
//
// Besides the constraints: a placed view's intrinsic size enters as width (height) <= intrinsic at its
// hugging priority and >= intrinsic at its compression resistance; its current frame enters as the weakest
// stays, its size (in its superview) above its position, so that what no constraint decides stays as it
// was. A view whose frame an animation holds (View::isFrameHeldByAnimation) takes part in the solve but keeps
// its frame.
//
// A scroll view's edges, to the views inside it, are its content area's (from the content's origin, as wide
// and as high as its content size): constraints from the views inside it to its edges size its content, which
// the pass sets, while its width, height and centre stay its frame's. Main thread only.
class LayoutPass
{
public:
    explicit LayoutPass(View& root) : mRoot(root) {}
    LayoutPass(const LayoutPass&) = delete;
    LayoutPass& operator=(const LayoutPass&) = delete;

    void run();

private:
    using Expression = LayoutSolver::Expression;
    struct RectExpression
    {
        Expression mLeft;
        Expression mTop;
        Expression mWidth;
        Expression mHeight;
    };

    const RectExpression& rectOf(View& view);
    // Where the view's bounds origin lies: positions of its subviews' frames are taken from there.
    Expression boundsOriginX(View& view);
    Expression boundsOriginY(View& view);
    // The item's attribute; positions measured in `holder`'s bounds. `mirrored`: horizontal positions are
    // measured leftward (a constraint with a leading or trailing edge in a right-to-left layout).
    // `contentArea`: the item is a scroll view seen from a view inside it, and an edge stands for its content's.
    Expression anchorExpression(LayoutItem* item, LayoutAttribute attribute, View& holder, bool mirrored = false,
                                bool contentArea = false);
    // Whether `item` is a scroll view and `other` lies inside it, so that an edge of the item means its content's.
    static bool reachesContentArea(LayoutItem* item, LayoutAttribute attribute, LayoutItem* other);
    const RectExpression& contentAreaOf(View& scrollView);
    double evaluate(const Expression& expression) const;
    void collect(View& view);

    View& mRoot;
    LayoutSolver mSolver;
    std::map<const View*, RectExpression> mRects;
    std::vector<View*> mPlaced;
    std::map<View*, EdgeInsets> mGuideInsets;
    // Per scroll view some constraint reached the content area of: that area.
    std::map<View*, RectExpression> mContentAreas;
};

} // namespace platform
