#include "support/LayerTestHost.h"

#include "layerdata/QxSpatialReferenceContext.h"
#include "scene/QxNode.h"
#include "tiles/QxPagedLOD.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxSpatialReferenceSearchVisitor.h"
#include "tiles/QxTileContext.h"

#include <limits>
#include <vector>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

class SpatialReferenceSearchTest : public ::testing::Test
{
protected:
    SpatialReferenceSearchTest() : layout(QxQuadtreeLayout::create(0, 1))
    {
        layout->setRootSize(100.0f);
        layout->initTags(tags);
    }

    // A quadtree tile of the layer "ground" with its coarse and fine children.
    QxRefPtr<QxPagedLOD> tile(int index, QxSpatial* coarse, QxSpatial* fine)
    {
        QxRefPtr<QxPagedLOD> paged(new QxPagedLOD(tileTag));
        unsigned level = 0, x = 0, y = 0;
        QxQuadtreeLayout::decodeTile(unsigned(index), level, x, y);
        paged->setContext(tileTag, new QxTileContext(layout.get(), index, int(x), int(y), int(level)));
        paged->setTag(ground, true);
        paged->addChild(coarse, 0, kInf);
        paged->addChild(fine, 0, 50);
        return paged;
    }

    QxVisual* drawable(uint32_t part, uint32_t first, int batches)
    {
        QxVisual* visual = visualWithBatches(batches);
        visual->setContext(tags.getOrCreateTag("spatialReference"),
                           new QxSpatialReferenceContext(ground.getValue(), part, first));
        return visual;
    }

    static QxRenderBatch* batchOf(QxSpatial* visual, int i)
    {
        return visual->asVisual()->getModel()->getRenderBatches()[size_t(i)].get();
    }

    QxSpatialTagMap tags;
    QxSpatialTag tileTag = tags.getOrCreateTag("spatialLayout");
    QxSpatialTag ground = tags.getOrCreateTag("layer::ground");
    QxSpatialTag other = tags.getOrCreateTag("layer::roofs");
    QxRefPtr<QxQuadtreeLayout> layout;
};

int countSearchContexts(QxSpatial& node, const QxSpatialTag& tag)
{
    int count = node.hasContext(tag) ? 1 : 0;
    if (QxNode* group = node.asNode())
        for (const auto& child : group->getChildren())
            count += child ? countSearchContexts(*child, tag) : 0;
    return count;
}

} // namespace

// The search follows the quadtree down to each target's tile, reports the batch of the element in the
// drawable whose elements cover it, and leaves no search context behind.
TEST_F(SpatialReferenceSearchTest, FindsTheBatchOfEachTarget)
{
    // Tile 0: drawables of part 0 with elements 0-1 and 2, and a later one that covers element 2 too.
    QxRefPtr<QxNode> coarse(new QxNode());
    QxSpatial* first = coarse->getChild(coarse->addChild(drawable(0, 0, 2)));
    QxSpatial* second = coarse->getChild(coarse->addChild(drawable(0, 2, 1)));
    QxSpatial* again = coarse->getChild(coarse->addChild(drawable(0, 2, 1)));
    // Tile 2 (a quarter of tile 0), loaded below tile 0's fine child.
    QxRefPtr<QxNode> quarterContent(new QxNode());
    QxSpatial* deep = quarterContent->getChild(quarterContent->addChild(drawable(2, 0, 1)));
    // A drawable of tile 3 that sits, wrongly, in tile 2's content: the tile decides, not the drawable.
    quarterContent->addChild(drawable(3, 0, 1));
    QxRefPtr<QxNode> quarters(new QxNode());
    for (int k = 1; k <= 4; ++k)
        quarters->addChild(tile(k, k == 2 ? quarterContent.get() : new QxNode(), nullptr).get());
    QxRefPtr<QxNode> root(new QxNode());
    root->addChild(tile(0, coarse.get(), quarters.get()).get());

    struct Case
    {
        const char* what;
        QxSpatialReferenceTarget target;
        QxRenderBatch* expected;
    };
    const Case cases[] = {
        {"second element of the first drawable", {ground.getValue(), 0, 1, 0}, batchOf(first, 1)},
        {"the last drawable covering it wins", {ground.getValue(), 0, 2, 7}, batchOf(again, 0)},
        {"one past the last element", {ground.getValue(), 0, 3, 0}, nullptr},
        {"a finer tile", {ground.getValue(), 2, 0, -1}, batchOf(deep, 0)},
        {"a tile with no such drawable", {ground.getValue(), 3, 0, 0}, nullptr},
        {"a layer the tiles are not tagged with", {other.getValue(), 0, 0, 0}, nullptr},
    };
    std::list<QxSpatialReferenceTarget> targets;
    for (const Case& c : cases)
        targets.push_back(c.target);
    QxSpatialReferenceSearchVisitor search(targets, tags);
    search.attach(*root);
    root->accept(search);

    for (const Case& c : cases) {
        auto found = search.getResults().find(c.target);
        QxRenderBatch* batch = found != search.getResults().end() ? found->second.get() : nullptr;
        EXPECT_EQ(batch, c.expected) << c.what;
    }
    EXPECT_EQ(search.getResults().size(), 3u);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(countSearchContexts(*root, tags.getOrCreateTag("QxSpatialReferenceSearchVisitor")), 0);
}
