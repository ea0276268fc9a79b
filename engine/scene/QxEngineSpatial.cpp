/*
 * Forwards each call of the public spatial object to a heap-allocated implementation it owns.
 * Until setPrivate() supplies one, and after it is given null, setters do nothing and getters
 * return a stand-alone fallback: false, null, zero, a NaN scale or a default-constructed value.
 * The object therefore works without an implementation, but values set in that state are dropped,
 * not replayed later.
 */
#include "scene/QxEngineSpatial.h"

#include "animation/QxAnimationBinding.h"
#include "camera/QxAnimation.h"
#include "scene/QxSpatialPrivate.h"

#include <limits>

namespace QxEngine {

QxSpatial::~QxSpatial()
{
    delete mPrivate;
    mPrivate = nullptr;
}

// Takes ownership: the object must come from new and must not be deleted elsewhere, since the
// destructor or the next setPrivate() deletes it. Null is accepted and detaches the current one.
void QxSpatial::setPrivate(QxSpatialPrivate* implementation)
{
    // Passing the current implementation again would otherwise delete it and then store the
    // dangling pointer.
    if (implementation == mPrivate)
        return;
    delete mPrivate;
    mPrivate = implementation;
}

void QxSpatial::setPosition(const QxPosition& position, bool relabel)
{
    if (mPrivate)
        mPrivate->setPosition(position, relabel);
}

void QxSpatial::setVisible(bool visible)
{
    if (mPrivate)
        mPrivate->setVisible(visible);
}

bool QxSpatial::isVisible() const
{
    return mPrivate && mPrivate->isVisible();
}

void QxSpatial::setAnimation(const std::string& name, QxEngine::QxRefPtr<QxAnimation>& animation)
{
    if (mPrivate)
        mPrivate->setAnimation(name, animation);
}

void QxSpatial::setAnimation(QxEngine::QxRefPtr<QxAnimation> animation)
{
    setAnimation("", animation);
}

void QxSpatial::setLocalAnimation(QxEngine::QxRefPtr<QxAnimation> animation)
{
    if (!mPrivate)
        return;
    // The binding is retargeted in place, on the caller's own animation object, before the
    // implementation receives it. An animation without a binding is passed on unchanged, and so is
    // a null one.
    if (animation && animation->getBinding())
        animation->getBinding()->retargetToLocalNode();
    mPrivate->setAnimation("local", animation);
}

QxEngine::QxRefPtr<QxAnimation> QxSpatial::getAnimation(const std::string& name) const
{
    return mPrivate ? mPrivate->getAnimation(name) : nullptr;
}

QxEngine::QxRefPtr<QxAnimation> QxSpatial::editAnimation(const std::string& name)
{
    return mPrivate ? mPrivate->editAnimation(name) : nullptr;
}

void QxSpatial::getAnimationNames(std::list<std::string>& names) const
{
    if (mPrivate)
        mPrivate->getAnimationNames(names);
}

QxAnimationChannelValue QxSpatial::getAnimationChannelValue(const std::string& name) const
{
    return mPrivate ? mPrivate->getAnimationChannelValue(name) : QxAnimationChannelValue();
}

QxPosition QxSpatial::getPosition() const
{
    return mPrivate ? mPrivate->getPosition() : QxPosition();
}

QxOrientation QxSpatial::getOrientation() const
{
    return mPrivate ? mPrivate->getOrientation() : QxOrientation();
}

void QxSpatial::setOrientation(const QxOrientation& orientation)
{
    if (mPrivate)
        mPrivate->setOrientation(orientation);
}

void QxSpatial::setScale(float scale)
{
    if (mPrivate)
        mPrivate->setScale(scale);
}

float QxSpatial::getScale() const
{
    // NaN compares unequal to everything, itself included, so a caller detects this case with
    // std::isnan and not with ==.
    return mPrivate ? mPrivate->getScale() : std::numeric_limits<float>::quiet_NaN();
}

int QxSpatial::getZIndex() const
{
    return mPrivate ? mPrivate->getZIndex() : 0;
}

void QxSpatial::setZIndex(int zIndex)
{
    if (mPrivate)
        mPrivate->setZIndex(zIndex);
}

bool QxSpatial::isDrawnOnTop() const
{
    return mPrivate && mPrivate->isDrawnOnTop();
}

void QxSpatial::setDrawOnTop(bool onTop)
{
    if (mPrivate)
        mPrivate->setDrawOnTop(onTop);
}

} // namespace QxEngine
