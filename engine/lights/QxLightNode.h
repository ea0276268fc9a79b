#pragma once

#include "foundation/QxQuaternion.h"
#include "foundation/QxVector.h"
#include "scene/QxSpatial.h"
#include "scene/QxSpatialCallback.h"

class QxFloatAnimationTarget;
class QxLightState;
class QxQuatAnimationTarget;
class QxVec4AnimationTarget;

// The scene node of one of the viewer's light slots. Its light's attributes are animation targets, so that
// lights are moved, turned, recoloured and reshaped directly or by animations; its update callback copies
// what changed into the slot's light state once per update pass. The light shines along the node's Y axis
// (the "orientation" target's); a directional light comes from that direction, a positional one sits at the
// "position" target. Its bound is fixed (a sphere of radius 10000 at the origin), so that it stays in view
// of the update pass. Main thread only.
class QxLightNode : public QxSpatial
{
public:
    // `state` is the viewer's (not counted; it outlives the node). The targets start from its values.
    explicit QxLightNode(QxLightState* state);
    ~QxLightNode() override;

    // A plain node copy of the spatial part: the light is not cloned.
    QxSpatial* clone() const override;
    void updateLocalBound() override {}
    void updateWorldBound() override {}
    void updateBound() override {}

    bool isDirectional() const { return mDirectional; }
    void setDirectional(bool directional) { mDirectional = directional; }

    QxVec4AnimationTarget* getPositionTarget() const { return mPosition.get(); }
    QxQuatAnimationTarget* getOrientationTarget() const { return mOrientation.get(); }
    QxVec4AnimationTarget* getAmbientTarget() const { return mAmbient.get(); }
    QxVec4AnimationTarget* getDiffuseTarget() const { return mDiffuse.get(); }
    QxVec4AnimationTarget* getSpecularTarget() const { return mSpecular.get(); }
    QxVec4AnimationTarget* getEmissionTarget() const { return mEmission.get(); }
    QxFloatAnimationTarget* getExponentTarget() const { return mExponent.get(); }
    QxFloatAnimationTarget* getCutoffTarget() const { return mCutoff.get(); }
    QxFloatAnimationTarget* getConstantAttenuationTarget() const { return mConstantAttenuation.get(); }
    QxFloatAnimationTarget* getLinearAttenuationTarget() const { return mLinearAttenuation.get(); }
    QxFloatAnimationTarget* getQuadraticAttenuationTarget() const { return mQuadraticAttenuation.get(); }

    // The targets take the state's values (the position only for a positional light) and are marked
    // changed; the light is directional when the state's position has w below 0.001.
    void initFromState(const QxLightState& state);
    // The rotation whose Y axis is the (normalised) direction.
    static QxQuatf orientationFromDirection(const QxVec3f& direction);

private:
    QxRefPtr<QxVec4AnimationTarget> mPosition;
    QxRefPtr<QxQuatAnimationTarget> mOrientation;
    QxRefPtr<QxVec4AnimationTarget> mAmbient;
    QxRefPtr<QxVec4AnimationTarget> mDiffuse;
    QxRefPtr<QxVec4AnimationTarget> mSpecular;
    QxRefPtr<QxVec4AnimationTarget> mEmission;
    QxRefPtr<QxFloatAnimationTarget> mExponent;
    QxRefPtr<QxFloatAnimationTarget> mCutoff;
    QxRefPtr<QxFloatAnimationTarget> mConstantAttenuation;
    QxRefPtr<QxFloatAnimationTarget> mLinearAttenuation;
    QxRefPtr<QxFloatAnimationTarget> mQuadraticAttenuation;
    bool mDirectional = false;
};

// Copies a light node's changed targets into its light state on each update pass and rebuilds the spot
// fall-off texture when the spot shape changed.
class QxLightNodeUpdateCallback : public QxSpatialCallback
{
public:
    QxLightNodeUpdateCallback(QxLightState* state, bool lastDirectional);

    void notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) override {}
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override;

    // 1024 texels for x = -1 + i * 2 / 1024 (the cosine of the angle to the spot axis): 255 * t^exponent,
    // truncated, with t = (x - cutoff) / (1 - cutoff) clamped to [0, 1].
    static void buildSpotTexels(float cutoff, float exponent, unsigned char texels[1024]);

private:
    QxLightState* mState;
    bool mLastDirectional;
};
