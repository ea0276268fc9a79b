/*
 * Builds one small scene of two layers over paged quadtree tiles and runs two searches on it, one
 * by layer-name tag and one by spatial reference. Both lead from a layer, a part and an element
 * number to the render batch that draws the element, and the tests look up the expected batch in
 * the fixture's own table of drawables. A recording subclass notes what a search was handed, so
 * the tests check pruning as well as results. The scene and the searches share the fixture's tag
 * map.
 */
#include "support/LayerTestHost.h"

#include "layerdata/QxSpatialReferenceContext.h"
#include "layers/QxEmptyLayer.h"
#include "layers/QxLayerContext.h"
#include "layers/QxLayerTagVisitor.h"
#include "scene/QxNode.h"
#include "tiles/QxPagedLOD.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxSpatialReferenceSearchVisitor.h"
#include "tiles/QxTileContext.h"

#include <limits>
#include <map>
#include <set>

namespace {

constexpr float mscInfinity = std::numeric_limits<float>::infinity();

// Two layers, "ground" and "roofs", as the layers build them: a layer node (layer context under
// "layerRoot") over a quadtree of paged tiles (tile context under "spatialLayout", layer context under
// "layer", the layer-name tag) whose drawables carry the layer context and their reference information.
// Each layer's tile 0 draws part 0 with two drawables (elements 0-2 and 10-12); its quarter tiles 2 and 3
// draw parts 2 and 3 with one drawable each (element 0).
class LayerSearchTest : public ::testing::Test
{
protected:
    struct LayerScene
    {
        QxRefPtr<QxLayer> layer;
        QxRefPtr<QxNode> node;
        // Keyed by part and first element. The pointers own nothing: the graph under `root` keeps
        // the visuals alive.
        std::map<std::pair<uint32_t, uint32_t>, QxVisual*> drawables;
    };

    LayerSearchTest() : layout(QxQuadtreeLayout::create(0, 1))
    {
        layout->setRootSize(100.0f);
        layout->initTags(tags);
        root = new QxNode();
        // Both layers get the same parts and element numbers, so nothing but the layer tells their
        // drawables apart and a search that mixes up layers shows.
        for (LayerScene* scene : {&ground, &roofs}) {
            scene->layer = new QxEmptyLayer(scene == &ground ? "ground" : "roofs", "", tags);
            scene->node = new QxNode();
            scene->node->setContext(tags.getOrCreateTag("layerRoot"), new QxLayerContext(scene->layer.get()));
            scene->node->setTag(scene->layer->getLayerNameTag(), true);
            QxRefPtr<QxNode> coarse(new QxNode());
            coarse->addChild(drawable(*scene, 0, 0, 3));
            coarse->addChild(drawable(*scene, 0, 10, 3));
            QxRefPtr<QxNode> quarters(new QxNode());
            // Tiles 1 and 4 get an empty content node: they are there to be visited but have
            // nothing to find. Quarter tiles have no finer level, hence the null child.
            for (uint32_t k = 1; k <= 4; ++k) {
                QxRefPtr<QxNode> content(new QxNode());
                if (k == 2 || k == 3)
                    content->addChild(drawable(*scene, k, 0, 1));
                quarters->addChild(tile(*scene, k, content.get(), nullptr).get());
            }
            scene->node->addChild(tile(*scene, 0, coarse.get(), quarters.get()).get());
            root->addChild(scene->node.get());
        }
    }

    // The tile number gives level and position through decodeTile, so context and number cannot
    // disagree. The ranges overlap: at 20 both the coarse and the fine child are in range, at 80
    // the coarse one alone.
    QxRefPtr<QxPagedLOD> tile(LayerScene& scene, uint32_t index, QxSpatial* coarse, QxSpatial* fine)
    {
        QxRefPtr<QxPagedLOD> paged(new QxPagedLOD(tags.getOrCreateTag("spatialLayout")));
        unsigned level = 0, x = 0, y = 0;
        QxQuadtreeLayout::decodeTile(index, level, x, y);
        paged->setContext(tags.getOrCreateTag("spatialLayout"),
                          new QxTileContext(layout.get(), int(index), int(x), int(y), int(level)));
        paged->setContext(tags.getOrCreateTag("layer"), new QxLayerContext(scene.layer.get()));
        paged->setTag(scene.layer->getLayerNameTag(), true);
        paged->addChild(coarse, 0, mscInfinity);
        paged->addChild(fine, 0, 50);
        return paged;
    }

    // Batch i of the visual stands for element `first` + i: with `first` 10 and three batches it
    // covers elements 10, 11 and 12.
    QxVisual* drawable(LayerScene& scene, uint32_t part, uint32_t first, int batches)
    {
        QxVisual* visual = visualWithBatches(batches);
        visual->setContext(tags.getOrCreateTag("layer"), new QxLayerContext(scene.layer.get()));
        visual->setContext(tags.getOrCreateTag("spatialReference"),
                           new QxSpatialReferenceContext(scene.layer->getLayerNameTag().getValue(), part, first));
        scene.drawables[{part, first}] = visual;
        return visual;
    }

    // Takes the drawable's first element and a batch index, not an element number: element 11 of
    // part 0 is batch(scene, 0, 10, 1). A pair that was never built throws from at().
    QxRenderBatch* batch(LayerScene& scene, uint32_t part, uint32_t first, int i)
    {
        return scene.drawables.at({part, first})->getModel()->getRenderBatches()[size_t(i)].get();
    }

    // The nodes of a layer's subtree.
    static void collect(QxSpatial& node, std::set<QxSpatial*>& nodes)
    {
        nodes.insert(&node);
        if (QxNode* group = node.asNode())
            for (const auto& child : group->getChildren())
                if (child)
                    collect(*child, nodes);
    }

    QxSpatialTagMap tags;
    QxRefPtr<QxQuadtreeLayout> layout;
    QxRefPtr<QxNode> root;
    LayerScene ground;
    LayerScene roofs;
};

// Records every tile and drawable the search is handed.
template <class Visitor> class Recording : public Visitor
{
public:
    using Visitor::apply;
    using Visitor::enter;
    using Visitor::Visitor;
    // The node is noted before the base class decides, so a tile that is refused counts as visited
    // too. To show that a tile was not entered, a test has to look for its drawables instead.
    bool enter(QxPagedLOD& node) override
    {
        mVisited.insert(&node);
        return Visitor::enter(node);
    }
    void apply(QxVisual& visual) override
    {
        mVisited.insert(&visual);
        Visitor::apply(visual);
    }
    std::set<QxSpatial*> mVisited;
};

} // namespace

TEST_F(LayerSearchTest, LayerTagSearchFindsOnlyTheRequestedElements)
{
    QxLayerTagVisitor::Request request;
    // Elements 5 and 13 of part 0 are asked for on purpose although nothing draws them: 5 lies in
    // the gap between 0-2 and 10-12, and 13 is one past the end. The next line asks for a layer
    // that the scene lacks.
    request[ground.layer->getLayerNameTag()] = {{0, {0, 2, 5, 10, 13}}, {2, {0}}};
    request[tags.getOrCreateTag("layer::water")] = {{0, {0}}};
    Recording<QxLayerTagVisitor> search(request, tags);
    root->accept(search);

    using Key = QxLayerTagVisitor::Key;
    const QxSpatialTag g = ground.layer->getLayerNameTag();
    struct Case
    {
        const char* what;
        Key key;
        QxRenderBatch* expected;
    };
    const Case cases[] = {
        {"first element of a drawable", {g, 0, 0}, batch(ground, 0, 0, 0)},
        {"third element of a drawable", {g, 0, 2}, batch(ground, 0, 0, 2)},
        {"element no drawable covers", {g, 0, 5}, nullptr},
        {"first of a drawable starting at 10", {g, 0, 10}, batch(ground, 0, 10, 0)},
        {"one past that drawable", {g, 0, 13}, nullptr},
        {"a requested quarter tile", {g, 2, 0}, batch(ground, 2, 0, 0)},
    };
    for (const Case& c : cases) {
        auto found = search.getResults().find(c.key);
        EXPECT_EQ(found != search.getResults().end() ? found->second.get() : nullptr, c.expected) << c.what;
    }
    // Six ground elements were requested and two have no drawable, which leaves four. The count
    // also rules out entries that the table above does not ask about.
    EXPECT_EQ(search.getResults().size(), 4u);

    // The unrequested layer is pruned at its layer node; an unrequested sibling tile is not entered.
    std::set<QxSpatial*> roofsNodes;
    collect(*roofs.node, roofsNodes);
    for (QxSpatial* visited : search.mVisited)
        EXPECT_EQ(roofsNodes.count(visited), 0u) << visited->getName();
    // Tile 3 has a drawable of its own, so its absence shows that the search stayed out; tile 2 is
    // the counterpart that must be reached.
    EXPECT_EQ(search.mVisited.count(ground.drawables.at({3, 0})), 0u);
    EXPECT_EQ(search.mVisited.count(ground.drawables.at({2, 0})), 1u);
}

TEST_F(LayerSearchTest, SpatialReferenceSearchFindsOnlyTheRequestedElements)
{
    const uint32_t g = ground.layer->getLayerNameTag().getValue();
    // Element 11 is inside the drawable that starts at 10, so its batch is 11 - 10 = 1. Element 13
    // is covered by nothing and must be left out of the results, which makes two.
    const std::list<QxSpatialReferenceTarget> targets = {{g, 0, 11, -1}, {g, 2, 0, -1}, {g, 0, 13, -1}};
    Recording<QxSpatialReferenceSearchVisitor> search(targets, tags);
    search.attach(*root);
    root->accept(search);

    ASSERT_EQ(search.getResults().size(), 2u);
    EXPECT_EQ(search.getResults().at({g, 0, 11, -1}).get(), batch(ground, 0, 10, 1));
    EXPECT_EQ(search.getResults().at({g, 2, 0, -1}).get(), batch(ground, 2, 0, 0));
    // Tiles of the other layer are turned away at once: none of its drawables is looked at.
    for (const auto& entry : roofs.drawables)
        EXPECT_EQ(search.mVisited.count(entry.second), 0u);
    EXPECT_EQ(search.mVisited.count(ground.drawables.at({3, 0})), 0u);
}
