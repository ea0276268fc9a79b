/*
 * Checks how positions are converted, moved and measured in three kinds of system: geographic
 * longitude and latitude, the scene's metric system, and a layer placed in the scene by a matrix.
 * A position carries a reference to its system, and one without a system counts as geographic; a
 * conversion rewrites the coordinates and the system in place. Conversions depend on a dataset,
 * which the tests select and release through the toolbox's private part. Without one, positions
 * are left as they are, so tests that use geographic positions select it first.
 */
#include "foundation/QxGeoReferencedSRS.h"
#include "foundation/QxMetricSRS.h"
#include "foundation/QxPositionToolbox.h"
#include "foundation/QxRefPtr.h"
#include "foundation/QxSRS.h"
#include "positions/QxMetricSRSImpl.h"
#include "positions/QxPositionToolboxPrivate.h"
#include "positions/QxProjectionXform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using QxEngine::QxConstRefPtr;
using QxEngine::QxPosition;
using QxEngine::QxPositionToolbox;
using QxEngine::QxSRS;

namespace {

// A toolbox and a UTM 31N projection whose scene origin is near Paris (easting 452000, northing 5411000).
class PositionToolboxTest : public testing::Test
{
protected:
    // Makes the projection but does not select it, so each test starts without a dataset and calls
    // selectDataset where it needs one. EXPECT is used because gtest's ASSERT macros contain a
    // return and cannot be used in a constructor.
    PositionToolboxTest()
    {
        mProjection = new QxProjectionXform;
        EXPECT_TRUE(mProjection->createProjection("utm", 31, true, 452000.0, 5411000.0));
    }

    // Each call gives the toolbox a new geo-referenced system, even for the same projection; the
    // conversion test relies on that when it selects twice.
    void selectDataset() { mToolbox.getPrivate()->onDatasetSelected(mProjection.get()); }

    // Coordinates are metres from the scene's origin. With the dataset selected, scene(482.5,
    // 717.2) stands for easting 452482.5 and northing 5411717.2.
    QxPosition scene(double x, double y, double z = 0.0) const
    {
        return QxPosition(x, y, z, mToolbox.getSceneSRS());
    }

    // A metric system placed in the world 100 m east and 10 m up of the scene's origin.
    QxEngine::QxRefPtr<QxSRS> makeLayerSRS() const
    {
        QxEngine::QxRefPtr<QxSRS> srs = new QxEngine::QxMetricSRS;
        QxMetricSRSImpl* impl = new QxMetricSRSImpl(srs.get());
        // The matrix leads from the layer to the world, so layer coordinates are the world's minus
        // (100, 0, 10): a world x of 482.5 is 382.5 in the layer.
        impl->setMatrix(QxMatrix4f::translation(100.0f, 0.0f, 10.0f));
        srs->setImpl(impl);
        return srs;
    }

    // Declared before the toolbox and therefore destroyed after it, so the projection outlives the
    // toolbox that was handed its raw pointer.
    QxRefPtr<QxProjectionXform> mProjection;
    QxPositionToolbox mToolbox;
};

// Text for failure messages. std::to_string prints six decimals, so two positions that differ by
// less look the same here.
std::string describe(const QxPosition& p)
{
    return "(" + std::to_string(p.mXOrLongitude) + ", " + std::to_string(p.mYOrLatitude) + ", " +
           std::to_string(p.mZOrAltitude) + ")";
}

} // namespace

TEST_F(PositionToolboxTest, ConversionsDoNothingWhileNoDatasetIsSelected)
{
    QxEngine::QxRefPtr<QxSRS> layer = makeLayerSRS();
    const QxPosition inputs[] = {QxPosition(2.3522, 48.8566, 35.0), scene(12.5, -3.0, 1.0),
                                 QxPosition(1.0, 2.0, 3.0, layer)};
    // Together with the inputs this covers the nine pairings of geographic, scene and layer; the
    // null target stands for the geographic system.
    const QxConstRefPtr<QxSRS> targets[] = {nullptr, mToolbox.getSceneSRS(), layer};

    // The first pass meets a toolbox that has had no dataset yet, the second one whose dataset was
    // selected and released at the end of the first.
    for (int pass = 0; pass < 2; ++pass) {
        for (const QxPosition& input : inputs) {
            for (const QxConstRefPtr<QxSRS>& target : targets) {
                // Both conversions work in place, so each gets its own copy of the input.
                QxPosition converted = input;
                mToolbox.convert(converted, target);
                QxPosition geoConverted = input;
                mToolbox.geoConvert(geoConverted, target);
                for (const QxPosition& p : {converted, geoConverted}) {
                    EXPECT_EQ(p.mSRS.get(), input.mSRS.get()) << describe(input);
                    // Compared without tolerance, so that even a conversion there and back, with
                    // its rounding, would not pass for leaving the position alone.
                    EXPECT_EQ(p.mXOrLongitude, input.mXOrLongitude);
                    EXPECT_EQ(p.mYOrLatitude, input.mYOrLatitude);
                    EXPECT_EQ(p.mZOrAltitude, input.mZOrAltitude);
                }
            }
        }
        EXPECT_EQ(mToolbox.getGeoReferencedSRS().get(), nullptr);
        // Once a dataset has come and gone, the toolbox is back where it started.
        selectDataset();
        mToolbox.getPrivate()->onDatasetReleased();
    }
}

TEST_F(PositionToolboxTest, ConvertsBetweenGeographicSceneAndLayerSystems)
{
    selectDataset();
    QxEngine::QxRefPtr<QxSRS> layer = makeLayerSRS();
    // An assertion, because the pointer is dereferenced on the next line.
    ASSERT_NE(mToolbox.getGeoReferencedSRS().get(), nullptr);
    EXPECT_TRUE(mToolbox.getGeoReferencedSRS()->isGeoReferenced());
    EXPECT_FALSE(mToolbox.getSceneSRS()->isGeoReferenced());

    // Paris in UTM 31N is (452482.532703, 5411717.176869).
    QxPosition p(2.3522, 48.8566, 35.0);
    mToolbox.convert(p, mToolbox.getSceneSRS());
    EXPECT_EQ(p.mSRS.get(), mToolbox.getSceneSRS().get());
    // The projected coordinates minus the scene's origin: 452482.532703 - 452000 and
    // 5411717.176869 - 5411000. The altitude is passed on unchanged and compared exactly.
    EXPECT_NEAR(p.mXOrLongitude, 482.532703, 1e-3);
    EXPECT_NEAR(p.mYOrLatitude, 717.176869, 1e-3);
    EXPECT_EQ(p.mZOrAltitude, 35.0);

    // Into the layer: the world point minus the layer's placement (single precision).
    QxPosition inLayer = p;
    mToolbox.convert(inLayer, layer);
    EXPECT_EQ(inLayer.mSRS.get(), layer.get());
    // 482.53 - 100 = 382.53 and 35 - 10 = 25, while y has no offset to take away.
    EXPECT_NEAR(inLayer.mXOrLongitude, 382.532703, 1e-3);
    EXPECT_NEAR(inLayer.mYOrLatitude, 717.176869, 1e-3);
    EXPECT_NEAR(inLayer.mZOrAltitude, 25.0, 1e-4);

    // Back to geographic; a target without SRS means the geo-referenced system.
    mToolbox.convert(p, nullptr);
    EXPECT_EQ(p.mSRS.get(), mToolbox.getGeoReferencedSRS().get());
    // 1e-7 degrees of latitude are about a centimetre on the ground.
    EXPECT_NEAR(p.mXOrLongitude, 2.3522, 1e-7);
    EXPECT_NEAR(p.mYOrLatitude, 48.8566, 1e-7);

    // Positions keep the system they were made in alive across a new selection.
    const QxConstRefPtr<QxSRS> first = mToolbox.getGeoReferencedSRS();
    selectDataset();
    // The variable first still holds the old system, so its memory cannot be reused and a
    // different address really means a different object.
    EXPECT_NE(mToolbox.getGeoReferencedSRS().get(), first.get());
    // p still refers to the system of the earlier selection and must convert through it even
    // though the toolbox now has another one.
    mToolbox.convert(p, mToolbox.getSceneSRS());
    EXPECT_NEAR(p.mXOrLongitude, 482.532703, 1e-3);

    // A dataset without projection: geographic positions cannot reach the scene.
    mToolbox.getPrivate()->onDatasetSelected(nullptr);
    // With no dataset selected this position would stay as it is; with a dataset that lacks a
    // projection, the failed conversion is marked by NaN in x and y.
    QxPosition lost(2.3522, 48.8566, 35.0);
    mToolbox.convert(lost, mToolbox.getSceneSRS());
    EXPECT_TRUE(std::isnan(lost.mXOrLongitude) && std::isnan(lost.mYOrLatitude));
}

TEST_F(PositionToolboxTest, HeadingsAreCompassBearingsAndPitchesElevations)
{
    struct Case
    {
        const char* what;
        double dx;
        double dy;
        double expected;
    };
    // dx points east and dy north, and bearings run clockwise from north within 0 to 360, so west
    // comes out as 270 and not as -90. A target on top of the origin has no direction and gives
    // NaN.
    const Case cases[] = {
        {"north", 0.0, 7.0, 0.0},      {"north-east", 3.0, 3.0, 45.0}, {"east", 5.0, 0.0, 90.0},
        {"south", 0.0, -2.0, 180.0},   {"west", -4.0, 0.0, 270.0},     {"north-west", -1.0, 1.0, 315.0},
        {"coincident", 0.0, 0.0, NAN},
    };
    // The pass without a dataset has to come first, because nothing in this test releases the
    // dataset again.
    for (bool geographic : {false, true}) {
        if (geographic)
            selectDataset();
        const QxPosition a = scene(10.0, 20.0);
        // The reference lies 1 m due north of the origin. The heading is the angle from the
        // reference to the target, so with this choice it is the target's compass bearing.
        const QxPosition reference = mToolbox.offsetPosition(a, 0.0, 0.0, 1.0);
        for (const Case& c : cases) {
            QxPosition b = scene(10.0 + c.dx, 20.0 + c.dy);
            QxPosition origin = a;
            QxPosition ref = reference;
            if (geographic) {
                // Handed over in longitude and latitude; the toolbox measures in the scene.
                mToolbox.convert(b, nullptr);
                mToolbox.convert(origin, nullptr);
                mToolbox.convert(ref, nullptr);
            }
            const double heading = mToolbox.computeHeadingAngle(origin, ref, b);
            // NaN is unequal to everything, itself included, so this case needs its own check.
            if (std::isnan(c.expected)) {
                EXPECT_TRUE(std::isnan(heading)) << c.what;
            } else {
                // The geographic pass allows ten times the error, since its positions have gone to
                // longitude and latitude and back.
                EXPECT_NEAR(heading, c.expected, geographic ? 1e-3 : 1e-4) << c.what;
                EXPECT_LT(heading, 360.0) << c.what;
            }
        }
    }

    struct PitchCase
    {
        const char* what;
        QxPosition a;
        QxPosition b;
        double expected;
    };
    const QxPosition origin = scene(0.0, 0.0, 10.0);
    // The expected angle is the elevation of b minus that of a, both seen from (0, 0, 10) and
    // whatever their headings. The point (2, 2) is sqrt(8) away horizontally and here sqrt(8)
    // below, which is -45 degrees, so going to level gives 0 - (-45) = 45. A point equal to the
    // origin has no elevation and gives NaN.
    const PitchCase pitches[] = {
        {"level to 45 up", scene(5.0, 0.0, 10.0), scene(0.0, 3.0, 13.0), 45.0},
        {"45 down to level", scene(2.0, 2.0, 10.0 - std::sqrt(8.0)), scene(-1.0, 0.0, 10.0), 45.0},
        {"level to straight up", scene(1.0, 0.0, 10.0), scene(0.0, 0.0, 20.0), 90.0},
        {"straight down to level", scene(0.0, 0.0, 0.0), scene(0.0, 4.0, 10.0), 90.0},
        {"level along a diagonal", scene(1.48, 1.44, 10.0), scene(-3.0, 4.0, 10.0), 0.0},
        {"from the origin itself", origin, scene(1.0, 0.0, 10.0), NAN},
    };
    for (const PitchCase& c : pitches) {
        const double pitch = mToolbox.computePitchAngle(origin, c.a, c.b);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(pitch)) << c.what;
        else
            EXPECT_NEAR(pitch, c.expected, 1e-4) << c.what;
    }
}

TEST_F(PositionToolboxTest, OffsetMovesAlongHeadingAndPitchInThePositionsOwnSystem)
{
    struct Case
    {
        double heading;
        double pitch;
        double distance;
        double dx;
        double dy;
        double dz;
    };
    // dx is distance * cos(pitch) * sin(heading), dy is distance * cos(pitch) * cos(heading) and
    // dz is distance * sin(pitch). In the last row 2 * cos(-30) is sqrt(3) and 2 * sin(-30) is -1,
    // so a negative pitch leads down.
    const Case cases[] = {
        {90.0, 0.0, 10.0, 10.0, 0.0, 0.0},
        {0.0, 0.0, 5.0, 0.0, 5.0, 0.0},
        {180.0, 0.0, 2.0, 0.0, -2.0, 0.0},
        {270.0, 0.0, 4.0, -4.0, 0.0, 0.0},
        {0.0, 90.0, 3.0, 0.0, 0.0, 3.0},
        {45.0, 0.0, std::sqrt(2.0), 1.0, 1.0, 0.0},
        {90.0, -30.0, 2.0, std::sqrt(3.0), 0.0, -1.0},
    };
    QxEngine::QxRefPtr<QxSRS> layer = makeLayerSRS();
    // Moving within a metric system needs no dataset, and selecting one must not change the
    // outcome.
    for (bool selected : {false, true}) {
        if (selected)
            selectDataset();
        for (const Case& c : cases) {
            // The layer's matrix translates without turning or scaling, so the same offsets are
            // right in both systems.
            for (const QxConstRefPtr<QxSRS>& system : {mToolbox.getSceneSRS(), QxConstRefPtr<QxSRS>(layer)}) {
                const QxPosition p(30.0, -40.0, 5.0, system);
                const QxPosition moved = mToolbox.offsetPosition(p, c.heading, c.pitch, c.distance);
                EXPECT_EQ(moved.mSRS.get(), system.get());
                EXPECT_NEAR(moved.mXOrLongitude - p.mXOrLongitude, c.dx, 1e-5) << c.heading << " " << c.pitch;
                EXPECT_NEAR(moved.mYOrLatitude - p.mYOrLatitude, c.dy, 1e-5) << c.heading << " " << c.pitch;
                EXPECT_NEAR(moved.mZOrAltitude - p.mZOrAltitude, c.dz, 1e-5) << c.heading << " " << c.pitch;
            }
        }
    }

    // A geographic position moves in the scene and comes back geographic.
    const QxPosition paris(2.3522, 48.8566, 0.0);
    // The dataset selected in the last pass above is still in place and is needed here. Paris has
    // no system of its own, yet the result carries the geo-referenced one.
    const QxPosition moved = mToolbox.offsetPosition(paris, 90.0, 0.0, 100.0);
    EXPECT_EQ(moved.mSRS.get(), mToolbox.getGeoReferencedSRS().get());
    QxPosition before = paris;
    QxPosition after = moved;
    // The 100 m are measured in the scene, where they are a plain difference in x; in degrees they
    // would depend on the latitude.
    mToolbox.convert(before, mToolbox.getSceneSRS());
    mToolbox.convert(after, mToolbox.getSceneSRS());
    EXPECT_NEAR(after.mXOrLongitude - before.mXOrLongitude, 100.0, 1e-3);
    EXPECT_NEAR(after.mYOrLatitude - before.mYOrLatitude, 0.0, 1e-3);
    EXPECT_GT(moved.mXOrLongitude, paris.mXOrLongitude);
}

TEST_F(PositionToolboxTest, InsideTestUsesTheGroundPlaneWithEvenOddRule)
{
    // A U shape: the notch between x 4 and 6 above y 4 is outside.
    const std::vector<QxPosition> u = {scene(0, 0), scene(10, 0), scene(10, 10), scene(6, 10),
                                       scene(6, 4), scene(4, 4),  scene(4, 10),  scene(0, 10)};
    // The hypotenuse is the line x + y = 10, so (2, 2) lies inside and (6, 6) beyond it.
    const std::vector<QxPosition> triangle = {scene(0, 0), scene(10, 0), scene(0, 10)};
    struct Case
    {
        const char* what;
        // Points at the polygons declared outside the table, which have to live as long as the
        // cases are used.
        const std::vector<QxPosition>* polygon;
        QxPosition point;
        bool expected;
    };
    const std::vector<QxPosition> segment = {scene(0, 0), scene(10, 10)};
    // The first point's height of 100 must play no part. At y = 8 the U has edges at x 0, 4, 6 and
    // 10: going right from (5, 8) crosses two of them, an even number and so outside, while (2, 8)
    // crosses three and is inside. Two vertices enclose nothing, even for a point on the line
    // between them, and a NaN coordinate counts as outside.
    const Case cases[] = {
        {"inside the triangle", &triangle, scene(2, 2, 100), true},
        {"beyond the hypotenuse", &triangle, scene(6, 6), false},
        {"below the base", &triangle, scene(2, -1), false},
        {"left of the triangle", &triangle, scene(-1, 2), false},
        {"in a leg of the U", &u, scene(2, 8), true},
        {"in the notch of the U", &u, scene(5, 8), false},
        {"under the notch", &u, scene(5, 2), true},
        {"two vertices", &segment, scene(5, 5), false},
        {"NaN point", &triangle, scene(NAN, 2), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mToolbox.isInside2D(c.point, *c.polygon), c.expected) << c.what;

    // Geographic point and polygon are tested in the scene.
    selectDataset();
    // Takes the position by value, so the scene polygons stay as they are. It works only after the
    // selection above; without a dataset convert would hand the scene position back unchanged.
    auto geographic = [this](QxPosition p) {
        mToolbox.convert(p, nullptr);
        return p;
    };
    std::vector<QxPosition> geoTriangle;
    for (const QxPosition& vertex : triangle)
        geoTriangle.push_back(geographic(vertex));
    EXPECT_TRUE(mToolbox.isInside2D(geographic(scene(2, 2)), geoTriangle));
    EXPECT_FALSE(mToolbox.isInside2D(geographic(scene(6, 6)), geoTriangle));
    // Vertices of mixed systems are each brought into the scene.
    std::vector<QxPosition> mixed = triangle;
    // Vertex 0 stays in the scene. Taken as they stand, the other two would be points near (2.3,
    // 48.8) instead of (10, 0) and (0, 10), so the system has to be looked up for each vertex and
    // not once for the polygon.
    mixed[1] = geoTriangle[1];
    mixed[2] = geoTriangle[2];
    EXPECT_TRUE(mToolbox.isInside2D(scene(2, 2), mixed));
    EXPECT_FALSE(mToolbox.isInside2D(scene(6, 6), mixed));
}

TEST_F(PositionToolboxTest, MeasuresDistancesAndSimplifiesLines)
{
    // No point or a single point makes no segment, so the length is 0. Everything in this test is
    // in the scene's system and needs no dataset.
    EXPECT_EQ(mToolbox.computeDistance(std::vector<QxPosition>()), 0.0);
    EXPECT_EQ(mToolbox.computeDistance(std::vector<QxPosition>{scene(1, 2)}), 0.0);
    EXPECT_EQ(mToolbox.computeDistance(scene(1, 1, 0), scene(4, 5, 0)), 5.0);
    // 5 from (0, 0) to (3, 4) and then 12 straight up make 17, so height counts towards the
    // distance.
    EXPECT_EQ(mToolbox.computeDistance({scene(0, 0), scene(3, 4), scene(3, 4, 12)}), 17.0);
    const QxPosition middle = mToolbox.computeMiddlePoint(scene(0, 0, 0), scene(4, -2, 6));
    EXPECT_EQ(middle.mXOrLongitude, 2.0);
    EXPECT_EQ(middle.mYOrLatitude, -1.0);
    EXPECT_EQ(middle.mZOrAltitude, 3.0);

    struct Case
    {
        const char* what;
        std::vector<QxPosition> line;
        double width;
        // Indices into line of the points that must remain, in their original order.
        std::vector<int> kept;
    };
    // The first and the last point stay even where they coincide, and a line of two points is
    // returned whole. Inner points go when the line does not bend at them: in the last row 1 and 2
    // are dropped, while the corner at (3, 0) stays.
    const Case cases[] = {
        {"collinear middle point", {scene(0, 0), scene(5, 0), scene(10, 0)}, 1.0, {0, 2}},
        {"a right-angle corner", {scene(0, 0), scene(100, 0), scene(100, 100)}, 1.0, {0, 1, 2}},
        {"a point on top of its neighbours", {scene(0, 0), scene(0, 0), scene(0, 0)}, 1.0, {0, 2}},
        {"two points", {scene(0, 0), scene(0, 0)}, 1.0, {0, 1}},
        {"a straight run", {scene(0, 0), scene(1, 0), scene(2, 0), scene(3, 0), scene(3, 50)}, 1.0, {0, 3, 4}},
    };
    for (const Case& c : cases) {
        const std::vector<QxPosition> simplified = mToolbox.simplifyLineForWidth(c.line, c.width);
        // Ends the test on a different size, so the loop below cannot index past the shorter list.
        ASSERT_EQ(simplified.size(), c.kept.size()) << c.what;
        for (size_t i = 0; i < c.kept.size(); ++i) {
            EXPECT_EQ(simplified[i].mXOrLongitude, c.line[c.kept[i]].mXOrLongitude) << c.what;
            EXPECT_EQ(simplified[i].mYOrLatitude, c.line[c.kept[i]].mYOrLatitude) << c.what;
        }
    }
}

// What the app-facing layer takes for granted when it hands positions to the engine.
TEST_F(PositionToolboxTest, PositionsWithoutSystemAreGeographicLongitudeFirst)
{
    selectDataset();
    const QxConstRefPtr<QxSRS> geographic = mToolbox.getGeoReferencedSRS();

    // No system: x is the longitude, y the latitude. Converting to "no system" lands in the geo-referenced
    // one with the numbers as they were.
    QxPosition paris(2.3522, 48.8566, 35.0);
    // Both sides lack a system, yet the position leaves with the geo-referenced one attached; with
    // a dataset selected, a conversion to null fills in the system even when the numbers need no
    // change.
    mToolbox.geoConvert(paris, nullptr);
    EXPECT_EQ(paris.mSRS.get(), geographic.get());
    EXPECT_NEAR(paris.mXOrLongitude, 2.3522, 1e-9);
    EXPECT_NEAR(paris.mYOrLatitude, 48.8566, 1e-9);
    EXPECT_EQ(paris.mZOrAltitude, 35.0);

    // From the scene, the answer is longitude first as well (UTM 31N around Paris).
    QxPosition fromScene = scene(482.532703, 717.176869, 4.0);
    mToolbox.geoConvert(fromScene, nullptr);
    EXPECT_EQ(fromScene.mSRS.get(), geographic.get());
    EXPECT_NEAR(fromScene.mXOrLongitude, 2.3522, 1e-7);
    EXPECT_NEAR(fromScene.mYOrLatitude, 48.8566, 1e-7);

    // Heading 0 is north (latitude grows), 90 east (longitude grows), for positions with and without system;
    // both come back geographic.
    struct Case
    {
        double heading;
        // The sign of the expected change, 1, 0 or -1; the checks below multiply it by the size of
        // 200 m in degrees.
        int dLongitude;
        int dLatitude;
    };
    const Case cases[] = {{0.0, 0, 1}, {90.0, 1, 0}, {180.0, 0, -1}, {270.0, -1, 0}};
    for (const QxConstRefPtr<QxSRS>& system : {QxConstRefPtr<QxSRS>(), geographic}) {
        const QxPosition start(2.3522, 48.8566, 0.0, system);
        for (const Case& c : cases) {
            const QxPosition moved = mToolbox.offsetPosition(start, c.heading, 0.0, 200.0);
            EXPECT_EQ(moved.mSRS.get(), geographic.get()) << c.heading;
            // The move follows the scene's grid. Near longitude 2.35 that grid is turned about
            // half a degree from true north, since UTM zone 31 is centred on 3 degrees, so the
            // coordinate expected to stay also shifts a little, well within the 0.0002 allowed.
            const double dLongitude = moved.mXOrLongitude - start.mXOrLongitude;
            const double dLatitude = moved.mYOrLatitude - start.mYOrLatitude;
            // 200 m is about 0.0027 degrees of longitude and 0.0018 of latitude here.
            EXPECT_NEAR(dLongitude, c.dLongitude * 0.00273, 0.0002) << c.heading;
            EXPECT_NEAR(dLatitude, c.dLatitude * 0.0018, 0.0002) << c.heading;
        }
    }

    // A copy shares the system by a further reference and gives it back when it goes.
    const int before = geographic->getNbReferences();
    {
        // How many references exist by now depends on the positions and the toolbox holding the
        // system, so only the change is checked: one more inside this block, and back to the
        // earlier count after it.
        const QxPosition copy = paris;
        EXPECT_EQ(copy.mSRS.get(), geographic.get());
        EXPECT_EQ(geographic->getNbReferences(), before + 1);
    }
    EXPECT_EQ(geographic->getNbReferences(), before);
}

TEST_F(PositionToolboxTest, HeadingsOfAlmostEqualDirectionsStayBelowAFullTurn)
{
    // Directions a rounding apart must come out as 0 (or just above), never as 360.
    const QxPosition origin = scene(3.0, -7.0);
    // 720 steps of half a degree go once round the circle; step 90, for example, is 45 degrees.
    for (int step = 0; step < 720; ++step) {
        const double angle = step * 0.5 * M_PI / 180.0;
        // The nudges are in radians. The largest, 1e-5, is about 0.0006 degrees and so stays well
        // within the 0.01 degrees allowed on either side of zero.
        for (double nudge : {0.0, 1e-7, -1e-7, 1e-5, -1e-5}) {
            // Reference and target lie in nearly the same direction but at 50 m and 20 m, so their
            // coordinates round differently and the angle between them can fall on either side of
            // zero.
            const QxPosition reference = scene(3.0 + 50.0 * std::cos(angle), -7.0 + 50.0 * std::sin(angle));
            const QxPosition target =
                scene(3.0 + 20.0 * std::cos(angle + nudge), -7.0 + 20.0 * std::sin(angle + nudge));
            const double heading = mToolbox.computeHeadingAngle(origin, reference, target);
            ASSERT_GE(heading, 0.0) << step << " " << nudge;
            // The limit is strict because adding 360 to a tiny negative angle such as -1e-15
            // rounds to exactly 360 in double precision.
            ASSERT_LT(heading, 360.0) << step << " " << nudge;
            // Either side of zero: just above 0 or just below 360 would be the full-turn fault.
            EXPECT_TRUE(heading < 0.01 || heading > 359.99) << step << " " << nudge << " " << heading;
        }
    }
}

TEST_F(PositionToolboxTest, InsideTestOfACrossingOutlineIsEvenOdd)
{
    // A five-pointed star drawn in one stroke: its centre is crossed twice (even-odd: outside; a winding
    // rule would call it inside), its points once.
    std::vector<QxPosition> star;
    for (int i = 0; i < 5; ++i) {
        // 144 degrees are two fifths of a turn, so each stroke passes over the neighbouring point:
        // the angles are 90, 234, 18, 162 and 306, beginning with the tip at (0, 10).
        const double angle = (90.0 + i * 144.0) * M_PI / 180.0;
        star.push_back(scene(10.0 * std::cos(angle), 10.0 * std::sin(angle)));
    }
    EXPECT_FALSE(mToolbox.isInside2D(scene(0.0, 0.0), star));
    // (0, 8) lies within the top point of the star, just under its tip at (0, 10), and (0, 11) is
    // above the tip.
    EXPECT_TRUE(mToolbox.isInside2D(scene(0.0, 8.0), star));
    EXPECT_FALSE(mToolbox.isInside2D(scene(0.0, 11.0), star));
    // Two vertices or none enclose no area, so a point that is inside the full star counts as
    // outside here.
    EXPECT_FALSE(mToolbox.isInside2D(scene(0.0, 8.0), std::vector<QxPosition>(star.begin(), star.begin() + 2)));
    EXPECT_FALSE(mToolbox.isInside2D(scene(0.0, 8.0), std::vector<QxPosition>()));
}
