#pragma once

#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialContext.h"

class QxAnimatableMaterial;
class QxFloatAnimationTarget;
class QxVec4AnimationTarget;

// Update callback that applies a material context to its node when one of its targets changed. Holds
// the context counted, so it stays valid while registered on a node.
class QxContextUpdateCallback : public QxSpatialCallback
{
public:
    explicit QxContextUpdateCallback(QxAnimatableMaterial* context);
    ~QxContextUpdateCallback() override;

    void notifyUpdateBound(QxSpatial::CallbackType type, QxSpatial* spatial, QxNodeVisitor* visitor) override;
    void notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor) override;

private:
    QxRefPtr<QxAnimatableMaterial> mContext;
};

// The animatable colours and scalars of a node's material: six targets registered on the node under
// "ambient", "diffuse", "specular", "emission" (four floats each), "shininess" and "texEnvCombine" (one
// float each). Created on demand by the node under the "anmMaterial" tag.
class QxAnimatableMaterial : public QxSpatialContext
{
    QX_DECLARE_CLASS_TYPE(QxAnimatableMaterial)

public:
    QxAnimatableMaterial();
    // Copies every target (flags, value list and value).
    QxAnimatableMaterial(const QxAnimatableMaterial& other);
    ~QxAnimatableMaterial() override;

    QxVec4AnimationTarget* getAmbient() const { return mAmbient.get(); }
    QxVec4AnimationTarget* getDiffuse() const { return mDiffuse.get(); }
    QxVec4AnimationTarget* getSpecular() const { return mSpecular.get(); }
    QxVec4AnimationTarget* getEmission() const { return mEmission.get(); }
    QxFloatAnimationTarget* getShininess() const { return mShininess.get(); }
    QxFloatAnimationTarget* getTexEnvCombine() const { return mTexEnvCombine.get(); }

    QxSpatialContext* clone() const override;
    // Registers the update callback and the six targets on the node.
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    void uninstall(QxSpatial* spatial) override;
    // Writes the changed values into the material states of the render batches under the node (see
    // QxAnimatableMaterialVisitor), then clears the targets' changed flags.
    virtual void apply(QxSpatial* spatial);
    // Whether any target changed.
    virtual bool isChanged() const;

private:
    QxRefPtr<QxVec4AnimationTarget> mAmbient;
    QxRefPtr<QxVec4AnimationTarget> mDiffuse;
    QxRefPtr<QxVec4AnimationTarget> mSpecular;
    QxRefPtr<QxVec4AnimationTarget> mEmission;
    QxRefPtr<QxFloatAnimationTarget> mShininess;
    QxRefPtr<QxFloatAnimationTarget> mTexEnvCombine;
    // Made at installation; owned by the node's callback list.
    QxContextUpdateCallback* mCallback = nullptr;
};

// The rendering core's name for the material's update callback.
using QxAnimatableMaterialCallback = QxContextUpdateCallback;
