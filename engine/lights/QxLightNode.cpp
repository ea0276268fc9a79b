/*
 * Drives a renderer light state from animation targets. The constructor creates the targets,
 * registers them by name and fills them from the state. From then on data flows the other way: the
 * update callback copies changed targets into the state, clears their marks and refreshes the
 * shader values if it copied anything. The orientation target gives the direction, and the
 * directional flag decides whether the state's position holds a place or a direction. A change of
 * exponent or cutoff also rebuilds the spot texture.
 */
#include "lights/QxLightNode.h"

#include "animation/QxFloatAnimationTarget.h"
#include "animation/QxQuatAnimationTarget.h"
#include "animation/QxVec4AnimationTarget.h"
#include "bounds/QxBoundingSphere.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxMatrix.h"
#include "renderstates/QxLightState.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureSampler.h"

#include <algorithm>
#include <cmath>

namespace {

// Tied to the array size in buildSpotTexels() and to its step of 2 / 1024 = 0.001953125; the three
// have to change together.
constexpr int mscSpotTexels = 1024;
constexpr float mscBoundRadius = 10000.0f;

QxVec3f cross(const QxVec3f& a, const QxVec3f& b)
{
    return QxVec3f(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

QxVec3f normalised(QxVec3f v)
{
    const float length = v.length();
    // A zero vector is returned as it is, which avoids a division by zero.
    return length > 0.0f ? v / length : v;
}

QxVec4f colorOf(const QxVec4AnimationTarget& target)
{
    return target.getVector();
}

} // namespace

QxLightNode::QxLightNode(QxLightState* state)
    : mPosition(new QxVec4AnimationTarget()), mOrientation(new QxQuatAnimationTarget()),
      mAmbient(new QxVec4AnimationTarget()), mDiffuse(new QxVec4AnimationTarget()),
      mSpecular(new QxVec4AnimationTarget()), mEmission(new QxVec4AnimationTarget()),
      mExponent(new QxFloatAnimationTarget()), mCutoff(new QxFloatAnimationTarget()),
      mConstantAttenuation(new QxFloatAnimationTarget()), mLinearAttenuation(new QxFloatAnimationTarget()),
      mQuadraticAttenuation(new QxFloatAnimationTarget())
{
    // Both bounds are fixed spheres around the origin; they are not derived from the position
    // target or the cutoff.
    setUpdateBound(new QxBoundingSphere(QxVec3f(0.0f, 0.0f, 0.0f), mscBoundRadius));
    setLocalBound(new QxBoundingSphere(QxVec3f(0.0f, 0.0f, 0.0f), mscBoundRadius));
    // A fourth component near zero marks a direction instead of a place. The callback starts with
    // the same answer that initFromState() stores in the node, so the first update does not take
    // it for a switch of kind.
    const bool directional = state && state->getPosition()[3] < 0.001f;
    addUpdateCallback(new QxLightNodeUpdateCallback(state, directional));
    // These names are the keys under which the targets are registered, so renaming one breaks
    // whatever looks it up by name.
    setAnimationTarget("position", mPosition.get());
    setAnimationTarget("orientation", mOrientation.get());
    setAnimationTarget("ambient", mAmbient.get());
    setAnimationTarget("diffuse", mDiffuse.get());
    setAnimationTarget("specular", mSpecular.get());
    setAnimationTarget("emission", mEmission.get());
    setAnimationTarget("exponent", mExponent.get());
    setAnimationTarget("cutoff", mCutoff.get());
    setAnimationTarget("constantAttenuation", mConstantAttenuation.get());
    setAnimationTarget("linearAttenuation", mLinearAttenuation.get());
    setAnimationTarget("quadraticAttenuation", mQuadraticAttenuation.get());
    // Without a state the targets keep the values they were created with.
    if (state)
        initFromState(*state);
}

QxLightNode::~QxLightNode() = default;

QxSpatial* QxLightNode::clone() const
{
    return new QxSpatial(*this);
}

void QxLightNode::initFromState(const QxLightState& state)
{
    mDirectional = state.getPosition()[3] < 0.001f;
    // For a directional light the state's position is really a direction, so it is not stored as a
    // place.
    if (!mDirectional)
        mPosition->setValue(QxAnimationValue::fromVec4(state.getPosition()));
    mOrientation->setValue(QxAnimationValue::fromQuat(orientationFromDirection(state.getDirection())));
    mAmbient->setValue(QxAnimationValue::fromVec4(state.getAmbient()));
    mDiffuse->setValue(QxAnimationValue::fromVec4(state.getDiffuse()));
    mSpecular->setValue(QxAnimationValue::fromVec4(state.getSpecular()));
    mEmission->setValue(QxAnimationValue::fromVec4(state.getEmission()));
    mExponent->setValue(QxAnimationValue::fromFloat(state.getExponent()));
    mCutoff->setValue(QxAnimationValue::fromFloat(state.getCutoff()));
    mConstantAttenuation->setValue(QxAnimationValue::fromFloat(state.getConstAtt()));
    mLinearAttenuation->setValue(QxAnimationValue::fromFloat(state.getLinAtt()));
    mQuadraticAttenuation->setValue(QxAnimationValue::fromFloat(state.getQuadAtt()));
}

// Builds a rotation that takes the y axis to the direction, matching the callback, which reads the
// light's direction from the Y axis. Example: (1, 0, 0) gives a = (0, -1, 0) and b = (0, 0, 1), a
// quarter turn about z. The direction must not be zero, or the three columns would all be zero.
QxQuatf QxLightNode::orientationFromDirection(const QxVec3f& direction)
{
    const QxVec3f d = normalised(direction);
    const QxVec3f up(0.0f, 0.0f, 1.0f);
    QxVec3f a;
    QxVec3f b;
    // Near the vertical, d x z degenerates: the auxiliary axis is x instead.
    if ((d - up).length() >= 0.1f && (d + up).length() >= 0.1f) {
        a = normalised(cross(d, up));
        b = normalised(cross(a, d));
    } else {
        // Reached within about 5.7 degrees of the vertical. For (0, 0, 1) it gives b = (0, -1, 0)
        // and a = (1, 0, 0). As in the other branch b equals a x d, so the axes stay right-handed.
        b = normalised(cross(QxVec3f(1.0f, 0.0f, 0.0f), d));
        a = normalised(cross(d, b));
    }
    // Columns a, d, b: the rotation carries x to a, y to d and z to b.
    float m[3][3];
    for (int row = 0; row < 3; ++row) {
        m[row][0] = a[row];
        m[row][1] = d[row];
        m[row][2] = b[row];
    }
    return QxQuatf::fromRotation(m);
}

QxLightNodeUpdateCallback::QxLightNodeUpdateCallback(QxLightState* state, bool lastDirectional)
    : mState(state), mLastDirectional(lastDirectional)
{}

void QxLightNodeUpdateCallback::buildSpotTexels(float cutoff, float exponent, unsigned char texels[1024])
{
    for (int i = 0; i < mscSpotTexels; ++i) {
        const float x = -1.0f + float(i) * 0.001953125f;
        const float t = std::clamp((x - cutoff) / (1.0f - cutoff), 0.0f, 1.0f);
        // The cast drops the fraction. With exponent 0 each texel is 255, even below the cutoff,
        // because pow(0, 0) is 1.
        texels[i] = static_cast<unsigned char>(255.0f * std::pow(t, exponent));
    }
}

void QxLightNodeUpdateCallback::notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor*)
{
    if (type != QxSpatial::eUpdateCallback || !spatial || !mState)
        return;
    // Installed by the light node on itself only.
    QxLightNode& node = static_cast<QxLightNode&>(*spatial);
    QxLightState& state = *mState;
    // Set by whichever block below writes to the state; it decides at the end whether the shader
    // values are refreshed.
    bool copied = false;

    // The light's Y axis: the second row of the orientation's matrix.
    const QxMatrix4f rotation(node.getOrientationTarget()->getQuaternion());
    // The axis is a row here, whereas orientationFromDirection() lays out its axes in columns.
    const QxVec3f y(rotation(1, 0), rotation(1, 1), rotation(1, 2));
    if (!node.isDirectional()) {
        // After a switch from directional the state still holds a direction as its position, so it
        // is rewritten even if neither target changed.
        if (mLastDirectional || node.getPositionTarget()->isChanged() ||
            node.getOrientationTarget()->isChanged()) {
            state.setPosition(node.getPositionTarget()->getVector());
            state.setDirection(y);
            mLastDirectional = false;
            copied = true;
        }
    } else if (!mLastDirectional || node.getOrientationTarget()->isChanged()) {
        // Towards the light, with a negative zero w.
        state.setPosition(QxVec4f(-y[0], -y[1], -y[2], -0.0f));
        // Records the kind just written. While the light stays directional, only a new orientation
        // causes another copy, and the position target is not consulted.
        mLastDirectional = true;
        copied = true;
    }

    struct ColorSlot
    {
        QxVec4AnimationTarget* target;
        void (QxLightState::*set)(const QxVec4f&);
    };
    // Pairs each target with its setter, so one loop serves the four colours.
    const ColorSlot colors[] = {{node.getAmbientTarget(), &QxLightState::setAmbient},
                                {node.getDiffuseTarget(), &QxLightState::setDiffuse},
                                {node.getSpecularTarget(), &QxLightState::setSpecular},
                                {node.getEmissionTarget(), &QxLightState::setEmission}};
    for (const ColorSlot& slot : colors) {
        // Unchanged targets are skipped, so a value put straight into the state lasts until its
        // target changes.
        if (slot.target->isChanged()) {
            (state.*slot.set)(colorOf(*slot.target));
            copied = true;
        }
    }

    const bool exponentChanged = node.getExponentTarget()->isChanged();
    const bool cutoffChanged = node.getCutoffTarget()->isChanged();
    if (exponentChanged)
        state.setExponent(node.getExponentTarget()->getFloat());
    if (cutoffChanged)
        state.setCutoff(node.getCutoffTarget()->getFloat());
    // Each texel depends on both numbers, so a change of either rebuilds them all. Both are read
    // back from the state, which supplies the one that did not change.
    if (exponentChanged || cutoffChanged) {
        // The texels go into a new buffer and a new texture; the earlier ones are not written to.
        QxRefPtr<QxDataBuffer> texels(
            new QxDataBuffer(new unsigned char[mscSpotTexels], mscSpotTexels, true, false));
        buildSpotTexels(state.getCutoff(), state.getExponent(), texels->getData());
        QxTextureSampler* sampler = state.getSpotSampler();
        sampler->setType(QxTextureSampler::eST_2D);
        sampler->setFilter(QxTextureSampler::eSF_Linear);
        // Clamping keeps linear filtering from blending the last texel into the first, which would
        // mix the bright end of the ramp with the dark one.
        sampler->setClamp(0, QxTextureSampler::eSC_ClampEdge);
        sampler->setClamp(1, QxTextureSampler::eSC_ClampEdge);
        // One luminance byte per texel, 1024 by 1.
        sampler->setTexture(new QxTexture2D(QxGraphicsTexture::eLuminance8, texels));
        copied = true;
    }

    struct ScalarSlot
    {
        QxFloatAnimationTarget* target;
        void (QxLightState::*set)(float);
    };
    const ScalarSlot attenuations[] = {{node.getConstantAttenuationTarget(), &QxLightState::setConstAtt},
                                       {node.getLinearAttenuationTarget(), &QxLightState::setLinAtt},
                                       {node.getQuadraticAttenuationTarget(), &QxLightState::setQuadAtt}};
    for (const ScalarSlot& slot : attenuations) {
        if (slot.target->isChanged()) {
            (state.*slot.set)(slot.target->getFloat());
            copied = true;
        }
    }

    // Has to list each target tested above: one left out would keep its mark and be copied again
    // on each update.
    QxAnimationTarget* const targets[] = {node.getPositionTarget(),
                                          node.getOrientationTarget(),
                                          node.getAmbientTarget(),
                                          node.getDiffuseTarget(),
                                          node.getSpecularTarget(),
                                          node.getEmissionTarget(),
                                          node.getExponentTarget(),
                                          node.getCutoffTarget(),
                                          node.getConstantAttenuationTarget(),
                                          node.getLinearAttenuationTarget(),
                                          node.getQuadraticAttenuationTarget()};
    // The marks are cleared only after the blocks above have read them. A position changed while
    // the light is directional loses its mark uncopied, but the switch back to positional copies
    // it anyway.
    for (QxAnimationTarget* target : targets)
        target->clearChanged();
    // Runs once after all the copies, and not at all when nothing changed.
    if (copied)
        state.updateShaderValues();
}
