/*
 * Carries out on one scene-graph node what is asked of its public owner: placement, visibility,
 * z-index, depth testing, animations and removal. setNode ties the two, with the node held here
 * and a pointer back in the node, and releaseSpatial undoes the tie. The placement and visibility
 * setters run on the main thread, write the node's transform, animation targets or contexts, and
 * mark dirty flags for later passes to serve. Position and orientation are written to the local
 * transform but read from the world transform. Engine and viewer may both be absent, so each use
 * of them is guarded.
 */
#include "scene/QxSpatialPrivate.h"

#include "threads/QxThreadRole.h"

#include "animation/QxAnimationBinding.h"
#include "animation/QxAnimationContext.h"
#include "animation/QxAnimationTarget.h"
#include "animation/QxEngineAnimation.h"
#include "camera/QxAnimation.h"
#include "foundation/QxPositionToolbox.h"
#include "foundation/QxSRS.h"
#include "hosts/QxHandleHost.h"
#include "hosts/QxSceneHost.h"
#include "maths/QxAngles.h"
#include "objects/QxVisual.h"
#include "positions/QxMetricSRSImpl.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxCollectVisitor.h"
#include "scene/QxDetachSpatialTask.h"
#include "scene/QxIntContext.h"
#include "scene/QxSpatial.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "scene/QxUpdateVisitor.h"
#include "transforms/QxTransform.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace QxEngine {

namespace {

// Rotation of `angle` radians about a unit axis, as (axis * sin(angle / 2), cos(angle / 2)).
QxQuatf axisRotation(float x, float y, float z, float angle)
{
    // The axis must have unit length, or the result is not a unit quaternion. A quarter turn about
    // z has s = sin(45°) = 0.7071 and gives (0, 0, 0.7071, 0.7071).
    const float s = std::sin(angle * 0.5f);
    return QxQuatf(x * s, y * s, z * s, std::cos(angle * 0.5f));
}

// The first visual under the node, or null.
QxVisual* firstVisual(::QxSpatial& node, QxCollectVisitor& collect)
{
    // The whole subtree is collected, not just the first visual, so a caller such as setZIndex can
    // go on to use the full list left in the collector.
    node.accept(collect);
    return collect.getVisuals().empty() ? nullptr : collect.getVisuals().front().get();
}

::QxAnimationContext* animationContextOf(::QxSpatial& node, QxSceneHost& viewer)
{
    // A context of another kind may sit under the "animation" tag, so its type is checked before
    // the cast; such a context counts as none.
    QxSpatialContext* context = node.getContext(viewer.getTagMap()->getOrCreateTag("animation"));
    return context && context->getType()->isKindOf("QxAnimationContext")
               ? static_cast<::QxAnimationContext*>(context)
               : nullptr;
}

QxAnimationChannelValue toChannelValue(const QxAnimationValue& value)
{
    QxAnimationChannelValue result;
    // Number of float words the loop at the end copies; it stays 0 for an integer, which is copied
    // in its own case, and for an unknown kind, which leaves the result as constructed.
    int count = 0;
    switch (value.mKind) {
    case QxAnimationValue::eVec2:
        result.mKind = QxAnimationChannelValue::eVec2;
        count = 2;
        break;
    case QxAnimationValue::eVec3:
        result.mKind = QxAnimationChannelValue::eVec3;
        count = 3;
        break;
    case QxAnimationValue::eVec4:
        result.mKind = QxAnimationChannelValue::eVec4;
        count = 4;
        break;
    case QxAnimationValue::eMat3:
        result.mKind = QxAnimationChannelValue::eMat3;
        count = 9;
        break;
    case QxAnimationValue::eMat4:
        result.mKind = QxAnimationChannelValue::eMat4;
        count = 16;
        break;
    case QxAnimationValue::eFloat:
        result.mKind = QxAnimationChannelValue::eFloat;
        count = 1;
        break;
    case QxAnimationValue::eInt:
        result.mKind = QxAnimationChannelValue::eInt;
        // The integer's bits lie in the float word, so they are copied as they are: converting the
        // word instead would read a stored 1 as about 1.4e-45 and give 0.
        std::memcpy(&result.mInt, &value.mWords[0], sizeof(result.mInt));
        break;
    default:
        break;
    }
    for (int i = 0; i < count; ++i)
        result.mFloats[i] = value.mWords[i];
    return result;
}

} // namespace

QxSpatialPrivate::QxSpatialPrivate(QxSpatial* owner, const ::QxRefPtr<::QxSpatial>& node,
                                   const QxConstRefPtr<QxSRS>& srs, QxHandleHost* engine)
    : mOwner(owner), mSRS(srs), mEngine(engine)
{
    // setVisible and isVisible both test this tag for validity first, since there may be no viewer
    // here to supply it.
    if (QxSceneHost* viewer = getViewer())
        mCullTag = viewer->getTagMap()->getOrCreateTag("cull");
    setNode(node.get());
}

QxSpatialPrivate::~QxSpatialPrivate()
{
    releaseSpatial();
}

QxSceneHost* QxSpatialPrivate::getViewer() const
{
    return mEngine ? mEngine->getSceneHost() : nullptr;
}

void QxSpatialPrivate::setNode(::QxSpatial* node)
{
    // The back pointer is cleared only while it still points here: if another private object has
    // taken the node over, clearing it would cut that object's link.
    if (mNode && mNode->getPrivate() == this)
        mNode->setPrivate(nullptr);
    mNode = node;
    if (mNode)
        mNode->setPrivate(this);
}

void QxSpatialPrivate::setUpdateCallback(QxSpatialCallback* callback)
{
    // The old callback must come off before the member is overwritten, as the member is what
    // identifies it to the node. A null callback just removes the old one.
    if (mNode && mUpdateCallback)
        mNode->removeUpdateCallback(mUpdateCallback.get());
    mUpdateCallback = callback;
    if (mNode && mUpdateCallback)
        mNode->addUpdateCallback(mUpdateCallback.get());
}

void QxSpatialPrivate::requestRedraw() const
{
    if (QxSceneHost* viewer = getViewer())
        viewer->requestRedraw(true);
}

void QxSpatialPrivate::postDetach(::QxSpatial* node) const
{
    if (!node)
        return;
    // With a viewer the detach becomes a task in its queue, so the node may still have its parent
    // when this returns; without one it is detached at once.
    if (QxSceneHost* viewer = getViewer())
        viewer->postTask(::QxRefPtr<QxPendingTask>(new QxDetachSpatialTask(node)));
    else
        node->detachFromParent();
}

void QxSpatialPrivate::hostAnimation(::QxSpatial* node, QxHandleHost* engine, const std::string& name,
                                     const QxEngine::QxRefPtr<QxAnimation>& animation)
{
    QxSceneHost* viewer = engine ? engine->getSceneHost() : nullptr;
    if (!node || !viewer)
        return;
    ::QxAnimationContext* context = animationContextOf(*node, *viewer);
    // Also reached when a context of another kind is under the tag: setContext then replaces that
    // context. The node holds a counted reference to the new one, which keeps the plain pointer
    // valid below.
    if (!context) {
        context = new ::QxAnimationContext();
        node->setContext(viewer->getTagMap()->getOrCreateTag("animation"), context);
    }
    QxAnimationBinding* binding = animation ? animation->getBinding() : nullptr;
    // A null animation, or one without a binding, is passed on as null under the name; the context
    // has been created by then all the same.
    context->setAnimation(name, binding ? binding->getEngineAnimation() : nullptr);
}

QxEngine::QxRefPtr<QxAnimation> QxSpatialPrivate::findAnimation(::QxSpatial* node, QxHandleHost* engine,
                                                                const std::string& name, bool forEditing)
{
    QxSceneHost* viewer = engine ? engine->getSceneHost() : nullptr;
    ::QxAnimationContext* context = node && viewer ? animationContextOf(*node, *viewer) : nullptr;
    if (!context)
        return nullptr;
    QxEngineAnimation* animation = nullptr;
    if (forEditing) {
        animation = context->editAnimation(name);
    } else {
        // Reading looks the name up in the map directly, so asking for an unknown name adds
        // nothing and gives null.
        auto found = context->getAnimations().find(name);
        animation = found != context->getAnimations().end() ? found->second.get() : nullptr;
    }
    if (!animation)
        return nullptr;
    // Each call makes a new handle, so two calls for one name give different handles bound to the
    // same engine animation. The handle comes first because its binding needs a pointer to it.
    QxEngine::QxRefPtr<QxAnimation> handle(new QxAnimation());
    handle->setBinding(new QxAnimationBinding(animation, handle.get(), engine ? engine->getEngine() : nullptr));
    return handle;
}

void QxSpatialPrivate::listAnimations(::QxSpatial* node, QxHandleHost* engine, std::list<std::string>& names)
{
    QxSceneHost* viewer = engine ? engine->getSceneHost() : nullptr;
    if (const ::QxAnimationContext* context = node && viewer ? animationContextOf(*node, *viewer) : nullptr)
        context->getAnimationNames(names);
}

void QxSpatialPrivate::setAnimation(const std::string& name, const QxEngine::QxRefPtr<QxAnimation>& animation)
{
    QX_ASSERT_MAIN_THREAD();
    hostAnimation(mNode.get(), mEngine, name, animation);
}

QxEngine::QxRefPtr<QxAnimation> QxSpatialPrivate::getAnimation(const std::string& name) const
{
    return findAnimation(mNode.get(), mEngine, name, false);
}

QxEngine::QxRefPtr<QxAnimation> QxSpatialPrivate::editAnimation(const std::string& name)
{
    return findAnimation(mNode.get(), mEngine, name, true);
}

void QxSpatialPrivate::getAnimationNames(std::list<std::string>& names) const
{
    listAnimations(mNode.get(), mEngine, names);
}

QxQuatf QxSpatialPrivate::toQuaternion(const QxOrientation& orientation)
{
    // Angles are in degrees, and the factors' order matters since rotations do not commute. The
    // second angle turns about -x: 90 there with the others 0 gives (-0.7071, 0, 0, 0.7071).
    return axisRotation(0.0f, 1.0f, 0.0f, qxToRadians(orientation.mThird)) *
           axisRotation(-1.0f, 0.0f, 0.0f, qxToRadians(orientation.mSecond)) *
           axisRotation(0.0f, 0.0f, 1.0f, qxToRadians(orientation.mFirst));
}

QxOrientation QxSpatialPrivate::toOrientation(const QxQuatf& rotation)
{
    const QxVec3f angles = rotation.toEulerAngles(4);
    // The middle angle is negated to match toQuaternion, which turns about -x; changing the sign
    // in one place alone would break the round trip.
    return QxOrientation{qxToDegrees(angles[0]), qxToDegrees(-angles[1]), qxToDegrees(angles[2])};
}

QxAnimationChannelValue QxSpatialPrivate::getAnimationChannelValue(const std::string& name) const
{
    const QxAnimationTarget* target = mNode ? mNode->getAnimationTarget(name) : nullptr;
    return target ? toChannelValue(target->getValue()) : QxAnimationChannelValue();
}

void QxSpatialPrivate::setPosition(const QxPosition& position, bool relabel)
{
    QX_ASSERT_MAIN_THREAD();
    if (!mNode)
        return;
    QxPosition scene = position;
    if (QxPositionToolbox* toolbox = mEngine ? mEngine->getPositionToolbox() : nullptr) {
        // Relabelling keeps the numbers and only swaps the reference system: x = 10 stays 10 in
        // the scene's system. A georeferenced position, or one without a system, goes through
        // convert even when relabel is set. With no toolbox the numbers are used as given.
        if (scene.mSRS && !scene.mSRS->isGeoReferenced() && relabel)
            scene.mSRS = toolbox->getSceneSRS();
        else
            toolbox->convert(scene, toolbox->getSceneSRS());
    }
    // The transform takes floats, which hold whole numbers exactly only up to 16777216: a
    // coordinate of 16777217 ends up as 16777216.
    const QxVec3f translation(float(scene.mXOrLongitude), float(scene.mYOrLatitude), float(scene.mZOrAltitude));
    // Both the target's base value and the local transform are written, so getPosition sees the
    // new place at once; setScale, by contrast, writes only the target when there is one.
    if (QxAnimationTarget* target = mNode->getAnimationTarget("position"))
        if (target->setBaseValue(QxAnimationValue::fromVec3(translation)))
            mNode->setBoundDirty(true, true);
    mNode->editLocalTransform().setTranslation(translation);
    mNode->setWorldTransformDirty(true, true);
    requestRedraw();
}

QxPosition QxSpatialPrivate::getPosition() const
{
    QxPositionToolbox* toolbox = mEngine ? mEngine->getPositionToolbox() : nullptr;
    if (!mNode)
        return QxPosition();
    // World transforms are recomputed lazily, so after a setter the stored matrix is still the old
    // one until this brings it up to date.
    if (mNode->isWorldTransformDirty())
        QxTransformUpdateVisitor::updateWorldTransform(*mNode);
    QxMatrix4f world = mNode->getWorldTransform().getMatrix();
    QxPositionConverter* converter = mSRS ? mSRS->getImpl() : nullptr;
    QxMetricSRSImpl* metric = converter ? converter->asMetric() : nullptr;
    // A metric system has its own matrix, so its inverse takes the node straight from scene
    // coordinates into that system and no convert is needed afterwards.
    if (metric)
        world = metric->getInverseMatrix() * world;
    // Elements 12 to 14 hold the translation and 15 its divisor: 8, 4, 2 with 2 gives (4, 2, 1). A
    // zero divisor is replaced by 1 to avoid dividing by zero.
    const float w = world[15] != 0.0f ? world[15] : 1.0f;
    QxPosition result(world[12] / w, world[13] / w, world[14] / w);
    if (metric) {
        result.mSRS = mSRS;
    } else if (toolbox) {
        // The numbers are in scene coordinates here, so the result is labelled with the scene's
        // system first; convert needs to know what it converts from.
        result.mSRS = toolbox->getSceneSRS();
        if (mSRS)
            toolbox->convert(result, mSRS);
    }
    return result;
}

void QxSpatialPrivate::setOrientation(const QxOrientation& orientation)
{
    QX_ASSERT_MAIN_THREAD();
    if (!mNode)
        return;
    const QxQuatf rotation = toQuaternion(orientation);
    if (QxAnimationTarget* target = mNode->getAnimationTarget("orientation"))
        if (target->setBaseValue(QxAnimationValue::fromQuat(rotation)))
            mNode->setBoundDirty(true, true);
    mNode->editLocalTransform().setRotation(rotation);
    mNode->setWorldTransformDirty(true, true);
    requestRedraw();
}

QxOrientation QxSpatialPrivate::getOrientation()
{
    if (!mNode)
        return QxOrientation();
    // Reading runs the update and transform passes over this node's subtree, update callbacks
    // included, so a callback that turns the node has acted before the matrix is read. This is why
    // the method is not const.
    if (QxSceneHost* viewer = getViewer()) {
        QxUpdateVisitor update(*viewer->getTagMap(), viewer->getCamera());
        update.beginFrame();
        mNode->accept(update);
        QxCullGroupNode transforms(*viewer->getTagMap(), false);
        mNode->accept(transforms);
    }
    // The passes skip hidden nodes: a hidden node's orientation is read all the same.
    if (mNode->isWorldTransformDirty())
        QxTransformUpdateVisitor::updateWorldTransform(*mNode);
    const QxMatrix4f& world = mNode->getWorldTransform().getMatrix();
    QxMatrix4f rotation;
    for (int axis = 0; axis < 3; ++axis) {
        QxVec3f image(world[4 * axis], world[4 * axis + 1], world[4 * axis + 2]);
        // Dividing each axis by its length takes the scale out, leaving a pure rotation for the
        // quaternion: (0, 2, 0) becomes (0, 1, 0). An axis scaled to zero stays zero instead of
        // being divided by zero.
        const float length = image.length();
        if (length > 0.0f)
            image /= length;
        for (int i = 0; i < 3; ++i)
            rotation[4 * axis + i] = image[i];
    }
    return toOrientation(QxQuatf::fromMatrix(rotation));
}

void QxSpatialPrivate::setScale(float scale)
{
    QX_ASSERT_MAIN_THREAD();
    if (!mNode)
        return;
    // With a target the local transform is left alone here, and getScale reads the target first to
    // match.
    if (QxAnimationTarget* target = mNode->getAnimationTarget("scale")) {
        if (target->setBaseValue(QxAnimationValue::fromVec3(QxVec3f(scale, scale, scale))))
            mNode->setBoundDirty(true, true);
    } else {
        mNode->editLocalTransform().setScale(scale);
        mNode->setWorldTransformDirty(true, true);
    }
    requestRedraw();
}

float QxSpatialPrivate::getScale() const
{
    // NaN means that no single factor exists: there is no node, or the axes differ, as in (2, 2,
    // 3). It compares unequal even to itself, so callers must test for it with isnan.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    if (!mNode)
        return nan;
    if (const QxAnimationTarget* target = mNode->getAnimationTarget("scale")) {
        const QxAnimationValue value = target->getValue();
        const bool uniform = value.mKind == QxAnimationValue::eVec3 && value.mWords[0] == value.mWords[1] &&
                             value.mWords[1] == value.mWords[2];
        return uniform ? value.mWords[0] : nan;
    }
    const QxTransform& local = mNode->getLocalTransform();
    return local.isUniformScale() ? local.getUniformScale() : nan;
}

void QxSpatialPrivate::setVisible(bool visible)
{
    QX_ASSERT_MAIN_THREAD();
    if (!mNode || !mCullTag.isValid())
        return;
    QxSpatialContext* context = mNode->getContext(mCullTag);
    const QxIntContext* cull = context ? context->asIntContext() : nullptr;
    // Hidden means an integer context of value 0 under the cull tag. A context of another kind is
    // left as it is, and the node then still counts as visible.
    if (!visible) {
        if (!context)
            mNode->setContext(mCullTag, new QxIntContext(0));
        else if (cull && cull->getValue() != 0)
            static_cast<QxIntContext*>(context)->setValue(0);
    } else if (cull && cull->getValue() == 0) {
        // Showing detaches the context instead of giving it a non-zero value, so a value of 5 that
        // hiding turned to 0 does not come back. The passes skipped the node while it was hidden,
        // so its transforms are marked for recomputation.
        mNode->setContext(mCullTag, nullptr);
        mNode->setWorldTransformDirty(true, true);
    }
    mNode->setContextDirty(true);
    requestRedraw();
}

bool QxSpatialPrivate::isVisible() const
{
    if (!mNode)
        return false;
    // Only the node's own context is asked: a node under a hidden group still reports itself
    // visible.
    const QxSpatialContext* context = mCullTag.isValid() ? mNode->getContext(mCullTag) : nullptr;
    if (!context)
        return true;
    const QxIntContext* cull = context->asIntContext();
    return !cull || cull->getValue() != 0;
}

int QxSpatialPrivate::getZIndex() const
{
    if (!mNode)
        return 0;
    if (!mNode->isGroup()) {
        QxVisual* visual = mNode->asVisual();
        return visual ? visual->getZIndex() : 0;
    }
    // A group has no z-index of its own, so the first visual collected answers for it; an empty
    // group gives 0.
    QxCollectVisitor collect;
    QxVisual* first = firstVisual(*mNode, collect);
    return first ? first->getZIndex() : 0;
}

void QxSpatialPrivate::setZIndex(int zIndex)
{
    QX_ASSERT_MAIN_THREAD();
    if (!mNode)
        return;
    if (!mNode->isGroup()) {
        if (QxVisual* visual = mNode->asVisual())
            visual->setZIndex(zIndex);
        return;
    }
    QxCollectVisitor collect;
    QxVisual* first = firstVisual(*mNode, collect);
    // The first visual stands for the group, as in getZIndex: if it already has the value, no new
    // render order is requested.
    if (!first || first->getZIndex() == zIndex)
        return;
    for (const ::QxRefPtr<QxVisual>& visual : collect.getVisuals())
        visual->setZIndex(zIndex);
    if (QxSceneHost* viewer = getViewer())
        viewer->setRenderOrderChanged();
    requestRedraw();
}

bool QxSpatialPrivate::isDrawnOnTop() const
{
    if (!mNode || !mNode->isGroup())
        return false;
    QxCollectVisitor collect;
    QxVisual* first = firstVisual(*mNode, collect);
    QxModel* model = first ? first->getModel() : nullptr;
    // One sample answers for the whole group: the first pass of the first batch of the first
    // visual. If any link in that chain is absent, the answer is false.
    if (!model || model->getRenderBatches().empty() || !model->getRenderBatches().front())
        return false;
    QxRenderingTechniqueInstance* technique = model->getRenderBatches().front()->getTechnique();
    if (!technique || technique->getNbPasses() == 0)
        return false;
    const QxStateSet* pass = technique->getPassStateSet(0);
    // The depth state in force: the pass's own or the nearest one up its chain of linked sets.
    const QxDepthState* depth = pass ? pass->getDepthState() : nullptr;
    return depth && !depth->isEnabled();
}

void QxSpatialPrivate::setDrawOnTop(bool onTop)
{
    QX_ASSERT_MAIN_THREAD();
    if (!mNode || !mNode->isGroup())
        return;
    QxCollectVisitor collect;
    mNode->accept(collect);
    for (const ::QxRefPtr<QxVisual>& visual : collect.getVisuals()) {
        if (QxModel* model = visual->getModel()) {
            for (const ::QxRefPtr<QxRenderBatch>& batch : model->getRenderBatches()) {
                QxRenderingTechniqueInstance* technique = batch ? batch->getTechnique() : nullptr;
                // Only the first pass is changed, the same one isDrawnOnTop reads; further passes
                // keep their depth state.
                QxStateSet* pass =
                    technique && technique->getNbPasses() > 0 ? technique->getPassStateSet(0) : nullptr;
                if (pass)
                    pass->editDepthState()->setEnabled(!onTop);
            }
        }
        requestRedraw();
    }
}

void QxSpatialPrivate::removeFromParent()
{
    QX_ASSERT_MAIN_THREAD();
    // The node stays held here after the detach, so it outlives its group's reference and can
    // still be used through this object.
    if (mNode)
        postDetach(mNode.get());
}

void QxSpatialPrivate::releaseSpatial()
{
    // The order matters: removing the callback needs the node, and the detach must be issued while
    // mNode still holds it, since leaving the group may drop the last other reference. A second
    // call, such as the destructor's after an explicit release, finds no node and does nothing
    // more.
    if (mNode) {
        if (mUpdateCallback)
            mNode->removeUpdateCallback(mUpdateCallback.get());
        if (mNode->getParent())
            postDetach(mNode.get());
    }
    setNode(nullptr);
    mUpdateCallback = nullptr;
    mOwner = nullptr;
}

} // namespace QxEngine
