/*
 * Tests the search for the ground under a point, first with a probe visitor sent over small
 * hand-built scenes, then with the static call that raises a point in a loaded viewer. Both tests
 * hang flat squares around the z axis in a scene, tag them with a layer and run an update
 * traversal before they probe, so that the search meets current transforms and bounds. The tables
 * of cases then vary cell, height, layer, facing and ground flag, and compare the hit and the
 * height found.
 */
#include "support/GeometryBuilders.h"
#include "support/TestEngine.h"

#include "bounds/QxBoundingBox.h"
#include "geometry/QxGroundProbeVisitor.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerRegistry.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"
#include "tiles/QxTileContext.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// A square of side 4 around the z axis at height z, facing up unless `facingDown`.
QxRefPtr<QxVisual> squareAt(float z, bool facingDown)
{
    // The corners are in strip order, so the first triangle (-2,-2), (2,-2), (-2,2) winds
    // counterclockwise seen from above and faces up. Swapping the middle two reverses the winding
    // of both triangles without moving the square.
    std::vector<QxVec3f> corners = {QxVec3f(-2, -2, z), QxVec3f(2, -2, z), QxVec3f(-2, 2, z), QxVec3f(2, 2, z)};
    if (facingDown)
        std::swap(corners[1], corners[2]);
    QxRefPtr<QxVisual> visual(makeVisual("square", {makeBatch("P3f", corners, QxGeometry::eTriangleStrip)}));
    visual->setLocalBound(new QxBoundingBox());
    return visual;
}

struct Surface
{
    float z;
    const char* layer; // the layer tag the visual carries
    int groupCell;     // the number of the layout cell of the group it hangs in; -1: none
    int ownCell;       // the number of its own layout cell; -1: none
    bool nested;       // in a plain group inside that group
    bool facingDown;
};

// The surfaces under a root, each in a group of its own, with transforms and bounds up to date.
void buildScene(QxNode& root, QxSpatialTagMap& tags, const std::vector<Surface>& surfaces)
{
    const QxSpatialTag& layoutTag = tags.getOrCreateTag("spatialLayout");
    // Cells differ only in their number, the other coordinates staying 0. The cases below expect
    // cell 6 to rank as finer than cell 1, and either to rank before a surface without a cell.
    auto cell = [](int number) { return new QxTileContext(nullptr, number, 0, 0, 0); };
    for (const Surface& s : surfaces) {
        QxRefPtr<QxVisual> visual = squareAt(s.z, s.facingDown);
        visual->setTag(tags.getOrCreateTag(s.layer), true);
        // The visual's own cell goes under the same tag as its group's, so a surface can have
        // both: {3, "layer::ground", 1, 6, ...} hangs in cell 1 but must rank by cell 6.
        if (s.ownCell >= 0)
            visual->setContext(layoutTag, cell(s.ownCell));
        QxRefPtr<QxNode> group(new QxNode());
        if (s.groupCell >= 0)
            group->setContext(layoutTag, cell(s.groupCell));
        // The inner group gets no cell, so the visual's rank has to come down from the outer group
        // through a node that says nothing about it.
        if (s.nested) {
            QxRefPtr<QxNode> inner(new QxNode());
            inner->addChild(visual.get());
            group->addChild(inner.get());
        } else {
            group->addChild(visual.get());
        }
        root.addChild(group.get());
    }
    QxUpdateVisitor update(tags, nullptr);
    // The visitor has a null camera here, and culling must not leave out a branch, or its bounds
    // would still be stale when the probe comes.
    update.setCullingEnabled(false);
    update.beginFrame();
    root.accept(update);
}

} // namespace

// The ground is the highest surface of the finest layout cell under the point.
TEST(GroundProbe, FinerCellsComeFirstThenHigherSurfaces)
{
    struct Case
    {
        const char* what;
        std::vector<Surface> surfaces;
        bool acceptBackFaces;
        bool hit;
        float height;
    };
    const Case cases[] = {
        {"of equal cells the higher surface",
         {{2, "layer::ground", -1, -1, false, false}, {5, "layer::ground", -1, -1, false, false}},
         false,
         true,
         5},
        {"a finer cell over a higher surface",
         {{10, "layer::ground", 1, -1, false, false}, {3, "layer::ground", 6, -1, false, false}},
         false,
         true,
         3},
        {"a visual's own cell counts",
         {{10, "layer::ground", 1, -1, false, false}, {3, "layer::ground", 1, 6, false, false}},
         false,
         true,
         3},
        {"a plain group inherits its cell's rank",
         {{10, "layer::ground", 1, -1, false, false}, {3, "layer::ground", 6, -1, true, false}},
         false,
         true,
         3},
        {"a cell's rank ends with its group",
         {{3, "layer::ground", 6, -1, false, false}, {10, "layer::ground", -1, -1, false, false}},
         false,
         true,
         3},
        {"other layers are not ground",
         {{10, "layer::roofs", -1, -1, false, false}, {2, "layer::ground", -1, -1, false, false}},
         false,
         true,
         2},
        {"a surface facing down is not ground",
         {{8, "layer::ground", -1, -1, false, true}, {2, "layer::ground", -1, -1, false, false}},
         false,
         true,
         2},
        {"unless asked for",
         {{8, "layer::ground", -1, -1, false, true}, {2, "layer::ground", -1, -1, false, false}},
         true,
         true,
         8},
        {"nothing under the point", {{8, "layer::roofs", -1, -1, false, false}}, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QxSpatialTagMap tags;
        QxRefPtr<QxNode> root(new QxNode());
        buildScene(*root, tags, c.surfaces);
        // The point is inside the squares, which reach from -2 to 2, and at z = 100 above all the
        // surfaces. The probe takes layers as tag values, so the roofs are left out simply by not
        // being listed.
        QxGroundProbeVisitor probe(tags, QxVec3f(0.5f, 0.5f, 100.0f),
                                   {tags.getOrCreateTag("layer::ground").getValue()}, c.acceptBackFaces);
        root->accept(probe);
        EXPECT_EQ(probe.hasHit(), c.hit);
        // The height is compared on a miss too: without a hit it must read 0.
        EXPECT_FLOAT_EQ(probe.getHeight(), c.height);
    }
}

// Only the layers whose ground flag is set are searched; the ground's height is added to the point's.
TEST(GroundProbe, RaisesPointsOnTheLayersThatAreGround)
{
    TestEngine engine(datasetsXml({{"venue", {"ground", "roofs"}}}));
    QxEngine::QxViewer& viewer = engine.viewer();
    ASSERT_EQ(viewer.loadDataset(0), 0);
    QxLayerRegistry& layers = *viewer.getArchiveManager()->getLayerRegistry();
    QxLayer& ground = *layers.findLayer("ground");
    QxLayer& roofs = *layers.findLayer("roofs");
    for (QxLayer* layer : {&ground, &roofs}) {
        // The two heights differ, so the result tells which layer was hit: 4 for the ground, 9 for
        // the roofs.
        QxRefPtr<QxVisual> surface = squareAt(layer == &ground ? 4.0f : 9.0f, false);
        surface->setTag(layer->getLayerNameTag(), true);
        layer->editRootNode()->addChild(surface.get());
    }
    // The bounds as a frame leaves them.
    QxUpdateVisitor update(*viewer.getTagMap(), viewer.getCamera());
    update.setCullingEnabled(false);
    update.beginFrame();
    viewer.getSceneRoot()->accept(update);

    // The expected z is the starting height 1 plus the surface's: 1 + 9 = 10 on the roofs, 1 + 4 =
    // 5 on the ground, and 1 unchanged when nothing is found.
    struct Case
    {
        const char* what;
        bool groundIsGround;
        bool roofsIsGround;
        bool found;
        float z;
    };
    const Case cases[] = {
        {"both layers are ground: the higher surface", true, true, true, 10},
        {"roofs are not ground", true, false, true, 5},
        {"no layer is ground", false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The layers outlive the loop step, so both flags are set each time. The scene itself does
        // not change, and the one update traversal above serves all cases.
        ground.setGround(c.groundIsGround);
        roofs.setGround(c.roofsIsGround);
        // The point is changed in place, so each case starts from a new one. It lies below both
        // squares, which must be found all the same, and on the diagonal x + y = 0 that the two
        // triangles of the strip share.
        QxVec3f point(0.5f, -0.5f, 1.0f);
        EXPECT_EQ(QxGroundProbeVisitor::raiseToGround(viewer, point), c.found);
        EXPECT_FLOAT_EQ(point.z(), c.z);
        EXPECT_FLOAT_EQ(point.x(), 0.5f);
    }
}
