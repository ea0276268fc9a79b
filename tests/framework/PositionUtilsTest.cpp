// The position utilities over the sample venue on the real engine (GL ES 2, headless): validity at the
// dataset's limits, conversions both ways, floor heights, picking through the camera, headings, rings and
// the focus of a level camera. The venue layout is a small fixture naming the sample's floor layers.
#include "support/EglDevice.h"
#include "support/SampleVenueView.h"
#include "support/TestFiles.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "application/QxManipulatorFactory.h"
#include "camera/ZQRSceneContext.h"
#include "foundation/QxPositionToolbox.h"
#include "framework/ZQRPosition.h"
#include "manipulators/QxManipulator.h"
#include "map/QxIDatabase.h"
#include "scene/QxICamera.h"
#include "scene/QxIViewPoint.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "view/QxEAGLView.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

using QxEngine::QxPosition;

namespace {

std::shared_ptr<ZQRVenueLayout> sampleVenueLayout()
{
    const nlohmann::json layout =
        nlohmann::json::parse(readFile(testDataPath("position/sample_venue_layout.json")), nullptr, false);
    return std::make_shared<ZQRVenueLayout>(layout, nlohmann::json::object());
}

std::shared_ptr<const ZQRSceneContext> scene(std::optional<std::string> building, std::optional<std::string> floor)
{
    return ZQRSceneContext::initWithBuildingID(std::move(building), std::move(floor));
}

bool isFinite(const QxPosition& p)
{
    return std::isfinite(p.mXOrLongitude) && std::isfinite(p.mYOrLatitude) && std::isfinite(p.mZOrAltitude);
}

// Where the sample venue is laid out from (its dataset's latitude and longitude): the middle of its building.
const QxPosition mscSampleAnchor(6.6323, 46.5191, 0.0);

// A position that no operation makes: a result left untouched still holds it.
const QxPosition mscUntouched(-1.0, -2.0, -3.0);

bool isUntouched(const QxPosition& p)
{
    return p.mSRS.get() == nullptr && p.mXOrLongitude == -1.0 && p.mYOrLatitude == -2.0 && p.mZOrAltitude == -3.0;
}

// The sample venue loaded into an engine view, and position utilities over it.
class SampleVenuePositions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_EGL_DEVICE();
        mView = std::make_unique<QxEAGLView>(platform::Rect{{0, 0}, {320, 240}});
        mView->startAnimation();
        mApplication = mView->getApplication();
        ASSERT_NE(mApplication, nullptr);
        mEngine = mApplication->getEngine();
        ASSERT_TRUE(loadSample(*mView, *mEngine));
        mToolbox = mEngine->getPositionToolbox();
        mDataset = mEngine->getDatabase()->getSelectedDataset();
        ASSERT_NE(mDataset, nullptr);
        mVenueLayout = sampleVenueLayout();
        ASSERT_EQ(mVenueLayout->getMBuildings().size(), 1u);
        mUtils = std::make_unique<ZQRPositionUtils>(mApplication, mVenueLayout);
    }

    void TearDown() override
    {
        // The utilities hold the application's objects: they go first.
        mUtils.reset();
        mView.reset();
    }

    double centreLatitude() const
    {
        return (mDataset->mMinLimit.mYOrLatitude + mDataset->mMaxLimit.mYOrLatitude) * 0.5;
    }
    double centreLongitude() const
    {
        return (mDataset->mMinLimit.mXOrLongitude + mDataset->mMaxLimit.mXOrLongitude) * 0.5;
    }
    QxPosition inScene(QxPosition p) const
    {
        mToolbox->convert(p, mToolbox->getSceneSRS());
        return p;
    }

    std::unique_ptr<QxEAGLView> mView;
    QxApplication::QxIApplication* mApplication = nullptr;
    QxEngine::QxIEngine* mEngine = nullptr;
    QxEngine::QxPositionToolbox* mToolbox = nullptr;
    const QxEngine::QxIDatabaseDatasetDescriptor* mDataset = nullptr;
    std::shared_ptr<ZQRVenueLayout> mVenueLayout;
    std::unique_ptr<ZQRPositionUtils> mUtils;
};

} // namespace

// A limit itself is inside, the next double beyond it is not; the scene must name what the venue has.
// convertZQRPosition gives the geographic position of a valid one and leaves its result alone otherwise.
TEST_F(SampleVenuePositions, ValidityIncludesTheLimitsAndNeedsAKnownScene)
{
    const double minLat = mDataset->mMinLimit.mYOrLatitude, maxLat = mDataset->mMaxLimit.mYOrLatitude;
    const double minLon = mDataset->mMinLimit.mXOrLongitude, maxLon = mDataset->mMaxLimit.mXOrLongitude;
    const double lat = centreLatitude(), lon = centreLongitude();
    const double inf = std::numeric_limits<double>::infinity();
    const auto floor1 = scene("main", "main-1");
    struct Case
    {
        const char* what;
        double latitude;
        double longitude;
        std::shared_ptr<const ZQRSceneContext> scene;
        bool valid;
    };
    const Case cases[] = {
        {"the centre", lat, lon, floor1, true},
        {"on the north limit", maxLat, lon, floor1, true},
        {"on the south limit", minLat, lon, floor1, true},
        {"on the east limit", lat, maxLon, floor1, true},
        {"on the west limit", lat, minLon, floor1, true},
        {"on the north-east corner", maxLat, maxLon, floor1, true},
        {"a hair north", std::nextafter(maxLat, inf), lon, floor1, false},
        {"a hair south", std::nextafter(minLat, -inf), lon, floor1, false},
        {"a hair east", lat, std::nextafter(maxLon, inf), floor1, false},
        {"a hair west", lat, std::nextafter(minLon, -inf), floor1, false},
        {"a building alone opens on its first floor", lat, lon, scene("main", std::nullopt), true},
        {"a floor alone finds its building", lat, lon, scene(std::nullopt, "main-2"), true},
        {"an unknown building", lat, lon, scene("annex", "annex-1"), false},
        {"an unknown floor", lat, lon, scene("main", "main-7"), false},
        {"outside, in a venue without a global layer", lat, lon, ZQRSceneContext::initOutside(), false},
    };
    for (const Case& c : cases) {
        const ZQRPosition position(c.latitude, c.longitude, 4.0, c.scene);
        EXPECT_EQ(mUtils->isPositionValid(position), c.valid) << c.what;
        QxPosition result = mscUntouched;
        EXPECT_EQ(mUtils->convertZQRPosition(position, result), c.valid) << c.what;
        if (c.valid) {
            EXPECT_EQ(result.mSRS.get(), nullptr) << c.what;
            EXPECT_EQ(result.mXOrLongitude, c.longitude) << c.what;
            EXPECT_EQ(result.mYOrLatitude, c.latitude) << c.what;
            EXPECT_EQ(result.mZOrAltitude, 4.0) << c.what;
        } else {
            EXPECT_TRUE(isUntouched(result)) << c.what;
        }
    }

    // Utilities made without the venue layout, or once it is gone, know no valid position.
    const ZQRPosition centre(lat, lon, 0.0, floor1);
    EXPECT_FALSE(ZQRPositionUtils(mApplication, nullptr).isPositionValid(centre));
    ZQRPositionUtils orphan(mApplication, sampleVenueLayout());
    EXPECT_FALSE(orphan.isPositionValid(centre));
}

// Public to engine to public, through the scene system and through a floor's own system, lands within the
// public equality tolerance, in the scene of the layer named. A position outside the limits still comes
// back, answered invalid; an unknown layer leaves a position as it was.
TEST_F(SampleVenuePositions, ConversionsRoundTripWithinTheToleranceOfPublicPositions)
{
    const double minLat = mDataset->mMinLimit.mYOrLatitude, maxLat = mDataset->mMaxLimit.mYOrLatitude;
    const double minLon = mDataset->mMinLimit.mXOrLongitude, maxLon = mDataset->mMaxLimit.mXOrLongitude;
    const std::pair<double, double> points[] = {
        {centreLatitude(), centreLongitude()},
        {maxLat, minLon},
        {minLat * 0.75 + maxLat * 0.25, minLon * 0.25 + maxLon * 0.75},
    };
    for (const auto& [lat, lon] : points) {
        for (const char* floor : {"main-0", "main-2"}) {
            const ZQRPosition position(lat, lon, 6.5, scene("main", floor));
            QxPosition engine = mscUntouched;
            ASSERT_TRUE(mUtils->convertZQRPosition(position, engine));
            for (const QxPosition& there : {inScene(engine), mUtils->getConvertToLayer(engine, floor)}) {
                ASSERT_NE(there.mSRS.get(), nullptr);
                ZQRPosition back(0.0, 0.0, 0.0);
                EXPECT_TRUE(mUtils->convertQxPosition(there, floor, back));
                EXPECT_NEAR(back.getLatitude(), lat, ZQRPosition::mscPrecision);
                EXPECT_NEAR(back.getLongitude(), lon, ZQRPosition::mscPrecision);
                EXPECT_NEAR(back.getAltitude(), 6.5, 0.01);
                EXPECT_TRUE(back.getScene()->isEqual(position.getScene().get())) << back.getScene()->description();
            }
        }
    }
    const QxPosition centre(centreLongitude(), centreLatitude(), 0.0);

    // Outside the limits: set all the same, answered invalid.
    ZQRPosition far(0.0, 0.0, 0.0);
    EXPECT_FALSE(mUtils->convertQxPosition(QxPosition(maxLon + 0.01, centreLatitude(), 1.0), "main-1", far));
    EXPECT_DOUBLE_EQ(far.getLongitude(), maxLon + 0.01);
    EXPECT_TRUE(far.getScene()->isEqual(scene("main", "main-1").get()));

    // An unknown layer: the same coordinates in the same system.
    const QxPosition scenePosition = inScene(centre);
    const QxPosition unchanged = mUtils->getConvertToLayer(scenePosition, "no-such-layer");
    EXPECT_EQ(unchanged.mSRS.get(), scenePosition.mSRS.get());
    EXPECT_EQ(unchanged.mXOrLongitude, scenePosition.mXOrLongitude);
    EXPECT_EQ(unchanged.mYOrLatitude, scenePosition.mYOrLatitude);
    EXPECT_EQ(unchanged.mZOrAltitude, scenePosition.mZOrAltitude);
}

// The middle of the floor's height band in the map database (the builder's bands: a floor from half a metre
// below its elevation up to half a metre below the next one, the top floor four metres high), whatever the
// public altitude.
TEST_F(SampleVenuePositions, AbsolutePositionStandsInTheMiddleOfTheFloor)
{
    const double lat = centreLatitude(), lon = centreLongitude();
    struct Case
    {
        std::optional<std::string> building;
        std::optional<std::string> floor;
        double altitude;
    };
    const Case cases[] = {
        {"main", "main-0", 2.0},
        {"main", "main-1", 7.0},
        {"main", "main-2", 11.5},
        {"main", std::nullopt, 2.0}, // the building's floor of level 0
    };
    for (const Case& c : cases) {
        QxPosition result = mscUntouched;
        ASSERT_TRUE(mUtils->absolutePositionForPosition(ZQRPosition(lat, lon, -123.0, scene(c.building, c.floor)),
                                                        result));
        EXPECT_EQ(result.mSRS.get(), nullptr);
        EXPECT_EQ(result.mXOrLongitude, lon);
        EXPECT_EQ(result.mYOrLatitude, lat);
        EXPECT_DOUBLE_EQ(result.mZOrAltitude, c.altitude) << c.floor.value_or("default floor");
    }

    QxPosition result = mscUntouched;
    EXPECT_FALSE(
        mUtils->absolutePositionForPosition(ZQRPosition(lat, lon, 0.0, scene("annex", "annex-1")), result));
    EXPECT_FALSE(mUtils->absolutePositionForPosition(ZQRPosition(lat, lon, 0.0), result));
    EXPECT_FALSE(mUtils->absolutePositionForPosition(
        ZQRPosition(mDataset->mMaxLimit.mYOrLatitude + 0.01, lon, 0.0, scene("main", "main-0")), result));
    // A floor whose layer the map database does not know has no heights.
    auto unknownLayer = std::make_shared<ZQRVenueLayout>(
        nlohmann::json::parse(R"({"buildings": {"main": {"floors": {"main-0": {"layer": "elsewhere"}}}}})"),
        nlohmann::json::object());
    EXPECT_FALSE(ZQRPositionUtils(mApplication, unknownLayer)
                     .absolutePositionForPosition(ZQRPosition(lat, lon, 0.0, scene("main", "main-0")), result));
    EXPECT_TRUE(isUntouched(result));
}

// The limit rectangle: clockwise from the north-west corner, closed, geographic, with its two corners left
// converted; the map limits and the "2D" manipulator's box as rectangles to test positions against.
TEST_F(SampleVenuePositions, LimitsAndCameraBoundariesAreRectanglesOnTheGround)
{
    QxPosition min = inScene(mDataset->mMinLimit), max = inScene(mDataset->mMaxLimit);
    const std::vector<QxPosition> ring = mUtils->boundingPositionsFromMinPos(min, max);
    for (const QxPosition* corner : {&min, &max}) {
        EXPECT_EQ(corner->mSRS.get(), mToolbox->getGeoReferencedSRS().get());
    }
    EXPECT_NEAR(min.mXOrLongitude, mDataset->mMinLimit.mXOrLongitude, 1e-9);
    EXPECT_NEAR(max.mYOrLatitude, mDataset->mMaxLimit.mYOrLatitude, 1e-9);
    const double expected[5][2] = {{min.mXOrLongitude, max.mYOrLatitude},
                                   {max.mXOrLongitude, max.mYOrLatitude},
                                   {max.mXOrLongitude, min.mYOrLatitude},
                                   {min.mXOrLongitude, min.mYOrLatitude},
                                   {min.mXOrLongitude, max.mYOrLatitude}};
    ASSERT_EQ(ring.size(), 5u);
    for (size_t i = 0; i < ring.size(); ++i) {
        EXPECT_EQ(ring[i].mSRS.get(), nullptr) << i;
        EXPECT_EQ(ring[i].mXOrLongitude, expected[i][0]) << i;
        EXPECT_EQ(ring[i].mYOrLatitude, expected[i][1]) << i;
        EXPECT_EQ(ring[i].mZOrAltitude, 0.0) << i;
    }

    const QxPosition centre(centreLongitude(), centreLatitude(), 0.0);
    const QxPosition east(mDataset->mMaxLimit.mXOrLongitude + 0.001, centreLatitude(), 0.0);
    EXPECT_TRUE(mUtils->isPositionWithinMapLimits(centre));
    EXPECT_TRUE(mUtils->isPositionWithinMapLimits(inScene(centre)));
    EXPECT_FALSE(mUtils->isPositionWithinMapLimits(east));

    // A box of about 20 m around the centre.
    QxManipulator* drag = mApplication->getManipulatorFactory()->getManipulator(std::string("2D"));
    ASSERT_NE(drag, nullptr);
    ASSERT_EQ(mUtils->getM2DManipulator(), drag);
    const QxPosition sceneCentre = inScene(centre);
    const QxPosition sw(sceneCentre.mXOrLongitude - 10.0, sceneCentre.mYOrLatitude - 10.0, 0.0, sceneCentre.mSRS);
    const QxPosition ne(sceneCentre.mXOrLongitude + 10.0, sceneCentre.mYOrLatitude + 10.0, 5.0, sceneCentre.mSRS);
    ASSERT_TRUE(drag->setBoundingBoxFromPositions({sw, ne}, false));
    const QxPosition beyond(sceneCentre.mXOrLongitude + 15.0, sceneCentre.mYOrLatitude, 0.0, sceneCentre.mSRS);
    EXPECT_TRUE(mUtils->isPositionWithinCameraBoundaries(centre));
    EXPECT_TRUE(mUtils->isPositionWithinCameraBoundaries(sceneCentre));
    EXPECT_FALSE(mUtils->isPositionWithinCameraBoundaries(beyond));

    // Without a selected dataset there are no map limits, and validity rests on the scene alone.
    mEngine->getDatabase()->unloadConfiguration();
    EXPECT_FALSE(mUtils->isPositionWithinMapLimits(centre));
    EXPECT_TRUE(mUtils->isPositionValid(ZQRPosition(89.0, 179.0, 0.0, scene("main", "main-1"))));
}

// A pick at the centre of a camera looking straight down on the top floor lands on the floor under it,
// which converts back to the public position aimed at, on that floor.
TEST_F(SampleVenuePositions, APickThroughTheCameraLandsOnTheFloorBelow)
{
    QxEngine::QxICamera* camera = mEngine->getLayoutManager();
    ASSERT_NE(camera, nullptr);
    // A point of the top floor's corridor, away from the middle, which the sample leaves open above the
    // lower floors, from its shops, and from the edges of the floor's triangles, which a ray may slip
    // between.
    const QxPosition origin = inScene(mscSampleAnchor);
    QxEngine::QxIViewPoint above;
    above.mPosition = QxPosition(origin.mXOrLongitude - 24.3, origin.mYOrLatitude - 13.7, 80.0, origin.mSRS);
    above.mHeading = 0.0;
    above.mPitch = -90.0;
    camera->setViewpoint(above);
    ASSERT_TRUE(drawUntilSettled(*mView, *mEngine));

    QxPosition hit = mscUntouched;
    ASSERT_TRUE(mUtils->pickGeographicPointWithX(0.5, 0.5, hit));
    EXPECT_EQ(hit.mSRS.get(), origin.mSRS.get());
    EXPECT_NEAR(hit.mXOrLongitude, above.mPosition.mXOrLongitude, 0.05);
    EXPECT_NEAR(hit.mYOrLatitude, above.mPosition.mYOrLatitude, 0.05);
    // On the top floor's surface, ten metres up.
    EXPECT_NEAR(hit.mZOrAltitude, 10.0, 0.05);

    ZQRPosition picked(0.0, 0.0, 0.0);
    ASSERT_TRUE(mUtils->convertQxPosition(hit, "main-2", picked));
    const QxPosition aimed = mUtils->geoConvertToWGS84(above.mPosition);
    EXPECT_NEAR(picked.getLatitude(), aimed.mYOrLatitude, ZQRPosition::mscPrecision);
    EXPECT_NEAR(picked.getLongitude(), aimed.mXOrLongitude, ZQRPosition::mscPrecision);
    EXPECT_NEAR(picked.getAltitude(), 10.0, 0.05);
    EXPECT_TRUE(picked.getScene()->isEqual(scene("main", "main-2").get()));

    // Nothing under a view point looking at the sky.
    above.mPitch = 30.0;
    camera->setViewpoint(above);
    ASSERT_TRUE(drawUntilSettled(*mView, *mEngine));
    hit = mscUntouched;
    EXPECT_FALSE(mUtils->pickGeographicPointWithX(0.5, 0.5, hit));
    EXPECT_TRUE(isUntouched(hit));
}

// Headings are compass bearings from 0 up to 360, due west 270 and never -90; lengths add up the open line.
TEST_F(SampleVenuePositions, HeadingsAndLengthsOnTheGround)
{
    const QxPosition centre(centreLongitude(), centreLatitude(), 0.0);
    for (double heading : {45.0, 90.0, 180.0, 270.0, 315.0}) {
        const QxPosition target = mToolbox->offsetPosition(centre, heading, 0.0, 20.0);
        EXPECT_NEAR(mUtils->computeHeadingAngleFromA(centre, target), heading, 0.01) << heading;
        EXPECT_NEAR(mUtils->computeDistanceFromA(target, centre), 20.0, 0.01) << heading;
    }
    // Due west in the scene: the geographic start and a target in the scene's own system.
    const QxPosition sceneCentre = inScene(centre);
    const QxPosition west(sceneCentre.mXOrLongitude - 30.0, sceneCentre.mYOrLatitude, 0.0, sceneCentre.mSRS);
    EXPECT_NEAR(mUtils->computeHeadingAngleFromA(centre, west), 270.0, 0.01);

    EXPECT_EQ(mUtils->getVectorLength({}), 0.0);
    EXPECT_EQ(mUtils->getVectorLength({centre}), 0.0);
    const QxPosition a = mToolbox->offsetPosition(centre, 90.0, 0.0, 1.0);
    const QxPosition b = mToolbox->offsetPosition(centre, 90.0, 0.0, 2.0);
    EXPECT_NEAR(mUtils->getVectorLength({centre, a, b}), 2.0, 1e-3);
    // Open: going back to the start adds the way back only once.
    EXPECT_NEAR(mUtils->getVectorLength({centre, b, centre}), 4.0, 1e-3);
}

// The focus of a viewpoint of the real camera: the ground point it looks at for downward pitches, and a
// finite point for a level camera, which divides by the sine of one degree.
TEST_F(SampleVenuePositions, TheFocusOfALevelCameraIsFinite)
{
    QxEngine::QxICamera* camera = mEngine->getLayoutManager();
    ASSERT_NE(camera, nullptr);
    QxEngine::QxIViewPoint viewPoint = camera->getViewpoint();
    viewPoint.mPosition.mZOrAltitude = 100.0;
    const double sin1 = std::sin(std::numbers::pi / 180.0);
    struct Case
    {
        double pitch;
        double distance;
        double focusAltitude;
    };
    const Case cases[] = {
        {-90.0, 100.0, 0.0},
        {-30.0, 200.0, 0.0},
        {-1.0, 100.0 / sin1, 0.0},
        {0.0, 100.0 / sin1, 100.0},
        {-0.0, 100.0 / sin1, 100.0},
        {-0.5, 100.0 / sin1, 100.0 - std::sin(0.5 * std::numbers::pi / 180.0) * 100.0 / sin1},
    };
    for (const Case& c : cases) {
        viewPoint.mPitch = c.pitch;
        const double distance = mUtils->focusDistance(viewPoint);
        EXPECT_NEAR(distance, c.distance, 1e-6 * c.distance) << c.pitch;
        const QxPosition focus = mUtils->focusPositionFromViewPoint(viewPoint);
        EXPECT_TRUE(isFinite(focus)) << c.pitch;
        EXPECT_NEAR(focus.mZOrAltitude, c.focusAltitude, 1e-6 * c.distance) << c.pitch;
    }
}

// Several rings in one list: the point counts as inside when any closed ring holds it (a ring with a hole
// as one bridged ring, under the even-odd rule); a ring closes only on an exact repeat of its first point.
TEST(PositionUtilsRings, AnyExactlyClosedRingHoldingThePointAnswersInside)
{
    QxEngine::QxPositionToolbox toolbox;
    ZQRPositionUtils utils(nullptr, nullptr);
    utils.setMQxPositionToolbox(&toolbox);
    auto p = [](double x, double y) { return QxPosition(x, y, 0.0); };
    const std::vector<QxPosition> far = {p(100, 100), p(110, 100), p(110, 110), p(100, 110), p(100, 100)};
    // A 10 m square with a 4 m hole in its middle, bridged from the middle of its west side.
    const std::vector<QxPosition> holed = {p(0, 0), p(10, 0), p(10, 10), p(0, 10), p(0, 5), p(3, 5), p(3, 7),
                                           p(7, 7), p(7, 3),  p(3, 3),   p(3, 5),  p(0, 5), p(0, 0)};
    std::vector<QxPosition> both = far;
    both.insert(both.end(), holed.begin(), holed.end());
    std::vector<QxPosition> almostClosed = holed;
    almostClosed.back().mXOrLongitude = std::nextafter(0.0, 1.0);
    std::vector<QxPosition> afterOpenRing = almostClosed;
    afterOpenRing.insert(afterOpenRing.end(), far.begin(), far.end());
    const std::vector<QxPosition> none;
    std::vector<QxPosition> repeatedCloser = holed;
    repeatedCloser.back().mZOrAltitude = 12.0; // altitude does not count

    struct Case
    {
        const char* what;
        const std::vector<QxPosition>& rings;
        QxPosition point;
        bool inside;
    };
    const Case cases[] = {
        {"in the second ring only", both, p(1, 1), true},
        {"in the first ring only", both, p(105, 105), true},
        {"in the hole", both, p(5, 5), false},
        {"in neither", both, p(50, 50), false},
        {"closed at another altitude", repeatedCloser, p(8, 8), true},
        {"a closing point a last decimal away", almostClosed, p(8, 8), false},
        {"after a ring never closed", afterOpenRing, p(105, 105), false},
        {"no rings", none, p(8, 8), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utils.isInside2D(c.point, c.rings), c.inside) << c.what;
}

// Without an application or a venue layout the utilities hold nothing and answer false.
TEST(PositionUtilsRings, UtilitiesWithoutEngineOrVenueAnswerFalse)
{
    ZQRPositionUtils utils(nullptr, sampleVenueLayout());
    EXPECT_EQ(utils.getMVenueLayout(), nullptr);
    EXPECT_EQ(utils.getMQxDatabase(), nullptr);
    const ZQRPosition position(46.5, 6.6, 0.0, scene("main", "main-1"));
    QxPosition result = mscUntouched;
    double x = 0.5, y = 0.5;
    EXPECT_FALSE(utils.isPositionValid(position));
    EXPECT_FALSE(utils.convertZQRPosition(position, result));
    EXPECT_FALSE(utils.absolutePositionForPosition(position, result));
    EXPECT_FALSE(utils.pickGeographicPointWithX(x, y, result));
    EXPECT_FALSE(utils.isPositionWithinMapLimits(result));
    EXPECT_TRUE(isUntouched(result));
    ZQRPosition back(1.0, 2.0, 3.0);
    EXPECT_FALSE(utils.convertQxPosition(QxPosition(6.6, 46.5, 0.0), "main-1", back));
    EXPECT_EQ(back.getLatitude(), 1.0);
}
