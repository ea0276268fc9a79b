/*
 * Creates point descriptors and turns a descriptor into a live point. The factory converts the
 * position, then builds a chain of five nodes, pointNode, rampNode, transformersNode, anchorNode
 * and layoutNode, with the markers under the last. Position, orientation and scale live in an
 * animation stack on the top node, while fading, turning to the camera, anchoring and layout are
 * callbacks on the nodes below. The order matters: the implementation needs its layout node before
 * markers go in, and the base values must be set before the stack is applied. The chain is linked
 * and walked once only when everything hangs on it.
 */
#include "objects/QxPointDescriptor.h"

#include "animation/QxAnimatableContext.h"
#include "animation/QxAnimationContext.h"
#include "animation/QxAnimationStack.h"
#include "animation/QxAnimationTarget.h"
#include "animation/QxQuatAnimationTarget.h"
#include "animation/QxStackedQuaternion.h"
#include "animation/QxStackedScale.h"
#include "animation/QxStackedTranslate.h"
#include "animation/QxVec3AnimationTarget.h"
#include "application/QxIApplication.h"
#include "archive/QxInstanceFactory.h"
#include "foundation/QxPositionToolbox.h"
#include "hosts/QxHandleHost.h"
#include "hosts/QxSceneHost.h"
#include "labels/QxTextLabelManager.h"
#include "lod/QxVisibilityRampFunction.h"
#include "objects/QxAlphaNode.h"
#include "objects/QxAnchorTransformer.h"
#include "objects/QxConstantSizeTransformer.h"
#include "objects/QxMarkerDescriptor.h"
#include "objects/QxMarkerLayout.h"
#include "objects/QxOrientationConstraintTransformer.h"
#include "objects/QxPoint.h"
#include "objects/QxPointPrivate.h"
#include "objects/QxPointScaleCallback.h"
#include "objects/QxQueryContext.h"
#include "objects/QxRampContext.h"
#include "objects/QxSizePolicyContext.h"
#include "objects/QxTextMarkerDescriptor.h"
#include "objects/QxTransformerStack.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxTransformUpdateVisitor.h"

#include <cmath>

namespace Qx3DModule {

QxEngine::QxRefPtr<QxPointDescriptor> QxPointDescriptor::create()
{
    return QxEngine::QxRefPtr<QxPointDescriptor>(new QxPointDescriptor());
}

QxEngine::QxRefPtr<QxPointDescriptor> QxPointDescriptor::create(const QxEngine::QxRefPtr<QxPointDescriptor>& other)
{
    // A null source gives a default descriptor rather than null, so the caller gets an object
    // either way.
    return QxEngine::QxRefPtr<QxPointDescriptor>(other ? new QxPointDescriptor(*other) : new QxPointDescriptor());
}

QxPointDescriptor::QxPointDescriptor() = default;

// Copies member by member: the marker list is copied as references, so both descriptors refer to
// the same marker descriptors, and editing one of those shows in both.
QxPointDescriptor::QxPointDescriptor(const QxPointDescriptor& other) = default;

QxPointDescriptor::~QxPointDescriptor() = default;

} // namespace Qx3DModule

namespace {

using Qx3DModule::QxPointPrivate;

// Returned as a counted reference, so the element stays alive while the factory passes its raw
// pointer to the stack and the callbacks.
template <class Element> QxRefPtr<Element> namedElement(const char* name)
{
    QxRefPtr<Element> element(new Element());
    element->setName(name);
    return element;
}

// Outside the dataset's limits, truncated towards zero as whole scene units; every point is outside when
// there is no dataset.
bool isOutsideLimits(const int32_t* limits, const QxEngine::QxPosition& position)
{
    if (!limits)
        return true;
    // With limits 0 to 100, 100.9 becomes 100 and -0.5 becomes 0, so both are inside, while 101
    // and -1 are outside. The altitude is not looked at.
    const double x = std::trunc(float(position.mXOrLongitude));
    const double y = std::trunc(float(position.mYOrLatitude));
    // The limits are ordered minimum x, maximum x, minimum y, maximum y, and both ends count as
    // inside. Written as a negated "inside" test, so that a NaN coordinate, which fails every
    // comparison, is outside.
    return !(x >= limits[0] && x <= limits[1] && y >= limits[2] && y <= limits[3]);
}

// The gap between two words of a multiline point: the font engine's text scale.
float wordGapOf(QxEngine::QxSceneHost& viewer)
{
    // Without a label manager the gap is 0.
    const QxTextLabelManager* labels = viewer.getTextLabelManager();
    return labels ? labels->getTextScale() : 0.0f;
}

// The descriptor's markers through the point's marker insertion, in order. The multiline policies lay out
// words: each text becomes one marker per word.
void insertMarkers(QxPointPrivate& point, const Qx3DModule::QxPointDescriptor& descriptor)
{
    const bool multiline = descriptor.mSizePolicy == QxEngine::eRectangleMultiline ||
                           descriptor.mSizePolicy == QxEngine::eFixedRectangleMultiline;
    for (const QxEngine::QxRefPtr<Qx3DModule::QxMarkerDescriptor>& marker : descriptor.mMarkers) {
        // Null entries are passed over, so a list made only of them leaves the layout node empty
        // and the factory gives up.
        if (!marker)
            continue;
        if (!multiline) {
            point.insertMarker(marker.get(), -1, false);
        } else if (marker->getType() == Qx3DModule::QxMarkerDescriptor::eText) {
            // The type test just made is what allows the static cast to the text descriptor.
            point.insertMarkerWordByWord(static_cast<const Qx3DModule::QxTextMarkerDescriptor&>(*marker), -1,
                                         false);
        } else if (marker->getType() == Qx3DModule::QxMarkerDescriptor::eIcon) {
            // An icon stays one marker among the words. Markers of any type other than text and
            // icon are dropped under the multiline policies, though the other policies insert
            // them.
            point.insertMarker(marker.get(), -1, false);
        }
    }
}

} // namespace

namespace QxEngine {

// Returns null when there is no descriptor, no scene host, no registered 3D module or no marker
// that could be created. A position outside the limits only causes a warning. The last three cases
// other than the host are reported through warn; a missing descriptor or host is silent.
QxRefPtr<Qx3DModule::QxPoint>
QxInstanceFactory::instantiate(const QxConstRefPtr<Qx3DModule::QxPointDescriptor>& descriptor) const
{
    using namespace Qx3DModule;
    QxSceneHost* viewer = mEngine ? mEngine->getSceneHost() : nullptr;
    if (!descriptor || !viewer)
        return nullptr;
    QxSpatialTagMap& tags = *viewer->getTagMap();
    const QxSpatialTag debugBoundsTag = tags.getOrCreateTag("debuglocalbounds");
    const QxSpatialTag layoutTag = tags.getOrCreateTag("nodechildrenlayout");
    const QxSpatialTag cullTag = tags.getOrCreateTag("cull");

    // Checked before any node is built, so this refusal has nothing to undo. A missing application
    // or module provider counts as a missing module.
    QxApplication::QxIModuleProvider* modules = mApplication ? mApplication->getModuleProvider() : nullptr;
    if (!modules || !modules->getModule("3D")) {
        QxPointPrivate::warn(viewer, "Point creation failed, the 3D module is not registered");
        return nullptr;
    }

    // Geo-referenced positions are converted; a metric position's coordinates are scene coordinates.
    QxPosition position = descriptor->mPosition;
    // Works on the local copy, so the descriptor keeps its position as given and can serve for
    // another point. Without a toolbox the coordinates are used unchanged.
    if (QxPositionToolbox* toolbox = mEngine->getPositionToolbox()) {
        // A position without a reference system is treated as geo-referenced and converted too.
        if (!position.mSRS || position.mSRS->isGeoReferenced())
            toolbox->convert(position, toolbox->getSceneSRS());
        else
            position.mSRS = toolbox->getSceneSRS();
    }
    // Tested after the conversion because the limits are in scene units.
    if (isOutsideLimits(viewer->getDatasetExtent(), position))
        QxPointPrivate::warn(viewer, "Point created outside the limits");

    ::QxRefPtr<::QxNode> pointNode(new ::QxNode());
    pointNode->setName("pointNode");
    pointNode->setTag(debugBoundsTag, true);
    pointNode->setContext(tags.getOrCreateTag("query"), new QxQueryContext({{"Qx3DModule::QxPoint", ""},
                                                                            {"Qx3DModule::QxIGeometry", ""},
                                                                            {"QxEngine::QxSpatial", ""},
                                                                            {"ID", descriptor->mID}}));
    // Animations and the local position find the node's transform targets (its stack below) through it.
    pointNode->setTag(tags.getOrCreateTag("animatable"), true);
    // Local animations (the local position, orientation and scale channels) drive a node of their own, made
    // at the first of them between the transformers that turn the markers to the camera and the anchor: their
    // values add to the point's place rather than replace it, in marker units along the markers' own axes
    // (y up the screen). Three levels down: point, ramp, transformers.
    pointNode->setContext(tags.getOrCreateTag("animatable"),
                          new QxAnimatableContext(3, tags.getOrCreateTag("animatable")));
    pointNode->setContext(tags.getOrCreateTag("animation"), new QxAnimationContext());
    ::QxRefPtr<QxStackedTranslate> positionElement = namedElement<QxStackedTranslate>("position");
    ::QxRefPtr<QxStackedQuaternion> orientationElement = namedElement<QxStackedQuaternion>("orientation");
    ::QxRefPtr<QxStackedScale> scaleElement = namedElement<QxStackedScale>("scale");
    ::QxRefPtr<QxAnimationStack> stack(new QxAnimationStack());
    // The factory keeps its own references to the three elements: their base values are filled in
    // further down, and the stack is applied to the node only after that.
    stack->setElement(positionElement.get());
    stack->setElement(orientationElement.get());
    stack->setElement(scaleElement.get());
    pointNode->setContext(tags.getOrCreateTag("animationStack"), stack.get());
    ::QxRefPtr<QxSizePolicyContext> sizePolicy(new QxSizePolicyContext(
        descriptor->mSizePolicy, descriptor->mBoundingRectWidth, descriptor->mBoundingRectHeight));
    // One size policy object is shared by this context, the scale callback and the marker layout,
    // so all three read the same policy and rectangle. A copy for any of them would stop following
    // the others.
    pointNode->setContext(tags.getOrCreateTag("sizepolicy"), sizePolicy.get());
    pointNode->setContext(tags.getOrCreateTag("ramp"), new QxRampContext(descriptor->mFullyInvisible));
    pointNode->addUpdateBoundCallback(new QxPointScaleCallback(scaleElement.get(), sizePolicy.get()));
    // A scale of 1 leaves the element at its initial value. Any other is applied evenly to the
    // axes: 2 gives (2, 2, 2).
    if (descriptor->mScale != 1.0f) {
        const float scale = descriptor->mScale;
        scaleElement->getTarget()->setBaseValue(QxAnimationValue::fromVec3(QxVec3f(scale, scale, scale)));
    }

    ::QxRefPtr<::QxNode> rampNode(new ::QxNode());
    // Each node below the point carries one concern, so that one step's transform does not
    // overwrite another's: the ramp's fading here, then the camera-dependent transformers, the
    // anchor offset and the marker layout.
    rampNode->setName("rampNode");
    ::QxRefPtr<::QxNode> transformersNode(new ::QxNode());
    transformersNode->setName("transformersNode");
    ::QxRefPtr<::QxNode> anchorNode(new ::QxNode());
    anchorNode->setName("anchorNode");
    // The anchor measures the markers in its node's own frame: its offset must not move the bound it reads.
    anchorNode->setBoundFollowsLocalTransform(false);
    ::QxRefPtr<::QxNode> layoutNode(new ::QxNode());
    layoutNode->setName("layoutNode");
    ::QxRefPtr<QxAnchorTransformer> anchor(new QxAnchorTransformer(descriptor->mAnchorMode));
    // The fading takes its four distances from getVisibilityRamp, whereas the ramp context above
    // reads mFullyInvisible straight from the descriptor.
    const QxVisibilityRamp ramp = descriptor->getVisibilityRamp();
    ::QxRefPtr<QxAlphaNode> alpha(
        new QxAlphaNode(new QxVisibilityRampFunction(ramp.mStartVisible, ramp.mFullyVisible, ramp.mStartInvisible,
                                                     ramp.mFullyInvisible),
                        tags));
    ::QxRefPtr<QxConstantSizeTransformer> constantSize(
        new QxConstantSizeTransformer(1.0f, descriptor->mGeometryConstantSizeDistance));
    ::QxRefPtr<QxTransformerStack> transformers(new QxTransformerStack());

    QxRefPtr<QxPoint> point(new QxPoint());
    // Made before the markers because they are inserted through it. It receives the alpha node,
    // anchor and transformers, the same objects that are hung on the chain below as callbacks.
    auto* implementation = new QxPointPrivate(point.get(), pointNode, mEngine, alpha.get(), anchor.get(),
                                              transformers.get(), constantSize.get(), *descriptor);
    point->setPrivate(implementation);
    QxRenderBinRegistry* bins = viewer->getRenderBinRegistry();
    QxRenderBin* transparent = bins ? bins->getBin("transparent") : nullptr;
    // Must come before insertMarkers: the check that follows counts this node's children to tell
    // whether any marker was made.
    implementation->setLayoutNode(layoutNode.get());

    insertMarkers(*implementation, *descriptor);
    // Reached when the descriptor has no markers, when all are null or refused, or when a
    // multiline policy dropped them. The chain is not linked yet, so the local references let go
    // of what was built.
    if (layoutNode->getNumChildren() == 0) {
        QxPointPrivate::warn(viewer, "Point creation failed, no valid marker could be created");
        return nullptr;
    }

    const bool multiline =
        descriptor->mSizePolicy == eRectangleMultiline || descriptor->mSizePolicy == eFixedRectangleMultiline;
    ::QxRefPtr<QxOrientationConstraintTransformer> constraints(new QxOrientationConstraintTransformer());
    // Normalised here, before the transformer stores them, as it keeps the values it is given.
    constraints->setConstraints(QxPointPrivate::normalize(descriptor->mOrientationConstraints));
    // The last argument is false for the two multiline policies, the same pair for which
    // insertMarkers splits texts into words.
    implementation->installTransformers(constraints.get(), descriptor->mForceFrontFace, !multiline);
    ::QxRefPtr<QxTransformerStack> anchorStack(new QxTransformerStack());
    // The anchor has a stack of its own because it acts on a different node. anchorNode lies under
    // transformersNode, so the anchor's offset is turned and scaled along with the markers instead
    // of being applied in the scene's axes.
    anchorStack->addTransformer(anchor.get());

    // The same stack is registered for both passes, since a transformer has an update step and a
    // bound step that share its state. The anchor's stack and the layout are registered twice for
    // the same reason.
    transformersNode->addUpdateCallback(transformers.get());
    transformersNode->addUpdateBoundCallback(transformers.get());
    ::QxRefPtr<QxMarkerLayout> layout(
        new QxMarkerLayout(sizePolicy.get(), scaleElement.get(), cullTag, layoutTag, wordGapOf(*viewer)));
    layoutNode->addUpdateBoundCallback(layout.get());
    layoutNode->addUpdateCallback(layout.get());
    anchorNode->addUpdateCallback(anchorStack.get());
    anchorNode->addUpdateBoundCallback(anchorStack.get());
    // Without a registry or a transparent bin the node keeps its render context untouched, as
    // editRenderContext is not called.
    if (transparent)
        anchorNode->editRenderContext()->setRenderBin(transparent);
    rampNode->addUpdateCallback(alpha.get());

    // The descriptor's orientation means what setOrientation means.
    orientationElement->getTarget()->setBaseValue(
        QxAnimationValue::fromQuat(QxSpatialPrivate::toQuaternion(descriptor->mOrientation)));
    // The element holds floats, so the coordinates are narrowed here; setPosition below gets the
    // converted position itself. Both must come from the same converted copy, or the point's
    // reported place and its transform would differ.
    positionElement->getTarget()->setBaseValue(QxAnimationValue::fromVec3(
        QxVec3f(float(position.mXOrLongitude), float(position.mYOrLatitude), float(position.mZOrAltitude))));
    point->setPosition(position, true);
    // Carries the position, orientation and scale set above over to pointNode, so it has to follow
    // all three.
    stack->apply(pointNode.get());

    // Linked from the bottom up, after the callbacks, contexts and render bin are in place, so
    // each node is already furnished when it gets a parent.
    anchorNode->addChild(layoutNode.get());
    transformersNode->addChild(anchorNode.get());
    rampNode->addChild(transformersNode.get());
    pointNode->addChild(rampNode.get());
    // Walks the new chain once now, so that the caller need not wait for the viewer's next pass to
    // have it brought up to date. It descends from pointNode, hence the four links must already
    // exist for it to reach the markers.
    QxTransformUpdateVisitor bounds(tags, true);
    pointNode->accept(bounds);
    point->setZIndex(descriptor->mZIndex);
    // The point is returned without being added to a layer or scene here; that is left to the
    // caller.
    return point;
}

} // namespace QxEngine
