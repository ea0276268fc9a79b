/*
 * Solves the constraints of a view tree and writes the resulting frames. run collects the views
 * placed by constraints, gives each four solver variables, turns constraints, intrinsic sizes and
 * current frames into solver rows, solves, and then sets frames and scroll view content sizes.
 * Rectangles are expressed in the root's bounds coordinates; rectOf, contentAreaOf and
 * anchorExpression build them and keep them in mRects and mContentAreas for the rest of the pass.
 * run does not clear what it collected, so a second call on the same object would add to it.
 */
#include "platform/layout/LayoutPass.h"

#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/Application.h"
#include "platform/views/ScrollView.h"
#include "platform/views/View.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace platform {

namespace {

// Below every priority a constraint may have (1 and above): what no constraint decides keeps its value.
constexpr float kSizeStay = 0.5f;
// Lower than the size stay, so a view pinned at one edge moves and does not stretch: left 10,
// width 100 and a trailing edge set to 150 give left 50.
constexpr float kPositionStay = 0.25f;

const char* attributeName(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::eTop:
        return "top";
    case LayoutAttribute::eBottom:
        return "bottom";
    case LayoutAttribute::eLeading:
        return "leading";
    case LayoutAttribute::eTrailing:
        return "trailing";
    case LayoutAttribute::eWidth:
        return "width";
    case LayoutAttribute::eHeight:
        return "height";
    case LayoutAttribute::eCenterX:
        return "centerX";
    case LayoutAttribute::eCenterY:
        return "centerY";
    }
    return "?";
}

std::string itemName(LayoutItem* item)
{
    if (View* view = dynamic_cast<View*>(item))
        return view->getClassName();
    View* owner = LayoutConstraint::viewOf(item);
    return std::string(owner ? owner->getClassName() : "?") + ".safeArea";
}

// Gives log text such as View.width >= 44.000000 or View.width == View.height x 2.000000 +
// 8.000000. The relation texts are picked by the enum's value and must keep the order of
// LayoutRelation.
std::string describe(const LayoutConstraint& constraint)
{
    static const char* const relations[] = {"==", ">=", "<="};
    std::string text = itemName(constraint.getFirstItem()) + "." + attributeName(constraint.getFirstAttribute()) +
                       " " + relations[int(constraint.getRelation())] + " ";
    if (constraint.getSecondItem()) {
        text += itemName(constraint.getSecondItem()) + "." + attributeName(constraint.getSecondAttribute());
        if (constraint.getMultiplier() != 1.0)
            text += " x " + std::to_string(constraint.getMultiplier());
        text += " + ";
    }
    return text + std::to_string(constraint.getConstant());
}

// Solver noise off the last digits, so that a pass that changes nothing gives the same frames again.
double snap(double value)
{
    return std::round(value * 1.0e6) / 1.0e6;
}

// Differences up to the tolerance count as equal, so rounding alone does not ask for another
// layout at the end of run.
bool insetsDiffer(const EdgeInsets& a, const EdgeInsets& b)
{
    constexpr double kTolerance = 1.0e-6;
    return std::fabs(a.top - b.top) > kTolerance || std::fabs(a.left - b.left) > kTolerance ||
           std::fabs(a.bottom - b.bottom) > kTolerance || std::fabs(a.right - b.right) > kTolerance;
}

bool isDirectional(LayoutAttribute attribute)
{
    return attribute == LayoutAttribute::eLeading || attribute == LayoutAttribute::eTrailing;
}

} // namespace

// Walks superviews before their subviews. The root is never placed, as its bounds are the given
// frame of reference. The flag is cleared before solving, so that one raised later in the pass is
// kept.
void LayoutPass::collect(View& view)
{
    view.mNeedsSolve = false;
    if (&view != &mRoot && !view.getTranslatesAutoresizingMaskIntoConstraints())
        mPlaced.push_back(&view);
    for (const std::shared_ptr<View>& subview : view.getSubviews())
        collect(*subview);
}

void LayoutPass::run()
{
    collect(mRoot);
    // Each with the view that keeps it.
    std::vector<std::pair<std::shared_ptr<LayoutConstraint>, View*>> constraints;
    // The lambda gets itself as an argument to recurse. The shared_ptr copies keep the constraints
    // alive for the raw pointers in byIndex.
    const auto gather = [&constraints](View& view, const auto& self) -> void {
        for (const std::shared_ptr<LayoutConstraint>& constraint : view.getConstraints())
            constraints.emplace_back(constraint, &view);
        for (const std::shared_ptr<View>& subview : view.getSubviews())
            self(*subview, self);
    };
    gather(mRoot, gather);
    const bool anyIntrinsic = std::any_of(mPlaced.begin(), mPlaced.end(), [](const View* view) {
        const Size size = view->intrinsicContentSize();
        return size.width >= 0.0 || size.height >= 0.0;
    });
    // With neither, only the stays would be left, and they ask for the frames as they are.
    if (constraints.empty() && !anyIntrinsic)
        return;

    // Left, top, width and height. This must come before any rectOf call, which would store the
    // present frame of a view not yet in the map as its rectangle.
    for (View* view : mPlaced) {
        mRects[view] = {Expression::variable(mSolver.addVariable()), Expression::variable(mSolver.addVariable()),
                        Expression::variable(mSolver.addVariable()), Expression::variable(mSolver.addVariable())};
    }

    const bool rightToLeft = Application::sharedApplication().isRightToLeft();
    std::vector<const LayoutConstraint*> byIndex;
    for (const auto& [constraint, holderView] : constraints) {
        // One NaN or infinity would spread through the solver's sums to other views.
        if (!std::isfinite(constraint->getConstant()) || !std::isfinite(constraint->getMultiplier())) {
            std::fprintf(stderr, "[layout] skipped a constraint with a value that is not finite: %s\n",
                         describe(*constraint).c_str());
            continue;
        }
        View& holder = *holderView;
        // In a right-to-left layout a constraint between leading and trailing edges reads along the line of
        // text: leading is the right edge and its constants count leftward, so that one set of constraints
        // mirrors the screen.
        const bool mirrored =
            rightToLeft && (isDirectional(constraint->getFirstAttribute()) ||
                            (constraint->getSecondItem() && isDirectional(constraint->getSecondAttribute())));
        LayoutItem* first = constraint->getFirstItem();
        LayoutItem* second = constraint->getSecondItem();
        // Rows are written as an expression against zero: first = second x 2 + 8 becomes first -
        // second x 2 - 8 == 0.
        Expression expression =
            anchorExpression(first, constraint->getFirstAttribute(), holder, mirrored,
                             reachesContentArea(first, constraint->getFirstAttribute(), second));
        if (second) {
            expression = expression -
                         anchorExpression(second, constraint->getSecondAttribute(), holder, mirrored,
                                          reachesContentArea(second, constraint->getSecondAttribute(), first)) *
                             constraint->getMultiplier();
        }
        expression = expression - Expression(constraint->getConstant());
        const size_t index =
            mSolver.addConstraint(expression, constraint->getRelation(), constraint->getPriority());
        // Building an expression may add content-area stays with indices of their own, so the gaps
        // between constraints hold null.
        byIndex.resize(index + 1, nullptr);
        byIndex[index] = constraint.get();
    }

    for (View* view : mPlaced) {
        const RectExpression& rect = mRects.at(view);
        const Size intrinsic = view->intrinsicContentSize();
        const struct
        {
            double mIntrinsic;
            const Expression& mDimension;
            LayoutAxis mAxis;
        } dimensions[] = {{intrinsic.width, rect.mWidth, LayoutAxis::eHorizontal},
                          {intrinsic.height, rect.mHeight, LayoutAxis::eVertical}};
        for (const auto& dimension : dimensions) {
            // A negative value means no intrinsic size on that axis; the negated test turns NaN
            // away too.
            if (!(dimension.mIntrinsic >= 0.0) || !std::isfinite(dimension.mIntrinsic))
                continue;
            // An intrinsic width of 80 gives two rows, width - 80 <= 0 at the hugging priority and
            // width - 80 >= 0 at the compression resistance, so growing and shrinking can be
            // resisted with different strength.
            const Expression excess = dimension.mDimension - Expression(dimension.mIntrinsic);
            mSolver.addConstraint(excess, LayoutRelation::eLessThanOrEqual,
                                  view->getContentHuggingPriority(dimension.mAxis));
            mSolver.addConstraint(excess, LayoutRelation::eGreaterThanOrEqual,
                                  view->getContentCompressionResistancePriority(dimension.mAxis));
        }

        const Rect& frame = view->getFrame();
        View& superview = *view->getSuperview();
        const struct
        {
            Expression mValue;
            double mStay;
            float mPriority;
        } stays[] = {{rect.mWidth, frame.size.width, kSizeStay},
                     {rect.mHeight, frame.size.height, kSizeStay},
                     {rect.mLeft - boundsOriginX(superview), frame.origin.x, kPositionStay},
                     {rect.mTop - boundsOriginY(superview), frame.origin.y, kPositionStay}};
        for (const auto& stay : stays) {
            if (std::isfinite(stay.mStay))
                mSolver.addConstraint(stay.mValue - Expression(stay.mStay), LayoutRelation::eEqual,
                                      stay.mPriority);
        }
    }

    for (size_t index : mSolver.solve()) {
        // Intrinsic sizes and stays have no LayoutConstraint: their index is past the end of
        // byIndex or maps to null, and nothing is logged.
        if (index < byIndex.size() && byIndex[index]) {
            std::fprintf(stderr, "[layout] dropped a required constraint that conflicts with others: %s\n",
                         describe(*byIndex[index]).c_str());
        }
    }
    if (mSolver.hitPivotLimit())
        std::fprintf(stderr, "[layout] the solver stopped at its step limit; frames may be off\n");

    // The frames are worked out before the first is set, because boundsOriginX and boundsOriginY
    // read live bounds and setFrame could alter what later views are measured from.
    std::vector<Rect> frames;
    for (View* view : mPlaced) {
        const RectExpression& rect = mRects.at(view);
        View& superview = *view->getSuperview();
        frames.push_back(
            {{snap(evaluate(rect.mLeft - boundsOriginX(superview))),
              snap(evaluate(rect.mTop - boundsOriginY(superview)))},
             {std::max(0.0, snap(evaluate(rect.mWidth))), std::max(0.0, snap(evaluate(rect.mHeight)))}});
    }
    // A view whose frame an animation holds keeps it; its solved frame is dropped, though other
    // views were solved against it.
    for (size_t index = 0; index < mPlaced.size(); ++index)
        if (!mPlaced[index]->isFrameHeldByAnimation())
            mPlaced[index]->setFrame(frames[index]);
    for (const auto& [view, area] : mContentAreas)
        static_cast<ScrollView*>(view)->setContentSize(
            {std::max(0.0, snap(evaluate(area.mWidth))), std::max(0.0, snap(evaluate(area.mHeight)))});

    // Setting frames may change a safe area that was read as a constant before the solve; such an
    // owner is asked to lay out again.
    for (const auto& [owner, used] : mGuideInsets)
        if (insetsDiffer(owner->getSafeAreaInsets(), used))
            owner->setNeedsLayout();
}

// Gives a view's rectangle in the root's coordinates, building those of its superviews on the way
// up and keeping the result. A view not placed by constraints is fixed inside its superview but
// still moves with it, since its left and top contain the superview's variables when that one is
// placed.
const LayoutPass::RectExpression& LayoutPass::rectOf(View& view)
{
    const auto found = mRects.find(&view);
    if (found != mRects.end())
        return found->second;
    RectExpression rect;
    const Rect& frame = view.getFrame();
    View* superview = view.getSuperview();
    if (&view == &mRoot) {
        const Rect& bounds = view.getBounds();
        rect = {Expression(bounds.origin.x), Expression(bounds.origin.y), Expression(bounds.size.width),
                Expression(bounds.size.height)};
    } else if (!superview) {
        // Not reached while constraints live in the nearest common ancestor of their items.
        rect = {Expression(frame.origin.x), Expression(frame.origin.y), Expression(frame.size.width),
                Expression(frame.size.height)};
    } else {
        rect = {boundsOriginX(*superview) + Expression(frame.origin.x),
                boundsOriginY(*superview) + Expression(frame.origin.y), Expression(frame.size.width),
                Expression(frame.size.height)};
    }
    return mRects.emplace(&view, std::move(rect)).first->second;
}

// Where point 0 of the view's bounds lies in root coordinates. A scroll view at left 20 scrolled
// to 100 gives 20 - 100 = -80, so a subview with frame x 130 is at 50.
LayoutSolver::Expression LayoutPass::boundsOriginX(View& view)
{
    return rectOf(view).mLeft - Expression(view.getBounds().origin.x);
}

LayoutSolver::Expression LayoutPass::boundsOriginY(View& view)
{
    return rectOf(view).mTop - Expression(view.getBounds().origin.y);
}

// Tells whether an edge of a scroll view means its content instead of its frame: yes when the
// other item lies inside it at any depth. Width, height and centres keep meaning the frame, so
// content can be made as wide as the scroll view itself.
bool LayoutPass::reachesContentArea(LayoutItem* item, LayoutAttribute attribute, LayoutItem* other)
{
    if (!other || (attribute != LayoutAttribute::eTop && attribute != LayoutAttribute::eBottom &&
                   attribute != LayoutAttribute::eLeading && attribute != LayoutAttribute::eTrailing))
        return false;
    View* scrollView = dynamic_cast<ScrollView*>(item);
    if (!scrollView)
        return false;
    // A guide belongs to its owner: the scroll view's own guide is not inside it.
    View* inside = dynamic_cast<View*>(other);
    if (!inside) {
        inside = other->getLayoutOwner();
        if (inside == scrollView)
            return false;
    }
    for (View* up = inside ? inside->getSuperview() : nullptr; up; up = up->getSuperview())
        if (up == scrollView)
            return true;
    return false;
}

const LayoutPass::RectExpression& LayoutPass::contentAreaOf(View& scrollView)
{
    const auto found = mContentAreas.find(&scrollView);
    if (found != mContentAreas.end())
        return found->second;
    // The content starts at the bounds origin, so it moves with scrolling; only its size is left
    // for the solver to find.
    RectExpression area{boundsOriginX(scrollView), boundsOriginY(scrollView),
                        Expression::variable(mSolver.addVariable()), Expression::variable(mSolver.addVariable())};
    // What the constraints leave open keeps the content size set before.
    const Size& size = static_cast<ScrollView&>(scrollView).getContentSize();
    mSolver.addConstraint(area.mWidth - Expression(size.width), LayoutRelation::eEqual, kSizeStay);
    mSolver.addConstraint(area.mHeight - Expression(size.height), LayoutRelation::eEqual, kSizeStay);
    return mContentAreas.emplace(&scrollView, std::move(area)).first->second;
}

// Turns an anchor into an expression, with positions measured from the holder's bounds origin,
// which cancels between the two sides at multiplier 1. When mirrored, horizontal positions are
// negated and the edges swapped: in a holder 300 wide, leading = holder leading + 16 reads -right
// = -300 + 16, so the right edge lands at 284.
LayoutSolver::Expression LayoutPass::anchorExpression(LayoutItem* item, LayoutAttribute attribute, View& holder,
                                                      bool mirrored, bool contentArea)
{
    RectExpression rect;
    if (View* view = dynamic_cast<View*>(item)) {
        rect = contentArea ? contentAreaOf(*view) : rectOf(*view);
    } else {
        // The safe-area guide: its owner's rectangle inset by the owner's insets as they are now.
        View& owner = *item->getLayoutOwner();
        const EdgeInsets insets = owner.getSafeAreaInsets();
        // Noted for the end of run, which compares them with the insets after the frames are set.
        mGuideInsets[&owner] = insets;
        const RectExpression& base = rectOf(owner);
        rect = {base.mLeft + Expression(insets.left), base.mTop + Expression(insets.top),
                base.mWidth - Expression(insets.left + insets.right),
                base.mHeight - Expression(insets.top + insets.bottom)};
    }
    switch (attribute) {
    case LayoutAttribute::eTop:
        return rect.mTop - boundsOriginY(holder);
    case LayoutAttribute::eBottom:
        return rect.mTop + rect.mHeight - boundsOriginY(holder);
    case LayoutAttribute::eLeading:
        return mirrored ? (rect.mLeft + rect.mWidth - boundsOriginX(holder)) * -1.0
                        : rect.mLeft - boundsOriginX(holder);
    case LayoutAttribute::eTrailing:
        return mirrored ? (rect.mLeft - boundsOriginX(holder)) * -1.0
                        : rect.mLeft + rect.mWidth - boundsOriginX(holder);
    case LayoutAttribute::eCenterX:
        // Negated when mirrored so that a centre tied to a leading or trailing edge counts in the
        // same direction.
        return (rect.mLeft + rect.mWidth * 0.5 - boundsOriginX(holder)) * (mirrored ? -1.0 : 1.0);
    case LayoutAttribute::eCenterY:
        return rect.mTop + rect.mHeight * 0.5 - boundsOriginY(holder);
    case LayoutAttribute::eWidth:
        return rect.mWidth;
    case LayoutAttribute::eHeight:
        return rect.mHeight;
    }
    return {};
}

// Needs the solver's result, so it is called after solve: a constant of 16 and a term of 0.5 x 200
// give 116.
double LayoutPass::evaluate(const Expression& expression) const
{
    double value = expression.mConstant;
    for (const Expression::Term& term : expression.mTerms)
        value += term.mCoefficient * mSolver.getValue(term.mVariable);
    return value;
}

} // namespace platform
