#pragma once

#include <memory>
#include <vector>

namespace platform {

class LayoutConstraint;
class LayoutItem;
class View;

enum class LayoutAttribute
{
    eTop,
    eBottom,
    eLeading,
    eTrailing,
    eWidth,
    eHeight,
    eCenterX,
    eCenterY
};

enum class LayoutRelation
{
    eEqual,
    eGreaterThanOrEqual,
    eLessThanOrEqual
};

enum class LayoutAxis
{
    eHorizontal,
    eVertical
};

// How strongly a constraint holds: a required one always does (when the set can be met at all); an optional
// one gives way to every stronger one and holds as far as it can.
namespace LayoutPriority {
constexpr float kRequired = 1000.0f;
constexpr float kDefaultHigh = 750.0f;
constexpr float kDefaultLow = 250.0f;
constexpr float kFittingSize = 50.0f;
} // namespace LayoutPriority

// One edge, centre or dimension of a view or layout guide; constraints are made between anchors. Edges and
// centres are positions (leading is the left edge and trailing the right one, swapped in a right-to-left layout),
// width and height dimensions: a constraint ties positions to positions of the same axis, or dimensions to
// dimensions or constants.
class LayoutAnchor
{
public:
    LayoutAnchor(LayoutItem* item, LayoutAttribute attribute) : mItem(item), mAttribute(attribute) {}

    LayoutItem* getItem() const { return mItem; }
    LayoutAttribute getAttribute() const { return mAttribute; }

    // this = other + constant (>=, <=); made inactive.
    std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutAnchor& other, double constant = 0.0) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualTo(const LayoutAnchor& other,
                                                                     double constant = 0.0) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualTo(const LayoutAnchor& other,
                                                                  double constant = 0.0) const;
    // Dimensions only: this = multiplier x other + constant, and this = constant.
    std::shared_ptr<LayoutConstraint> constraintEqualTo(const LayoutAnchor& other, double multiplier,
                                                        double constant) const;
    std::shared_ptr<LayoutConstraint> constraintEqualToConstant(double constant) const;
    std::shared_ptr<LayoutConstraint> constraintGreaterThanOrEqualToConstant(double constant) const;
    std::shared_ptr<LayoutConstraint> constraintLessThanOrEqualToConstant(double constant) const;

private:
    LayoutItem* mItem;
    LayoutAttribute mAttribute;
};

// What constraints place: a view, or a layout guide (a rectangle of a view that has no view of its own).
class LayoutItem
{
public:
    virtual ~LayoutItem();

    // The view whose coordinates the item's frame is in, and in whose tree its constraints live: the
    // superview for a view, the owning view for a guide.
    virtual View* getLayoutOwner() const = 0;

    LayoutAnchor topAnchor() { return {this, LayoutAttribute::eTop}; }
    LayoutAnchor bottomAnchor() { return {this, LayoutAttribute::eBottom}; }
    LayoutAnchor leadingAnchor() { return {this, LayoutAttribute::eLeading}; }
    LayoutAnchor trailingAnchor() { return {this, LayoutAttribute::eTrailing}; }
    LayoutAnchor widthAnchor() { return {this, LayoutAttribute::eWidth}; }
    LayoutAnchor heightAnchor() { return {this, LayoutAttribute::eHeight}; }
    LayoutAnchor centerXAnchor() { return {this, LayoutAttribute::eCenterX}; }
    LayoutAnchor centerYAnchor() { return {this, LayoutAttribute::eCenterY}; }
};

// first.attribute (relation) multiplier x second.attribute + constant, at a priority. A constraint does
// nothing until activated; activation keeps it in the nearest common ancestor of its items, and taking a
// view out of its superview deactivates every constraint that ties its subtree to the outside. Constraints
// whose items share no tree stay inactive. Main thread only.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint>
{
public:
    // Through the anchors. `second` is null for a dimension set to a constant.
    LayoutConstraint(LayoutItem* first, LayoutAttribute firstAttribute, LayoutRelation relation,
                     LayoutItem* second, LayoutAttribute secondAttribute, double multiplier, double constant);
    LayoutConstraint(const LayoutConstraint&) = delete;
    LayoutConstraint& operator=(const LayoutConstraint&) = delete;
    ~LayoutConstraint();

    LayoutItem* getFirstItem() const { return mFirst; }
    LayoutAttribute getFirstAttribute() const { return mFirstAttribute; }
    LayoutRelation getRelation() const { return mRelation; }
    LayoutItem* getSecondItem() const { return mSecond; }
    LayoutAttribute getSecondAttribute() const { return mSecondAttribute; }
    double getMultiplier() const { return mMultiplier; }

    double getConstant() const { return mConstant; }
    // Asks the tree holding an active constraint for a layout.
    void setConstant(double constant);
    float getPriority() const { return mPriority; }
    // Kept within 1..1000 (required); asks the tree holding an active constraint for a layout.
    void setPriority(float priority);

    bool isActive() const;
    // Activating a malformed constraint, one not held by a shared_ptr, or one whose items share no tree logs a
    // line and leaves it inactive.
    void setActive(bool active);
    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    // The view an item belongs to in the tree: a view itself, a guide's owner.
    static View* viewOf(LayoutItem* item);

private:
    friend class View;

    LayoutItem* mFirst;
    LayoutAttribute mFirstAttribute;
    LayoutRelation mRelation;
    LayoutItem* mSecond;
    LayoutAttribute mSecondAttribute;
    double mMultiplier;
    double mConstant;
    float mPriority = LayoutPriority::kRequired;
    // The view that keeps the active constraint; null while inactive.
    View* mHolder = nullptr;
};

} // namespace platform
