/*
 * Exercises a level-of-detail group by asking it for its children as a camera would see them and
 * comparing the child names that come back. A small visitor carries the camera, and a helper
 * passes that visitor straight to collectChildren, so no full scene walk is run. The first test
 * fixes how a distance is measured and matched against ranges, the second where the distance
 * factor comes from. The remaining tests check that ranges move along with their children and that
 * distance modes are found by name.
 */
#include "SceneTestHelpers.h"

#include "camera/QxCamera2.h"
#include "lod/QxLOD.h"
#include "scene/QxNodeVisitor.h"
#include "scene/QxSpatialTagMap.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxTileContext.h"

#include <limits>
#include <vector>

namespace {

// Upper limit of a range that never ends; a child added without a range is expected to report it
// as its maximum too.
constexpr float kInf = std::numeric_limits<float>::infinity();

// An active-children walk seen from a camera.
class CameraVisitor : public QxNodeVisitor
{
public:
    // The mode decides whether ranges are applied at all: with eTraverseAllChildren the group
    // hands over its children whatever their distance.
    CameraVisitor(QxCamera2* camera, int mode) : QxNodeVisitor(mode, eDepthFirst), mCamera(camera) {}
    QxCamera2* getCamera() override { return mCamera; }

private:
    QxCamera2* mCamera;
};

// Returns the names in the order the group collected them, so a comparison checks order as well as
// membership. The collected pointers are borrowed from the group and are read while it is still
// alive.
std::vector<std::string> activeNames(QxLOD& lod, QxCamera2* camera,
                                     int mode = QxNodeVisitor::eTraverseActiveChildren)
{
    CameraVisitor visitor(camera, mode);
    std::vector<QxSpatial*> list;
    lod.collectChildren(visitor, list);
    std::vector<std::string> names;
    for (QxSpatial* child : list)
        names.push_back(child->getName());
    return names;
}

} // namespace

TEST(LevelOfDetail, ChildrenShowByDistanceAtTheRangeBorders)
{
    using Names = std::vector<std::string>;
    struct Case
    {
        // Printed when an expectation fails, as the loop gives no other hint of the case.
        const char* what;
        int mode;
        QxVec3f camera;
        QxVec3f boundCenter;
        float factor;
        // Minimum and maximum distance per child. The first pair belongs to "a", the second to
        // "b", and the all-children check below needs exactly two pairs in a case.
        std::vector<std::pair<float, float>> ranges;
        Names expected;
    };
    const QxVec3f origin;
    // A range includes its minimum and excludes its maximum. The offset (60, 80) has length 100,
    // so "b" with {100, inf} shows and "a" with {0, 100} does not; 79.99 gives just under 100 and
    // turns that round. The factor divides the distance: 199 / 2 = 99.5 picks "a", 200 / 2 = 100
    // picks "b". On axis z a camera at height -30 counts as 30. For the real distance the box
    // spans y 150 to 250, so a camera at y = -10 is 160 away, and one inside the box is at 0.
    const Case cases[] = {
        {"equal distance: the upper range",
         QxLOD::eWorldPlaneXY,
         origin,
         {60, 80, 0},
         1,
         {{0, 100}, {100, kInf}},
         {"b"}},
        {"just below the border",
         QxLOD::eWorldPlaneXY,
         origin,
         {60, 79.99f, 0},
         1,
         {{0, 100}, {100, kInf}},
         {"a"}},
        {"overlap: both, in order",
         QxLOD::eWorldPlaneXY,
         origin,
         {0, 75, 0},
         1,
         {{0, 100}, {50, 200}},
         {"a", "b"}},
        {"beyond every range", QxLOD::eWorldPlaneXY, origin, {0, 250, 0}, 1, {{0, 100}, {50, 200}}, {}},
        {"factor 2 halves 199", QxLOD::eWorldPlaneXY, origin, {0, 199, 0}, 2, {{0, 100}, {100, kInf}}, {"a"}},
        {"factor 2 halves 200", QxLOD::eWorldPlaneXY, origin, {0, 200, 0}, 2, {{0, 100}, {100, kInf}}, {"b"}},
        {"plane xy ignores height",
         QxLOD::eWorldPlaneXY,
         {0, 0, 500},
         {30, 40, 0},
         1,
         {{0, 50}, {50, kInf}},
         {"b"}},
        {"axis z: camera height only",
         QxLOD::eWorldAxisZ,
         {1000, 0, -30},
         {0, 0, 0},
         1,
         {{0, 30}, {30, 31}},
         {"b"}},
        {"camera view: depth along the view",
         QxLOD::eCamView,
         {0, 0, 0},
         {40, 50, 0},
         1,
         {{0, 50}, {50, kInf}},
         {"b"}},
        {"real distance: to the box surface",
         QxLOD::eRealDistance,
         {0, -10, 0},
         {0, 200, 0},
         1,
         {{0, 160}, {160, kInf}},
         {"b"}},
        {"real distance inside the box",
         QxLOD::eRealDistance,
         {0, 200, 0},
         {0, 200, 0},
         1,
         {{0, 1}, {1, kInf}},
         {"a"}},
    };
    QxCamera2 camera(true);
    for (const Case& c : cases) {
        camera.setPosition(c.camera);
        // Looking along +y with a direction that is not unit length.
        camera.setOrientation(QxVec3f(0, 2, 0), QxVec3f(0, 0, 1), QxVec3f(1, 0, 0));
        // A fresh group for each case, so no child, range or bound carries over.
        QxLOD lod;
        lod.setDistanceMode(c.mode);
        lod.setLODFactor(c.factor);
        const char* names[] = {"a", "b"};
        for (size_t i = 0; i < c.ranges.size(); ++i)
            lod.addChild(named(new QxSpatial(), names[i]), c.ranges[i].first, c.ranges[i].second);
        // The bound is set by hand because no update pass runs here to compute it from the
        // children.
        lod.setWorldBound(new QxBoundingBox(c.boundCenter, QxVec3f(50, 50, 50)));
        EXPECT_EQ(activeNames(lod, &camera), c.expected) << c.what;
        // Asking for all children must ignore the ranges, even for the camera that is beyond both
        // of them.
        EXPECT_EQ(activeNames(lod, &camera, QxNodeVisitor::eTraverseAllChildren), (Names{"a", "b"})) << c.what;
    }
}

// The group looks up its tile context under the tag it was built with. A usable factor of that
// context's layout then takes the place of the group's own.
TEST(LevelOfDetail, TheLayoutOfTheTileContextGivesTheFactor)
{
    QxSpatialTagMap tags;
    const QxSpatialTag& tag = tags.getOrCreateTag("spatialLayout");
    QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 1));
    layout->setLODFactor(4.0f);
    QxLOD lod(tag);
    lod.setDistanceMode(QxLOD::eWorldAxisZ);
    lod.setLODFactor(1.0f);
    lod.addChild(named(new QxSpatial(), "near"), 0, 100);
    QxCamera2 camera(true);
    // Height 399 separates the two factors: 399 / 1 lies outside 0 to 100, while 399 / 4 = 99.75
    // lies inside.
    camera.setPosition(QxVec3f(0, 0, 399));
    EXPECT_TRUE(activeNames(lod, &camera).empty());
    lod.setContext(tag, new QxTileContext(layout.get(), 0, 0, 0, 0));
    EXPECT_EQ(activeNames(lod, &camera), std::vector<std::string>{"near"});
    // The layout is changed after the context was set, and the next collect already sees it, so
    // the factor must not be cached in the group.
    layout->setLODFactor(0.0f); // not a usable factor: counts as 1
    EXPECT_TRUE(activeNames(lod, &camera).empty());
}

TEST(LevelOfDetail, RangesStayWithTheirChildren)
{
    QxLOD lod;
    QxSpatial* a = named(new QxSpatial(), "a");
    QxSpatial* b = named(new QxSpatial(), "b");
    QxSpatial* c = named(new QxSpatial(), "c");
    // Added without a range, so the child gets 0 to infinity, which the two checks below confirm.
    lod.addChild(a);
    lod.addChild(b, 10, 20);
    lod.addChild(c, 30, 40);
    EXPECT_EQ(lod.getMinRange(0), 0.0f);
    EXPECT_EQ(lod.getMaxRange(0), kInf);
    // The order is now a, x, b, c. The inserted child must bring a default range of its own at
    // index 1; otherwise b and c would answer with their neighbours' ranges.
    lod.insertChild(named(new QxSpatial(), "x"), 1);
    ASSERT_EQ(lod.getRanges().size(), 4u);
    EXPECT_EQ(lod.getMaxRange(1), kInf);
    // Returns the index the child had. After this and the removal at 0 the order is x, c, and c
    // must still own 30 to 40.
    EXPECT_EQ(lod.removeChild(b), 2);
    lod.removeChildAt(0);
    ASSERT_EQ(lod.getRanges().size(), 2u);
    EXPECT_EQ(lod.getChild(1), c);
    EXPECT_EQ(lod.getMinRange(1), 30.0f);

    clearDirtyFlags(lod);
    // As a float this literal is 30 itself, since neighbouring floats near 30 lie about 0.000002
    // apart. Setting a range to the values it already has must not mark the world bound.
    lod.setRange(1, 30.0000001f, 40.0f);
    EXPECT_FALSE(lod.isWorldBoundDirty());
    lod.setRange(1, 31.0f, 40.0f);
    EXPECT_TRUE(lod.isWorldBoundDirty());
}

// Names must match exactly: a different case or a trailing space is not recognised, and an
// unrecognised name gives eRealDistance instead of an error.
TEST(LevelOfDetail, DistanceModesByName)
{
    struct Case
    {
        const char* name;
        QxLOD::DistanceMode expected;
    };
    for (const Case& c : {Case{"eRealDistance", QxLOD::eRealDistance}, Case{"eCamView", QxLOD::eCamView},
                          Case{"eWorldAxisZ", QxLOD::eWorldAxisZ}, Case{"eWorldPlaneXY", QxLOD::eWorldPlaneXY},
                          Case{"ecamview", QxLOD::eRealDistance}, Case{"", QxLOD::eRealDistance},
                          Case{"eCamView ", QxLOD::eRealDistance}})
        EXPECT_EQ(QxLOD::modeFromName(c.name), c.expected) << '"' << c.name << '"';
}
