/*
 * Turns the distance between a node and the camera into an opacity, or into cull modes once the
 * ramp reports the node out of range. notifyUpdate drives it: it measures, asks the ramp, then
 * calls hide, or show followed by writeAlpha. The setters and collectDrawables set flags that let
 * the next update evaluate although nothing moved, and wake the update pass. writeAlpha remembers
 * the last opacity to skip needless walks, so whatever adds drawables has to clear mAlphaKnown.
 */
#include "objects/QxAlphaNode.h"

#include "camera/QxCamera2.h"
#include "lod/QxVisibilityRampFunction.h"
#include "objects/QxVisual.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxCollectVisitor.h"
#include "scene/QxCullMode.h"
#include "scene/QxIntContext.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "transforms/QxTransform.h"

#include <cmath>

namespace {

// Gives the node the cull mode; whether its mode changed.
bool setCullMode(QxSpatial& node, const QxSpatialTag& tag, int mode)
{
    QxSpatialContext* context = node.getContext(tag);
    const QxIntContext* value = context ? context->asIntContext() : nullptr;
    if (value && value->getValue() == mode)
        return false;
    // An int context already there is edited in place; a missing one, or one of another kind, is
    // replaced by a context from QxIntContext.
    if (value)
        static_cast<QxIntContext*>(context)->setValue(mode);
    else
        node.setContext(tag, QxIntContext::obtain(mode).get());
    node.setContextDirty(true);
    return true;
}

bool removeCullMode(QxSpatial& node, const QxSpatialTag& tag)
{
    if (!node.hasContext(tag))
        return false;
    // This reference keeps the context alive once setContext drops it from the node, so that it
    // can still be handed to recycle.
    QxRefPtr<QxSpatialContext> detached(node.getContext(tag));
    node.setContext(tag, nullptr);
    QxIntContext::recycle(std::move(detached));
    node.setContextDirty(true);
    return true;
}

} // namespace

QxAlphaNode::QxAlphaNode(QxVisibilityRampFunction* ramp, QxSpatialTagMap& tagMap)
    : mRamp(ramp), mCullTag(tagMap.getOrCreateTag("cull"))
{}

QxAlphaNode::~QxAlphaNode()
{
    delete mRamp;
    mRamp = nullptr;
}

void QxAlphaNode::setRamp(QxVisibilityRampFunction* ramp)
{
    // Passing the ramp already held must stop here: deleting it first would leave mRamp pointing
    // at freed memory.
    if (!ramp || ramp == mRamp)
        return;
    delete mRamp;
    mRamp = ramp;
    mUpdatePending = true;
    mAlphaKnown = false;
    wakeUpdatePass();
}

void QxAlphaNode::setVerticalDistanceOnly(bool verticalOnly)
{
    mVerticalDistanceOnly = verticalOnly;
    mUpdatePending = true;
    mAlphaKnown = false;
    wakeUpdatePass();
}

void QxAlphaNode::collectDrawables(QxSpatial& node)
{
    // The references stored below keep the visuals alive. Collecting a node twice lists its
    // visuals twice, which costs a second look but no second write.
    QxCollectVisitor collect;
    node.accept(collect);
    for (const QxRefPtr<QxVisual>& visual : collect.getVisuals())
        mDrawables.emplace_back(visual.get());
    mDrawablesChanged = true;
    mAlphaKnown = false;
    wakeUpdatePass();
}

void QxAlphaNode::forgetDrawables(QxSpatial& node)
{
    // Walks what is under the node now, so it has to run while the visuals to drop are still
    // attached there.
    QxCollectVisitor collect;
    node.accept(collect);
    for (const QxRefPtr<QxVisual>& visual : collect.getVisuals())
        std::erase(mDrawables, static_cast<const QxSpatial*>(visual.get()));
}

void QxAlphaNode::notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) {}

void QxAlphaNode::notifyUpdate(QxSpatial::CallbackType type, QxSpatial* spatial, QxUpdateVisitor* visitor)
{
    QxCamera2* camera = visitor ? visitor->getCamera() : nullptr;
    // Without a camera the flags stay set, so the evaluation is still due on the next update that
    // has one.
    if (type != QxSpatial::eUpdateCallback || !spatial || !camera)
        return;
    if (!camera->hasChanged() && !spatial->isTransformChanged() && !mDrawablesChanged && !mUpdatePending)
        return;

    const QxMatrix4f& world = spatial->getWorldTransform().getMatrix();
    // The translation is divided by the matrix's w, with 1 in place of 0: (20, 0, 0, 2) gives the
    // origin (10, 0, 0).
    const float w = world[15] != 0.0f ? world[15] : 1.0f;
    const QxVec3f origin(world[12] / w, world[13] / w, world[14] / w);
    const QxVec3f& eye = camera->getPosition();
    // With the origin at (3, 0, 0) and the eye at (0, 0, 4) this is 4 when vertical only and 5
    // otherwise.
    const float distance = mVerticalDistanceOnly ? std::fabs(origin.z() - eye.z()) : (origin - eye).length();
    mDrawablesChanged = false;
    mUpdatePending = false;

    float alpha = 1.0f;
    const bool visible = mRamp ? mRamp->evaluate(distance, alpha) : true;
    bool changed = false;
    if (visible) {
        changed = show(*spatial);
        // The call stands left of || so that it runs even when show already reported a change.
        changed = writeAlpha(alpha) || changed;
    } else {
        changed = hide(*spatial);
    }
    if (changed)
        visitor->setChanged();
}

bool QxAlphaNode::hide(QxSpatial& spatial)
{
    bool changed = setCullMode(spatial, mCullTag, eCullUpdateOnly);
    if (QxNode* group = spatial.asNode())
        for (const QxRefPtr<QxSpatial>& child : group->getChildren())
            if (child)
                changed = setCullMode(*child, mCullTag, eCullInactive) || changed;
    return changed;
}

bool QxAlphaNode::show(QxSpatial& spatial)
{
    // The node's own tag is the record of being hidden; without it the children are not looked at.
    if (!spatial.hasContext(mCullTag))
        return false;
    bool changed = removeCullMode(spatial, mCullTag);
    if (QxNode* group = spatial.asNode())
        for (const QxRefPtr<QxSpatial>& child : group->getChildren())
            if (child)
                changed = removeCullMode(*child, mCullTag) || changed;
    return changed;
}

bool QxAlphaNode::writeAlpha(float alpha)
{
    // A camera moving through the plateau of the ramp gives the same opacity frame after frame: every batch
    // already holds it, and walking them all for each point would cost more than the rest of its update.
    if (mAlphaKnown && alpha == mKnownAlpha)
        return false;
    bool written = false;
    bool complete = true;
    for (const QxRefPtr<QxSpatial>& drawable : mDrawables) {
        QxVisual* visual = drawable->asVisual();
        QxModel* model = visual ? visual->getModel() : nullptr;
        if (!model) {
            // One given a model later must still receive the opacity.
            complete = complete && !visual;
            continue;
        }
        for (const QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches()) {
            QxRenderingTechniqueInstance* technique = batch ? batch->getTechnique() : nullptr;
            if (!technique || technique->getNbPasses() < 1)
                continue;
            QxStateSet* pass = technique->getPassStateSet(0);
            QxShaderParameters* parameters = pass ? pass->getShaderParameters() : nullptr;
            const int index = parameters ? parameters->getValueIndex("uAlpha") : -1;
            if (index < 0)
                continue;
            const QxShaderValue* current = parameters->getValue(index);
            // Integer values are left alone because the opacity is written as a float, and an
            // equal value is skipped so that its version does not move.
            if (!current || current->getKind() == QxShaderValue::eCT_Int1 || current->getComponentCount() < 1 ||
                current->getFloats()[0] == alpha)
                continue;
            QxShaderValue* value = parameters->editValue(index);
            value->getFloats()[0] = alpha;
            value->incrementVersion();
            written = true;
        }
    }
    // False while a visual has no model, so the next evaluation walks the batches again even for
    // the same opacity.
    mAlphaKnown = complete;
    mKnownAlpha = alpha;
    return written;
}
