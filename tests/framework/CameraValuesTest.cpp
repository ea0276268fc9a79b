/*
 * These tests build camera headings, pitches and distance ranges through their static factories
 * and check which numbers are stored, which values count as equal and what a copy is. The
 * factories return base pointers, so a test that reads a number first casts to the concrete kind.
 * Later tests put such values into a camera update through a builder block, then check scene
 * updates and the conversion between a viewpoint and the engine's own struct. The tests share no
 * state and can run in any order.
 */
#include "camera/ZQRCameraDistanceRange.h"
#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraPitch.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "camera/ZQRSceneUpdate.h"
#include "scene/QxIViewPoint.h"
#include "sdk/camera/ZQRCameraDistanceAltitudeRange.h"
#include "sdk/camera/ZQRCameraDistanceRadiusRange.h"
#include "sdk/camera/ZQRCameraHeadingValue.h"
#include "sdk/camera/ZQRCameraPitchValue.h"
#include "sdk/camera/ZQRCameraViewpoint.h"
#include "sdk/camera/ZQRSceneUpdateVenue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using Heading = std::shared_ptr<const ZQRCameraHeading>;
using Pitch = std::shared_ptr<const ZQRCameraPitch>;
using Range = std::shared_ptr<const ZQRCameraDistanceRange>;

} // namespace

// A pitch is kept within -89 to -1 degrees: 10 becomes -1, -120 becomes -89, and -45.25 lies
// inside and stays. The infinities go to the nearer end like other large numbers. NaN compares
// false with everything, so a plain clamp cannot place it; it takes the fixed value -55 instead.
TEST(CameraValues, PitchValuesAreClampedBelowLevelAndNaNTakesTheExplorePitch)
{
    const struct
    {
        double given;
        double kept;
    } cases[] = {{10.0, -1.0},   {0.0, -1.0},      {-1.0, -1.0}, {-0.5, -1.0},     {-120.0, -89.0},
                 {-89.0, -89.0}, {-45.25, -45.25}, {NAN, -55.0}, {INFINITY, -1.0}, {-INFINITY, -89.0}};
    for (const auto& c : cases) {
        // The cast gives null if the factory made another kind of pitch, and the assertion below
        // then ends the test before the pointer is used.
        const auto pitch =
            std::dynamic_pointer_cast<const ZQRCameraPitchValue>(ZQRCameraPitch::cameraPitchWithPitch(c.given));
        ASSERT_TRUE(pitch);
        EXPECT_EQ(pitch->getPitch(), c.kept) << c.given;
    }
    // A heading has no such middle value to fall back on: NaN becomes 0.
    const auto heading =
        std::dynamic_pointer_cast<const ZQRCameraHeadingValue>(ZQRCameraHeading::cameraHeadingWithHeading(NAN));
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->getHeading(), 0.0f);
}

TEST(CameraValues, DistanceRangesTakeTheirDefaultsForNaNBounds)
{
    // With both bounds NaN, a radius range runs from 0 to 100.
    const auto radius = std::dynamic_pointer_cast<const ZQRCameraDistanceRadiusRange>(
        ZQRCameraDistanceRange::cameraDistanceRangeMinRadius(NAN, NAN));
    ASSERT_TRUE(radius);
    EXPECT_EQ(radius->getMinRadius(), 0.0);
    EXPECT_EQ(radius->getMaxRadius(), 100.0);
    // Each bound is defaulted on its own: the NaN minimum becomes 10, the altitude default, while
    // the given maximum of 50 stays.
    const auto altitude = std::dynamic_pointer_cast<const ZQRCameraDistanceAltitudeRange>(
        ZQRCameraDistanceRange::cameraDistanceRangeMinAltitude(NAN, 50.0));
    ASSERT_TRUE(altitude);
    EXPECT_EQ(altitude->getMinAltitude(), 10.0);
    EXPECT_EQ(altitude->getMaxAltitude(), 50.0);
    // No kind checks the order of its bounds.
    const auto reversed = std::dynamic_pointer_cast<const ZQRCameraDistanceAltitudeRange>(
        ZQRCameraDistanceRange::cameraDistanceRangeMinAltitude(300.0, 20.0));
    // 300 stays the minimum although the maximum is 20: the two are not swapped.
    EXPECT_EQ(reversed->getMinAltitude(), 300.0);
}

// The tables bracket the tolerance: differences of 0.00005 pass, while 0.001 and 0.01 do not. Two
// values of different kinds stay unequal even when their numbers agree.
TEST(CameraValues, KindsAreEqualWithinATenThousandthAndNeverAcrossKinds)
{
    // Headings are floats. Near 90 neighbouring floats lie less than 0.00001 apart, so 90.00005f
    // is still distinct from 90.0f and really exercises the tolerance. The place ID built from two
    // strings shows that the text is compared, not the address of the characters.
    const struct
    {
        const char* what;
        Heading a;
        Heading b;
        bool equal;
    } headings[] = {
        {"current", ZQRCameraHeading::cameraHeadingCurrent(), ZQRCameraHeading::cameraHeadingCurrent(), true},
        {"same place, two strings", ZQRCameraHeading::cameraHeadingForPlaceID(std::string("shop-") + "12"),
         ZQRCameraHeading::cameraHeadingForPlaceID("shop-12"), true},
        {"other place", ZQRCameraHeading::cameraHeadingForPlaceID("a"),
         ZQRCameraHeading::cameraHeadingForPlaceID("b"), false},
        {"values within", ZQRCameraHeading::cameraHeadingWithHeading(90.0f),
         ZQRCameraHeading::cameraHeadingWithHeading(90.00005f), true},
        {"values beyond", ZQRCameraHeading::cameraHeadingWithHeading(90.0f),
         ZQRCameraHeading::cameraHeadingWithHeading(90.01f), false},
        {"value 0 and current", ZQRCameraHeading::cameraHeadingWithHeading(0.0f),
         ZQRCameraHeading::cameraHeadingCurrent(), false},
        {"place and current", ZQRCameraHeading::cameraHeadingForPlaceID(""),
         ZQRCameraHeading::cameraHeadingCurrent(), false},
    };
    // Equality is asked from both sides because the object on the left does the comparing, and two
    // kinds could otherwise disagree about each other.
    for (const auto& c : headings) {
        EXPECT_EQ(c.a->isEqualToHeading(c.b.get()), c.equal) << c.what;
        EXPECT_EQ(c.b->isEqualToHeading(c.a.get()), c.equal) << c.what;
        EXPECT_TRUE(c.a->copy()->isEqualToHeading(c.a.get())) << c.what;
        // A copied heading is a new object, so its address must differ while its value stays
        // equal.
        EXPECT_NE(c.a->copy().get(), c.a.get()) << c.what;
        EXPECT_FALSE(c.a->isEqualToHeading(nullptr)) << c.what;
    }

    // In "clamped alike", 5 is first clamped to -1 and then lies 0.00005 from -1.00005, so the two
    // are equal. The default pitch is a kind of its own and does not equal an explicit -55, the
    // number a NaN pitch takes.
    const struct
    {
        const char* what;
        Pitch a;
        Pitch b;
        bool equal;
    } pitches[] = {
        {"current", ZQRCameraPitch::cameraPitchCurrent(), ZQRCameraPitch::cameraPitchCurrent(), true},
        {"default", ZQRCameraPitch::cameraPitchDefault(), ZQRCameraPitch::cameraPitchDefault(), true},
        {"current and default", ZQRCameraPitch::cameraPitchCurrent(), ZQRCameraPitch::cameraPitchDefault(), false},
        {"default and -55", ZQRCameraPitch::cameraPitchDefault(), ZQRCameraPitch::cameraPitchWithPitch(-55.0),
         false},
        {"clamped alike", ZQRCameraPitch::cameraPitchWithPitch(5.0),
         ZQRCameraPitch::cameraPitchWithPitch(-1.00005), true},
        {"beyond", ZQRCameraPitch::cameraPitchWithPitch(-30.0), ZQRCameraPitch::cameraPitchWithPitch(-30.001),
         false},
    };
    for (const auto& c : pitches) {
        EXPECT_EQ(c.a->isEqualToPitch(c.b.get()), c.equal) << c.what;
        EXPECT_EQ(c.b->isEqualToPitch(c.a.get()), c.equal) << c.what;
        // Addresses are compared here, since comparing values would also pass for a fresh copy.
        EXPECT_EQ(c.a->copy().get(), c.a.get()) << "a pitch copies as itself: " << c.what;
    }

    // The bounds 10 and 100 given as radii do not equal the same bounds given as altitudes. An
    // altitude range from two NaN bounds equals an explicit 10 to 100, because the defaults are
    // filled in before comparing.
    const struct
    {
        const char* what;
        Range a;
        Range b;
        bool equal;
    } ranges[] = {
        {"radius within", ZQRCameraDistanceRange::cameraDistanceRangeMinRadius(0.0, 100.0),
         ZQRCameraDistanceRange::cameraDistanceRangeMinRadius(0.00005, 100.0), true},
        {"radius beyond", ZQRCameraDistanceRange::cameraDistanceRangeMinRadius(0.0, 100.0),
         ZQRCameraDistanceRange::cameraDistanceRangeMinRadius(0.0, 100.001), false},
        {"radius and altitude alike", ZQRCameraDistanceRange::cameraDistanceRangeMinRadius(10.0, 100.0),
         ZQRCameraDistanceRange::cameraDistanceRangeMinAltitude(10.0, 100.0), false},
        {"current", ZQRCameraDistanceRange::cameraDistanceCurrentAltitudeRange(),
         ZQRCameraDistanceRange::cameraDistanceCurrentAltitudeRange(), true},
        {"current and default", ZQRCameraDistanceRange::cameraDistanceCurrentAltitudeRange(),
         ZQRCameraDistanceRange::cameraDistanceDefaultAltitudeRange(), false},
        {"altitude defaults", ZQRCameraDistanceRange::cameraDistanceRangeMinAltitude(NAN, NAN),
         ZQRCameraDistanceRange::cameraDistanceRangeMinAltitude(10.0, 100.0), true},
    };
    for (const auto& c : ranges) {
        EXPECT_EQ(c.a->isEqualToCameraDistanceRange(c.b.get()), c.equal) << c.what;
        EXPECT_EQ(c.b->isEqualToCameraDistanceRange(c.a.get()), c.equal) << c.what;
        EXPECT_TRUE(c.a->copy()->isEqualToCameraDistanceRange(c.a.get())) << c.what;
        EXPECT_FALSE(c.a->isEqualToCameraDistanceRange(nullptr)) << c.what;
    }
}

TEST(CameraValues, UpdatesFoldTheAltitudeBoundsAndIgnoreTargets)
{
    // A null block is allowed and leaves the builder's starting values: no targets, an unknown
    // view mode, and the current heading, pitch and altitude range.
    const auto untouched = ZQRCameraUpdate::cameraUpdateWithBuilderBlock(nullptr);
    EXPECT_TRUE(untouched->getTargets().empty());
    EXPECT_EQ(untouched->getViewMode(), ZQRViewMode::eUnknown);
    EXPECT_TRUE(untouched->getHeading()->isEqualToHeading(ZQRCameraHeading::cameraHeadingCurrent().get()));
    EXPECT_TRUE(untouched->getPitch()->isEqualToPitch(ZQRCameraPitch::cameraPitchCurrent().get()));
    EXPECT_TRUE(untouched->getDistanceRange()->isEqualToCameraDistanceRange(
        ZQRCameraDistanceRange::cameraDistanceCurrentAltitudeRange().get()));
    EXPECT_EQ(untouched->getPaddingTop() + untouched->getPaddingBottom() + untouched->getPaddingLeft() +
                  untouched->getPaddingRight(),
              0.0);

    // NaN means that a bound is not set. One set bound is enough to replace the builder's range
    // with an altitude range, whose other bound takes its default: a minimum of 20 alone gives 20
    // to 100, and a maximum of 60 alone gives 10 to 60.
    const struct
    {
        const char* what;
        double minAltitude;
        double maxAltitude;
        Range expected;
    } folds[] = {
        {"only a minimum", 20.0, NAN, ZQRCameraDistanceRange::cameraDistanceRangeMinAltitude(20.0, 100.0)},
        {"only a maximum", NAN, 60.0, ZQRCameraDistanceRange::cameraDistanceRangeMinAltitude(10.0, 60.0)},
        {"both", 15.0, 30.0, ZQRCameraDistanceRange::cameraDistanceRangeMinAltitude(15.0, 30.0)},
        {"neither keeps the builder's range", NAN, NAN,
         ZQRCameraDistanceRange::cameraDistanceRangeMinRadius(5.0, 50.0)},
    };
    for (const auto& c : folds) {
        const auto update = ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& builder) {
            // The starting range is a radius range, so a range that was replaced cannot be
            // mistaken for one that was kept.
            builder.setDistanceRange(ZQRCameraDistanceRange::cameraDistanceRangeMinRadius(5.0, 50.0));
            builder.setMinAltitude(c.minAltitude);
            builder.setMaxAltitude(c.maxAltitude);
        });
        EXPECT_TRUE(update->getDistanceRange()->isEqualToCameraDistanceRange(c.expected.get())) << c.what;
    }

    // Updates made here differ only in top padding and targets, so a comparison between two of
    // them depends on these alone.
    auto make = [](double paddingTop, std::vector<ZQRCameraTarget> targets) {
        // The block holds references to make's parameters, so it has to run before make returns.
        return ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& builder) {
            builder.setTargets(targets);
            builder.setViewMode(ZQRViewMode::eFloor);
            builder.setPaddingTop(paddingTop);
            builder.setPitch(ZQRCameraPitch::cameraPitchWithPitch(-40.0));
            builder.setHeading(ZQRCameraHeading::cameraHeadingForPlaceID("p1"));
        });
    };
    const auto a = make(10.0, {std::string("p1")});
    // One place ID against a position and a focal point: the targets differ in number and type,
    // yet the updates are equal, as the paddings are only 0.00005 apart.
    EXPECT_TRUE(
        a->isEqualToCameraUpdate(make(10.00005, {ZQRPosition(1.0, 2.0, 0.0), ZQRCameraFocalPoint()}).get()));
    // The targets match here, so the padding difference of 0.001 alone makes the updates unequal.
    EXPECT_FALSE(a->isEqualToCameraUpdate(make(10.001, {std::string("p1")}).get()));
    EXPECT_FALSE(a->isEqualToCameraUpdate(untouched.get()));
    EXPECT_FALSE(a->isEqualToCameraUpdate(nullptr));
    // Equality says nothing about targets, so they are read directly. The size is asserted first
    // because front() on an empty vector is undefined.
    ASSERT_EQ(a->getTargets().size(), 1u);
    EXPECT_EQ(std::get<std::string>(a->getTargets().front()), "p1");
}

TEST(CameraValues, SceneUpdatesAndViewpoints)
{
    // The ID given here is stored as the floor, and the building stays unset.
    const auto floor = std::dynamic_pointer_cast<const ZQRSceneUpdateVenue>(
        ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode::eFloor, "F2"));
    ASSERT_TRUE(floor);
    EXPECT_EQ(floor->getViewMode(), ZQRViewMode::eFloor);
    EXPECT_FALSE(floor->getBuildingID());
    EXPECT_EQ(floor->getFloorID(), "F2");
    // Here the second argument is stored as the building, and the floor stays unset.
    const auto building = std::dynamic_pointer_cast<const ZQRSceneUpdateVenue>(
        ZQRSceneUpdate::sceneUpdateForViewMode(ZQRViewMode::eFloor, "B1"));
    EXPECT_EQ(building->getBuildingID(), "B1");
    EXPECT_FALSE(building->getFloorID());

    // Latitude is the engine's y, longitude its x, both ways.
    QxEngine::QxIViewPoint engine;
    // The arguments are x, y and altitude, so longitude comes first.
    engine.mPosition = QxEngine::QxPosition(2.35, 48.85, 120.0);
    engine.mHeading = 30.0;
    engine.mPitch = -45.0;
    const ZQRCameraViewpoint viewpoint(engine);
    EXPECT_EQ(viewpoint.mLatitude, 48.85);
    EXPECT_EQ(viewpoint.mLongitude, 2.35);
    const QxEngine::QxIViewPoint back = viewpoint.viewPoint();
    EXPECT_EQ(back.mPosition.mXOrLongitude, 2.35);
    EXPECT_EQ(back.mPosition.mYOrLatitude, 48.85);
    EXPECT_EQ(back.mPosition.mZOrAltitude, 120.0);
    // The way back leaves the spatial reference unset.
    EXPECT_FALSE(back.mPosition.mSRS);
    // The pitch is now 0.00005 off, within the tolerance. It stays so for the last check, where
    // the heading's 0.01 is what makes the viewpoints differ.
    engine.mPitch = -45.00005;
    EXPECT_TRUE(viewpoint.isEqual(std::make_unique<ZQRCameraViewpoint>(engine).get()));
    engine.mHeading = 30.01;
    EXPECT_FALSE(viewpoint.isEqual(std::make_unique<ZQRCameraViewpoint>(engine).get()));
}
