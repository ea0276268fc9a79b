/*
 * Builds and edits a point's markers and holds the settings that place, scale and order them. A
 * marker enters through insertMarker, which makes a technique instance, lets the icon or text
 * builder make the drawable, then stores marker and node at the same index in mMarkers and under
 * the layout node; setLayoutNode has to come first. Setters for anchor, size and orientation write
 * to a transformer or to the size policy context on the node, then call relayout(). setPosition
 * and setAltitudeMode share mGroundOffset, the part of the node's height that came from the
 * ground.
 */
#include "objects/QxPointPrivate.h"

#include "animation/QxAnimatableShaderValue.h"
#include "foundation/QxLogger.h"
#include "foundation/QxPositionToolbox.h"
#include "foundation/QxStringToolbox.h"
#include "geometry/QxGroundProbeVisitor.h"
#include "hosts/QxHandleHost.h"
#include "hosts/QxSceneHost.h"
#include "labels/QxTextLabelManager.h"
#include "layers/QxHostedLayerPrivate.h"
#include "layers/QxLayer.h"
#include "objects/QxAlphaNode.h"
#include "objects/QxAnchorTransformer.h"
#include "objects/QxAutoTransform.h"
#include "objects/QxConstantSizeTransformer.h"
#include "objects/QxIconMarker.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxIconMarkerVisual.h"
#include "objects/QxMarkerPrograms.h"
#include "objects/QxOrientationConstraintTransformer.h"
#include "objects/QxPoint.h"
#include "objects/QxPointBatch.h"
#include "objects/QxPointDescriptor.h"
#include "objects/QxSizePolicyContext.h"
#include "objects/QxTextColorVisitor.h"
#include "objects/QxTextMarker.h"
#include "objects/QxTextMarkerDescriptor.h"
#include "objects/QxTextMarkerVisual.h"
#include "objects/QxTransformerStack.h"
#include "objects/QxVisual.h"
#include "renderer/QxITexture.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxCollectVisitor.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTextureBinding.h"
#include "threads/QxThreadRole.h"

#include <algorithm>

namespace {

const char* const mscMarkerTechnique = "sceneTexturedWithTransform";

// Maps one axis value: 0 gives 0, 2 gives 2, while 1, 3 or -1 give 1.
std::int32_t normalized(std::int32_t constraint)
{
    return constraint == 0 || constraint == 2 ? constraint : 1;
}

} // namespace

namespace Qx3DModule {

// The layout node and the orientation constraints are still null after construction. Until
// setLayoutNode has run, insertMarker and removeMarker return false.
QxPointPrivate::QxPointPrivate(QxPoint* owner, const ::QxRefPtr<::QxSpatial>& pointNode,
                               QxEngine::QxHandleHost* engine, QxAlphaNode* alphaNode, QxAnchorTransformer* anchor,
                               QxTransformerStack* transformers, QxConstantSizeTransformer* constantSize,
                               const QxPointDescriptor& descriptor)
    : QxGeometryPrivate(owner, pointNode, engine, !descriptor.mID.empty(), descriptor.mNotifyPOISelectedOnClick),
      mAltitudeMode(descriptor.mAltitudeMode), mAnchorTransformer(anchor), mTransformers(transformers),
      mConstantSize(constantSize), mDrawOnTop(descriptor.mDrawOnTop), mZIndex(descriptor.mZIndex)
{
    setAlphaNode(alphaNode);
    // Without a viewer both tags stay unset, and getSizePolicyContext() checks for that with
    // isValid() before it looks anything up.
    if (QxEngine::QxSceneHost* viewer = getViewer()) {
        QxSpatialTagMap& tags = *viewer->getTagMap();
        mSizePolicyTag = tags.getOrCreateTag("sizepolicy");
        mAnimatableShaderValueTag = tags.getOrCreateTag("animatableShaderValue");
    }
}

QxPointPrivate::~QxPointPrivate()
{
    // Drops the point's marker references while its other members and the base are still whole.
    mMarkers.clear();
}

void QxPointPrivate::warn(QxEngine::QxSceneHost* viewer, const std::string& message)
{
    // A missing viewer and a missing logger both end in silence, so callers may pass a null
    // viewer.
    QxLogger* logger = viewer ? viewer->getLogger() : nullptr;
    if (!logger)
        return;
    QxLogStream line = logger->log(2);
    line << message;
    line.flush();
}

// Held as a plain pointer without a reference: the node must stay alive for as long as the point
// uses it.
void QxPointPrivate::setLayoutNode(QxNode* layoutNode)
{
    mLayoutNode = layoutNode;
}

// The order is a contract with setForceFrontFace, which finds the camera-facing step by its
// position right after the constraints. Putting another step between the two would make it remove
// the wrong one.
void QxPointPrivate::installTransformers(QxOrientationConstraintTransformer* constraints, bool faceCamera,
                                         bool withConstantSize)
{
    mOrientationConstraints = constraints;
    mTransformers->addTransformer(constraints);
    if (faceCamera) {
        mCameraFacing = new QxAutoTransform();
        mTransformers->addTransformer(mCameraFacing.get());
    }
    if (withConstantSize)
        mTransformers->addTransformer(mConstantSize.get());
}

QxEngine::QxRefPtr<QxMarker> QxPointPrivate::editMarker(unsigned index) const
{
    // An index past the end gives null; a caller's -1 turned unsigned is huge and lands here too.
    return index < mMarkers.size() ? mMarkers[index] : nullptr;
}

::QxRefPtr<QxRenderingTechniqueInstance> QxPointPrivate::createMarkerTechnique() const
{
    QxEngine::QxSceneHost* viewer = getViewer();
    // Each step tolerates a null before it, so a missing viewer, library or definition all reach
    // the one warning below.
    QxRenderingTechniqueLibrary* library = viewer ? viewer->getTechniqueLibrary() : nullptr;
    QxRenderingTechnique* technique = library ? library->find(mscMarkerTechnique) : nullptr;
    if (!technique) {
        warn(viewer, "Point creation failed, could not get the required rendering technique definition");
        return nullptr;
    }
    ::QxRefPtr<QxRenderingTechniqueInstance> instance(technique->createInstance());
    // Drawing on top means no depth test: mDrawOnTop true gives setEnabled(false), so nearer
    // geometry does not hide the marker.
    if (QxStateSet* pass = instance->getPassStateSet(0))
        pass->editDepthState()->setEnabled(!mDrawOnTop);
    return instance;
}

QxEngine::QxRefPtr<QxMarker> QxPointPrivate::buildIconMarker(const QxMarkerDescriptor& descriptor,
                                                             QxRenderingTechniqueInstance* technique) const
{
    // The cast is unchecked and relies on insertMarker having compared getType() first.
    const auto& icon = static_cast<const QxIconMarkerDescriptor&>(descriptor);
    QxEngine::QxSceneHost* viewer = getViewer();
    if (!viewer)
        return nullptr;
    QxGraphicsTexture* texture = QxEngine::QxTextureBinding::textureOf(icon.mIcon.get());
    // One scale serves both sides, so the quad is square whatever the proportions of the icon.
    const float size[2] = {icon.mScale, icon.mScale};
    ::QxRefPtr<QxVisual> quad(viewer->getMarkerPrograms()->createTexturedBatch(size, texture, technique));
    if (!quad)
        return nullptr;
    quad->setName("iconNode");

    // One value feeds the quad's colour uniform and is the "color" target animations drive.
    ::QxRefPtr<QxShaderValue> colour(new QxShaderValue(QxShaderValue::eCT_Float4));
    const float rgba[4] = {icon.mColor.mRed, icon.mColor.mGreen, icon.mColor.mBlue, icon.mColor.mAlpha};
    colour->setFloats(rgba, 4);
    ::QxRefPtr<QxAnimatableShaderValue::Context> animatable(new QxAnimatableShaderValue::Context());
    animatable->addShaderValue("color", colour);
    // The context and the uniform below must hold the same QxShaderValue object. With two copies,
    // an animation would change a value the quad does not read.
    quad->setContext(mAnimatableShaderValueTag, animatable.get());
    QxStateSet* pass = technique->getPassStateSet(0);
    if (QxShaderParameters* parameters = pass ? pass->getShaderParameters() : nullptr)
        parameters->setValue(parameters->getValueIndex("uUniformColor"), colour.get());

    QxEngine::QxRefPtr<QxIconMarker> marker(new QxIconMarker());
    auto* visual = new QxIconMarkerVisual(viewer, quad.get(), icon.mIcon, icon.mScale, icon.mColor);
    // insertMarker takes the drawable from the marker's private part through getNode(); without
    // this call it would find null and refuse the marker.
    visual->setNode(quad.get());
    marker->setPrivate(visual);
    return marker;
}

QxEngine::QxRefPtr<QxMarker> QxPointPrivate::buildTextMarker(const QxMarkerDescriptor& descriptor,
                                                             QxRenderingTechniqueInstance* technique) const
{
    // Unchecked like the icon's cast: insertMarker sends only eText descriptors here.
    const auto& text = static_cast<const QxTextMarkerDescriptor&>(descriptor);
    QxEngine::QxSceneHost* viewer = getViewer();
    QxTextLabelManager* labels = viewer ? viewer->getTextLabelManager() : nullptr;
    if (!labels)
        return nullptr;
    // The attributes are a bit set, so the outline bit is masked out and other bits do not affect
    // the result.
    const bool outline = (text.mTextAttributes & QxTextMarkerDescriptor::eOutline) != 0;
    ::QxRefPtr<QxVisual> label = labels->buildVisual(text.mText, technique, outline, float(text.mScale));
    if (!label)
        return nullptr;
    label->setName("textNode");
    // buildVisual takes no colour, so the visitor applies it to the finished label.
    QxTextColorVisitor colour(text.mColor);
    label->accept(colour);

    QxEngine::QxRefPtr<QxTextMarker> marker(new QxTextMarker());
    auto* visual = new QxTextMarkerVisual(viewer, labels, label.get(), text.mText, text.mTextAttributes);
    visual->setNode(label.get());
    marker->setPrivate(visual);
    return marker;
}

// All steps that can fail come before the first change to mMarkers or the layout node, which is
// what leaves the point untouched on false. Keep new checks above that point.
bool QxPointPrivate::insertMarker(const QxMarkerDescriptor* descriptor, int index, bool redraw)
{
    QX_ASSERT_MAIN_THREAD();
    // An index equal to the count is allowed and appends: with 3 markers, -1 to 3 pass and 4
    // fails. The -1 is tested before the cast, as it would become a huge size_t.
    if (!descriptor || !mLayoutNode || index < -1 || (index != -1 && static_cast<size_t>(index) > mMarkers.size()))
        return false;
    const int type = descriptor->getType();
    if (type != QxMarkerDescriptor::eText && type != QxMarkerDescriptor::eIcon)
        return false;
    ::QxRefPtr<QxRenderingTechniqueInstance> technique = createMarkerTechnique();
    if (!technique)
        return false;
    QxEngine::QxRefPtr<QxMarker> marker = type == QxMarkerDescriptor::eText
                                              ? buildTextMarker(*descriptor, technique.get())
                                              : buildIconMarker(*descriptor, technique.get());
    QxSpatial* node = marker && marker->getPrivate() ? marker->getPrivate()->getNode() : nullptr;
    if (!node)
        return false;

    // The list and the layout node's children change together with the same index. removeMarker
    // relies on this, since it erases from both by one position.
    if (index == -1) {
        mMarkers.push_back(marker);
        mLayoutNode->addChild(node);
    } else {
        mMarkers.insert(mMarkers.begin() + index, marker);
        mLayoutNode->insertChild(node, index);
    }
    // A marker added later is drawn like the others: in the point's order, fading with them.
    QxCollectVisitor visuals;
    node->accept(visuals);
    for (const ::QxRefPtr<QxVisual>& visual : visuals.getVisuals())
        visual->setZIndex(mZIndex);
    // The alpha node is told about the new drawables here; removeMarker makes the matching
    // forgetDrawables call.
    if (QxAlphaNode* alpha = getAlphaNode())
        alpha->collectDrawables(*node);
    if (redraw)
        requestRedraw();
    // A point already in a layer needs the layer's shader values on the new node and its pick
    // contexts installed again. Without a layer there is nothing to apply yet.
    if (QxEngine::QxLayer* layer = getLayer()) {
        QxEngine::QxHostedLayerPrivate* hosted = layer->getHostedPrivate();
        if (::QxLayer* internal = hosted ? hosted->getLayer() : nullptr)
            internal->applyLayerShaderValues(node);
        installPickContexts();
    }
    return true;
}

// Words placed before a failure stay in the point, so false does not mean unchanged here. A text
// that splits into no pieces also returns false.
bool QxPointPrivate::insertMarkerWordByWord(const QxTextMarkerDescriptor& descriptor, int index, bool redraw)
{
    QxEngine::QxRefPtr<QxTextMarkerDescriptor> word = QxTextMarkerDescriptor::create();
    word->mTextAttributes = descriptor.mTextAttributes;
    word->mColor = descriptor.mColor;
    word->mScale = descriptor.mScale;
    bool inserted = false;
    for (const std::string& piece : QxStringToolbox::split(descriptor.mText, " ")) {
        word->mText = piece;
        inserted = insertMarker(word.get(), index, redraw);
        if (!inserted)
            break;
        // Moving on keeps the words in reading order: "a b c" at index 1 lands at 1, 2 and 3. With
        // -1 the index stays, as each word is appended behind the one before.
        if (index != -1)
            ++index;
    }
    return inserted;
}

bool QxPointPrivate::removeMarker(int index, bool redraw)
{
    QX_ASSERT_MAIN_THREAD();
    // Fewer than two children means the last marker would go, so the call is refused.
    if (!mLayoutNode || mLayoutNode->getNumChildren() < 2 || index < -1)
        return false;
    const size_t count = std::min<size_t>(mMarkers.size(), mLayoutNode->getNumChildren());
    // With 3 markers, -1 gives 2. Were count 0, count - 1 would wrap to the largest size_t and the
    // range check below would still refuse it.
    const size_t at = index == -1 ? count - 1 : static_cast<size_t>(index);
    if (at >= count)
        return false;
    ::QxRefPtr<QxSpatial> node = mLayoutNode->removeChildAt(static_cast<int>(at));
    // The reference in node keeps the detached drawable alive until the alpha node has let go of
    // it.
    if (QxAlphaNode* alpha = getAlphaNode(); alpha && node)
        alpha->forgetDrawables(*node);
    mMarkers.erase(mMarkers.begin() + static_cast<std::ptrdiff_t>(at));
    if (redraw)
        requestRedraw();
    return true;
}

// Without an engine or toolbox the position comes back as given.
QxEngine::QxPosition QxPointPrivate::toSceneSystem(const QxEngine::QxPosition& position, bool relabel) const
{
    QxEngine::QxPosition scene = position;
    if (QxEngine::QxPositionToolbox* toolbox = getEngine() ? getEngine()->getPositionToolbox() : nullptr) {
        // Relabelling changes the system and leaves the numbers: (10, 20, 5) in a system that is
        // not georeferenced stays (10, 20, 5). A georeferenced position, or one without a system,
        // goes to convert().
        if (scene.mSRS && !scene.mSRS->isGeoReferenced() && relabel)
            scene.mSRS = toolbox->getSceneSRS();
        else
            toolbox->convert(scene, toolbox->getSceneSRS());
    }
    return scene;
}

float QxPointPrivate::groundHeightAt(const QxEngine::QxPosition& scene) const
{
    QxEngine::QxSceneHost* viewer = getViewer();
    // The given altitude plays no part: the probe starts at height 0 and its z is the answer.
    // Coordinates narrow from double to float here.
    QxVec3f point(float(scene.mXOrLongitude), float(scene.mYOrLatitude), 0.0f);
    if (!viewer || !QxGroundProbeVisitor::raiseToGround(*viewer, point))
        return 0.0f;
    return point.z();
}

void QxPointPrivate::setPosition(const QxEngine::QxPosition& position, bool relabel)
{
    if (mAltitudeMode != QxEngine::eRelativeToGround) {
        // The height now holds no ground share. A stale offset would be subtracted by a later
        // switch to eRelativeToGround.
        mGroundOffset = 0.0f;
        QxGeometryPrivate::setPosition(position, relabel);
        return;
    }
    QxEngine::QxPosition scene = toSceneSystem(position, relabel);
    // Altitude 5 over ground at 120 stores an offset of 120 and places the node at 125.
    mGroundOffset = groundHeightAt(scene);
    scene.mZOrAltitude += mGroundOffset;
    QxGeometryPrivate::setPosition(scene, true);
}

void QxPointPrivate::setAltitudeMode(QxEngine::QxAltitudeMode mode)
{
    QX_ASSERT_MAIN_THREAD();
    if (mode == mAltitudeMode)
        return;
    mAltitudeMode = mode;
    // Made absolute, the point keeps its height, ground offset included: it is the altitude now.
    if (mode != QxEngine::eRelativeToGround)
        return;
    // Made relative, the offset it holds gives way to the ground's height under it.
    QxEngine::QxPosition scene = toSceneSystem(getPosition(), true);
    const float ground = groundHeightAt(scene);
    // Only the difference is added. A node at 125 with offset 120 over ground at 120 stays at 125;
    // one set to 50 under eAbsolute has offset 0 and rises to 170.
    scene.mZOrAltitude += double(ground) - double(mGroundOffset);
    mGroundOffset = ground;
    // The base method is called directly, because this class's override would add the ground
    // height a second time.
    QxGeometryPrivate::setPosition(scene, true);
}

QxEngine::QxAnchorMode QxPointPrivate::getAnchorPosition() const
{
    return mAnchorTransformer ? mAnchorTransformer->getAnchorMode() : QxEngine::eBottom;
}

void QxPointPrivate::setAnchorPosition(QxEngine::QxAnchorMode mode)
{
    if (!mAnchorTransformer)
        return;
    mAnchorTransformer->setAnchorMode(mode);
    relayout();
}

float QxPointPrivate::getGeometryConstantSizeDistance() const
{
    return mConstantSize ? mConstantSize->getDistance() : 0.0f;
}

void QxPointPrivate::setGeometryConstantSizeDistance(float distance)
{
    if (!mConstantSize)
        return;
    const float maxScale = mConstantSize->getMaxScale();
    // The distance is divided by the largest scale: 100 with a maximum of 4 is stored as 25. A
    // maximum of zero or less skips the division.
    mConstantSize->setDistance(maxScale > 0.0f ? distance / maxScale : distance);
    relayout();
}

void QxPointPrivate::setForceFrontFace(bool enabled)
{
    // An unchanged state must stop here: enabling twice would put a second camera-facing step on
    // the stack.
    if (!mTransformers || enabled == isForceFrontFaceEnabled())
        return;
    // Right after the orientation constraints, which are always first.
    const std::uint32_t at = mOrientationConstraints ? 1u : 0u;
    if (enabled) {
        mCameraFacing = new QxAutoTransform();
        mTransformers->insertTransformer(at, mCameraFacing.get());
    } else {
        mTransformers->removeTransformer(at);
        mCameraFacing = nullptr;
    }
    requestRedraw();
}

QxEngine::QxOrientationConstraints QxPointPrivate::normalize(const QxEngine::QxOrientationConstraints& constraints)
{
    QxEngine::QxOrientationConstraints result;
    result.mHeading = normalized(constraints.mHeading);
    result.mPitch = normalized(constraints.mPitch);
    result.mRoll = normalized(constraints.mRoll);
    return result;
}

QxEngine::QxOrientationConstraints QxPointPrivate::getOrientationConstraints() const
{
    // Normalized on reading as well, since installTransformers takes the transformer with whatever
    // values it already has.
    return mOrientationConstraints ? normalize(mOrientationConstraints->getConstraints())
                                   : QxEngine::QxOrientationConstraints();
}

void QxPointPrivate::setOrientationConstraints(const QxEngine::QxOrientationConstraints& constraints)
{
    if (!mOrientationConstraints)
        return;
    mOrientationConstraints->setConstraints(normalize(constraints));
    relayout();
}

QxSizePolicyContext* QxPointPrivate::getSizePolicyContext() const
{
    // Null without a node, without a valid tag, or when the node carries no such context; the size
    // policy methods then fall back to defaults or do nothing.
    QxSpatialContext* context =
        getNode() && mSizePolicyTag.isValid() ? getNode()->getContext(mSizePolicyTag) : nullptr;
    return context ? context->asSizePolicyContext() : nullptr;
}

bool QxPointPrivate::setSizePolicy(QxEngine::QxSizePolicy policy)
{
    QxSizePolicyContext* context = getSizePolicyContext();
    if (!context)
        return false;
    // -1 marks a side as not set. Fitting needs at least one side, so setBoundingRect has to come
    // before this policy; 200 by -1 is accepted.
    if (policy == QxEngine::eFitRectangle && context->getBoundingRectWidth() == -1.0f &&
        context->getBoundingRectHeight() == -1.0f)
        return false;
    if (policy != context->getSizePolicy()) {
        context->setSizePolicy(policy);
        // The flag marks a change not yet taken up. Setting the same policy again asks for a new
        // layout only while it is still raised.
        context->setChanged(true);
    } else if (!context->isChanged()) {
        return true;
    }
    relayout();
    return true;
}

QxEngine::QxSizePolicy QxPointPrivate::getSizePolicy() const
{
    QxSizePolicyContext* context = getSizePolicyContext();
    return context ? context->getSizePolicy() : QxEngine::eConstantScale;
}

void QxPointPrivate::getBoundingRect(float& width, float& height) const
{
    QxSizePolicyContext* context = getSizePolicyContext();
    width = context ? context->getBoundingRectWidth() : -1.0f;
    height = context ? context->getBoundingRectHeight() : -1.0f;
}

void QxPointPrivate::setBoundingRect(float width, float height)
{
    QxSizePolicyContext* context = getSizePolicyContext();
    if (!context)
        return;
    // The same pattern as setSizePolicy: an equal rectangle with no change pending costs no layout
    // pass.
    if (width != context->getBoundingRectWidth() || height != context->getBoundingRectHeight()) {
        context->setBoundingRect(width, height);
        context->setChanged(true);
    } else if (!context->isChanged()) {
        return;
    }
    relayout();
}

void QxPointPrivate::relayout()
{
    // Dirty bounds are what make the layout run again; a redraw alone would show the old
    // arrangement.
    if (mLayoutNode) {
        mLayoutNode->setBoundDirty(true, true);
        mLayoutNode->setLocalBoundDirty(true, true);
    }
    requestRedraw();
}

void QxPointPrivate::setZIndex(int zIndex)
{
    // Kept here because insertMarker gives this value to the drawables of later markers.
    mZIndex = zIndex;
    QxGeometryPrivate::setZIndex(zIndex);
}

void QxPointPrivate::setDrawOnTop(bool onTop)
{
    // createMarkerTechnique reads this copy when it sets the depth test of a new marker.
    mDrawOnTop = onTop;
    QxGeometryPrivate::setDrawOnTop(onTop);
}

void QxPointPrivate::joinedLayer(::QxSpatial& node)
{
    QxPointBatch::enlist(node);
}

} // namespace Qx3DModule
