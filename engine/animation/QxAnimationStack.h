#pragma once

#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialContext.h"

#include <string>
#include <vector>

class QxAnimationStack;
class QxStackedElement;

// The stack's update and update-bound callback on its node.
class QxAnimationStackCallback : public QxSpatialCallback
{
public:
    explicit QxAnimationStackCallback(QxAnimationStack* stack);

    // Type 1: every element, last to first, grows the node's bound.
    void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) override;
    // Type 0: when an element changed, recomposes the node's local transform and tells the visitor.
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override;
    // An element changed since (its target's change wakes the pass).
    bool hasPendingWork() const override;
    // The stack and its elements, which both notifications read.
    void collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const override;

private:
    friend class QxAnimationStack;

    // Not counted (the stack owns the callback); cleared when the stack dies, since a stack replaced on
    // its node without uninstall leaves its callback registered there.
    QxAnimationStack* mStack;
};

// Makes a node's local transform animatable: an ordered list of stacked elements, each installing its
// target on the node under its name, composed into the local transform whenever one of them changed.
// Attached under the "animationStack" tag. Main thread only.
class QxAnimationStack : public QxSpatialContext
{
    QX_DECLARE_CLASS_TYPE(QxAnimationStack)

public:
    QxAnimationStack();
    // No owner, a callback of its own, and a clone of every element.
    QxAnimationStack(const QxAnimationStack& other);
    ~QxAnimationStack() override;

    // Replaces the element of the same name in place (uninstalling it from the owner and installing the
    // new one), or appends. Null is ignored.
    void setElement(QxStackedElement* element);
    // Appends without a name check and without installing (archive reading fills a stack before it is
    // attached). Null is ignored.
    void appendElement(QxStackedElement* element);
    QxStackedElement* findElement(const std::string& name) const;
    const std::vector<QxRefPtr<QxStackedElement>>& getElements() const { return mElements; }
    QxSpatial* getOwner() const { return mOwner; }

    // Composes the elements in list order into the node's local transform, clearing their changed flags,
    // then marks the node's local bound, world bound and world transform dirty.
    void apply(QxSpatial* spatial);

    QxSpatialContext* clone() const override;
    // Installs the elements, makes the node's bound an infinite sphere that the elements grow, and
    // registers the callback; the local transform no longer widens the node's bound afterwards.
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    void uninstall(QxSpatial* spatial) override;

private:
    QxSpatial* mOwner = nullptr;
    std::vector<QxRefPtr<QxStackedElement>> mElements;
    QxRefPtr<QxAnimationStackCallback> mCallback;
};
