/*
 * Tests the camera interface that the engine's layout manager provides, against a complete test
 * engine. CameraFixture sets up the engine with a counting manipulator and converts between scene
 * vectors and positions. computeViewpoint merely answers with a viewpoint, so the framing tests
 * apply it with setViewpoint and then project the positions back with worldToScreen. Screen
 * coordinates run from 0 to 1 with y pointing up, margins are in pixels and angles in degrees.
 * Random cases use fixed seeds, so a failing index can be reproduced.
 */
#include "support/GeometryBuilders.h"
#include "support/TestEngine.h"

#include "camera/QxCamera2.h"
#include "foundation/QxPositionToolbox.h"
#include "manipulators/QxManipulator.h"
#include "manipulators/QxManipulatorSet.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxUnsortedRenderBin.h"
#include "scene/QxICamera.h"
#include "scene/QxSpatialTagMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

using QxEngine::QxICamera;
using QxEngine::QxIViewPoint;
using QxEngine::QxPosition;

namespace {

// Counts how often it was handed the camera; may limit the altitude through its box.
class BoxManipulator : public QxManipulator
{
public:
    std::string getName() const override { return "box"; }
    void configure(QxEngine::QxSceneHost*) override {}
    // Tests compare this count before and after a call, because setting up the fixture may already
    // activate the manipulator.
    void activate() override { ++mActivations; }
    bool hasBoundingBox() const override { return mHasBox; }
    // Agrees with hasBoundingBox: without a box it returns false and leaves min and max as they
    // were.
    bool getSceneBoundingBox(QxVec3f& min, QxVec3f& max) const override
    {
        if (!mHasBox)
            return false;
        // The box is wide in x and y, so that the tests vary its altitude range alone.
        min = QxVec3f(-1000, -1000, mMinAltitude);
        max = QxVec3f(1000, 1000, mMaxAltitude);
        return true;
    }
    int mActivations = 0;
    // Off at first, so framings are not limited by a box unless a test switches it on.
    bool mHasBox = false;
    // The altitude range is read only while mHasBox is set, so a test that sets the flag has to
    // fill in both ends before it asks for a viewpoint.
    float mMinAltitude = 0;
    float mMaxAltitude = 0;
};

// Pixels cut off at the edges of the screen. The order is that of computeViewpoint's arguments,
// and the tests fill it by position, so members must not be reordered.
struct Margins
{
    unsigned top, bottom, left, right;
};

// An engine whose camera interface is tested; no dataset is selected, so positions are scene coordinates.
class CameraFixture
{
public:
    // pickScene is static because it runs here, before the members exist.
    CameraFixture() : mEngine(pickScene())
    {
        // The layout manager is the camera interface under test. The pointer is borrowed from the
        // engine and valid as long as mEngine is.
        mCamera = mEngine.engine().getLayoutManager();
        // The fixture never deletes the manipulator. It is handed to the manipulator set, and this
        // plain pointer lets tests read the counter and change the box.
        mManipulator = new BoxManipulator();
        // Slot 0 has to be filled before it is made the current one.
        mEngine.context().getManipulatorSet().setManipulator(0, mManipulator);
        mEngine.context().getManipulatorSet().setCurrentManipulator(0);
    }
    static std::string pickScene()
    {
        // The dataset is merely declared here. The picking test loads it, and its pickTags "a,b"
        // decide what screenToWorld may hit there.
        return "<dataset name=\"venue\" pickTags=\"a,b\"><layer name=\"ground\" type=\"QxEmptyLayer\"/></dataset>";
    }

    QxICamera& camera() { return *mCamera; }
    QxEngine::QxViewer& viewer() { return mEngine.viewer(); }
    // Returned as float so that dividing a pixel count by it gives a fraction instead of an
    // integer 0.
    float width() { return float(viewer().getScreen().mWidth); }
    float height() { return float(viewer().getScreen().mHeight); }
    // The screen point of the reduced view's centre.
    std::pair<double, double> centreOf(const Margins& m)
    {
        // Averages the two edges of the reduced view. On a screen 1000 wide, margins of 200 left
        // and 0 right give (200 + 1000) / 2000 = 0.6, halfway between 0.2 and 1. The vertical part
        // starts from the bottom margin because y points up.
        return {(m.left + width() - m.right) / (2.0 * width()), (m.bottom + height() - m.top) / (2.0 * height())};
    }
    // Reads the viewer's camera itself rather than the interface's viewpoint, so the two can be
    // checked against each other.
    QxVec3f eye() { return viewer().getCamera()->getPosition(); }
    // Scene coordinates: a position without SRS would be geo-referenced once a dataset is selected.
    QxPosition at(const QxVec3f& p)
    {
        return QxPosition(p.x(), p.y(), p.z(), mEngine.engine().getPositionToolbox()->getSceneSRS());
    }
    QxIViewPoint viewpoint(const QxVec3f& position, double heading, double pitch)
    {
        QxIViewPoint v;
        v.mPosition = at(position);
        v.mHeading = heading;
        v.mPitch = pitch;
        return v;
    }
    QxVec3f direction() { return viewer().getCamera()->getDirection(); }

    // Declared first and therefore destroyed last; the two pointers below refer to objects used
    // through it.
    TestEngine mEngine;
    QxICamera* mCamera;
    BoxManipulator* mManipulator;
};

// Narrows the doubles to float, which is why positions are compared within a tolerance. The
// results are x, y and z when the position holds scene coordinates.
QxVec3f vec(const QxPosition& p)
{
    return QxVec3f(float(p.mXOrLongitude), float(p.mYOrLatitude), float(p.mZOrAltitude));
}

double angleDifference(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

} // namespace

TEST(CameraInterface, PlacesTheCameraAndProjectsItsLineOfSightToTheCentre)
{
    CameraFixture f;
    std::mt19937 random(11);
    // The pitch stays clear of straight up and straight down, where the line of sight is vertical
    // and no longer tells the heading.
    std::uniform_real_distribution<double> heading(0, 360), pitch(-80, 89), coordinate(-500, 500);
    for (int i = 0; i < 40; ++i) {
        const QxIViewPoint v = f.viewpoint(QxVec3f(coordinate(random), coordinate(random), coordinate(random)),
                                           heading(random), pitch(random));
        f.camera().setViewpoint(v);
        // A heading close to 0 may come back close to 360, so it is compared as an angle. The
        // pitch does not wrap and is compared directly.
        EXPECT_LT(angleDifference(f.camera().getHeading(), v.mHeading), 1e-2) << i;
        EXPECT_NEAR(f.camera().getPitch(), v.mPitch, 1e-2) << i;
        EXPECT_NEAR(f.camera().getViewpoint().mPitch, v.mPitch, 1e-2) << i;
        EXPECT_LT((vec(f.camera().getPosition()) - vec(v.mPosition)).length(), 1e-3f) << i;

        const QxCamera2& camera = *f.viewer().getCamera();
        // A point on the line of sight must land in the middle of the screen. The probes beside it
        // then show that the camera's up and right vectors lead to larger y and x.
        const QxVec3f ahead = f.eye() + f.direction() * 50.0f;
        struct Probe
        {
            QxVec3f point;
            double x, y; // expected; -1 for "above 0.5", 2 for "below 0.5"
        };
        const Probe probes[] = {{ahead, 0.5, 0.5},
                                {ahead + camera.getUp() * 5.0f, 0.5, -1},
                                {ahead + camera.getRight() * 5.0f, -1, 0.5}};
        for (const Probe& p : probes) {
            double x = 0, y = 0, depth = -1;
            f.camera().worldToScreen(f.at(p.point), &x, &y, &depth);
            // A negative expectation means that the coordinate has to exceed 0.5; other values are
            // targets to be met.
            if (p.x < 0)
                EXPECT_GT(x, 0.5) << i << ": right is to the right";
            else
                EXPECT_NEAR(x, p.x, 1e-4) << i;
            if (p.y < 0)
                EXPECT_GT(y, 0.5) << i << ": up is upward";
            else
                EXPECT_NEAR(y, p.y, 1e-4) << i;
            // Depth runs from 0 at the near plane to 1 at the far plane, and the probes lie
            // between the two.
            EXPECT_GT(depth, 0.0) << i;
            EXPECT_LT(depth, 1.0) << i;
        }
    }
}

TEST(CameraInterface, PointsTheCameraCannotSeeAreNotProjectable)
{
    // Behind the eye a point divided by |w| would land mirrored on the screen; nearer than the near plane or
    // beyond the far plane it has no depth of the frame. Each gives a coordinate a caller sees is not finite.
    CameraFixture f;
    f.camera().setViewpoint(f.viewpoint(QxVec3f(20, -30, 40), 35, -25));
    const QxCamera2& camera = *f.viewer().getCamera();
    // Taken from the camera, so that the points below fall before and beyond its real planes
    // whatever the engine has set.
    const float nearPlane = camera.getFrustum()[QxCamera2::eNear], farPlane = camera.getFrustum()[QxCamera2::eFar];
    ASSERT_GT(nearPlane, 0.0f);
    ASSERT_GT(farPlane, nearPlane);
    // Moves points off the line of sight. The row right behind the eye goes without it: such a
    // point would project to the centre of the screen, an entirely plausible result, if its side
    // were not checked.
    const QxVec3f side = camera.getRight() * 3.0f + camera.getUp() * 2.0f;
    struct Case
    {
        const char* what;
        QxVec3f point;
        int finiteXY; // -1: either (rounding decides in the eye's plane)
        double depth; // NaN: within 0 and 1
    };
    // NaN serves as the marker for "somewhere within the frame"; it equals nothing, so the loop
    // has to ask isnan.
    const double inside = std::nan(""), infinity = std::numeric_limits<double>::infinity();
    // Being in front of the eye decides whether x and y are finite, the near and far planes decide
    // the depth. Half the near distance therefore still has a screen point but depth -infinity,
    // and 1.5 times the far distance has one with depth +infinity.
    const Case cases[] = {
        {"ahead", f.eye() + f.direction() * 50.0f + side, 1, inside},
        {"behind the eye", f.eye() - f.direction() * 50.0f + side, 0, -infinity},
        {"right behind the eye", f.eye() - f.direction() * 50.0f, 0, -infinity},
        {"in the eye's plane", f.eye() + side, -1, -infinity},
        {"before the near plane", f.eye() + f.direction() * (nearPlane * 0.5f), 1, -infinity},
        {"beyond the far plane", f.eye() + f.direction() * (farPlane * 1.5f), 1, infinity},
    };
    for (const Case& c : cases) {
        double x = 0, y = 0, depth = 0;
        f.camera().worldToScreen(f.at(c.point), &x, &y, &depth);
        if (c.finiteXY >= 0) {
            EXPECT_EQ(std::isfinite(x) && std::isfinite(y), c.finiteXY == 1) << c.what << ": " << x << ", " << y;
        }
        if (std::isnan(c.depth)) {
            EXPECT_GT(depth, 0.0) << c.what;
            EXPECT_LT(depth, 1.0) << c.what;
        } else {
            // Compared exactly, because the difference of two equal infinities is NaN and would
            // fail a tolerance check.
            EXPECT_EQ(depth, c.depth) << c.what;
        }
    }
}

TEST(CameraInterface, FramedPositionsStayInsideTheMarginsAndFillThem)
{
    CameraFixture f;
    std::mt19937 random(5);
    // The pitches look down by at least 20 degrees, at positions spread over a wide area but of
    // little height.
    std::uniform_real_distribution<float> ground(-200, 200), altitude(0, 30), headings(0, 360), pitches(-90, -20);
    // At least two positions, since a single one has no spread that could fill the view from edge
    // to edge.
    std::uniform_int_distribution<unsigned> vertical(0, 150), horizontal(0, 200), count(2, 8);
    for (int i = 0; i < 200; ++i) {
        std::vector<QxPosition> positions;
        const unsigned n = count(random);
        for (unsigned k = 0; k < n; ++k)
            positions.push_back(f.at(QxVec3f(ground(random), ground(random), altitude(random))));
        const Margins m{vertical(random), vertical(random), horizontal(random), horizontal(random)};
        const double pitch = pitches(random), heading = headings(random);
        QxIViewPoint framed;
        ASSERT_TRUE(
            f.camera().computeViewpoint(positions, m.top, m.bottom, m.left, m.right, pitch, heading, framed))
            << i;
        // The orientation is handed back exactly as requested; framing chooses the position alone.
        EXPECT_EQ(framed.mPitch, pitch);
        EXPECT_EQ(framed.mHeading, heading);
        // worldToScreen uses the camera as it stands, so the framing has to be applied before the
        // positions are projected.
        f.camera().setViewpoint(framed);

        // Turns the pixel margins into screen fractions. The top margin is subtracted from 1
        // because y counts from the bottom.
        const double left = m.left / f.width(), right = 1.0 - m.right / f.width();
        const double bottom = m.bottom / f.height(), top = 1.0 - m.top / f.height();
        const double tolerance = 2e-3;
        // Starts with the extremes reversed, so that the first position sets all four.
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const QxPosition& p : positions) {
            // The screen limits below mean something only for positions before the eye.
            EXPECT_GT((vec(p) - f.eye()).dot(f.direction()), 0.0f) << i << ": in front of the camera";
            double x, y;
            f.camera().worldToScreen(p, &x, &y, nullptr);
            EXPECT_GE(x, left - tolerance) << i;
            EXPECT_LE(x, right + tolerance) << i;
            EXPECT_GE(y, bottom - tolerance) << i;
            EXPECT_LE(y, top + tolerance) << i;
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        // Not farther than needed: the binding direction is filled from edge to edge.
        const bool fillsAcross = std::fabs(minX - left) < tolerance && std::fabs(maxX - right) < tolerance;
        // Touching both the lower and the upper limit also shows that the positions are centred
        // between them; off centre, one side would touch while the other left a gap.
        const bool fillsUp = std::fabs(minY - bottom) < tolerance && std::fabs(maxY - top) < tolerance;
        // One direction decides how far away the camera must be, and the other may keep free
        // space, so one of the two is enough.
        EXPECT_TRUE(fillsAcross || fillsUp)
            << i << ": x " << minX << ".." << maxX << " y " << minY << ".." << maxY;
    }

    // One position is centred in the reduced view, the camera keeping its altitude.
    for (int i = 0; i < 50; ++i) {
        // One position has no spread to derive a distance from, so the altitude fixes the place.
        // The camera starts at 100 to 130, above positions at 0 to 30, where a downward look can
        // reach them.
        f.camera().setViewpoint(f.viewpoint(QxVec3f(0, 0, 100 + altitude(random)), 0, -45));
        const Margins m{vertical(random), vertical(random), horizontal(random), horizontal(random)};
        const QxVec3f p(ground(random), ground(random), altitude(random));
        // Read before the framing is applied, since setViewpoint moves the eye that this altitude
        // comes from.
        const float cameraZ = f.eye().z();
        QxIViewPoint framed;
        ASSERT_TRUE(f.camera().computeViewpoint({f.at(p)}, m.top, m.bottom, m.left, m.right, pitches(random),
                                                headings(random), framed));
        EXPECT_NEAR(framed.mPosition.mZOrAltitude, cameraZ, 1e-3) << i;
        f.camera().setViewpoint(framed);
        double x, y;
        f.camera().worldToScreen(f.at(p), &x, &y, nullptr);
        // The target is the middle of the area inside the margins, which differs from 0.5 when
        // opposite margins differ.
        EXPECT_NEAR(x, f.centreOf(m).first, 1e-3) << i;
        EXPECT_NEAR(y, f.centreOf(m).second, 1e-3) << i;
    }
}

TEST(CameraInterface, AltitudeLimitsSlideTheFramingAlongTheCentralRay)
{
    CameraFixture f;
    std::mt19937 random(8);
    std::uniform_real_distribution<float> ground(-200, 200), headings(0, 360), pitches(-90, -30);
    std::uniform_int_distribution<unsigned> vertical(0, 150), horizontal(0, 200);
    struct Case
    {
        const char* what;
        float minOffset, maxOffset; // the limits around the unlimited framing's altitude
        float expectedOffset;
    };
    // If the unlimited framing lies at altitude 100, the first row allows 0 to 80, so the camera
    // comes down by 20 to 80. The second allows 120 to 200 and raises it to 120. The third allows
    // 80 to 120 and changes nothing.
    const Case cases[] = {
        {"above the maximum: down to it", -100, -20, -20},
        {"below the minimum: up to it", 20, 100, 20},
        {"within the limits: unchanged", -20, 20, 0},
    };
    for (int i = 0; i < 30; ++i) {
        const std::vector<QxPosition> positions = {f.at(QxVec3f(ground(random), ground(random), 0)),
                                                   f.at(QxVec3f(ground(random), ground(random), 10))};
        const Margins m{vertical(random), vertical(random), horizontal(random), horizontal(random)};
        const double pitch = pitches(random), heading = headings(random);
        QxIViewPoint unlimited;
        // The framing without altitude limits, from which the limits and expected altitudes of the
        // rows below are measured.
        ASSERT_TRUE(f.camera().computeBaseViewpoint(positions, m.top, m.bottom, m.left, m.right, pitch, heading,
                                                    unlimited));
        const QxVec3f base = vec(unlimited.mPosition);
        for (const Case& c : cases) {
            const float minAltitude = base.z() + c.minOffset, maxAltitude = base.z() + c.maxOffset;
            QxIViewPoint limited;
            ASSERT_TRUE(f.camera().computeViewpoint(positions, m.top, m.bottom, m.left, m.right, pitch, heading,
                                                    minAltitude, maxAltitude, limited))
                << c.what;
            // The current manipulator's box limits the framing the same way.
            f.mManipulator->mHasBox = true;
            // The box gets the limits that were just passed explicitly, so both ways have to
            // arrive at the same position.
            f.mManipulator->mMinAltitude = minAltitude;
            f.mManipulator->mMaxAltitude = maxAltitude;
            QxIViewPoint boxed;
            ASSERT_TRUE(
                f.camera().computeViewpoint(positions, m.top, m.bottom, m.left, m.right, pitch, heading, boxed));
            // Switched off again so that the box does not carry over into the next row.
            f.mManipulator->mHasBox = false;
            EXPECT_LT((vec(boxed.mPosition) - vec(limited.mPosition)).length(), 1e-3f) << c.what;

            const QxVec3f eye = vec(limited.mPosition);
            // The limit is met exactly, up to rounding: the camera stops at the nearer end of the
            // range and goes no farther.
            EXPECT_NEAR(eye.z(), base.z() + c.expectedOffset, 2e-3f) << c.what << " " << i;
            EXPECT_EQ(limited.mPitch, pitch);
            EXPECT_EQ(limited.mHeading, heading);
            // Here the limited and the unlimited eye coincide, which leaves no ray between them to
            // check.
            if (c.expectedOffset == 0)
                continue;
            // From the limited viewpoint the unlimited one lies on the ray through the reduced view's centre
            // (mirrored in front of the camera when the camera moved towards it).
            f.camera().setViewpoint(limited);
            // When the camera came down towards the positions, the unlimited eye lies behind it
            // and cannot be projected. Mirroring at the eye keeps it on the same line: for
            // altitudes 100 and 80 the mirrored point is at 80 * 2 - 100 = 60.
            const QxVec3f onRay = (base - eye).dot(f.direction()) > 0 ? base : eye * 2.0f - base;
            double x, y;
            f.camera().worldToScreen(f.at(onRay), &x, &y, nullptr);
            EXPECT_NEAR(x, f.centreOf(m).first, 1e-3) << c.what << " " << i;
            EXPECT_NEAR(y, f.centreOf(m).second, 1e-3) << c.what << " " << i;
        }
    }
}

TEST(CameraInterface, AFramingTheCameraCannotReachKeepsTheCurrentViewpoint)
{
    CameraFixture f;
    // Three sets around a camera at altitude 30: one position below it, one above it, and a pair
    // with enough spread to give a distance.
    const std::vector<QxPosition> one = {f.at(QxVec3f(10, 50, 0))};
    const std::vector<QxPosition> above = {f.at(QxVec3f(10, 50, 100))};
    const std::vector<QxPosition> two = {f.at(QxVec3f(-10, 50, 0)), f.at(QxVec3f(10, 60, 5))};
    struct Case
    {
        const char* what;
        std::vector<QxPosition> positions;
        double pitch;
        bool limited;
        bool expected;
    };
    // A single position is framed from the current altitude, 30. A horizontal ray never gets from
    // there to altitude 0, and a ray going down never reaches 100. Nor can sliding along a
    // horizontal ray bring the pair's framing up to 1000. Without a limit the pair's spread gives
    // the distance, so looking horizontally works.
    const Case cases[] = {
        {"one position seen horizontally", one, 0, false, false},
        {"an altitude limit along a horizontal ray", two, 0, true, false},
        {"one position above a camera looking down", above, -45, false, false},
        {"two positions seen horizontally, no limit", two, 0, false, true},
        {"one position below a camera looking down", one, -45, false, true},
    };
    for (const Case& c : cases) {
        f.camera().setViewpoint(f.viewpoint(QxVec3f(1, 2, 30), 90, -45));
        const QxIViewPoint before = f.camera().getViewpoint();
        // Filled with sevens, so that a failed call must really write the current viewpoint into
        // it instead of leaving it alone.
        QxIViewPoint result = f.viewpoint(QxVec3f(7, 7, 7), 7, 7);
        const bool answer =
            c.limited
                ? f.camera().computeViewpoint(c.positions, 40, 40, 0, 0, c.pitch, 30.0, 1000.0, 2000.0, result)
                : f.camera().computeViewpoint(c.positions, 40, 40, 0, 0, c.pitch, 30.0, result);
        EXPECT_EQ(answer, c.expected) << c.what;
        // Holds for failures too: a ray without slope must not leave infinite or NaN coordinates
        // in the result.
        for (double coordinate :
             {result.mPosition.mXOrLongitude, result.mPosition.mYOrLatitude, result.mPosition.mZOrAltitude})
            EXPECT_TRUE(std::isfinite(coordinate)) << c.what;
        EXPECT_LT((f.eye() - QxVec3f(1, 2, 30)).length(), 1e-4f) << c.what << ": computing never moves the camera";
        if (c.expected)
            continue;
        // A failed framing answers with the current viewpoint, so a caller that applies the result
        // anyway stays where it is.
        EXPECT_LT((vec(result.mPosition) - vec(before.mPosition)).length(), 1e-4f) << c.what;
        EXPECT_DOUBLE_EQ(result.mHeading, before.mHeading) << c.what;
        EXPECT_DOUBLE_EQ(result.mPitch, before.mPitch) << c.what;
    }
}

// The form without orientation frames with the camera's own heading and pitch; no positions give the
// current viewpoint, and positions closer together than a millimetre are framed as their first one alone.
TEST(CameraInterface, TheShortFormFramesWithTheCamerasOwnOrientation)
{
    CameraFixture f;
    const QxPosition first = f.at(QxVec3f(10, 50, 0));
    // Off by 0.0003 on each axis, about 0.0005 in total and thus below the millimetre.
    const QxPosition beside = f.at(QxVec3f(10.0003f, 50.0003f, 0.0003f));
    struct Case
    {
        const char* what;
        std::vector<QxPosition> positions;
        std::vector<QxPosition> framedAs; // framed like these with the camera's heading and pitch
    };
    const Case cases[] = {
        {"spread positions", {f.at(QxVec3f(-40, 20, 0)), f.at(QxVec3f(30, 90, 8))}, {}},
        {"positions within a millimetre", {first, beside}, {first}},
        {"one position", {first}, {first}},
    };
    for (const Case& c : cases) {
        f.camera().setViewpoint(f.viewpoint(QxVec3f(1, 2, 30), 90, -45));
        const QxIViewPoint before = f.camera().getViewpoint();
        QxIViewPoint shortForm, longForm;
        ASSERT_TRUE(f.camera().computeViewpoint(c.positions, 40, 20, 10, 0, shortForm)) << c.what;
        // An empty framedAs means the row's own positions. The long form gets the camera's pitch
        // and heading explicitly and serves as the reference for the short one.
        ASSERT_TRUE(f.camera().computeViewpoint(c.framedAs.empty() ? c.positions : c.framedAs, 40, 20, 10, 0,
                                                before.mPitch, before.mHeading, longForm))
            << c.what;
        EXPECT_LT((vec(shortForm.mPosition) - vec(longForm.mPosition)).length(), 1e-3f) << c.what;
        EXPECT_NEAR(angleDifference(shortForm.mHeading, before.mHeading), 0.0, 1e-6) << c.what;
        EXPECT_NEAR(shortForm.mPitch, before.mPitch, 1e-6) << c.what;
    }

    f.camera().setViewpoint(f.viewpoint(QxVec3f(1, 2, 30), 90, -45));
    const QxIViewPoint before = f.camera().getViewpoint();
    QxIViewPoint none = f.viewpoint(QxVec3f(7, 7, 7), 7, 7);
    // The return value is left unchecked; what matters is that the sevens give way to the current
    // viewpoint.
    f.camera().computeViewpoint({}, 40, 20, 10, 0, none);
    EXPECT_LT((vec(none.mPosition) - vec(before.mPosition)).length(), 1e-4f);
    EXPECT_DOUBLE_EQ(none.mHeading, before.mHeading);
    EXPECT_DOUBLE_EQ(none.mPitch, before.mPitch);
}

TEST(CameraInterface, PositionsLinedUpAlongTheViewAreFramedFromBeforeTheNearestOne)
{
    CameraFixture f;
    const float nearPlane = f.viewer().getCamera()->getFrustum()[QxCamera2::eNear];
    struct Case
    {
        const char* what;
        std::vector<QxVec3f> positions;
        double pitch, heading;
    };
    // From straight above, both floors lie on one line of sight, so their spread gives no
    // distance. The camera then goes as close as the near plane allows: the upper floor at
    // altitude 10 is nearest, which puts the eye at 10 plus the near distance.
    const Case cases[] = {
        {"two floors of one place seen from straight above", {QxVec3f(10, 50, 0), QxVec3f(10, 50, 10)}, -90, 30},
        {"a far position inside the view from the nearest one", {QxVec3f(-10, 50, 0), QxVec3f(10, 60, 5)}, 0, 30},
    };
    for (const Case& c : cases) {
        std::vector<QxPosition> positions;
        for (const QxVec3f& p : c.positions)
            positions.push_back(f.at(p));
        QxIViewPoint framed;
        ASSERT_TRUE(f.camera().computeViewpoint(positions, 40, 40, 0, 0, c.pitch, c.heading, framed)) << c.what;
        f.camera().setViewpoint(framed);
        float nearest = 1e9f;
        for (const QxPosition& p : positions) {
            // Measured along the line of sight and not as a straight distance to the eye, because
            // the near plane is flat.
            nearest = std::min(nearest, (vec(p) - f.eye()).dot(f.direction()));
            double x, y;
            f.camera().worldToScreen(p, &x, &y, nullptr);
            EXPECT_GE(x, 0.0) << c.what;
            EXPECT_LE(x, 1.0) << c.what;
            // The margins of 40 pixels at top and bottom still apply; left and right have none, so
            // x may use the full width.
            EXPECT_GE(y, 40 / f.height() - 1e-3) << c.what;
            EXPECT_LE(y, 1 - 40 / f.height() + 1e-3) << c.what;
        }
        EXPECT_NEAR(nearest, nearPlane, 1e-3f) << c.what << ": the nearest position on the near plane";
    }
}

TEST(CameraInterface, FieldOfViewIsClampedToOneTo179Degrees)
{
    CameraFixture f;
    struct Case
    {
        double requested;
        double applied;
    };
    // Requests below 1, negative ones included, become 1 and those above 179 become 179. The
    // limits themselves pass unchanged.
    const Case cases[] = {{0.5, 1}, {-5, 1}, {1, 1}, {60, 60}, {179, 179}, {200, 179}};
    for (const Case& c : cases) {
        // Sets the expected angle on the viewer directly and reads back both directions, which
        // saves the test from deriving one from the other.
        f.viewer().setFieldOfView(c.applied);
        const double expectedX = f.camera().getFieldOfViewX(), expectedY = f.camera().getFieldOfViewY();
        // Moves away from the expected value, so that the call under test has to change something
        // to pass.
        f.viewer().setFieldOfView(30);
        // Counted after the direct changes above, so that the difference belongs to the interface
        // call alone.
        const int activations = f.mManipulator->mActivations;
        f.camera().setFieldOfView(c.requested);
        EXPECT_DOUBLE_EQ(f.camera().getFieldOfViewX(), expectedX) << c.requested;
        EXPECT_DOUBLE_EQ(f.camera().getFieldOfViewY(), expectedY) << c.requested;
        EXPECT_EQ(f.mManipulator->mActivations, activations + 1) << c.requested << ": the manipulator takes over";
    }
}

TEST(CameraInterface, ChangesHandTheCameraBackToTheManipulatorAndRefreshTheViewpoint)
{
    CameraFixture f;
    struct Case
    {
        const char* what;
        std::function<void(QxICamera&)> change;
        int activations;
    };
    // Setting a whole viewpoint counts three activations because heading, pitch and position each
    // hand the camera over once.
    const Case cases[] = {
        {"position", [&](QxICamera& c) { c.setPosition(f.at(QxVec3f(5, 6, 7))); }, 1},
        {"heading", [](QxICamera& c) { c.setHeading(120); }, 1},
        {"pitch", [](QxICamera& c) { c.setPitch(-30); }, 1},
        {"viewpoint: heading, pitch and position",
         [&](QxICamera& c) { c.setViewpoint(f.viewpoint(QxVec3f(1, 1, 50), 10, -60)); }, 3},
    };
    for (const Case& c : cases) {
        const int before = f.mManipulator->mActivations;
        c.change(f.camera());
        EXPECT_EQ(f.mManipulator->mActivations, before + c.activations) << c.what;
        EXPECT_TRUE(f.viewer().isRedrawRequested()) << c.what;
        // Asked for right after the change, the viewpoint must already match the camera's real
        // place.
        const QxIViewPoint& v = f.camera().getViewpoint();
        EXPECT_LT((vec(v.mPosition) - f.eye()).length(), 1e-4f) << c.what;
        EXPECT_NEAR(v.mHeading, f.camera().getHeading(), 1e-9) << c.what;
    }
    // Moved by someone else, the camera is read again; untouched, the cache stays.
    const QxIViewPoint cached = f.camera().getViewpoint();
    // Equal addresses show that both calls return the same cached object.
    EXPECT_EQ(&f.camera().getViewpoint(), &f.camera().getViewpoint());
    // Goes past the interface, which therefore has to notice the move by itself at the next
    // getViewpoint. Before, x was 1 from the last row of the table.
    f.viewer().getCamera()->setPosition(QxVec3f(100, 200, 300));
    EXPECT_NE(vec(f.camera().getViewpoint().mPosition).x(), vec(cached.mPosition).x());
    EXPECT_FLOAT_EQ(vec(f.camera().getViewpoint().mPosition).y(), 200.0f);
}

TEST(CameraInterface, ScreenToWorldFindsTheNearestSurfaceOfAnyPickTag)
{
    CameraFixture f;
    // Loading the dataset brings its pick tags into force; the rows below depend on them.
    ASSERT_EQ(f.viewer().loadDataset(0), 0);
    QxSpatialTagMap& tags = *f.viewer().getTagMap();
    QxRenderBinRegistry& bins = *f.viewer().getRenderBins();
    // A bin is added only where the engine has none of that name. The rows draw into both bins, so
    // both must exist.
    if (!bins.getBin("scene"))
        bins.addBin("scene", QxUnsortedRenderBin::create());
    if (!bins.getBin("transparent"))
        bins.addBin("transparent", QxUnsortedRenderBin::create());
    struct Drawn
    {
        const char* bin;
        const char* tag;
        float z;
    };
    struct Case
    {
        const char* what;
        std::vector<Drawn> drawn;
        bool expected;
        float expectedZ;
    };
    // The camera looks straight down from altitude 10, so a larger z is nearer. In the first row 3
    // wins over 0 across two bins. In the second, 4 would be nearer but its tag is not among the
    // dataset's pick tags, so the answer is 1. The last row's tag "c" is not among them either.
    const Case cases[] = {
        {"the nearer of two pick tags", {{"scene", "a", 0}, {"transparent", "b", 3}}, true, 3},
        {"pickable alone is not a pick tag here", {{"scene", "pickable", 4}, {"scene", "a", 1}}, true, 1},
        {"nothing pickable under the point", {{"scene", "c", 2}}, false, 0},
    };
    f.camera().setViewpoint(f.viewpoint(QxVec3f(0, 0, 10), 0, -90));
    for (const Case& c : cases) {
        // Removes the triangles of the previous row, which could otherwise be hit first.
        bins.resetBins();
        for (const Drawn& d : c.drawn) {
            QxRefPtr<QxVisual> visual = triangleAt(d.tag, d.z);
            // The tag must be set on the visual before it goes into the bin, since picking selects
            // by tag. Names not seen before are created on the way.
            visual->setTag(tags.getOrCreateTag(d.tag), true);
            bins.getBin(d.bin)->add(visual.get(), nullptr);
        }
        // A miss must leave these values alone, so -1 is what the checks below expect then.
        QxPosition result(-1, -1, -1);
        EXPECT_EQ(f.camera().screenToWorld(0.5, 0.5, result), c.expected) << c.what;
        EXPECT_NEAR(result.mZOrAltitude, c.expected ? c.expectedZ : -1, 1e-4) << c.what;
        if (c.expected)
            EXPECT_NEAR(result.mXOrLongitude, 0, 1e-4) << c.what;
        else
            EXPECT_EQ(result.mXOrLongitude, -1) << c.what << ": left untouched";
    }
}
