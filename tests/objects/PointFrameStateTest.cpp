#include "support/AnimationTestSupport.h"
#include "support/ModuleApplication.h"
#include "support/RequiredDevices.h"
#include "support/TestEngine.h"

#include "animation/QxAnimationChannels.h"
#include "animation/QxAnimationTarget.h"
#include "archive/QxInstanceFactory.h"
#include "bounds/QxBoundingBox.h"
#include "bounds/QxBoundingSphere.h"
#include "camera/QxAnimation.h"
#include "camera/QxAnimationDescriptor.h"
#include "camera/QxCamera2.h"
#include "camera/QxSinusoidalVectorOffsetFunctorDescriptor.h"
#include "clock/QxClock.h"
#include "foundation/QxLogger.h"
#include "foundation/QxPositionToolbox.h"
#include "labels/QxTextLabelManager.h"
#include "layers/QxHostedLayerPrivate.h"
#include "layers/QxLayer.h"
#include "lod/QxSwitch.h"
#include "objects/QxConstantSizeTransformer.h"
#include "objects/QxIconMarkerDescriptor.h"
#include "objects/QxPoint.h"
#include "objects/QxPointDescriptor.h"
#include "objects/QxPointPrivate.h"
#include "objects/QxTextMarkerDescriptor.h"
#include "objects/QxTransformerStack.h"
#include "objects/QxVisual.h"
#include "renderbins/QxDrawList.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/traversal/QxCullVisitor.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxCullMode.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxIntContext.h"
#include "scene/QxLayerManager.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialPrivate.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureBinding.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Qx3DModule::QxIconMarkerDescriptor;
using Qx3DModule::QxPoint;
using Qx3DModule::QxPointDescriptor;
using Qx3DModule::QxTextMarkerDescriptor;

// What a frame leaves behind for the points of a map must not depend on how the frame got there: two maps
// built alike and turned alike must hold the same bits, whatever else one of them does that is meant to
// change nothing. The state compared is everything a reader of a point can see after the frame's passes
// and cull: every node's world transform and bounds with their dirty flags and cull modes, every marker's
// draw matrix and opacity, the draw list, the cull's depth range and whether a redraw was asked for.

namespace {

// The state of one frame, as named bit patterns: exact comparison, readable report.
class FrameState
{
public:
    void add(const std::string& what, const float* values, std::size_t count)
    {
        std::vector<std::uint32_t> bits(count);
        std::memcpy(bits.data(), values, count * sizeof(float));
        mEntries.emplace_back(what, std::move(bits));
    }
    void add(const std::string& what, std::vector<std::uint32_t> values) { mEntries.emplace_back(what, values); }

    // The first difference, or "" when both hold the same bits.
    std::string firstDifference(const FrameState& other) const
    {
        if (mEntries.size() != other.mEntries.size())
            return "entries: " + std::to_string(mEntries.size()) + " vs " + std::to_string(other.mEntries.size());
        for (std::size_t i = 0; i < mEntries.size(); ++i) {
            const auto& [what, bits] = mEntries[i];
            if (what != other.mEntries[i].first)
                return "entry " + std::to_string(i) + ": " + what + " vs " + other.mEntries[i].first;
            if (bits != other.mEntries[i].second)
                return what + ": " + hex(bits) + " vs " + hex(other.mEntries[i].second);
        }
        return "";
    }
    std::size_t size() const { return mEntries.size(); }

private:
    static std::string hex(const std::vector<std::uint32_t>& bits)
    {
        std::string text;
        char word[12];
        for (std::uint32_t value : bits) {
            std::snprintf(word, sizeof word, " %08x", value);
            text += word;
        }
        return "{" + text + " }";
    }

private:
    std::vector<std::pair<std::string, std::vector<std::uint32_t>>> mEntries;
};

QxEngine::QxRefPtr<QxEngine::QxITexture> iconImage()
{
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 32, 32, 1));
    return QxEngine::QxRefPtr<QxEngine::QxITexture>(new QxEngine::QxTextureBinding(texture.get()));
}

// A map of points on a grid of 120 x 120 around the origin, orbited from 60 away: as the camera turns,
// points straddle the view's edges, pass behind the camera and fade in and out with their ramps. Among
// them twins standing at the same place (equal depths), shared z-indices, one to three markers, every
// anchor, constant size on and off, forced front faces.
class PointMap
{
public:
    // `batches`: whether the viewer's passes leave the points' chains to their group's batch and the cull
    // has the batch fetch them ahead (the default), or the passes walk them and the cull looks ahead
    // themselves.
    PointMap(QxEngine::QxSizePolicy policy, bool withText, bool batches = true)
        : mEngine(datasetsXml({{"venue", {"markers"}}})),
          mApplication(&mEngine.engine(), &mEngine.context(), true), mFactory(&mApplication, &mEngine.engine())
    {
        EXPECT_EQ(viewer().loadDataset(0), 0);
        viewer().setChildBatchesEnabled(batches);
        // The map has no limits, so that every point would warn that it stands outside them: errors only.
        viewer().getLogger()->setThreshold(1);
        viewer().updateProjection(400, 300);
        if (withText) {
            EXPECT_EQ(viewer().getTextLabelManager()->loadFont(QX_TEST_FONT, 0), QxTextLabelManager::eOk);
            viewer().getTextLabelManager()->setDeferredRendering(false);
        }
        mLayer = mEngine.engine().getLayerManager()->editLayer("markers");
        const QxEngine::QxRefPtr<QxEngine::QxITexture> image = iconImage();
        const QxEngine::QxPosition origin(0, 0, 0, mEngine.engine().getPositionToolbox()->getSceneSRS());
        for (int i = 0; i < 49; ++i) {
            QxEngine::QxRefPtr<QxPointDescriptor> descriptor = QxPointDescriptor::create();
            descriptor->mPosition = origin;
            descriptor->mPosition.mXOrLongitude = 20.0 * (i % 7) - 60.0;
            descriptor->mPosition.mYOrLatitude = 20.0 * (i / 7) - 60.0;
            descriptor->mPosition.mZOrAltitude = double(i % 4);
            descriptor->mSizePolicy = policy;
            descriptor->mBoundingRectWidth = 6.0f;
            descriptor->mBoundingRectHeight = 3.0f;
            descriptor->mAnchorMode = QxEngine::QxAnchorMode(i % 9);
            descriptor->mZIndex = i % 3;
            descriptor->mGeometryConstantSizeDistance = i % 2 == 0 ? 30.0f : 0.0f;
            descriptor->mForceFrontFace = i % 5 == 0;
            if (i % 4 == 1) {
                // Fading out from 60 to 100 away, in from 25 to 45.
                descriptor->mStartVisible = 25.0;
                descriptor->mFullyVisible = 45.0;
                descriptor->mStartInvisible = 60.0;
                descriptor->mFullyInvisible = 100.0;
            }
            QxEngine::QxRefPtr<QxIconMarkerDescriptor> icon = QxIconMarkerDescriptor::create();
            icon->mIcon = image;
            icon->mScale = 0.5f + 0.25f * float(i % 3);
            descriptor->mMarkers.push_back(icon);
            for (int label = 0; withText && label < i % 3; ++label) {
                QxEngine::QxRefPtr<QxTextMarkerDescriptor> text = QxTextMarkerDescriptor::create();
                text->mText = label == 0 ? "Room " + std::to_string(i) : "Level 2 east wing";
                descriptor->mMarkers.push_back(text);
            }
            add(descriptor);
            if (i % 6 == 0)
                add(descriptor);
        }
    }
    ~PointMap()
    {
        for (const QxEngine::QxRefPtr<QxPoint>& point : mPoints)
            point->setLayer(nullptr, true);
    }

    // What the frames captured so far showed at least once: what the comparison covers.
    struct Seen
    {
        bool drawn = false;
        bool culled = false;
        bool hidden = false;
        bool faded = false;
    };
    const Seen& seen() const { return mSeen; }

    QxEngine::QxViewer& viewer() { return mEngine.viewer(); }
    const std::vector<QxEngine::QxRefPtr<QxPoint>>& points() const { return mPoints; }
    QxEngine::QxInstanceFactory& factory() { return mFactory; }
    const QxEngine::QxRefPtr<QxEngine::QxLayer>& layer() const { return mLayer; }
    std::size_t countBatched() const
    {
        std::size_t count = 0;
        for (const QxEngine::QxRefPtr<QxPoint>& point : mPoints)
            count += point->getPrivate()->getNode()->isBatched() ? 1 : 0;
        return count;
    }

    // The camera `distance` from the vertical axis at `height`, `angle` radians round it, looking at the
    // point `lookAtHeight` above the origin.
    void placeCamera(float angle, float distance, float height, float lookAtHeight)
    {
        QxCamera2& camera = *viewer().getCamera();
        const QxVec3f eye(distance * std::cos(angle), distance * std::sin(angle), height);
        QxVec3f direction = QxVec3f(0, 0, lookAtHeight) - eye;
        direction.normalize();
        const QxVec3f right = direction.cross(QxVec3f(0, 0, 1)).normalized();
        camera.setPosition(eye);
        camera.setOrientation(direction, right.cross(direction), right);
    }

    // A frame as the view's loop runs it, without the draw (nothing of the points changes in it).
    void frame()
    {
        viewer().update();
        if (viewer().hasPendingWork())
            viewer().runPendingTasks();
        viewer().endFrame();
    }

    FrameState capture()
    {
        FrameState state;
        QxSpatialTag cullTag = viewer().getTagMap()->getOrCreateTag("cull");
        std::map<const QxRenderNode*, std::uint32_t> visualIndex;
        for (std::size_t i = 0; i < mPoints.size(); ++i) {
            QxSpatial* node = mPoints[i]->getPrivate()->getNode();
            captureSubtree(*node, "point " + std::to_string(i), cullTag, visualIndex, state, mSeen);
        }
        QxNode& group = *mLayer->getHostedPrivate()->getLayer()->getNode();
        addBound(state, "layer world bound", group.getWorldBound());
        std::vector<std::uint32_t> drawn;
        for (const QxRefPtr<QxRenderNode>& visual : viewer().getRenderQueue().getVisuals()) {
            const auto found = visualIndex.find(visual.get());
            drawn.push_back(found == visualIndex.end() ? ~0u : found->second);
        }
        state.add("draw list", drawn);
        mSeen.drawn = mSeen.drawn || !drawn.empty();
        mSeen.culled = mSeen.culled || drawn.size() < visualIndex.size();
        const QxCullVisitor& cull = *viewer().getCullVisitor();
        const float depths[2] = {cull.mMinDepth, cull.mMaxDepth};
        state.add("depth range", depths, 2);
        state.add("redraw requested", {viewer().isRedrawRequested() ? 1u : 0u});
        return state;
    }

private:
    void add(const QxEngine::QxRefPtr<QxPointDescriptor>& descriptor)
    {
        QxEngine::QxRefPtr<QxPoint> point = mFactory.instantiate(descriptor);
        ASSERT_TRUE(point);
        point->setLayer(mLayer, true);
        mPoints.push_back(point);
    }

    static void addBound(FrameState& state, const std::string& what, const QxBound* bound)
    {
        if (const QxBoundingBox* box = dynamic_cast<const QxBoundingBox*>(bound)) {
            const float values[6] = {box->getCenter()[0], box->getCenter()[1], box->getCenter()[2],
                                     box->getExtent()[0], box->getExtent()[1], box->getExtent()[2]};
            state.add(what + " box", values, 6);
        } else if (const QxBoundingSphere* sphere = dynamic_cast<const QxBoundingSphere*>(bound)) {
            const float values[4] = {sphere->getCenter()[0], sphere->getCenter()[1], sphere->getCenter()[2],
                                     sphere->getRadius()};
            state.add(what + " sphere", values, 4);
        } else {
            state.add(what + (bound ? " other" : " none"), {});
        }
    }

    static void captureSubtree(QxSpatial& spatial, const std::string& path, const QxSpatialTag& cullTag,
                               std::map<const QxRenderNode*, std::uint32_t>& visualIndex, FrameState& state,
                               Seen& seen)
    {
        const std::string what = path + "/" + spatial.getName();
        const QxTransform& world = spatial.getWorldTransform();
        state.add(what + " world matrix", world.getMatrix().data(), 16);
        state.add(what + " flags",
                  {world.isIdentity(), world.isRSMatrix(), world.isUniformScale(), spatial.isWorldTransformDirty(),
                   spatial.isDescendantTransformDirty(), spatial.isWorldBoundDirty(), spatial.isBoundDirty(),
                   spatial.isUpdateBoundDirty()});
        state.add(what + " cull mode", {std::uint32_t(qxGetCullMode(spatial, cullTag, eCullNoMode))});
        seen.hidden = seen.hidden || qxGetCullMode(spatial, cullTag, eCullNoMode) == eCullUpdateOnly;
        addBound(state, what + " world bound", spatial.getWorldBound());
        addBound(state, what + " update bound", spatial.getUpdateBound());
        addBound(state, what + " bound", spatial.getBound());
        if (QxVisual* visual = spatial.asVisual()) {
            visualIndex.emplace(static_cast<const QxRenderNode*>(&spatial), std::uint32_t(visualIndex.size()));
            state.add(what + " draw matrix", spatial.getDrawWorldMatrix().data(), 16);
            std::vector<float> alphas;
            QxModel* model = visual->getModel();
            for (const QxRefPtr<QxRenderBatch>& batch :
                 model ? model->getRenderBatches() : std::vector<QxRefPtr<QxRenderBatch>>()) {
                QxRenderingTechniqueInstance* technique = batch ? batch->getTechnique() : nullptr;
                QxStateSet* pass =
                    technique && technique->getNbPasses() > 0 ? technique->getPassStateSet(0) : nullptr;
                QxShaderParameters* parameters = pass ? pass->getShaderParameters() : nullptr;
                const int index = parameters ? parameters->getValueIndex("uAlpha") : -1;
                const QxShaderValue* value = index >= 0 ? parameters->getValue(index) : nullptr;
                if (value && value->getKind() != QxShaderValue::eCT_Int1 && value->getComponentCount() > 0)
                    alphas.push_back(value->getFloats()[0]);
            }
            state.add(what + " alpha", alphas.data(), alphas.size());
            for (float alpha : alphas)
                seen.faded = seen.faded || (alpha > 0.0f && alpha < 1.0f);
        }
        if (QxNode* group = spatial.asNode())
            for (unsigned i = 0; i < group->getNumChildren(); ++i)
                if (QxSpatial* child = group->getChild(int(i)))
                    captureSubtree(*child, what + "#" + std::to_string(i), cullTag, visualIndex, state, seen);
    }

    TestEngine mEngine;
    ModuleApplication mApplication;
    QxEngine::QxInstanceFactory mFactory;
    QxEngine::QxRefPtr<QxEngine::QxLayer> mLayer;
    std::vector<QxEngine::QxRefPtr<QxPoint>> mPoints;
    Seen mSeen;
};

struct CameraPose
{
    float angle;
    float distance;
    float height;
    float lookAtHeight;
};

// A full turn at the points' height and above them, rising and coming nearer, with rests (the same pose
// twice) on the way.
std::vector<CameraPose> orbit()
{
    std::vector<CameraPose> poses;
    for (int i = 0; i < 36; ++i) {
        const float angle = 0.3f + float(i) * 0.1745f;
        const float distance = i < 18 ? 60.0f : 60.0f - float(i - 18) * 2.5f;
        const float height = i % 12 < 6 ? 2.0f : 25.0f + float(i % 6) * 5.0f;
        poses.push_back({angle, distance, height, i % 3 == 0 ? 0.0f : 2.0f});
        if (i % 9 == 4)
            poses.push_back(poses.back());
    }
    return poses;
}

// Turns both maps through the poses in step, `change` applied to each before its frame of the pose, and
// compares them after every frame.
void turnInStep(PointMap& reference, PointMap& other, const std::vector<CameraPose>& poses,
                const std::function<void(PointMap&, int)>& change = {})
{
    int frame = 0;
    for (const CameraPose& pose : poses) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        for (PointMap* map : {&reference, &other}) {
            if (change)
                change(*map, frame);
            map->placeCamera(pose.angle, pose.distance, pose.height, pose.lookAtHeight);
            map->frame();
        }
        const FrameState expected = reference.capture();
        ASSERT_GT(expected.size(), reference.points().size());
        ASSERT_EQ(other.capture().firstDifference(expected), "");
        ++frame;
    }
}

} // namespace

class PointFrameState : public ::testing::TestWithParam<QxEngine::QxSizePolicy>
{
};

// Two maps built alike and turned in step, one frame of each after the other, hold the same bits after
// every frame: nothing a frame shares between views (such as the camera-facing rotation kept for the next
// point) leaks from one map into the other, and nothing depends on memory a frame did not write. Code that
// computes the points' frame another way is held to the same comparison against a map that does not use it.
TEST_P(PointFrameState, TwoMapsBuiltAlikeAndTurnedAlikeHoldTheSameBits)
{
    const bool withText = std::filesystem::exists(QX_TEST_FONT);
    PointMap reference(GetParam(), withText);
    PointMap other(GetParam(), withText);
    ASSERT_FALSE(HasFatalFailure());
    turnInStep(reference, other, orbit());
    EXPECT_TRUE(reference.seen().drawn);
    EXPECT_TRUE(reference.seen().culled);
    EXPECT_TRUE(reference.seen().hidden);
    EXPECT_TRUE(reference.seen().faded);
}

// The viewer's passes leave the points' chains to their group's batch: a map whose passes walk every node
// themselves holds the same bits after every frame.
TEST_P(PointFrameState, PointsWalkedByTheirGroupsBatchHoldWhatThePassesOwnWalkLeaves)
{
    const bool withText = std::filesystem::exists(QX_TEST_FONT);
    PointMap walked(GetParam(), withText, false);
    PointMap batched(GetParam(), withText, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(batched.countBatched(), batched.points().size());
    turnInStep(walked, batched, orbit());
    EXPECT_TRUE(walked.seen().drawn);
    EXPECT_TRUE(walked.seen().culled);
    EXPECT_TRUE(walked.seen().hidden);
    EXPECT_TRUE(walked.seen().faded);
}

INSTANTIATE_TEST_SUITE_P(Policies, PointFrameState,
                         ::testing::Values(QxEngine::eConstantScale, QxEngine::eRectangleMultiline),
                         [](const ::testing::TestParamInfo<QxEngine::QxSizePolicy>& info) {
                             return info.param == QxEngine::eConstantScale ? "OneLineConstantSize"
                                                                           : "MultilineInARectangle";
                         });

namespace {

// A change made to a few points of a map while it turns, and what undoes it a few frames later (if anything).
struct PointChange
{
    const char* name;
    std::function<void(PointMap&, QxPoint&)> make;
    std::function<void(PointMap&, QxPoint&)> undo;
};

QxEngine::QxRefPtr<QxEngine::QxAnimation> hop(PointMap& map, const std::pair<std::string, std::string>& channel,
                                              float duration = 0.35f)
{
    QxEngine::QxRefPtr<QxEngine::QxSinusoidalVectorOffsetFunctorDescriptor> offset =
        QxEngine::QxSinusoidalVectorOffsetFunctorDescriptor::create();
    offset->mBase = QxVec3f(0, 0, 0);
    offset->mOffset = QxVec3f(0, 2, 1);
    offset->mStartAngle = 0.0;
    offset->mEndAngle = M_PI;
    QxEngine::QxRefPtr<QxEngine::QxAnimationDescriptor> descriptor = QxEngine::QxAnimationDescriptor::create();
    descriptor->mDuration = duration;
    descriptor->mFunctors[channel] = offset;
    return map.factory().instantiate(descriptor);
}

void playHop(PointMap& map, QxPoint& point, const std::pair<std::string, std::string>& channel,
             float duration = 0.35f)
{
    QxEngine::QxRefPtr<QxEngine::QxAnimation> animation = hop(map, channel, duration);
    ASSERT_TRUE(animation);
    point.setAnimation("hop", animation);
    animation->start(0.0f, -1.0f, -1.0f, -1.0f);
}

void setCullMode(PointMap& map, QxSpatial& node, int mode)
{
    const QxSpatialTag tag = map.viewer().getTagMap()->getOrCreateTag("cull");
    node.setContext(tag, mode == eCullNoMode ? nullptr : QxIntContext::obtain(mode).get());
    node.setContextDirty(true);
}

QxSpatial& nodeOf(QxPoint& point)
{
    return *point.getPrivate()->getNode();
}

QxSpatial& layoutNodeOf(QxPoint& point)
{
    return *point.getPointPrivate()->getLayoutNode();
}

QxNode& rampNodeOf(QxPoint& point)
{
    return *static_cast<QxNode&>(nodeOf(point)).getChild(0)->asNode();
}

QxSwitch& putSwitchAboveTransformers(QxPoint& point, bool on)
{
    QxNode& ramp = rampNodeOf(point);
    QxRefPtr<QxSpatial> transformers(ramp.getChild(0));
    QxRefPtr<QxSwitch> gate(new QxSwitch());
    ramp.replaceChildAt(0, gate.get());
    gate->addChild(transformers.get(), on);
    return *gate;
}

void takeSwitchOut(QxPoint& point)
{
    QxNode& ramp = rampNodeOf(point);
    QxRefPtr<QxSpatial> gate(ramp.getChild(0));
    QxRefPtr<QxSpatial> transformers = gate->asNode()->removeChildAt(0);
    ramp.replaceChildAt(0, transformers.get());
}

// Lifts its node's first child a little at every update: work of a kind none of a point's own callbacks
// does, from a callback the chain does not otherwise hold.
class LiftingCallback : public QxSpatialCallback
{
public:
    void notifyUpdateBound(QxSpatial::CallbackType, QxSpatial*, QxNodeVisitor*) override {}
    void notifyUpdate(QxSpatial::CallbackType, QxSpatial* spatial, QxUpdateVisitor*) override
    {
        QxSpatial* child = spatial->asNode()->getChild(0);
        QxTransform& local = child->editLocalTransform();
        local.setTranslation(local.getTranslation() + QxVec3f(0.0f, 0.25f, 0.0f));
        child->setWorldTransformDirty(true, true);
    }
};

} // namespace

// What can happen to a point between two frames, while its group's batch walks it: each change (and its
// undoing) leaves the same bits as in a map whose passes walk every node themselves, at every frame after.
TEST(PointFrameStateChanges, ChangesToBatchedPointsLeaveWhatThePassesOwnWalkLeaves)
{
    ManualClock::msNow = 1000000000;
    QxClock::setSource(&ManualClock::read);
    const std::vector<PointChange> changes = {
        {"an animation of its position plays and ends",
         [](PointMap& map, QxPoint& point) {
             playHop(map, point, QxEngine::QxAnimationChannels::mscPositionChannel);
         },
         {}},
        {"a local animation plays and ends",
         [](PointMap& map, QxPoint& point) {
             playHop(map, point, QxEngine::QxAnimationChannels::mscLocalPositionChannel);
         },
         {}},
        {"a short animation plays and ends, and plays again from its start",
         [](PointMap& map, QxPoint& point) {
             playHop(map, point, QxEngine::QxAnimationChannels::mscPositionChannel, 0.2f);
         },
         [](PointMap&, QxPoint& point) {
             const QxEngine::QxRefPtr<QxEngine::QxAnimation> again = point.editAnimation("hop");
             ASSERT_TRUE(again);
             again->start(0.0f, 0.0f, -1.0f, -1.0f);
         }},
        {"a long animation is replaced by a short one while it plays",
         [](PointMap& map, QxPoint& point) {
             playHop(map, point, QxEngine::QxAnimationChannels::mscPositionChannel, 2.0f);
         },
         [](PointMap& map, QxPoint& point) {
             playHop(map, point, QxEngine::QxAnimationChannels::mscLocalPositionChannel);
         }},
        {"a long animation is taken off while it plays",
         [](PointMap& map, QxPoint& point) {
             playHop(map, point, QxEngine::QxAnimationChannels::mscPositionChannel, 2.0f);
         },
         [](PointMap&, QxPoint& point) {
             QxEngine::QxRefPtr<QxEngine::QxAnimation> none;
             point.setAnimation("hop", none);
         }},
        {"a transformer is put on its stack and taken off",
         [](PointMap&, QxPoint& point) {
             point.getPointPrivate()->getTransformers()->insertTransformer(
                 0, new QxConstantSizeTransformer(2.0f, 15.0f));
         },
         [](PointMap&, QxPoint& point) { point.getPointPrivate()->getTransformers()->removeTransformer(0); }},
        {"its size policy fits the rectangle, then the constant scale again",
         [](PointMap&, QxPoint& point) { point.setSizePolicy(QxEngine::eFitRectangle); },
         [](PointMap&, QxPoint& point) { point.setSizePolicy(QxEngine::eConstantScale); }},
        {"its node is hidden by hand, then shown",
         [](PointMap& map, QxPoint& point) { setCullMode(map, nodeOf(point), eCullHidden); },
         [](PointMap& map, QxPoint& point) { setCullMode(map, nodeOf(point), eCullNoMode); }},
        {"its layout node is always updated by hand, then by the view again",
         [](PointMap& map, QxPoint& point) { setCullMode(map, layoutNodeOf(point), eCullAlways); },
         [](PointMap& map, QxPoint& point) { setCullMode(map, layoutNodeOf(point), eCullNoMode); }},
        {"a marker is added, then the first taken off",
         [](PointMap&, QxPoint& point) {
             QxEngine::QxRefPtr<QxIconMarkerDescriptor> icon = QxIconMarkerDescriptor::create();
             icon->mIcon = iconImage();
             icon->mScale = 1.5f;
             EXPECT_TRUE(point.insertMarker(icon.get(), -1));
         },
         [](PointMap&, QxPoint& point) { EXPECT_TRUE(point.removeMarker(0)); }},
        {"it moves",
         [](PointMap&, QxPoint& point) {
             QxEngine::QxPosition position = point.getPosition();
             position.mXOrLongitude += 7.0;
             position.mZOrAltitude += 3.0;
             point.setPosition(position, true);
         },
         {}},
        {"it is hidden, then shown", [](PointMap&, QxPoint& point) { point.setVisible(false); },
         [](PointMap&, QxPoint& point) { point.setVisible(true); }},
        {"it leaves its layer, then comes back", [](PointMap&, QxPoint& point) { point.setLayer(nullptr, true); },
         [](PointMap& map, QxPoint& point) { point.setLayer(map.layer(), true); }},
        {"a switch is put between its ramp and its transformers, then taken out",
         [](PointMap&, QxPoint& point) { putSwitchAboveTransformers(point, true); },
         [](PointMap&, QxPoint& point) { takeSwitchOut(point); }},
        // Updated whatever its bound (which leaves out what it holds off): only the switch keeps the pass out.
        {"a switch that is off and always updated is put between its ramp and its transformers, then taken out",
         [](PointMap& map, QxPoint& point) {
             setCullMode(map, putSwitchAboveTransformers(point, false), eCullAlways);
         },
         [](PointMap&, QxPoint& point) { takeSwitchOut(point); }},
        {"its anchor node gets a callback of its own that lifts the layout, then loses it",
         [](PointMap&, QxPoint& point) {
             layoutNodeOf(point).getParent()->addUpdateCallback(new LiftingCallback());
         },
         [](PointMap&, QxPoint& point) {
             QxSpatial& anchor = *layoutNodeOf(point).getParent();
             anchor.removeUpdateCallback(anchor.getUpdateCallbacks().back().get());
         }},
        {"its anchor and constant size change",
         [](PointMap&, QxPoint& point) {
             point.setAnchorPosition(QxEngine::eBottomRight);
             point.setGeometryConstantSizeDistance(12.0f);
         },
         {}},
    };
    const bool withText = std::filesystem::exists(QX_TEST_FONT);
    std::vector<CameraPose> poses = orbit();
    poses.resize(12);
    // Points in front, at the view's edge and behind the camera at the start of the turn.
    const std::size_t changed[] = {3, 17, 30, 44};
    for (const PointChange& change : changes) {
        SCOPED_TRACE(change.name);
        PointMap walked(QxEngine::eConstantScale, withText, false);
        PointMap batched(QxEngine::eConstantScale, withText, true);
        ASSERT_FALSE(HasFatalFailure());
        turnInStep(walked, batched, poses, [&](PointMap& map, int frame) {
            if (&map == &walked)
                ManualClock::advance(0.1);
            for (std::size_t index : changed) {
                QxPoint& point = *map.points()[index];
                if (frame == 2)
                    change.make(map, point);
                else if (frame == 6 && change.undo)
                    change.undo(map, point);
            }
        });
        if (HasFatalFailure())
            break;
        // A point that left its layer is walked by the batch again once back.
        EXPECT_EQ(batched.countBatched(), batched.points().size());
    }
    QxClock::setSource(nullptr);
}

// A point's animation sets its target at every frame it plays, and at none other, whether the point is
// walked by its group's batch or by the passes, with the camera turning or still: started, played to its
// end, started again, replaced and taken off. The target's value is the hop at the run's time on the
// virtual clock; between runs it keeps the last value set.
TEST(PointFrameStateChanges, AnAnimatedPointTakesTheValueOfItsRunAtEveryFrame)
{
    ManualClock::msNow = 1000000000;
    QxClock::setSource(&ManualClock::read);
    using Channel = std::pair<std::string, std::string>;
    const Channel position = QxEngine::QxAnimationChannels::mscPositionChannel;
    // The hop's height at `seconds` into a run of `duration`.
    const auto height = [](double seconds, double duration) {
        return float(std::sin(M_PI * std::clamp(seconds / duration, 0.0, 1.0)));
    };
    struct Step
    {
        // Before the frame: what happens to the point (may be empty), then the clock advances.
        std::function<void(PointMap&, QxPoint&)> act;
        double after;
        // The target's height after the frame.
        float expected;
    };
    const auto start = [&](float duration) {
        return [=](PointMap& map, QxPoint& point) { playHop(map, point, position, duration); };
    };
    const auto startAgain = [](PointMap&, QxPoint& point) {
        const QxEngine::QxRefPtr<QxEngine::QxAnimation> again = point.editAnimation("hop");
        ASSERT_TRUE(again);
        again->start(0.0f, 0.0f, -1.0f, -1.0f);
    };
    const auto takeOff = [](PointMap&, QxPoint& point) {
        QxEngine::QxRefPtr<QxEngine::QxAnimation> none;
        point.setAnimation("hop", none);
    };
    const std::vector<Step> steps = {
        {start(1.0f), 0.25, height(0.25, 1.0)},
        {{}, 0.25, height(0.5, 1.0)},
        {{}, 0.6, height(1.0, 1.0)},
        {{}, 0.4, height(1.0, 1.0)},
        {startAgain, 0.125, height(0.125, 1.0)},
        {{}, 0.125, height(0.25, 1.0)},
        {start(2.0f), 0.5, height(0.5, 2.0)},
        {takeOff, 0.5, height(0.5, 2.0)},
        {start(2.0f), 1.5, height(1.5, 2.0)},
        {{}, 1.0, height(2.0, 2.0)},
        {{}, 1.0, height(2.0, 2.0)},
        {startAgain, 0.5, height(0.5, 2.0)},
    };
    const bool withText = std::filesystem::exists(QX_TEST_FONT);
    for (const bool batches : {true, false}) {
        for (const bool turning : {true, false}) {
            SCOPED_TRACE(std::string(batches ? "batched" : "walked") + (turning ? ", turning" : ", still"));
            PointMap map(QxEngine::eConstantScale, withText, batches);
            ASSERT_FALSE(HasFatalFailure());
            // The point at the middle of the grid: in view from where the camera stands.
            QxPoint* middle = nullptr;
            for (const QxEngine::QxRefPtr<QxPoint>& candidate : map.points())
                if (!middle && candidate->getPosition().mXOrLongitude == 0.0 &&
                    candidate->getPosition().mYOrLatitude == 0.0)
                    middle = candidate.get();
            ASSERT_NE(middle, nullptr);
            QxPoint& point = *middle;
            QxAnimationTarget* target = nodeOf(point).findAnimatable("position", *map.viewer().getTagMap());
            ASSERT_NE(target, nullptr);
            int frame = 0;
            for (int warm = 0; warm < 3; ++warm) {
                map.placeCamera(0.3f, 60.0f, 2.0f, 0.0f);
                map.frame();
            }
            for (const Step& step : steps) {
                SCOPED_TRACE("step " + std::to_string(frame));
                if (step.act)
                    step.act(map, point);
                ManualClock::advance(step.after);
                // Placed again, even where it was, the camera counts as moved: the still map's frames are
                // idle passes, which reach only the nodes with work.
                if (turning)
                    map.placeCamera(0.3f + 0.05f * float(++frame), 60.0f, 2.0f, 0.0f);
                else
                    ++frame;
                map.frame();
                const QxVec3f value = target->getValue().toVec3();
                EXPECT_NEAR(value[0], 0.0f, 1e-4f);
                EXPECT_NEAR(value[1], 2.0f * step.expected, 1e-4f);
                EXPECT_NEAR(value[2], step.expected, 1e-4f);
            }
        }
    }
    QxClock::setSource(nullptr);
}
