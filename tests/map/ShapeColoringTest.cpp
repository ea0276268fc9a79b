#include "buffers/QxDataBuffer.h"
#include "map/QxAppliedPlaceColor.h"
#include "map/QxPlaceColorDescriptor.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "renderer/QxVertexFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using Rgba = QxAppliedPlaceColor::Rgba;

const Rgba kBody{200, 100, 50, 255};
const Rgba kGround{20, 10, 5, 255};

QxMapModule::QxPlaceColorDescriptor descriptor(const Rgba& color, const Rgba& ground)
{
    QxMapModule::QxPlaceColorDescriptor d;
    d.mColor = {color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, color[3] / 255.0f};
    d.mGroundColor = {ground[0] / 255.0f, ground[1] / 255.0f, ground[2] / 255.0f, ground[3] / 255.0f};
    return d;
}

// A "P3fC4b" geometry: vertex i at height heights[i] with the colour (i, 2i, 3i, 255) as the map data gave
// it; indexed by `indices` in elements of `indexSize` bytes, or not indexed when empty.
QxRefPtr<QxRenderBatch> shapeBatch(const std::vector<float>& heights, const std::vector<int>& indices = {},
                                   int indexSize = 2)
{
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fC4b"));
    QxRefPtr<QxVertexBuffer> vertices(
        new QxVertexBuffer(format.get(), int(heights.size()), QxGraphicsBuffer::eUsageStatic));
    QxVertexCursor cursor(vertices.get());
    for (size_t i = 0; i < heights.size(); ++i) {
        const float position[3] = {float(i), 0.0f, heights[i]};
        std::memcpy(cursor.mPosition + i * cursor.mStride, position, sizeof(position));
        const Rgba color{uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 255};
        std::memcpy(cursor.mColorPtr + i * cursor.mStride, color.data(), 4);
    }
    QxRefPtr<QxIndexBuffer> indexBuffer;
    if (!indices.empty()) {
        indexBuffer = new QxIndexBuffer(int(indices.size()), indexSize, QxGraphicsBuffer::eUsageStatic);
        unsigned char* out = indexBuffer->getData()->getData();
        for (size_t i = 0; i < indices.size(); ++i) {
            const uint32_t value = uint32_t(indices[i]);
            std::memcpy(out + i * size_t(indexSize), &value, size_t(indexSize));
        }
    }
    return new QxRenderBatch(new QxGeometry(QxGeometry::eTriangles, vertices.get(), indexBuffer.get()));
}

Rgba original(int vertex)
{
    return {uint8_t(vertex), uint8_t(2 * vertex), uint8_t(3 * vertex), 255};
}

std::vector<Rgba> colorsOf(QxRenderBatch& batch)
{
    QxVertexCursor cursor(batch.getGeometry()->getVertexBuffer());
    std::vector<Rgba> colors(size_t(batch.getGeometry()->getVertexBuffer()->getNbVertices()));
    for (size_t i = 0; i < colors.size(); ++i)
        std::memcpy(colors[i].data(), cursor.mColorPtr + i * cursor.mStride, 4);
    return colors;
}

std::vector<Rgba> originals(int count)
{
    std::vector<Rgba> colors;
    for (int i = 0; i < count; ++i)
        colors.push_back(original(i));
    return colors;
}

} // namespace

// A raised shape takes the ground colour below the ground altitude and the body colour above it; a flat
// one, and a single vertex, take the body colour alone whatever their height.
TEST(ShapeColoring, RaisedShapesTakeTheGroundColourAtTheirFoot)
{
    struct Case
    {
        const char* what;
        std::vector<float> heights;
        int first;
        int last;
        std::vector<Rgba> expected;
    };
    const Case cases[] = {
        {"walls from 0 to 3", {0.0f, 3.0f, 0.0f, 3.0f}, -1, -1, {kGround, kBody, kGround, kBody}},
        {"just below and at the altitude", {0.009f, 0.01f, 1.0f}, -1, -1, {kGround, kBody, kBody}},
        {"a flat floor at 0", {0.0f, 0.0f, 0.0f}, -1, -1, {kBody, kBody, kBody}},
        {"a flat floor below ground", {-2.0f, -2.0f}, -1, -1, {kBody, kBody}},
        {"one vertex of a raised geometry", {0.0f, 3.0f, 0.0f}, 2, 2, {original(0), original(1), kBody}},
        {"the extent counts only the range", {0.0f, 0.0f, 3.0f}, 0, 1, {kBody, kBody, original(2)}},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxRenderBatch> batch = shapeBatch(c.heights);
        QxAppliedPlaceColor applied;
        applied.setColors(descriptor(kBody, kGround));
        EXPECT_NE(applied.apply(*batch, c.first, c.last, 0.01f, true), nullptr) << c.what;
        EXPECT_EQ(colorsOf(*batch), c.expected) << c.what;
    }
}

// Indexed shapes of 8- and 16-bit indices save the colours of the range's vertices from the last position
// down to the first, and a restore gives each vertex its own colour back, also after a second colouring
// that did not save.
TEST(ShapeColoring, IndexedShapesSaveAndRestoreExactly)
{
    for (int indexSize : {1, 2}) {
        // Positions 0 to 5 name vertices 7, 2, 5, 0, 3, 6; vertices 1 and 4 are outside the shape.
        QxRefPtr<QxRenderBatch> batch = shapeBatch(std::vector<float>(8, 0.0f), {7, 2, 5, 0, 3, 6, 1}, indexSize);
        QxAppliedPlaceColor applied;
        applied.setColors(descriptor(kBody, kGround));
        ASSERT_NE(applied.apply(*batch, 0, 5, 0.01f, true), nullptr);
        const std::vector<Rgba> saved{original(6), original(3), original(0),
                                      original(5), original(2), original(7)};
        EXPECT_EQ(applied.getSavedColors(), saved) << indexSize << "-byte indices";
        EXPECT_EQ(colorsOf(*batch),
                  (std::vector<Rgba>{kBody, original(1), kBody, kBody, original(4), kBody, kBody, kBody}));

        applied.setColors(descriptor(kGround, kGround));
        applied.apply(*batch, 0, 5, 0.01f, false);
        EXPECT_EQ(applied.getSavedColors(), saved) << "a colouring without save keeps the first colours";

        EXPECT_NE(applied.restore(*batch, 0, 5), nullptr);
        EXPECT_EQ(colorsOf(*batch), originals(8)) << indexSize << "-byte indices";
        EXPECT_FALSE(applied.hasSavedColors());
    }
}

// Ranges and indices come from the bundle: whatever they say, only vertices the buffer holds are written,
// those inside the shape are, and a restore gives back exactly what was saved without reading past it.
TEST(ShapeColoring, RangesAndIndicesAreClampedToTheBuffers)
{
    struct Case
    {
        const char* what;
        std::vector<int> indices; // empty: not indexed
        int first;
        int last;
        std::vector<Rgba> expected;
    };
    const Rgba o0 = original(0), o1 = original(1), o2 = original(2), o3 = original(3);
    const Case cases[] = {
        {"last past the vertices", {}, 2, 100, {o0, o1, kBody, kBody}},
        {"first before the start", {}, -50, 1, {kBody, kBody, o2, o3}},
        {"first past the vertices", {}, 4, 9, {o0, o1, o2, o3}},
        {"last before first", {}, 3, 1, {o0, o1, o2, o3}},
        {"last past the indices", {1, 2}, 0, 40, {o0, kBody, kBody, o3}},
        {"indices naming vertices past the last", {0, 4, 300, 3}, -1, -1, {kBody, o1, o2, kBody}},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxRenderBatch> batch = shapeBatch(std::vector<float>(4, 0.0f), c.indices);
        QxAppliedPlaceColor applied;
        applied.setColors(descriptor(kBody, kGround));
        applied.apply(*batch, c.first, c.last, 0.01f, true);
        EXPECT_EQ(colorsOf(*batch), c.expected) << c.what;
        applied.restore(*batch, c.first, c.last);
        EXPECT_EQ(colorsOf(*batch), originals(4)) << c.what;
    }

    // An index buffer whose bytes hold fewer indices than it claims: only the indices held are read.
    QxRefPtr<QxRenderBatch> batch = shapeBatch(std::vector<float>(4, 0.0f));
    QxRefPtr<QxDataBuffer> twoIndices(new QxDataBuffer());
    const uint16_t held[2] = {1, 3};
    twoIndices->copyData(held, sizeof(held));
    batch->getGeometry()->set(QxGeometry::eTriangles, batch->getGeometry()->getVertexBuffer(),
                              new QxIndexBuffer(1000, 2, QxGraphicsBuffer::eUsageStatic, twoIndices));
    QxAppliedPlaceColor applied;
    applied.setColors(descriptor(kBody, kGround));
    applied.apply(*batch, -1, -1, 0.01f, true);
    EXPECT_EQ(colorsOf(*batch), (std::vector<Rgba>{o0, kBody, o2, kBody}));
    EXPECT_EQ(applied.getSavedColors().size(), 2u);
}

// A restore over a range that resolves to more positions than were saved (the unit came back with a larger
// geometry) gives back what was saved, position by position, and stops there; one with nothing saved
// writes nothing. Geometries that cannot be coloured are left as they are.
TEST(ShapeColoring, RestoreNeverReadsPastTheSavedColours)
{
    QxRefPtr<QxRenderBatch> small = shapeBatch(std::vector<float>(3, 0.0f));
    QxAppliedPlaceColor applied;
    applied.setColors(descriptor(kBody, kGround));
    applied.apply(*small, -1, -1, 0.01f, true);
    ASSERT_EQ(applied.getSavedColors().size(), 3u);

    QxRefPtr<QxRenderBatch> larger = shapeBatch(std::vector<float>(6, 0.0f));
    applied.apply(*larger, -1, -1, 0.01f, false);
    EXPECT_NE(applied.restore(*larger, -1, -1), nullptr);
    EXPECT_EQ(colorsOf(*larger), (std::vector<Rgba>{original(0), original(1), original(2), kBody, kBody, kBody}));

    EXPECT_EQ(applied.restore(*larger, -1, -1), nullptr) << "nothing saved any more";
    EXPECT_EQ(colorsOf(*larger)[5], kBody);

    // Index elements of 4 bytes, and vertices without a colour of four bytes, are not written or saved.
    QxRefPtr<QxRenderBatch> wide = shapeBatch(std::vector<float>(3, 0.0f), {0, 1, 2}, 4);
    QxAppliedPlaceColor other;
    other.setColors(descriptor(kBody, kGround));
    EXPECT_EQ(other.apply(*wide, -1, -1, 0.01f, true), nullptr);
    EXPECT_FALSE(other.hasSavedColors());
    EXPECT_EQ(colorsOf(*wide), originals(3));

    QxRefPtr<QxVertexFormat> floatColors(QxVertexFormat::fromString("P3fC4f"));
    QxRefPtr<QxVertexBuffer> buffer(new QxVertexBuffer(floatColors.get(), 3, QxGraphicsBuffer::eUsageStatic));
    std::memset(buffer->getData()->getData(), 0, buffer->getData()->getSize());
    QxRefPtr<QxRenderBatch> unfit(
        new QxRenderBatch(new QxGeometry(QxGeometry::eTriangles, buffer.get(), nullptr)));
    EXPECT_EQ(other.apply(*unfit, -1, -1, 0.01f, true), nullptr);
    EXPECT_FALSE(other.hasSavedColors());
}

// Components are clamped to 0..1 before they become bytes; inside, they are scaled by 255 and truncated.
TEST(ShapeColoring, ColourComponentsAreClampedToBytes)
{
    QxMapModule::QxPlaceColorDescriptor d;
    d.mColor = {-0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN(), 0.5f};
    d.mGroundColor = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 1.0f,
                      0.999f};
    QxAppliedPlaceColor applied;
    applied.setColors(d);
    EXPECT_EQ(applied.getColor(), (Rgba{0, 255, 0, 127}));
    EXPECT_EQ(applied.getGroundColor(), (Rgba{255, 0, 255, 254}));
}

// The height range of vertices first to end - 1, clamped to the buffer; an empty range gives the largest
// float and its negative.
TEST(ShapeColoring, HeightRangeOfVertices)
{
    QxRefPtr<QxRenderBatch> batch = shapeBatch({2.0f, -1.0f, 5.0f, 0.5f});
    QxVertexCursor cursor(batch->getGeometry()->getVertexBuffer());
    const float largest = std::numeric_limits<float>::max();
    struct Case
    {
        int first;
        int end;
        std::pair<float, float> expected;
    };
    const Case cases[] = {
        {0, 4, {-1.0f, 5.0f}},       {2, 3, {5.0f, 5.0f}},  {3, 100, {0.5f, 0.5f}},
        {2, 2, {largest, -largest}}, {-3, 1, {2.0f, 2.0f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getHeightRange(cursor, c.first, c.end), c.expected) << c.first << ".." << c.end;
}
