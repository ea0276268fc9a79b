/*
 * Offers a light to applications by passing calls on to the engine's light node, whose animation
 * targets hold the values. The setters for position, orientation, colours and spot shape write a
 * target and then have the private implementation update the light states. The getters read the
 * target, so they show what it holds at that moment, whoever wrote it. Without an implementation
 * or a node, writes do nothing and reads give defaults.
 */
#include "scene/QxLight.h"

#include "animation/QxFloatAnimationTarget.h"
#include "animation/QxQuatAnimationTarget.h"
#include "animation/QxVec4AnimationTarget.h"
#include "camera/QxAnimation.h"
#include "foundation/QxPositionToolbox.h"
#include "hosts/QxHandleHost.h"
#include "lights/QxLightNode.h"
#include "lights/QxLightPrivate.h"
#include "scene/QxSpatialPrivate.h"

namespace QxEngine {

namespace {

// A value of three components gets alpha 1, and a value of some other kind gives the default
// colour.
QxColor toColor(const QxAnimationValue& value)
{
    if (value.mKind == QxAnimationValue::eVec3)
        return QxColor{value.mWords[0], value.mWords[1], value.mWords[2], 1.0f};
    if (value.mKind == QxAnimationValue::eVec4)
        return QxColor{value.mWords[0], value.mWords[1], value.mWords[2], value.mWords[3]};
    return QxColor();
}

QxAnimationValue fromColor(const QxColor& color)
{
    // Written with four components, so the alpha comes back unchanged through toColor().
    return QxAnimationValue::fromVec4(QxVec4f(color.mRed, color.mGreen, color.mBlue, color.mAlpha));
}

} // namespace

QxLight::~QxLight()
{
    delete mPrivate;
    mPrivate = nullptr;
}

// Takes ownership: the object must come from new and is deleted here on replacement or in the
// destructor.
void QxLight::setPrivate(QxLightPrivate* implementation)
{
    // Without this test, setting the same object again would delete it and keep a dangling
    // pointer.
    if (implementation == mPrivate)
        return;
    delete mPrivate;
    mPrivate = implementation;
}

::QxLightNode* QxLight::node() const
{
    // A result other than null implies that mPrivate is set, which is why the methods below use
    // mPrivate after testing only the node.
    return mPrivate ? mPrivate->getNode() : nullptr;
}

void QxLight::setAnimation(const std::string& name, QxEngine::QxRefPtr<QxAnimation> animation)
{
    if (mPrivate)
        mPrivate->setAnimation(name, animation);
}

QxEngine::QxRefPtr<QxAnimation> QxLight::getAnimation(const std::string& name) const
{
    // The search is the same as in editAnimation() but for the last argument, false here and true
    // there.
    return mPrivate ? QxSpatialPrivate::findAnimation(node(), mPrivate->getEngine(), name, false) : nullptr;
}

QxEngine::QxRefPtr<QxAnimation> QxLight::editAnimation(const std::string& name)
{
    return mPrivate ? QxSpatialPrivate::findAnimation(node(), mPrivate->getEngine(), name, true) : nullptr;
}

void QxLight::getAnimationNames(std::list<std::string>& names) const
{
    if (mPrivate)
        QxSpatialPrivate::listAnimations(node(), mPrivate->getEngine(), names);
}

void QxLight::setPosition(const QxPosition& position)
{
    ::QxLightNode* light = node();
    if (!light)
        return;
    // convert() changes its argument in place, so it works on a copy.
    QxPosition scene = position;
    // Without an engine or a toolbox the coordinates are taken as they stand, whatever reference
    // system they name.
    if (QxPositionToolbox* toolbox = mPrivate->getEngine() ? mPrivate->getEngine()->getPositionToolbox() : nullptr)
        toolbox->convert(scene, toolbox->getSceneSRS());
    // Narrowed to float only after the conversion, so that the conversion itself does not work on
    // rounded input. Large coordinates lose their fraction here: 4000000.3 is kept as 4000000.25.
    light->getPositionTarget()->setValue(QxAnimationValue::fromVec3(
        QxVec3f(float(scene.mXOrLongitude), float(scene.mYOrLatitude), float(scene.mZOrAltitude))));
    mPrivate->updateLightStates();
}

QxPosition QxLight::getPosition() const
{
    ::QxLightNode* light = node();
    if (!light)
        return QxPosition();
    const QxVec4f& value = light->getPositionTarget()->getVector();
    QxPosition result(value[0], value[1], value[2]);
    // The result is in the scene's reference system, which may differ from the one given to
    // setPosition().
    if (QxPositionToolbox* toolbox = mPrivate->getEngine() ? mPrivate->getEngine()->getPositionToolbox() : nullptr)
        result.mSRS = toolbox->getSceneSRS();
    return result;
}

void QxLight::setOrientation(const QxOrientation& orientation)
{
    ::QxLightNode* light = node();
    if (!light)
        return;
    // Kept as a quaternion; getOrientation() computes its answer back from that and does not
    // return the object passed in.
    light->getOrientationTarget()->setValue(
        QxAnimationValue::fromQuat(QxSpatialPrivate::toQuaternion(orientation)));
    mPrivate->updateLightStates();
}

QxOrientation QxLight::getOrientation() const
{
    ::QxLightNode* light = node();
    return light ? QxSpatialPrivate::toOrientation(light->getOrientationTarget()->getQuaternion())
                 : QxOrientation();
}

void QxLight::setAmbient(const QxColor& color)
{
    if (::QxLightNode* light = node()) {
        // The target is written before the update, so that the update finds the new colour. The
        // other setters keep the same order.
        light->getAmbientTarget()->setValue(fromColor(color));
        mPrivate->updateLightStates();
    }
}

QxColor QxLight::getAmbient() const
{
    ::QxLightNode* light = node();
    return light ? toColor(light->getAmbientTarget()->getValue()) : QxColor();
}

void QxLight::setDiffuse(const QxColor& color)
{
    if (::QxLightNode* light = node()) {
        light->getDiffuseTarget()->setValue(fromColor(color));
        mPrivate->updateLightStates();
    }
}

QxColor QxLight::getDiffuse() const
{
    ::QxLightNode* light = node();
    return light ? toColor(light->getDiffuseTarget()->getValue()) : QxColor();
}

void QxLight::setSpecular(const QxColor& color)
{
    if (::QxLightNode* light = node()) {
        light->getSpecularTarget()->setValue(fromColor(color));
        mPrivate->updateLightStates();
    }
}

QxColor QxLight::getSpecular() const
{
    ::QxLightNode* light = node();
    return light ? toColor(light->getSpecularTarget()->getValue()) : QxColor();
}

void QxLight::setEmission(const QxColor& color)
{
    if (::QxLightNode* light = node()) {
        light->getEmissionTarget()->setValue(fromColor(color));
        mPrivate->updateLightStates();
    }
}

QxColor QxLight::getEmission() const
{
    ::QxLightNode* light = node();
    return light ? toColor(light->getEmissionTarget()->getValue()) : QxColor();
}

// The cutoff is not an angle in degrees: the light node compares it with values from -1 to 1 when
// it builds the spot texels.
void QxLight::setSpotCutoff(double cutoff)
{
    if (::QxLightNode* light = node()) {
        light->getCutoffTarget()->setValue(QxAnimationValue::fromFloat(float(cutoff)));
        mPrivate->updateLightStates();
    }
}

double QxLight::getSpotCutoff() const
{
    ::QxLightNode* light = node();
    // The answer without a node, -1, is the lowest end of that scale.
    return light ? double(light->getCutoffTarget()->getFloat()) : -1.0;
}

void QxLight::setSpotExponent(double exponent)
{
    if (::QxLightNode* light = node()) {
        light->getExponentTarget()->setValue(QxAnimationValue::fromFloat(float(exponent)));
        mPrivate->updateLightStates();
    }
}

double QxLight::getSpotExponent() const
{
    ::QxLightNode* light = node();
    // An exponent of 0 makes the spot texels uniform, since a power of 0 gives 1.
    return light ? double(light->getExponentTarget()->getFloat()) : 0.0;
}

// Sets only the node's flag. The node's update callback compares the flag with the kind of light
// it last copied and rewrites the state's position when they differ.
void QxLight::setDirectional(bool directional)
{
    if (::QxLightNode* light = node())
        light->setDirectional(directional);
}

bool QxLight::isDirectional() const
{
    ::QxLightNode* light = node();
    return light && light->isDirectional();
}

} // namespace QxEngine
