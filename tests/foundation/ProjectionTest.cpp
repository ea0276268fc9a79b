/*
 * Checks map projections against fixed numbers: latitude, longitude and altitude go through toXYZ,
 * and the results are compared with a table of reference coordinates or fed back through
 * toLatLongHeight. A projection has to be created, by system name or by definition string, before
 * either conversion can succeed. In both conversions the first flag applies the offsets and the
 * second selects degrees over radians. The forward test and the round trip share the table, so a
 * row added there is exercised by both.
 */
#include "foundation/QxIProjectionXform.h"
#include "foundation/QxPosition.h"
#include "foundation/QxRefPtr.h"
#include "positions/QxProjectionXform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {

// Expected eastings and northings were computed once with PROJ's cs2cs from
// "+proj=longlat +ellps=WGS84 +datum=WGS84 +no_defs" to the system's definition, printed with %.6f.
struct ReferenceCase
{
    const char* name;
    // The utm rows use 31 and 56; the other systems are listed with 0.
    int zone;
    bool north;
    // Longitude comes before latitude here, while toXYZ takes latitude first. Both are doubles, so
    // a swapped pair still compiles.
    double longitude;
    double latitude;
    double altitude;
    double x;
    double y;
};

// Some rows can be checked by eye. Longitude 3.0 is the central meridian of zone 31, so x is
// exactly the false easting of 500000. The southern utm row counts y from a false northing of
// 10000000. The lambert3cartosud row is the lambert3sud one with 3000000 added to y.
const ReferenceCase sReferenceCases[] = {
    {"utm", 31, true, 2.3522, 48.8566, 0.0, 452482.532703, 5411717.176869},
    {"utm", 31, true, 3.0, 0.5, 0.0, 500000.000000, 55265.037143},
    {"utm", 56, false, 151.2093, -33.8688, 0.0, 334368.633648, 6250948.345385},
    {"spherical_mercator", 0, true, 2.3522, 48.8566, 0.0, 261845.706244, 6250564.349543},
    {"spherical_mercator", 0, true, 151.2093, -33.8688, 0.0, 16832542.279207, -4011198.647308},
    {"spherical_mercator", 0, true, -179.9, 85.0, 0.0, -20026376.393710, 19971868.880409},
    {"lambert2centre", 0, true, 2.3522, 48.8566, 0.0, 601152.299297, 428695.896968},
    {"lambert2centre", 0, true, -1.5536, 47.2184, 0.0, 305486.752907, 253807.092035},
    {"lambert3sud", 0, true, 5.3698, 43.2965, 0.0, 846079.393508, 115265.992547},
    {"lambert3cartosud", 0, true, 5.3698, 43.2965, 0.0, 846079.393508, 3115265.992547},
    {"swiss_grid", 0, true, 7.4474, 46.9480, 0.0, 600667.475259, 199657.316392},
    {"swiss_grid", 0, true, 8.5417, 47.3769, 0.0, 683303.893739, 247925.627898},
    // The datum shift takes the altitude into account; the altitude itself comes back unchanged.
    {"swiss_grid", 0, true, 7.4474, 46.9480, 500.0, 600667.469588, 199657.304853},
    {"qatar_1974", 0, true, 51.5310, 25.2854, 0.0, 231734.929438, 392498.178684},
};

// Names repeat in the table, so the label of a failed check adds the zone and the coordinates.
std::string describe(const ReferenceCase& c)
{
    return std::string(c.name) + " " + std::to_string(c.zone) + " at " + std::to_string(c.longitude) + ", " +
           std::to_string(c.latitude);
}

} // namespace

TEST(Projection, BuiltInSystemsMatchTheReferenceTool)
{
    for (const ReferenceCase& c : sReferenceCases) {
        // A fresh object for each row keeps the offsets set below out of the next one.
        QxRefPtr<QxProjectionXform> xform = new QxProjectionXform;
        ASSERT_TRUE(xform->createProjection(c.name, c.zone, c.north, 0.0, 0.0)) << describe(c);
        double x = 0.0, y = 0.0, z = 0.0;
        ASSERT_TRUE(xform->toXYZ(&x, &y, &z, false, true, c.latitude, c.longitude, c.altitude)) << describe(c);
        // The tolerance is tight enough to notice the altitude: the two swiss_grid rows at 7.4474
        // differ by about 0.0057 in x and 0.0115 in y, so a datum shift that ignored it would
        // fail.
        EXPECT_NEAR(x, c.x, 1e-3) << describe(c);
        EXPECT_NEAR(y, c.y, 1e-3) << describe(c);
        EXPECT_EQ(z, c.altitude) << describe(c);

        // Scene coordinates are the projected ones minus the offsets.
        xform->setOffsets(1000.0, -2000.0);
        ASSERT_TRUE(xform->toXYZ(&x, &y, &z, true, true, c.latitude, c.longitude, c.altitude));
        // A negative offset raises the result: y - (-2000) = y + 2000.
        EXPECT_NEAR(x, c.x - 1000.0, 1e-3) << describe(c);
        EXPECT_NEAR(y, c.y + 2000.0, 1e-3) << describe(c);
    }
}

// Both definitions hold the same two +towgs84 entries in opposite order, so the results differ by
// the shift alone, about 72.46 in x and 213.34 in y. If the last entry counted, the two rows would
// swap results and both would fail.
TEST(Projection, RepeatedParameterCountsByItsFirstOccurrence)
{
    const std::string base = "+proj=somerc +lat_0=46.95240555555555555555 +lon_0=7.43958333333333333333 "
                             "+ellps=bessel +x_0=600000 +y_0=200000 +k_0=1.0 ";
    const std::string shift = "+towgs84=674.374,15.056,405.346,0,0,0,0 ";
    const std::string none = "+towgs84=0,0,0,0,0,0,0 ";
    struct Case
    {
        std::string definition;
        // The first pair of expected values equals the swiss_grid row of the table for the same
        // point at altitude 0.
        double x;
        double y;
    };
    // cs2cs on the definition with only its first +towgs84.
    const Case cases[] = {
        {base + shift + none + "+no_defs", 600667.475259, 199657.316392},
        {base + none + shift + "+no_defs", 600595.015332, 199443.972299},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxProjectionXform> xform = new QxProjectionXform;
        ASSERT_TRUE(xform->createFromDefinition(c.definition, 0.0, 0.0)) << c.definition;
        double x = 0.0, y = 0.0, z = 0.0;
        ASSERT_TRUE(xform->toXYZ(&x, &y, &z, false, true, 46.9480, 7.4474, 0.0));
        EXPECT_NEAR(x, c.x, 1e-3) << c.definition;
        EXPECT_NEAR(y, c.y, 1e-3) << c.definition;
    }
}

// The forward result goes straight into the inverse with the offsets switched on both ways. If one
// direction left out the 250 and 125, the point would come back that far off.
TEST(Projection, ProjectedPointsComeBackToTheirLatitudeAndLongitude)
{
    for (const ReferenceCase& c : sReferenceCases) {
        QxRefPtr<QxProjectionXform> xform = new QxProjectionXform;
        ASSERT_TRUE(xform->createProjection(c.name, c.zone, c.north, 250.0, 125.0));
        double x = 0.0, y = 0.0, z = 0.0;
        ASSERT_TRUE(xform->toXYZ(&x, &y, &z, true, true, c.latitude, c.longitude, c.altitude));
        double latitude = 0.0, longitude = 0.0, altitude = 0.0;
        ASSERT_TRUE(xform->toLatLongHeight(&latitude, &longitude, &altitude, true, true, x, y, z)) << describe(c);
        // 1e-7 degrees of latitude is roughly a centimetre on the ground.
        EXPECT_NEAR(latitude, c.latitude, 1e-7) << describe(c);
        EXPECT_NEAR(longitude, c.longitude, 1e-7) << describe(c);
        EXPECT_EQ(altitude, c.altitude) << describe(c);

        // The same in radians.
        const double toRadians = std::numbers::pi / 180.0;
        ASSERT_TRUE(
            xform->toXYZ(&x, &y, &z, true, false, c.latitude * toRadians, c.longitude * toRadians, c.altitude));
        ASSERT_TRUE(xform->toLatLongHeight(&latitude, &longitude, &altitude, true, false, x, y, z));
        // Converted back to degrees first, so the 1e-7 limit means the same distance as in the
        // pass above.
        EXPECT_NEAR(latitude / toRadians, c.latitude, 1e-7) << describe(c);
        EXPECT_NEAR(longitude / toRadians, c.longitude, 1e-7) << describe(c);
    }
}

// A failed conversion has to overwrite all three outputs: they start at 0.0, so a NaN found in
// them was written by the call.
TEST(Projection, FailuresGiveNaNAndFalse)
{
    const double nan = std::nan("");
    struct Case
    {
        const char* what;
        const char* name;
        int zone;
        // The rows with false use ordinary coordinates, so their conversions fail for want of a
        // projection and not because of the input.
        bool created;
        double latitude;
        double longitude;
        // Input for the inverse, not an expected result. NaN in both means the row has no inverse
        // check, while a single NaN is itself the bad input, as in x = nan, y = 500000.
        double x;
        double y;
    };
    const Case cases[] = {
        {"unknown name", "mercator", 0, false, 48.0, 2.0, 0.0, 0.0},
        {"names are case-sensitive", "UTM", 31, false, 48.0, 2.0, 0.0, 0.0},
        {"empty name", "", 0, false, 48.0, 2.0, 0.0, 0.0},
        {"utm zone out of range", "utm", 61, false, 48.0, 2.0, 0.0, 0.0},
        {"latitude beyond the pole", "utm", 31, true, 95.0, 2.0, nan, 500000.0},
        {"NaN coordinates", "utm", 31, true, nan, 2.0, nan, 5e6},
        {"infinite coordinates", "utm", 31, true, 48.0, INFINITY, 5e5, INFINITY},
        {"Mercator pole", "spherical_mercator", 0, true, 90.0, 2.0, nan, nan},
        {"Mercator south pole", "spherical_mercator", 0, true, -90.0, 2.0, nan, nan},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxProjectionXform> xform = new QxProjectionXform;
        EXPECT_EQ(xform->createProjection(c.name, c.zone, true, 0.0, 0.0), c.created) << c.what;
        EXPECT_EQ(xform->isValid(), c.created) << c.what;
        double x = 0.0, y = 0.0, z = 0.0;
        EXPECT_FALSE(xform->toXYZ(&x, &y, &z, true, true, c.latitude, c.longitude, 0.0)) << c.what;
        EXPECT_TRUE(std::isnan(x) && std::isnan(y) && std::isnan(z)) << c.what;
        // Leaves out the two Mercator pole rows, which have NaN in both.
        if (!std::isnan(c.x) || !std::isnan(c.y)) {
            double latitude = 0.0, longitude = 0.0, altitude = 0.0;
            EXPECT_FALSE(xform->toLatLongHeight(&latitude, &longitude, &altitude, true, true, c.x, c.y, 0.0))
                << c.what;
            EXPECT_TRUE(std::isnan(latitude) && std::isnan(longitude) && std::isnan(altitude)) << c.what;
        }
    }

    // A failed creation drops the projection that was there.
    QxRefPtr<QxProjectionXform> xform = new QxProjectionXform;
    ASSERT_TRUE(xform->createProjection("utm", 31, true, 0.0, 0.0));
    EXPECT_FALSE(xform->createProjection("nowhere", 0, true, 0.0, 0.0));
    double x = 0.0, y = 0.0, z = 0.0;
    EXPECT_FALSE(xform->toXYZ(&x, &y, &z, true, true, 48.0, 2.0, 0.0));
    // The xform is already without a projection here, so this shows that a bad definition is
    // refused and leaves it that way.
    EXPECT_FALSE(xform->createFromDefinition("+proj=nonsense", 0.0, 0.0));
    EXPECT_FALSE(xform->isValid());
}

// The names are looked up on an xform that has no projection, so the answer depends on the name
// and not on what was created before.
TEST(Projection, KnowsUtmAndTheBuiltInNamesOnly)
{
    QxRefPtr<QxProjectionXform> xform = new QxProjectionXform;
    EXPECT_FALSE(xform->isValid());
    for (const char* name : {"utm", "lambert2centre", "lambert3cartosud", "lambert3sud", "spherical_mercator",
                             "swiss_grid", "qatar_1974"})
        EXPECT_TRUE(xform->isKnownSystem(name)) << name;
    for (const char* name : {"UTM", "", "coordinatesystem", "wgs84"})
        EXPECT_FALSE(xform->isKnownSystem(name)) << name;
}

TEST(Projection, SceneCoordinatesFallBackToTheGeographicOnesWithoutProjection)
{
    // The position is built longitude first, yet the fallback writes latitude to out[0] and
    // longitude to out[1].
    const QxEngine::QxPosition p(2.3522, 48.8566, 35.0);
    QxVector<3, float> out;
    // False says that no projection was applied; out is filled all the same.
    EXPECT_FALSE(QxEngine::try2convertLatLongHeightToXYZ(nullptr, p, out));
    EXPECT_EQ(out[0], 48.8566f);
    EXPECT_EQ(out[1], 2.3522f);
    EXPECT_EQ(out[2], 35.0f);

    QxRefPtr<QxProjectionXform> xform = new QxProjectionXform;
    // Offsets close to the point keep the results small enough for float: near 5411717
    // neighbouring floats are 0.5 apart, near 717 about 0.00006. The expected values are the first
    // table row minus the offsets, such as 452482.532703 - 452000 = 482.532703.
    ASSERT_TRUE(xform->createProjection("utm", 31, true, 452000.0, 5411000.0));
    EXPECT_TRUE(QxEngine::try2convertLatLongHeightToXYZ(xform.get(), p, out));
    EXPECT_NEAR(out[0], 482.532703f, 1e-3f);
    EXPECT_NEAR(out[1], 717.176869f, 1e-3f);
    EXPECT_EQ(out[2], 35.0f);
}
