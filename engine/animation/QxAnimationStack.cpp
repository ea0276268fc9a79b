/*
 * Turns a list of stacked elements into the local transform and the bound of one node. Installing
 * the stack installs its elements and registers a callback on the node; from then on the update
 * callback looks for a changed element and has apply rebuild the transform, while the bound
 * callback lets the elements grow the bound. The changed flags of the elements link the two sides:
 * a change sets one, and apply clears them. The callback reaches the stack through a plain
 * pointer, which is null once the stack is gone.
 */
#include "animation/QxAnimationStack.h"

#include "animation/QxStackedElement.h"
#include "bounds/QxBoundingSphere.h"
#include "scene/QxSpatial.h"
#include "scene/QxUpdateVisitor.h"
#include "transforms/QxTransform.h"

#include <limits>

QxAnimationStackCallback::QxAnimationStackCallback(QxAnimationStack* stack) : mStack(stack) {}

void QxAnimationStackCallback::notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor*)
{
    if (type != QxSpatial::eUpdateBoundCallback || !mStack || !spatial || !spatial->getBound())
        return;
    const auto& elements = mStack->getElements();
    // Runs against the list order, the opposite of the way apply composes.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        (*it)->applyToBound(*spatial->getBound());
}

void QxAnimationStackCallback::notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial,
                                            QxUpdateVisitor* visitor)
{
    if (type != QxSpatial::eUpdateCallback || !mStack || !spatial)
        return;
    for (const auto& element : mStack->getElements()) {
        // One changed element is enough: apply recomposes from all of them and clears every flag,
        // so the loop returns after the first hit. With no change the node and the visitor are
        // left alone.
        if (!element->isChanged())
            continue;
        mStack->apply(spatial);
        if (visitor)
            visitor->setChanged();
        return;
    }
}

bool QxAnimationStackCallback::hasPendingWork() const
{
    if (!mStack)
        return false;
    for (const auto& element : mStack->getElements())
        if (element->isChanged())
            return true;
    return false;
}

void QxAnimationStackCallback::collectWalkData(std::uintptr_t* out, std::size_t& count, std::size_t capacity) const
{
    QxSpatialCallback::collectWalkData(out, count, capacity);
    if (!mStack)
        return;
    QxSpatial::addWalkData(mStack, sizeof(QxAnimationStack), out, count, capacity);
    const auto& elements = mStack->getElements();
    // The vector's storage is a separate block from the stack object, so it is added on its own.
    // The sizeof does not evaluate front(), so an empty list is no problem.
    QxSpatial::addWalkData(elements.data(), elements.size() * sizeof(elements.front()), out, count, capacity);
    // An element's own value sits in its first lines, past its name.
    for (const auto& element : elements)
        QxSpatial::addWalkData(element.get(), 128, out, count, capacity);
}

QxAnimationStack::QxAnimationStack() : mCallback(new QxAnimationStackCallback(this)) {}

// The copy needs its own callback, since a shared one would go on reading the elements of the
// other stack. mOwner stays null until the copy is installed.
QxAnimationStack::QxAnimationStack(const QxAnimationStack& other)
    : QxSpatialContext(), mCallback(new QxAnimationStackCallback(this))
{
    mElements.reserve(other.mElements.size());
    for (const auto& element : other.mElements)
        mElements.emplace_back(element->clone());
}

QxAnimationStack::~QxAnimationStack()
{
    mCallback->mStack = nullptr;
}

QxSpatialContext* QxAnimationStack::clone() const
{
    return new QxAnimationStack(*this);
}

void QxAnimationStack::appendElement(QxStackedElement* element)
{
    if (element)
        mElements.emplace_back(element);
}

void QxAnimationStack::setElement(QxStackedElement* element)
{
    if (!element)
        return;
    // Counts the element before install runs, which might otherwise take and drop the only
    // reference to it.
    QxRefPtr<QxStackedElement> keep(element);
    for (auto& existing : mElements) {
        if (existing->getName() != element->getName())
            continue;
        // Setting the same object again must not uninstall and reinstall it.
        if (existing == element)
            return;
        if (mOwner) {
            // Old before new, as both go by the same name on the node.
            existing->uninstall(mOwner);
            element->install(mOwner);
        }
        existing = element;
        return;
    }
    if (mOwner)
        element->install(mOwner);
    mElements.emplace_back(element);
}

QxStackedElement* QxAnimationStack::findElement(const std::string& name) const
{
    for (const auto& element : mElements)
        if (element->getName() == name)
            return element.get();
    return nullptr;
}

void QxAnimationStack::apply(QxSpatial* spatial)
{
    if (!spatial)
        return;
    // Starts from a default transform, not from the node's current one, so whatever was set on the
    // node directly is overwritten.
    QxTransform composed;
    for (const auto& element : mElements) {
        element->applyToTransform(composed);
        element->clearChanged();
    }
    spatial->editLocalTransform() = composed;
    spatial->setLocalBoundDirty(true, false);
    spatial->setWorldBoundDirty(true, true);
    spatial->setWorldTransformDirty(true, true);
}

void QxAnimationStack::install(QxSpatial* spatial, const QxSpatialTag&)
{
    // Leaves the previous node first. Installing again on the same node therefore does not
    // register the callback twice.
    if (mOwner)
        uninstall(mOwner);
    mOwner = spatial;
    // A null node leaves the stack detached, with no owner.
    if (!spatial)
        return;
    for (const auto& element : mElements)
        element->install(spatial);
    spatial->setBound(new QxBoundingSphere(QxVec3f(0.0f, 0.0f, 0.0f), std::numeric_limits<float>::infinity()));
    spatial->setBoundDirty(false, true);
    spatial->addUpdateCallback(mCallback.get());
    spatial->addUpdateBoundCallback(mCallback.get());
    if (spatial->getBoundFollowsLocalTransform()) {
        spatial->setBoundDirty(true, true);
        spatial->setBoundFollowsLocalTransform(false);
    }
}

void QxAnimationStack::uninstall(QxSpatial* spatial)
{
    if (!mOwner)
        return;
    // Elements leave the node passed in while the callbacks leave mOwner, so callers pass the
    // owner. The node's bound and its bound-follows setting are not restored.
    for (const auto& element : mElements)
        element->uninstall(spatial);
    mOwner->removeUpdateCallback(mCallback.get());
    mOwner->removeUpdateBoundCallback(mCallback.get());
    // Forgotten here rather than at the next install: the node may be gone by then.
    mOwner = nullptr;
}
