/*
 * Draws statistics counters as line graphs over the scene. Each add method stores a Graph and
 * builds its line strip node, one vertex per sample. Every update call reads the current counters,
 * writes the raw sample into a vertex's y and fits the height through the view matrix uniform, so
 * stored samples are never rescaled. The graphs share mFrame, which decides whether samples still
 * fill the strip or already scroll, and mVisible, which nodes created later follow too.
 */
#include "overlays/QxOverlayList.h"

#include "hosts/QxSceneHost.h"
#include "objects/QxVisual.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxCullMode.h"
#include "scene/QxIntContext.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "statistics/QxStatisticsManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const float scIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The pass's own copy of a uniform its technique declares; null when it declares none of that name.
QxShaderValue* declaredValue(QxShaderParameters* parameters, const char* name)
{
    return parameters ? parameters->editValue(parameters->getValueIndex(name)) : nullptr;
}

unsigned char colourByte(float component)
{
    // The comparisons are arranged so that a component that is not a number ends up as 0 and never
    // reaches the cast.
    const float scaled = component * 255.0f;
    return scaled > 0.0f ? (scaled < 255.0f ? static_cast<unsigned char>(scaled) : 255) : 0;
}

// Fits the range to the largest sample m: doubled while m is beyond the top of the graph, divided by 50
// while m stays under a fiftieth of it. A range that cannot be scaled that way (zero, negative, not finite)
// would never change, so it starts again from the sample; an infinite or missing sample is not fitted.
void autoScale(float& range, float m)
{
    if (!std::isfinite(m))
        return;
    if (!(range > 0.0f) || !std::isfinite(range)) {
        if (!(m > 0.0f))
            return;
        range = m;
    }
    // A sample of twice the range reaches the top edge, as update scales by 0.5 / range. With
    // range 1 and m = 5 the range goes to 2, then 4, and stops because 5 is not above 8.
    while (m > 2.0f * range)
        range *= 2.0f;
    // Range 100 with m = 1 becomes 2 and stays there, since 2 / 50 is below 1. An m of zero is
    // kept out because it would divide the range down to nothing.
    if (m > 0.0f)
        while (range / 50.0f > m)
            range /= 50.0f;
}

} // namespace

QxOverlayList::QxOverlayList(QxEngine::QxSceneHost& host, QxStatisticsManager& statistics)
    : mHost(host), mStatistics(statistics)
{}

QxOverlayList::~QxOverlayList()
{
    // The scene root holds the nodes as children, so they would outlive the list if they were not
    // detached.
    for (Graph& graph : mGraphs)
        if (graph.mNode)
            graph.mNode->detachFromParent();
}

void QxOverlayList::addIntGraph(int counter, const float range[2], const float rgba[4], bool autoScale)
{
    addGraph(eIntCounter, counter, range, rgba, autoScale);
}

void QxOverlayList::addFloatGraph(int counter, const float range[2], const float rgba[4], bool autoScale)
{
    addGraph(eFloatCounter, counter, range, rgba, autoScale);
}

void QxOverlayList::addTimerGraph(int counter, const float range[2], const float rgba[4], bool autoScale)
{
    addGraph(eTimer, counter, range, rgba, autoScale);
}

void QxOverlayList::addGraph(int kind, int counter, const float range[2], const float rgba[4], bool autoScale)
{
    Graph graph;
    // Only the width of the range is kept: {0, 50} and {10, 60} both give 50. Zero is drawn at
    // half the height of the viewport either way.
    graph.mRange = range[1] - range[0];
    graph.mCounter = counter;
    graph.mKind = kind;
    graph.mAutoScale = autoScale;
    createGraphNode(graph, rgba);
    // The list stores a copy, so the node and buffer have to be filled in first. A graph that got
    // neither is still listed, and update and setVisible pass over it.
    mGraphs.push_back(graph);
}

void QxOverlayList::createGraphNode(Graph& graph, const float rgba[4])
{
    QxRenderingTechniqueLibrary* library = mHost.getTechniqueLibrary();
    // The screen-space technique without a texture: a textured one would wait for a texture that a graph
    // never has, and draw nothing.
    QxRefPtr<QxRenderingTechniqueInstance> instance(library ? library->createInstance("guiColored") : nullptr);
    QxStateSet* pass = instance ? instance->getPassStateSet(0) : nullptr;
    if (!pass)
        return;
    // Depth is off so that the scene cannot cover the lines and the lines leave no depth behind.
    pass->editDepthState()->setEnabled(false);
    pass->editDepthState()->setWritable(false);
    pass->editBlendState()->setEnabled(true);
    pass->editCullState()->setEnabled(false);

    QxShaderParameters* parameters = pass->getShaderParameters();
    // With identity matrices the vertices count directly as device coordinates. Only the view
    // matrix is kept in the graph, for update to change.
    for (const char* name : {"uPMatrix", "uWMatrix"})
        if (QxShaderValue* value = declaredValue(parameters, name))
            value->setFloats(scIdentity, 16);
    graph.mViewMatrix = declaredValue(parameters, "uVMatrix");
    if (graph.mViewMatrix)
        graph.mViewMatrix->setFloats(scIdentity, 16);

    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fC4b"));
    graph.mVertices = new QxVertexBuffer(format.get(), mscSampleCount, QxGraphicsBuffer::eUsageMemory);
    QxVertexCursor cursor(graph.mVertices.get());
    const unsigned char colour[4] = {colourByte(rgba[0]), colourByte(rgba[1]), colourByte(rgba[2]),
                                     colourByte(rgba[3])};
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    // Vertices without a sample yet have y = 0 and show as a flat line. The colour is written only
    // here, as update touches nothing but positions.
    for (int i = 0; i < mscSampleCount && cursor.mPosition; ++i) {
        std::memcpy(cursor.mPosition + i * cursor.mStride, origin, sizeof origin);
        std::memcpy(cursor.mColorPtr + i * cursor.mStride, colour, sizeof colour);
    }

    QxRefPtr<QxModel> model(new QxModel());
    model->addRenderBatch(
        new QxRenderBatch(new QxGeometry(QxGeometry::eLineStrip, graph.mVertices.get(), nullptr), instance.get()));
    graph.mNode = new QxVisual(model.get());
    if (QxRenderBinRegistry* bins = mHost.getRenderBinRegistry())
        if (QxRenderBin* overlay = bins->getBin("overlay"))
            graph.mNode->editRenderContext()->setRenderBin(overlay);
    const QxSpatialTag& cull = mHost.getTagMap()->getOrCreateTag("cull");
    // A graph added while the list is hidden starts hidden.
    if (cull.isValid())
        graph.mNode->setContext(cull, new QxIntContext(mVisible ? eCullAlways : eCullInactive));
    mHost.getSceneRoot()->addChild(graph.mNode.get());
}

float QxOverlayList::sample(const Graph& graph) const
{
    const QxStatisticsRecord& record = *mStatistics.getCounters();
    const int counter = graph.mCounter;
    switch (graph.mKind) {
    case eIntCounter:
        // A counter index outside the record falls through to the final return and is drawn as a
        // constant 0.
        if (counter >= 0 && counter < QxStatisticsRecord::eIntCounterSize)
            return static_cast<float>(record.mInts[counter]);
        break;
    case eFloatCounter:
        if (counter >= 0 && counter < QxStatisticsRecord::eFloatCounterSize)
            return record.mFloats[counter];
        break;
    case eTimer:
        // The difference is taken before narrowing to float, so large start and stop values do not
        // swallow a short interval.
        if (counter >= 0 && counter < QxStatisticsRecord::eTimerCount)
            return static_cast<float>(record.mTimerStop[counter] - record.mTimerStart[counter]);
        break;
    default:
        break;
    }
    return 0.0f;
}

void QxOverlayList::update()
{
    for (Graph& graph : mGraphs) {
        if (!graph.mVertices)
            continue;
        QxVertexCursor cursor(graph.mVertices.get());
        const int count = graph.mVertices->getNbVertices();
        if (!cursor.mPosition || count <= 0)
            continue;
        const int stride = cursor.mStride;
        unsigned char* positions = cursor.mPosition;
        const float point[3] = {0.0f, sample(graph), 0.0f};
        // With 4 vertices, calls 0 to 3 fill slots 0 to 3, and from call 4 on everything moves one
        // slot left and the new sample enters at slot 3. A graph added after that point scrolls
        // from its first sample.
        if (mFrame < count) {
            std::memcpy(positions + mFrame * stride, point, sizeof point);
        } else {
            // Going upwards, each vertex is read before it is overwritten. Only the position bytes
            // move.
            for (int i = 0; i + 1 < count; ++i)
                std::memcpy(positions + i * stride, positions + (i + 1) * stride, sizeof point);
            std::memcpy(positions + (count - 1) * stride, point, sizeof point);
        }
        float largest = -INFINITY;
        for (int i = 0; i < count; ++i) {
            float* vertex = reinterpret_cast<float*>(positions + i * stride);
            // x is set anew each time because the shift carries the neighbour's x along. 4
            // vertices lie at -1, -0.5, 0 and 0.5.
            vertex[0] = 2.0f * (static_cast<float>(i) / static_cast<float>(count) - 0.5f);
            // With this argument order a sample that is not a number leaves the maximum unchanged.
            largest = std::max(largest, vertex[1]);
        }
        if (graph.mAutoScale)
            autoScale(graph.mRange, largest);
        // A range that is not a positive number has no scale to draw with: the last one stays.
        if (graph.mViewMatrix && graph.mRange > 0.0f && std::isfinite(graph.mRange)) {
            float matrix[16];
            std::copy(scIdentity, scIdentity + 16, matrix);
            // Element 5 scales y. Range 50 gives 0.01, so a sample of 25 is drawn at 0.25 and one
            // of 100 at the top edge.
            matrix[5] = 0.5f / graph.mRange;
            graph.mViewMatrix->setFloats(matrix, 16);
        }
    }
    // Counted once after all graphs, so that within one call they all write the same slot.
    ++mFrame;
}

void QxOverlayList::setVisible(bool visible)
{
    // Remembered even when the tag is invalid, since createGraphNode reads it for later graphs.
    // update does not look at it, so hidden graphs keep sampling and reappear with their history.
    mVisible = visible;
    const QxSpatialTag& cull = mHost.getTagMap()->getOrCreateTag("cull");
    if (!cull.isValid())
        return;
    for (Graph& graph : mGraphs) {
        if (!graph.mNode)
            continue;
        graph.mNode->setContext(cull, new QxIntContext(visible ? eCullAlways : eCullInactive));
        graph.mNode->setContextDirty(true);
    }
}
