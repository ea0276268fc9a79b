/*
 * Tests three ways of probing a scene along the vertical, a camera correction that rests on the
 * surface found, and the order and ownership of unsorted render bins. A small table of horizontal
 * squares is turned into a scene with tags, tile cells and world bounds; the queries then visit it
 * as node visitors and keep the surfaces their own rule prefers. The update traversal must come
 * before the probes, since they read the bounds it leaves behind. The render bin test stands alone
 * and uses no scene.
 */
#include "support/GeometryBuilders.h"
#include "support/TestEngine.h"

#include "bounds/QxBoundingBox.h"
#include "cameramodifiers/QxCameraState.h"
#include "picking/QxIntersector.h"
#include "picking/QxProbeFinestQuery.h"
#include "picking/QxProbeListQuery.h"
#include "picking/QxProbeQuery.h"
#include "picking/QxSpatialLayoutPicker.h"
#include "renderbins/QxDrawList.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxUnsortedRenderBin.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxUpdateVisitor.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxTileContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

// A square of side 4 centred on (x, 0) at height z, facing up unless `facingDown`.
QxVisual* squareAt(const std::string& name, float x, float z, bool facingDown = false)
{
    // The strip splits along the diagonal from the second to the third corner. In this order both
    // triangles run counter-clockwise seen from above; exchanging those two corners keeps the
    // shape and turns both faces down.
    std::vector<QxVec3f> corners = {QxVec3f(x - 2, -2, z), QxVec3f(x + 2, -2, z), QxVec3f(x - 2, 2, z),
                                    QxVec3f(x + 2, 2, z)};
    if (facingDown)
        std::swap(corners[1], corners[2]);
    QxVisual* visual = makeVisual(name, {makeBatch("P3f", corners, QxGeometry::eTriangleStrip)});
    // The kind of bound the transform pass fills from the model.
    visual->setLocalBound(new QxBoundingBox());
    return visual;
}

struct Surface
{
    const char* name; // also its tag
    float x;
    float z;
    bool facingDown;
    // Cell sizes halve from one level to the next: level 1 covers the full 64 units, level 3
    // covers 16. The finest query compares these sizes.
    int tileLevel;     // the level of its layout cell in a 64-unit quadtree; -1 for none
    float translation; // along z
};

// The surfaces under a root, each tagged with its name, with world transforms and world bounds up to date.
void buildScene(QxNode& root, QxSpatialTagMap& tags, const std::vector<Surface>& surfaces)
{
    QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 4));
    layout->setRootSize(64.0f);
    const QxSpatialTag& layoutTag = tags.getOrCreateTag("spatialLayout");
    for (const Surface& s : surfaces) {
        QxRefPtr<QxVisual> visual = squareAt(s.name, s.x, s.z, s.facingDown);
        visual->setTag(tags.getOrCreateTag(s.name), true);
        if (s.tileLevel >= 0) {
            // Every surface of a level gets that level's first tile, so two surfaces on level 3
            // tie at size 16 and only their height can decide between them.
            const int index =
                static_cast<int>(QxQuadtreeLayout::getFirstTileIndex(static_cast<unsigned>(s.tileLevel)));
            visual->setContext(layoutTag, new QxTileContext(layout.get(), index, 0, 0, s.tileLevel));
        }
        // The vertices stay where they are and only the transform moves, so lifted has its model
        // at 0 and its world height at 4. A query that left out the transform would report 0.
        if (s.translation != 0.0f)
            visual->editLocalTransform().setTranslation(QxVec3f(0, 0, s.translation));
        root.addChild(visual.get());
    }
    // The update pass keeps the world bounds the probes read.
    QxUpdateVisitor update(tags, nullptr);
    update.setCullingEnabled(false);
    update.beginFrame();
    root.accept(update);
}

std::set<std::uint32_t> tagIds(QxSpatialTagMap& tags, const std::vector<std::string>& names)
{
    std::set<std::uint32_t> ids;
    for (const std::string& name : names)
        ids.insert(tags.getOrCreateTag(name).getValue());
    return ids;
}

const std::vector<Surface> mscSurfaces = {
    {"ground", 0, 0, false, 1, 0},                                     // a coarse cell: size 64
    {"floor", 0, 2, false, 3, 0},                                      // a fine cell: size 16
    {"twin", 0, 2, false, 3, 0},                                       // the floor's height again
    {"low", 0, 1, false, 3, 0},                                        //
    {"ceiling", 0, 5, true, 3, 0},                                     // faces down
    {"lifted", 0, 0, false, -1, 4}, {"elsewhere", 40, 3, false, 3, 0}, // its bound does not reach the probe
};

} // namespace

TEST(Probe, QueriesKeepTheSurfaceTheirRuleSelects)
{
    QxSpatialTagMap tags;
    QxRefPtr<QxNode> root(new QxNode());
    buildScene(*root, tags, mscSurfaces);
    enum Kind
    {
        eNearest,
        eFinest,
        eList
    };
    struct Case
    {
        const char* what;
        Kind kind;
        std::vector<std::string> tags;
        float probeZ;
        bool twoSided;
        std::string expected; // a height, "U<z>/<size>" entries for the list, "none"
    };
    // The nearest query measures in both directions: from 1.2 the floor at 2 is 0.8 away and the
    // ground at 0 is 1.2 away, so it answers 2; from 0.9 the distances are 1.1 and 0.9, and it
    // answers 0. At 4.5 the ceiling is 0.5 away against 2.5 for the floor, but one-sided it does
    // not count. In the list the floor and its twin share height 2 and yield one entry.
    const Case cases[] = {
        {"the finest probe picks the smaller cell, though higher", eFinest, {"ground", "floor"}, 10, false, "2"},
        {"of equal cells the finest probe picks the lower surface", eFinest, {"floor", "low"}, 10, false, "1"},
        {"one-sided, a surface facing down is not found", eFinest, {"ceiling"}, 10, false, "none"},
        {"two-sided, it is", eFinest, {"ceiling"}, 10, true, "5"},
        {"the nearest surface below the probe", eNearest, {"ground", "floor"}, 1.2f, false, "2"},
        {"the nearest surface above the probe", eNearest, {"ground", "floor"}, 0.9f, false, "0"},
        {"one-sided, the ceiling is passed over", eNearest, {"floor", "ceiling"}, 4.5f, false, "2"},
        {"two-sided, the ceiling is nearer", eNearest, {"floor", "ceiling"}, 4.5f, true, "5"},
        {"heights are in world coordinates", eNearest, {"lifted"}, 10, false, "4"},
        {"a surface whose bound misses the probe", eNearest, {"elsewhere"}, 10, false, "none"},
        {"no tags: nothing", eFinest, {}, 10, false, "none"},
        {"every surface once per height, both facings",
         eList,
         {"ground", "floor", "twin", "ceiling"},
         0,
         false,
         "U0/64 U2/16 D5/16"},
    };
    for (const Case& c : cases) {
        // With x + y = 0.75 the point keeps off the diagonal x + y = 0 that the two triangles of a
        // square at x = 0 share, so it falls inside one triangle only.
        const QxVec3f point(0.5f, 0.25f, c.probeZ);
        const std::set<std::uint32_t> accepted = tagIds(tags, c.tags);
        const QxSpatialTag& layoutTag = tags.getOrCreateTag("spatialLayout");
        std::string found = "none";
        // Rounds before the conversion, so that 1.9999 prints as 2 and not as 1.
        auto height = [](float z) { return std::to_string(static_cast<int>(std::lround(z))); };
        if (c.kind == eNearest) {
            QxProbeQuery probe(point, accepted, c.twoSided);
            root->accept(probe);
            // Despite the accessor's name the value is the world height of the hit: a probe from
            // 10 onto the lifted surface gives 4, not 6.
            if (probe.hasHit())
                found = height(probe.getDistance());
        } else if (c.kind == eFinest) {
            QxProbeFinestQuery probe(point, accepted, c.twoSided, layoutTag);
            root->accept(probe);
            if (probe.hasHit())
                found = height(probe.getDistance());
        } else {
            // This query takes no two-sided flag: it keeps both facings, marks each hit with its
            // own, and is expected to list them by ascending height.
            QxProbeListQuery probe(point, accepted, layoutTag);
            root->accept(probe);
            found.clear();
            for (const QxProbeListQuery::Hit& hit : probe.getHits())
                found += std::string(found.empty() ? "" : " ") + (hit.mFacingUp ? "U" : "D") + height(hit.mZ) +
                         "/" + height(hit.mSize);
        }
        EXPECT_EQ(found, c.expected) << c.what;
    }
}

TEST(SpatialLayoutPicker, LiftsACameraBelowTheFinestSurfaceOntoIt)
{
    TestEngine engine(datasetsXml({{"venue", {"ground"}}}));
    QxEngine::QxViewer& viewer = engine.viewer();
    QxSpatialTagMap& tags = *viewer.getTagMap();
    buildScene(*viewer.getSceneRoot(), tags, mscSurfaces);
    struct Case
    {
        const char* what;
        std::vector<std::string> tags;
        float cameraZ;
        bool expectedChange;
        float expectedZ;
    };
    // With ground and floor both accepted, the floor decides, having the smaller cell: a camera at
    // 1 rises to 2, one at 3 stays. Starting exactly at 2 is not a change, so a camera already
    // lifted is not reported as moved again.
    const Case cases[] = {
        {"below the surface: lifted onto it", {"ground", "floor"}, 1, true, 2},
        {"above the surface: left alone", {"ground", "floor"}, 3, false, 3},
        {"on the surface: left alone", {"floor"}, 2, false, 2},
        {"no tags: never moved", {}, -10, false, -10},
    };
    for (const Case& c : cases) {
        std::set<QxSpatialTag> accepted;
        for (const std::string& name : c.tags)
            accepted.insert(tags.getOrCreateTag(name));
        QxSpatialLayoutPicker picker(&viewer, {});
        picker.setTags(accepted);
        QxCameraState state;
        state.mPosition = QxVec3f(0.5f, 0.5f, c.cameraZ);
        state.mOrientation = QxQuatf(0.1f, 0.2f, 0.3f, 0.9273618f);
        EXPECT_EQ(picker.apply(state), c.expectedChange) << c.what;
        EXPECT_EQ(state.mPositionChanged, c.expectedChange) << c.what;
        EXPECT_FALSE(state.mOrientationChanged) << c.what;
        EXPECT_FLOAT_EQ(state.mPosition.z(), c.expectedZ) << c.what;
        EXPECT_FLOAT_EQ(state.mPosition.x(), 0.5f) << c.what;
        EXPECT_FLOAT_EQ(state.mOrientation.x(), 0.1f) << c.what;
    }
    QxSpatialLayoutPicker detached(nullptr, {tags.getOrCreateTag("floor")});
    QxCameraState state;
    EXPECT_FALSE(detached.apply(state));
}

TEST(RenderBins, UnsortedBinsKeepTheCullOrderUntilTheNextReset)
{
    QxRenderBinRegistry bins;
    bins.registerBinType("unsorted", &QxUnsortedRenderBin::create);
    // The order in which bins are added is the order in which they are drawn: the logo is queued
    // first here but comes out last, because overlay was added last.
    for (const char* name : {"background", "scene", "overlay"})
        ASSERT_TRUE(bins.addBin(name, bins.createBin("unsorted"))) << name;
    QxRefPtr<QxVisual> a = triangleAt("A", 0), b = triangleAt("B", 0), c = triangleAt("C", 0);
    QxRefPtr<QxVisual> sky = triangleAt("sky", 0), logo = triangleAt("logo", 0);
    // The cull meets them in this order, whatever bin they go to.
    bins.getBin("overlay")->add(logo.get(), nullptr);
    bins.getBin("scene")->add(a.get(), nullptr);
    bins.getBin("scene")->add(b.get(), nullptr);
    bins.getBin("background")->add(sky.get(), nullptr);
    bins.getBin("scene")->add(c.get(), nullptr);
    bins.getBin("scene")->add(a.get(), nullptr);

    QxDrawList drawList;
    bins.drawBins(drawList);
    std::string drawn;
    for (const QxRefPtr<QxRenderNode>& visual : drawList.getVisuals())
        drawn += QxSpatial::fromRenderNode(visual.get())->getName() + " ";
    EXPECT_EQ(drawn, "sky A B C A logo ");
    // The draw list holds counted references of its own; they must go before the counts below can
    // be exact.
    drawList.clear();

    // The intersector sees what was drawn, twice what was added twice, even once the scene let go of it.
    struct Recorder : QxIntersector
    {
        void intersect(QxSpatial* node) override { mSeen += node->getName() + " "; }
        void intersectTriangle(const float*, const float*, const float*) override {}
        std::string mSeen;
    };
    // The raw pointer takes no reference. Once b lets go, the bin alone keeps the visual alive,
    // which is the count of 1 checked below; after the reset this pointer must not be used.
    QxSpatial* weak = b.get();
    b = nullptr;
    Recorder seen;
    seen.intersectBin(*bins.getBin("scene"));
    EXPECT_EQ(seen.mSeen, "A B C A ");
    EXPECT_EQ(weak->getRefCount(), 1);

    bins.resetBins();
    Recorder empty;
    for (const char* name : {"background", "scene", "overlay"})
        empty.intersectBin(*bins.getBin(name));
    EXPECT_EQ(empty.mSeen, "");
    // The bin held this visual twice and has given up both references, leaving the one in the
    // test.
    EXPECT_EQ(a->getRefCount(), 1);
}
