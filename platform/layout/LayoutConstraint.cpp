/*
 * Makes constraints from anchors and attaches them to the view tree. The anchor methods go through
 * make, which returns null for pairs that cannot be compared and otherwise an inactive constraint.
 * setActive(true) finds the nearest view above both items and adds the constraint to that view's
 * list, and mHolder points back to it. From then on a change of constant or priority asks that
 * view for a layout. Items and holder are raw pointers, so a constraint does not keep its views
 * alive.
 */
#include "platform/layout/LayoutConstraint.h"

#include "platform/views/View.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

namespace platform {

namespace {

// Width and height share one kind, so a width may be tied to a height, while positions are split
// by axis and a leading edge cannot be tied to a top.
enum class AnchorKind
{
    eHorizontalPosition,
    eVerticalPosition,
    eDimension
};

AnchorKind kindOf(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::eLeading:
    case LayoutAttribute::eTrailing:
    case LayoutAttribute::eCenterX:
        return AnchorKind::eHorizontalPosition;
    case LayoutAttribute::eTop:
    case LayoutAttribute::eBottom:
    case LayoutAttribute::eCenterY:
        return AnchorKind::eVerticalPosition;
    case LayoutAttribute::eWidth:
    case LayoutAttribute::eHeight:
        return AnchorKind::eDimension;
    }
    return AnchorKind::eDimension;
}

// Positions pair with positions of their axis; dimensions with dimensions, or stand alone against a constant.
bool isWellFormed(const LayoutItem* first, LayoutAttribute firstAttribute, const LayoutItem* second,
                  LayoutAttribute secondAttribute)
{
    if (!first)
        return false;
    if (!second)
        return kindOf(firstAttribute) == AnchorKind::eDimension;
    return kindOf(firstAttribute) == kindOf(secondAttribute);
}

std::shared_ptr<LayoutConstraint> make(const LayoutAnchor& first, LayoutRelation relation,
                                       const LayoutAnchor* second, double multiplier, double constant)
{
    LayoutItem* secondItem = second ? second->getItem() : nullptr;
    const LayoutAttribute secondAttribute = second ? second->getAttribute() : first.getAttribute();
    // An anchor without an item is refused here as well: isWellFormed takes a null second item as
    // a dimension against a constant and would let it through.
    if (!isWellFormed(first.getItem(), first.getAttribute(), secondItem, secondAttribute) ||
        (second && !secondItem)) {
        std::fprintf(stderr, "[layout] no constraint between anchors of different kinds or axes\n");
        return nullptr;
    }
    return std::make_shared<LayoutConstraint>(first.getItem(), first.getAttribute(), relation, secondItem,
                                              secondAttribute, multiplier, constant);
}

} // namespace

LayoutItem::~LayoutItem() = default;

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& other, double constant) const
{
    return make(*this, LayoutRelation::eEqual, &other, 1.0, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualTo(const LayoutAnchor& other,
                                                                               double constant) const
{
    return make(*this, LayoutRelation::eGreaterThanOrEqual, &other, 1.0, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualTo(const LayoutAnchor& other,
                                                                            double constant) const
{
    return make(*this, LayoutRelation::eLessThanOrEqual, &other, 1.0, constant);
}

// Needs both numbers: constraintEqualTo(other, 0.5) picks the overload without a multiplier and
// adds half a point. With multiplier 2 and constant 8, an other width of 50 asks for 2 x 50 + 8 =
// 108.
std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualTo(const LayoutAnchor& other, double multiplier,
                                                                  double constant) const
{
    if (kindOf(mAttribute) != AnchorKind::eDimension) {
        std::fprintf(stderr, "[layout] a multiplier needs dimension anchors\n");
        return nullptr;
    }
    return make(*this, LayoutRelation::eEqual, &other, multiplier, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintEqualToConstant(double constant) const
{
    // Without a second item the multiplier has nothing to scale, so 0 is only a filler.
    return make(*this, LayoutRelation::eEqual, nullptr, 0.0, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintGreaterThanOrEqualToConstant(double constant) const
{
    return make(*this, LayoutRelation::eGreaterThanOrEqual, nullptr, 0.0, constant);
}

std::shared_ptr<LayoutConstraint> LayoutAnchor::constraintLessThanOrEqualToConstant(double constant) const
{
    return make(*this, LayoutRelation::eLessThanOrEqual, nullptr, 0.0, constant);
}

LayoutConstraint::LayoutConstraint(LayoutItem* first, LayoutAttribute firstAttribute, LayoutRelation relation,
                                   LayoutItem* second, LayoutAttribute secondAttribute, double multiplier,
                                   double constant)
    : mFirst(first), mFirstAttribute(firstAttribute), mRelation(relation), mSecond(second),
      mSecondAttribute(secondAttribute), mMultiplier(multiplier), mConstant(constant)
{}

// An active constraint is held by its view, so it cannot end while active.
LayoutConstraint::~LayoutConstraint() = default;

void LayoutConstraint::setConstant(double constant)
{
    // An equal value asks for no layout, so setting the same constant repeatedly causes no extra
    // passes.
    if (constant == mConstant)
        return;
    mConstant = constant;
    if (mHolder)
        mHolder->setNeedsLayout();
}

void LayoutConstraint::setPriority(float priority)
{
    // Out of range (or not a number) would order the solver's levels wrongly.
    if (!(priority >= 1.0f))
        priority = 1.0f;
    // 0.2 and NaN become 1, 1200 becomes 1000. The floor also keeps a constraint above the stays
    // of LayoutPass, at 0.5 and 0.25.
    priority = std::min(priority, LayoutPriority::kRequired);
    if (priority == mPriority)
        return;
    mPriority = priority;
    if (mHolder)
        mHolder->setNeedsLayout();
}

bool LayoutConstraint::isActive() const
{
    return mHolder != nullptr;
}

// The cast comes first because a view's own getLayoutOwner gives its superview, not the view.
View* LayoutConstraint::viewOf(LayoutItem* item)
{
    if (!item)
        return nullptr;
    if (View* view = dynamic_cast<View*>(item))
        return view;
    // A guide is placed by (and lives in the tree of) its owner.
    return item->getLayoutOwner();
}

void LayoutConstraint::setActive(bool active)
{
    if (active == isActive())
        return;
    if (!active) {
        // mHolder is cleared first, so the constraint already reads as inactive when the layout is
        // asked for; the local copy still reaches the list.
        View* holder = mHolder;
        mHolder = nullptr;
        // Whoever deactivates may hold only the holder's reference: keep this alive until done.
        std::shared_ptr<LayoutConstraint> self = shared_from_this();
        std::erase(holder->mConstraints, self);
        holder->setNeedsLayout();
        return;
    }

    // lock gives null for a constraint not held by a shared_ptr, where shared_from_this would
    // throw. The form is checked again because the public constructor does not go through make.
    std::shared_ptr<LayoutConstraint> self = weak_from_this().lock();
    if (!self || !isWellFormed(mFirst, mFirstAttribute, mSecond, mSecondAttribute)) {
        std::fprintf(stderr, "[layout] a constraint that is malformed or not shared cannot be activated\n");
        return;
    }
    // The nearest common ancestor of the items' views keeps the constraint.
    View* firstView = viewOf(mFirst);
    // A constraint on one item alone is held by that item's view, since a view counts among its
    // own ancestors below.
    View* secondView = mSecond ? viewOf(mSecond) : firstView;
    View* holder = nullptr;
    if (firstView && secondView) {
        // The set takes the first item's view and its superviews up to the root; walking up from
        // the second, the first one found is the nearest. Two labels in one row give the row, a
        // label and its superview give the superview.
        std::unordered_set<const View*> ancestors;
        for (const View* view = firstView; view; view = view->getSuperview())
            ancestors.insert(view);
        for (View* view = secondView; view && !holder; view = view->getSuperview())
            if (ancestors.count(view))
                holder = view;
    }
    if (!holder) {
        std::fprintf(stderr, "[layout] a constraint between views of different trees stays inactive\n");
        return;
    }
    mHolder = holder;
    holder->mConstraints.push_back(std::move(self));
    holder->setNeedsLayout();
}

// Null entries are passed over, so results of the anchor methods can be listed without checking
// each one.
void LayoutConstraint::activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (const std::shared_ptr<LayoutConstraint>& constraint : constraints)
        if (constraint)
            constraint->setActive(true);
}

void LayoutConstraint::deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints)
{
    for (const std::shared_ptr<LayoutConstraint>& constraint : constraints)
        if (constraint)
            constraint->setActive(false);
}

} // namespace platform
