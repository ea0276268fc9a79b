#include "lines/QxLineBuilder.h"

#include "foundation/QxPositionToolbox.h"
#include "geometry/QxGroundProbeVisitor.h"
#include "hosts/QxHandleHost.h"
#include "hosts/QxSceneHost.h"
#include "lines/QxLinePath.h"
#include "lines/QxLinePrivate.h"
#include "lines/QxLineSample.h"
#include "lod/QxVisibilityRampFunction.h"
#include "objects/QxAlphaNode.h"
#include "objects/QxLine.h"
#include "objects/QxLineDescriptor.h"
#include "objects/QxMarkerPrograms.h"
#include "objects/QxQueryContext.h"
#include "objects/QxVisual.h"
#include "renderer/QxITexture.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "textures/QxTextureBinding.h"
#include "threads/QxThreadRole.h"
#include "transforms/QxTransform.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <set>
#include <vector>

using Qx3DModule::QxLine;
using Qx3DModule::QxLineDescriptor;

namespace {

// Below this a bend or a change of width and colour since the last pair leaves a sample out, and so does a
// sample this close (squared) to the last pair.
constexpr float scUnnoticed = 1e-4f;
// Paths shorter than this make no ribbon.
constexpr float scShortestPath = 1e-6f;
// The pairs of a round cap besides the end's own, a sixteenth of a turn apart.
constexpr int scCapPairs = 8;

const std::array<float, 4> scWhite = {1.0f, 1.0f, 1.0f, 1.0f};

// The kept positions in the line's system, and for each the index of the position it was made from.
struct ScenePoints
{
    std::vector<QxVec3f> mPoints;
    std::vector<size_t> mSources;
};

bool samePlace(const QxEngine::QxPosition& a, const QxEngine::QxPosition& b)
{
    return a.mXOrLongitude == b.mXOrLongitude && a.mYOrLatitude == b.mYOrLatitude &&
           a.mZOrAltitude == b.mZOrAltitude;
}

// Adds the ground's height under each point, searching the ground layers only; nothing without any.
void raiseToGround(std::vector<QxVec3f>& points, QxEngine::QxSceneHost& viewer)
{
    const std::set<std::uint32_t> tags = QxGroundProbeVisitor::findGroundLayerTags(viewer);
    QxNode* root = viewer.getSceneRoot();
    if (tags.empty() || !root)
        return;
    for (QxVec3f& point : points) {
        QxGroundProbeVisitor probe(*viewer.getTagMap(), point, tags, false);
        root->accept(probe);
        if (probe.hasHit())
            point.z() += probe.getHeight();
    }
}

ScenePoints toScene(const QxLineDescriptor& descriptor, QxEngine::QxPositionToolbox& toolbox,
                    QxEngine::QxSceneHost& viewer)
{
    // A metric system of the caller's own keeps the line in it (a layer's frame, say); positions in the
    // geo-referenced system go into the scene.
    const QxEngine::QxConstRefPtr<QxEngine::QxSRS>& first = descriptor.mPositions.front().mSRS;
    const QxEngine::QxConstRefPtr<QxEngine::QxSRS> target =
        first && !first->isGeoReferenced() ? first : toolbox.getSceneSRS();
    ScenePoints scene;
    const QxEngine::QxPosition* kept = nullptr;
    for (size_t i = 0; i < descriptor.mPositions.size(); ++i) {
        const QxEngine::QxPosition& position = descriptor.mPositions[i];
        if (kept && samePlace(position, *kept))
            continue;
        kept = &position;
        QxEngine::QxPosition converted = position;
        // Already there: the round trip through the geo-referenced system would only lose precision, or
        // every coordinate in a dataset without a projection.
        if (converted.mSRS.get() != target.get())
            toolbox.geoConvert(converted, target);
        scene.mPoints.emplace_back(float(converted.mXOrLongitude), float(converted.mYOrLatitude),
                                   float(converted.mZOrAltitude));
        scene.mSources.push_back(i);
    }
    if (descriptor.mAbsoluteAltitude == 0)
        raiseToGround(scene.mPoints, viewer);
    return scene;
}

QxVec4f toVector(const QxEngine::QxColor& colour)
{
    return QxVec4f(colour.mRed, colour.mGreen, colour.mBlue, colour.mAlpha);
}

// One entry per position or per kept point, when there are that many; otherwise the first for all.
template <class T>
const T& entryFor(const std::vector<T>& entries, const ScenePoints& scene, size_t positions, size_t point)
{
    if (entries.size() >= positions)
        return entries[scene.mSources[point]];
    if (entries.size() >= scene.mPoints.size())
        return entries[point];
    return entries.front();
}

std::vector<QxLineSample> samplesOf(const QxLineDescriptor& descriptor, const ScenePoints& scene)
{
    const size_t positions = descriptor.mPositions.size();
    std::vector<QxLineSample> samples(scene.mPoints.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i].mPosition = scene.mPoints[i];
        samples[i].mWidth =
            descriptor.mWidths.empty() ? 1.0f : float(entryFor(descriptor.mWidths, scene, positions, i));
        samples[i].mColor = descriptor.mColors.empty()
                                ? QxVec4f(1.0f, 1.0f, 1.0f, 1.0f)
                                : toVector(entryFor(descriptor.mColors, scene, positions, i));
    }
    return samples;
}

QxVec3f unit(const QxVec3f& v)
{
    const float length = v.length();
    return length > 0.0f ? v / length : QxVec3f();
}

// The frame's axes: 0 across the ribbon, 1 its up, 2 along the path.
QxVec3f axisOf(const QxLinePathFrame& frame, int axis)
{
    QxVec3f unitAxis;
    unitAxis[axis] = 1.0f;
    return frame.mOrientation.transformVector(unitAxis);
}

// The vertices of a ribbon as a triangle strip: a pair across the path per emitted sample, the first of
// each pair on the side the side vector points to (texture s 0), the second opposite (s 1); texture t runs
// along the path, one per texture length.
class RibbonVertices
{
public:
    explicit RibbonVertices(float textureLength) : mTextureLength(textureLength) {}

    void addPair(const QxLinePathFrame& frame, const QxVec3f& side)
    {
        add(frame.mPosition + side, frame, 0.0f, frame.mDistance);
        add(frame.mPosition - side, frame, 1.0f, frame.mDistance);
    }

    // A half disc of pairs around an end, from its tip (`forward` away from the ribbon) to the end's own
    // pair. At the start the cap comes before the end's pair, at the end after it.
    void addCap(const QxLinePathFrame& frame, const QxVec3f& side, const QxVec3f& forward, bool atStart)
    {
        const float outward = atStart ? -1.0f : 1.0f;
        auto capPair = [&](int step) {
            const float angle = float(step) * std::numbers::pi_v<float> / float(2 * scCapPairs);
            const float along = std::cos(angle);
            const float across = std::sin(angle);
            const QxVec3f tip = frame.mPosition + forward * along;
            const float t = frame.mDistance + outward * along * side.length();
            add(tip + side * across, frame, 0.5f - 0.5f * across, t);
            add(tip - side * across, frame, 0.5f + 0.5f * across, t);
        };
        if (atStart) {
            for (int step = 0; step < scCapPairs; ++step)
                capPair(step);
            addPair(frame, side);
        } else {
            addPair(frame, side);
            for (int step = scCapPairs - 1; step >= 0; --step)
                capPair(step);
        }
    }

    int size() const { return static_cast<int>(mPositions.size()); }
    const float (*positions() const)[3] { return reinterpret_cast<const float(*)[3]>(mPositions.data()); }
    const float (*colours() const)[4] { return reinterpret_cast<const float(*)[4]>(mColours.data()); }
    const float (*texCoords() const)[2] { return reinterpret_cast<const float(*)[2]>(mTexCoords.data()); }

private:
    void add(const QxVec3f& position, const QxLinePathFrame& frame, float s, float distance)
    {
        mPositions.push_back({position.x(), position.y(), position.z()});
        mColours.push_back(
            {frame.mAttributes[1], frame.mAttributes[2], frame.mAttributes[3], frame.mAttributes[4]});
        mTexCoords.push_back({s, distance / mTextureLength});
    }

    float mTextureLength;
    std::vector<std::array<float, 3>> mPositions;
    std::vector<std::array<float, 4>> mColours;
    std::vector<std::array<float, 2>> mTexCoords;
};

// The side vector of an end: across the frame, half its width long.
QxVec3f endSide(const QxLinePathFrame& frame)
{
    return axisOf(frame, 0) * (frame.mAttributes[0] / 2.0f);
}

// Samples the path every `step` and emits the pairs of the samples that show; false when the step makes
// no samples.
bool sampleRibbon(const QxLinePath& path, float step, bool caps, RibbonVertices& vertices)
{
    const float length = path.getLength();
    const int count = QxLineBuilder::countSamples(length, step);
    if (count < 2)
        return false;
    const float spacing = length / float(count - 1);

    QxLinePathFrame last = path.getFrameAt(0.0f);
    if (caps)
        vertices.addCap(last, endSide(last), axisOf(last, 2) * -(last.mAttributes[0] / 2.0f), true);
    else
        vertices.addPair(last, endSide(last));

    float accumulated = 0.0f;
    for (int i = 1; i < count - 1; ++i) {
        const QxLinePathFrame a = path.getFrameAt(float(i) * spacing);
        const QxLinePathFrame b = path.getFrameAt(float(i + 1) * spacing);
        const QxVec3f sinceLast = a.mPosition - last.mPosition;
        const QxVec3f ahead = b.mPosition - a.mPosition;
        // The next sample so close that no direction leads to it (small steps where the path slows down to
        // its ends, where single precision makes positions stall and jitter) neither bends the ribbon nor
        // turns its side.
        const bool leads = ahead.lengthSquared() >= spacing * 1e-6f;
        const float turn = leads ? 1.0f - unit(sinceLast).dot(unit(ahead)) : 0.0f;
        const float bend = turn * (a.mDistance - last.mDistance);
        float change = accumulated;
        for (int k = 0; k < QxLinePathFrame::mscAttributeCount; ++k) {
            const float difference = a.mAttributes[k] - last.mAttributes[k];
            change += difference * difference;
        }
        if ((bend < scUnnoticed && change < scUnnoticed) || sinceLast.lengthSquared() <= scUnnoticed) {
            accumulated = change;
            continue;
        }
        accumulated = 0.0f;
        const float half = a.mAttributes[0] / 2.0f;
        const QxVec3f side = leads ? axisOf(a, 1).cross(unit(ahead)) * half : axisOf(a, 0) * half;
        vertices.addPair(a, side);
        last = a;
    }

    const QxLinePathFrame end = path.getFrameAt(length);
    if (caps)
        vertices.addCap(end, endSide(end), axisOf(end, 2) * (end.mAttributes[0] / 2.0f), false);
    else
        vertices.addPair(end, endSide(end));
    return true;
}

QxVisual* buildLineStrip(const QxLineDescriptor& descriptor, const ScenePoints& scene,
                         QxEngine::QxSceneHost& viewer)
{
    const std::array<float, 4> colour =
        descriptor.mColors.empty()
            ? scWhite
            : std::array<float, 4>{descriptor.mColors[0].mRed, descriptor.mColors[0].mGreen,
                                   descriptor.mColors[0].mBlue, descriptor.mColors[0].mAlpha};
    const float width = descriptor.mWidths.empty() ? 1.0f : float(descriptor.mWidths[0]);
    std::vector<std::array<float, 3>> points;
    for (const QxVec3f& point : scene.mPoints)
        points.push_back({point.x(), point.y(), point.z()});
    return viewer.getMarkerPrograms()->createTrackLine(
        viewer.getTechniqueLibrary(), static_cast<int>(points.size()),
        reinterpret_cast<const float(*)[3]>(points.data()), colour.data(), width);
}

QxVisual* buildRibbon(const QxLineDescriptor& descriptor, const ScenePoints& scene, QxEngine::QxSceneHost& viewer,
                      ::QxRefPtr<QxLinePath>& path)
{
    const std::vector<QxLineSample> samples = samplesOf(descriptor, scene);
    if (samples.size() < 2)
        return nullptr;
    path = QxLinePath::create(samples, float(descriptor.mCornerRadius));
    const float length = path->getLength();
    if (!(length >= scShortestPath) || !std::isfinite(length))
        return nullptr;
    RibbonVertices vertices(descriptor.mTextureLength);
    if (!sampleRibbon(*path, descriptor.mSamplingStep, descriptor.mHasCaps, vertices))
        return nullptr;

    QxMarkerPrograms* programs = viewer.getMarkerPrograms();
    const float(*colours)[4] = descriptor.mColors.empty() ? nullptr : vertices.colours();
    if (descriptor.mTexture) {
        // The line scrolls its texture itself (QxLinePrivate), so that it knows its scroller.
        return programs->createTexturedRibbon(viewer.getTechniqueLibrary(), descriptor.mDrawOnTop,
                                              viewer.getRenderBinRegistry(), vertices.size(), vertices.positions(),
                                              descriptor.mTextureLength, 0.0f, colours, vertices.texCoords(),
                                              QxEngine::QxTextureBinding::textureOf(descriptor.mTexture.get()));
    }
    return programs->createColoredRibbon(viewer.getTechniqueLibrary(), descriptor.mDrawOnTop,
                                         viewer.getRenderBinRegistry(), vertices.size(), vertices.positions(),
                                         colours);
}

} // namespace

int QxLineBuilder::countSamples(float length, float step)
{
    if (!(step > 0.0f) || !std::isfinite(length))
        return 0;
    if (length < 2.0f * step)
        return 2;
    const double count = std::floor(double(length) / double(step));
    return count < double(mscMaxSamples) ? static_cast<int>(count) : mscMaxSamples;
}

QxEngine::QxRefPtr<QxLine> QxLineBuilder::build(const QxLineDescriptor& descriptor, QxEngine::QxHandleHost* engine)
{
    QX_ASSERT_MAIN_THREAD();
    if (descriptor.mPositions.size() < 2 || (descriptor.mLineType != QxLineDescriptor::eLineStrip &&
                                             descriptor.mLineType != QxLineDescriptor::eRibbon))
        return nullptr;
    QxEngine::QxSceneHost* viewer = engine ? engine->getSceneHost() : nullptr;
    QxEngine::QxPositionToolbox* toolbox = engine ? engine->getPositionToolbox() : nullptr;
    if (!viewer || !toolbox || !viewer->getTagMap())
        return nullptr;

    const ScenePoints scene = toScene(descriptor, *toolbox, *viewer);
    ::QxRefPtr<QxLinePath> path;
    ::QxRefPtr<QxVisual> visual(descriptor.mLineType == QxLineDescriptor::eLineStrip
                                    ? buildLineStrip(descriptor, scene, *viewer)
                                    : buildRibbon(descriptor, scene, *viewer, path));
    if (!visual)
        return nullptr;
    visual->setName("lineVisual");
    visual->setZIndex(descriptor.mZIndex);

    ::QxRefPtr<QxNode> node(new QxNode());
    node->setName("lineNode");
    node->addChild(visual.get());
    if (descriptor.mScale != 1.0f) {
        node->editLocalTransform().setScale(descriptor.mScale);
        node->setWorldTransformDirty(true, true);
    }
    QxSpatialTagMap& tags = *viewer->getTagMap();
    node->setContext(tags.getOrCreateTag("query"), new QxQueryContext({{"Qx3DModule::QxLine", ""},
                                                                       {"Qx3DModule::QxIGeometry", ""},
                                                                       {"QxEngine::QxSpatial", ""},
                                                                       {"ID", descriptor.mID}}));
    // A line lies along the ground: it fades with its height from the camera, not with how far along the
    // ground it reaches.
    const QxEngine::QxVisibilityRamp ramp = descriptor.getVisibilityRamp();
    ::QxRefPtr<QxAlphaNode> alpha(
        new QxAlphaNode(new QxVisibilityRampFunction(ramp.mStartVisible, ramp.mFullyVisible, ramp.mStartInvisible,
                                                     ramp.mFullyInvisible),
                        tags));
    alpha->setVerticalDistanceOnly(true);
    alpha->collectDrawables(*node);
    node->addUpdateCallback(alpha.get());

    QxEngine::QxRefPtr<QxLine> line(new QxLine());
    line->setPrivate(
        new Qx3DModule::QxLinePrivate(line.get(), node, engine, descriptor.copy(), path, alpha.get()));
    return line;
}
