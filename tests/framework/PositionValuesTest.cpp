/*
 * Checks the plain value types for positions, coordinates, scenes and camera contexts with no
 * engine behind them: what counts as equal, what a copy keeps and how each one prints. Position,
 * coordinate and camera equality run through tables of cases asked from both sides, so a
 * comparison that depends on which operand comes first fails. The types nest: a position compares
 * and prints its scene, a camera context its target, so a change to an inner type shows in the
 * tests of the outer one too.
 */
#include "camera/ZQRCameraContext.h"
#include "camera/ZQRSceneContext.h"
#include "framework/ZQRLatLng.h"
#include "framework/ZQRPosition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace {

// A null pointer becomes an absent identifier, while "" stays a present but empty one. The scene
// tests rely on that difference, and building a std::string straight from null would be undefined.
std::shared_ptr<const ZQRSceneContext> floorOf(const char* building, const char* floor)
{
    return ZQRSceneContext::initWithBuildingID(building ? std::optional<std::string>(building) : std::nullopt,
                                               floor ? std::optional<std::string>(floor) : std::nullopt);
}

} // namespace

TEST(PositionValues, PositionsAreEqualWithinAMillionthOfADegreeOnTheSameScene)
{
    const auto outside = ZQRSceneContext::initOutside();
    const auto b1f2 = floorOf("B1", "F2");
    struct Case
    {
        const char* what;
        ZQRPosition a;
        ZQRPosition b;
        bool equal;
    };
    // Latitude 48.0000009 lies 0.0000009 away and passes, 48.0000021 lies 0.0000021 away and
    // fails. Altitude gets no tolerance at all: even the next double after 5.0 differs. NaN equals
    // nothing, itself included, so two positions that both lack an altitude or a latitude are
    // unequal.
    const Case cases[] = {
        {"latitude within the tolerance", {48.0, 2.0, 0.0, outside}, {48.0000009, 2.0, 0.0, outside}, true},
        {"longitude at the tolerance", {48.0, 2.0, 0.0}, {48.0, 2.0 - 0.000001, 0.0}, true},
        {"latitude beyond it", {48.0, 2.0, 0.0}, {48.0000021, 2.0, 0.0}, false},
        {"altitudes compared exactly", {48.0, 2.0, 0.0}, {48.0, 2.0, 0.1}, false},
        {"altitudes a hair apart", {48.0, 2.0, 5.0}, {48.0, 2.0, std::nextafter(5.0, 6.0)}, false},
        {"outside and a floor", {48.0, 2.0, 0.0, outside}, {48.0, 2.0, 0.0, b1f2}, false},
        {"the same floor in two objects", {48.0, 2.0, 0.0, b1f2}, {48.0, 2.0, 0.0, floorOf("B1", "F2")}, true},
        {"another floor of the building", {48.0, 2.0, 0.0, b1f2}, {48.0, 2.0, 0.0, floorOf("B1", "F3")}, false},
        {"a building without floor is outside, but not the outside",
         {48.0, 2.0, 0.0, floorOf("B1", nullptr)},
         {48.0, 2.0, 0.0, outside},
         false},
        {"no altitude", {48.0, 2.0, NAN}, {48.0, 2.0, NAN}, false},
        {"no latitude", {NAN, 2.0, 0.0}, {NAN, 2.0, 0.0}, false},
        {"no scene given stands for outside", {48.0, 2.0, 0.0, nullptr}, {48.0, 2.0, 0.0}, true},
    };
    for (const Case& c : cases) {
        // The overload taking a reference and the one taking a pointer must agree, here with the
        // operands swapped as well.
        EXPECT_EQ(c.a.isEqualToPosition(c.b), c.equal) << c.what;
        EXPECT_EQ(c.b.isEqual(&c.a), c.equal) << c.what;
    }

    const ZQRPosition lost(48.0, 2.0, NAN);
    // Comparing values would answer false because of the NaN altitude, so isEqual has to recognise
    // its own address first.
    EXPECT_TRUE(lost.isEqual(&lost)) << "the same object, even without altitude";
    EXPECT_FALSE(lost.isEqual(nullptr));
}

TEST(PositionValues, CopiesShareTheSceneAndOnlyTheAltitudeChanges)
{
    ZQRPosition original(48.5, 2.25, 10.0, floorOf("B1", "F0"));
    ZQRPosition copy = original;
    EXPECT_TRUE(copy.isEqualToPosition(original));
    // Both positions point to one scene object, so copying a position makes no second scene.
    EXPECT_EQ(copy.getScene().get(), original.getScene().get());
    // The altitude belongs to each position: the copy goes to 12.0, the original keeps 10.0, and
    // the two stop being equal.
    copy.setAltitude(12.0);
    EXPECT_EQ(original.getAltitude(), 10.0);
    EXPECT_FALSE(copy.isEqualToPosition(original));
    EXPECT_EQ(ZQRPosition(1.0, 2.0, 3.0).getScene()->isOutside(), true);
}

TEST(PositionValues, LatLngValuesAreEqualWithinATenThousandthOfADegree)
{
    struct Case
    {
        ZQRLatLng a;
        ZQRLatLng b;
        bool equal;
    };
    // The tolerance applies to each coordinate separately: 0.00009 off in both still passes, while
    // 0.0002 off in one fails. Values on either side of zero are compared by their distance, so
    // -0.00005 and 0.00004 are 0.00009 apart and equal.
    const Case cases[] = {
        {{48.0, 2.0}, {48.00009, 2.00009}, true}, {{48.0, 2.0}, {48.0002, 2.0}, false},
        {{48.0, 2.0}, {48.0, 1.9998}, false},     {{-0.00005, 179.99995}, {0.00004, 179.99999}, true},
        {{NAN, 2.0}, {NAN, 2.0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.isEqual(c.b), c.equal) << c.a.description() << " " << c.b.description();
        EXPECT_EQ(c.b.isEqual(&c.a), c.equal) << c.a.description() << " " << c.b.description();
    }
    EXPECT_FALSE(ZQRLatLng(1.0, 2.0).isEqual(nullptr));
}

TEST(PositionValues, SceneContextsAreOutsideUnlessBothBuildingAndFloorAreKnown)
{
    struct Case
    {
        const char* building;
        const char* floor;
        bool outside;
        const char* description;
        const char* copyDescription;
        bool copyHasBuilding;
    };
    // One identifier without the other counts as outside and prints that way. Two empty strings
    // are known identifiers, so that scene is inside and its copy still has a building.
    const Case cases[] = {
        {nullptr, nullptr, true, "{Outside}", "{Outside}", false},
        {"B1", nullptr, true, "{Outside}", "{Outside}", false},
        {nullptr, "F1", true, "{Outside}", "{Outside}", false},
        {"B1", "F1", false, "{Building ID:B1, Floor ID:F1}", "{Building ID:B1, Floor ID:F1}", true},
        {"", "", false, "{Building ID:, Floor ID:}", "{Building ID:, Floor ID:}", true},
    };
    for (const Case& c : cases) {
        const auto scene = floorOf(c.building, c.floor);
        EXPECT_EQ(scene->isOutside(), c.outside) << c.description;
        EXPECT_EQ(scene->description(), c.description);
        const auto copy = scene->copy();
        // The copy has to be a new object, even when it would hold the same identifiers.
        EXPECT_NE(copy.get(), scene.get());
        EXPECT_EQ(copy->description(), c.copyDescription);
        // Copying drops a lone identifier: "B1" without a floor still holds its building, but the
        // copy has none. The next check asks the same of a lone floor such as "F1".
        EXPECT_EQ(copy->getBuildingID().has_value(), c.copyHasBuilding) << c.description;
        EXPECT_FALSE(copy->getFloorID().has_value() && c.outside) << c.description;
        EXPECT_TRUE(scene->isEqual(scene.get()));
        EXPECT_FALSE(scene->isEqual(nullptr));
    }

    // Identifiers compare exactly: absent is not empty, and case counts.
    EXPECT_TRUE(floorOf("B1", "F1")->isEqual(floorOf("B1", "F1").get()));
    EXPECT_FALSE(floorOf("B1", "F1")->isEqual(floorOf("b1", "F1").get()));
    EXPECT_FALSE(floorOf("", "")->isEqual(ZQRSceneContext::initOutside().get()));
    EXPECT_TRUE(ZQRSceneContext().isEqualToSceneContext(*ZQRSceneContext::initOutside()));
    // A building without a floor reports itself as outside, yet equality looks at the identifiers
    // and tells it from the real outside. Its copy has lost the building, so the line below finds
    // that one equal.
    EXPECT_FALSE(floorOf("B1", nullptr)->isEqual(ZQRSceneContext::initOutside().get()));
    EXPECT_TRUE(floorOf("B1", nullptr)->copy()->isEqual(ZQRSceneContext::initOutside().get()));
}

TEST(PositionValues, DescriptionsGiveSixDecimals)
{
    EXPECT_EQ(ZQRPosition(1.5, 2.5, 3.0).description(), "Lat:1.500000 Lon:2.500000 Alt:3.000000 Scene:{Outside}");
    EXPECT_EQ(ZQRPosition(-1.25, 0.0, -2.0, floorOf("Hall", "0")).description(),
              "Lat:-1.250000 Lon:0.000000 Alt:-2.000000 Scene:{Building ID:Hall, Floor ID:0}");
    EXPECT_EQ(ZQRLatLng(1.5, 2.5).description(), "{lat=1.500000, lng=2.500000}");
    // All the numbers differ, so two constructor arguments swapped, such as altitude and radius,
    // would show in the text.
    EXPECT_EQ(ZQRCameraContext(ZQRLatLng(48.0, 2.0), 120.0, 150.5, -55.0, 90.0).description(),
              "{target={lat=48.000000, lng=2.000000}, alt=120.000000, radius=150.500000, pitch=-55.000000, "
              "bearing=90.000000}");
    // No number is cut short, however long.
    const std::string huge = ZQRPosition(1e300, 0.0, 0.0).description();
    // In fixed notation 1e300 has 301 digits before the point. Only the beginning and the end are
    // checked; finding the decimals and the fields after them proves that no fixed-size buffer cut
    // the text.
    EXPECT_EQ(huge.substr(0, 5), "Lat:1");
    EXPECT_NE(huge.find(".000000 Lon:0.000000 Alt:0.000000 Scene:{Outside}"), std::string::npos);
}

TEST(PositionValues, CameraContextsAreEqualWithinTheirPrecisions)
{
    const ZQRCameraContext base(ZQRLatLng(48.0, 2.0), 120.0, 150.0, -55.0, 90.0);
    struct Case
    {
        const char* what;
        ZQRCameraContext other;
        bool equal;
    };
    // Each row changes one field of the base, so a failure points to that field. The target
    // follows the coarser ZQRLatLng tolerance: 0.00009 of a degree passes and 0.0002 does not.
    const Case cases[] = {
        {"the same values", {ZQRLatLng(48.0, 2.0), 120.0, 150.0, -55.0, 90.0}, true},
        {"target within its tolerance", {ZQRLatLng(48.00009, 2.0), 120.0, 150.0, -55.0, 90.0}, true},
        {"target beyond it", {ZQRLatLng(48.0002, 2.0), 120.0, 150.0, -55.0, 90.0}, false},
        {"altitude within 0.0001", {ZQRLatLng(48.0, 2.0), 120.00009, 150.0, -55.0, 90.0}, true},
        {"altitude beyond", {ZQRLatLng(48.0, 2.0), 120.0002, 150.0, -55.0, 90.0}, false},
        {"radius beyond", {ZQRLatLng(48.0, 2.0), 120.0, 150.001, -55.0, 90.0}, false},
        {"pitch beyond", {ZQRLatLng(48.0, 2.0), 120.0, 150.0, -55.001, 90.0}, false},
        {"bearing beyond", {ZQRLatLng(48.0, 2.0), 120.0, 150.0, -55.0, 90.001}, false},
        {"bearing missing", {ZQRLatLng(48.0, 2.0), 120.0, 150.0, -55.0, NAN}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base.isEqual(&c.other), c.equal) << c.what;
        EXPECT_EQ(c.other.isEqual(&base), c.equal) << c.what;
    }
    EXPECT_TRUE(base.isEqual(&base));
    EXPECT_FALSE(base.isEqual(nullptr));
}
