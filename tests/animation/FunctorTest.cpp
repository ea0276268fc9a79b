#include "animation/QxAnimationBinding.h"
#include "animation/QxEngineAnimation.h"
#include "camera/QxAnimation.h"
#include "camera/QxAxialRotationQuaternionFunctorDescriptor.h"
#include "camera/QxColorInterpolationFunctorDescriptor.h"
#include "camera/QxDiscreteQuaternionFunctorDescriptor.h"
#include "camera/QxDiscreteVectorFunctorDescriptor.h"
#include "camera/QxFloatInterpolationFunctorDescriptor.h"
#include "camera/QxFloatSplineFunctorDescriptor.h"
#include "camera/QxQuaternionInterpolationFunctorDescriptor.h"
#include "camera/QxSplineVectorFunctorDescriptor.h"
#include "functors/QxAxialRotationQuaternionFunctor.h"
#include "functors/QxDiscreteQuaternionFunctor.h"
#include "functors/QxDiscreteVectorFunctor.h"
#include "functors/QxFunctorMaker.h"
#include "functors/QxQuaternionInterpolationFunctor.h"
#include "functors/QxSinusoidalVectorOffsetFunctor.h"
#include "functors/QxSplineOrientationQuaternionFunctor.h"
#include "functors/QxSplineVectorFunctor.h"
#include "functors/QxVectorInterpolationFunctor.h"
#include "keyframes/QxFloatCubicBezierKeyframeContainer.h"
#include "keyframes/QxSpline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr float mscPi = 3.14159265f;

void expectVec3(const QxAnimationValue& value, const QxVec3f& expected, const std::string& label = "")
{
    ASSERT_EQ(value.mKind, QxAnimationValue::eVec3) << label;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(value.mWords[i], expected[i], 1e-4f) << label << " component " << i;
}

void expectQuat(const QxQuatf& value, const QxQuatf& expected, const std::string& label = "")
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(value[i], expected[i], 1e-5f) << label << " component " << i;
}

void expectQuat(const QxAnimationValue& value, const QxQuatf& expected, const std::string& label = "")
{
    ASSERT_EQ(value.mKind, QxAnimationValue::eQuat) << label;
    expectQuat(QxQuatf(value.mWords[0], value.mWords[1], value.mWords[2], value.mWords[3]), expected, label);
}

// The turn by `degrees` about a unit axis, as the functors write it: (axis * sin(a / 2), cos(a / 2)).
QxQuatf turn(const QxVec3f& axis, float degrees)
{
    const float half = degrees * mscPi / 360.0f;
    return QxQuatf(axis[0] * std::sin(half), axis[1] * std::sin(half), axis[2] * std::sin(half), std::cos(half));
}

// A handle bound to a fresh engine animation of that duration, as instantiation hands it to the makers.
QxEngine::QxRefPtr<QxEngine::QxAnimation> boundHandle(float duration)
{
    QxEngine::QxRefPtr<QxEngine::QxAnimation> handle(new QxEngine::QxAnimation());
    QxRefPtr<QxEngineAnimation> animation(new QxEngineAnimation());
    animation->setDuration(duration);
    handle->setBinding(new QxAnimationBinding(animation.get(), handle.get(), nullptr));
    return handle;
}

QxRefPtr<QxFunctor> make(const QxEngine::QxFunctorDescriptor& descriptor, float duration = 1.0f,
                         const QxFunctorMaker::MadeFunctors& made = {})
{
    return QxFunctorMaker::make(descriptor, nullptr, boundHandle(duration), made);
}

} // namespace

// The check the spline descriptor relies on before it makes a functor: points without a direction on every
// segment would leave the spline nothing to follow (and its functor reading a point that is not there). First
// in this file, so that a loosened check fails here by name rather than aborting a later test.
TEST(SplinePath, PointsWithoutADirectionOnEverySegmentAreNoPath)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        std::vector<QxVec3f> points;
        bool path;
    } cases[] = {
        {"no points", {}, false},
        {"one point", {QxVec3f(1, 2, 3)}, false},
        {"two equal points", {QxVec3f(1, 2, 3), QxVec3f(1, 2, 3)}, false},
        {"equal consecutive points", {QxVec3f(0, 0, 0), QxVec3f(5, 0, 0), QxVec3f(5, 0, 0)}, false},
        {"an unknown coordinate", {QxVec3f(0, 0, 0), QxVec3f(nan, 0, 0)}, false},
        {"two distinct points", {QxVec3f(0, 0, 0), QxVec3f(5, 0, 0)}, true},
        {"a corner", {QxVec3f(0, 0, 0), QxVec3f(5, 0, 0), QxVec3f(5, 5, 0)}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QxSpline::isPath(c.points), c.path) << c.what;
}

TEST(InterpolationFunctor, MapsTimesOntoTheSupportWithOptionalEasing)
{
    QxRefPtr<QxVectorInterpolationFunctor> linear(
        new QxVectorInterpolationFunctor(QxVec3f(0, 0, 0), QxVec3f(10, 0, 0), false));
    linear->setSupport(0.0f, 2.0f);
    QxRefPtr<QxVectorInterpolationFunctor> smooth(
        new QxVectorInterpolationFunctor(QxVec3f(0, 0, 0), QxVec3f(10, 0, 0), true));
    smooth->setSupport(0.0f, 2.0f);
    // A support shorter than a millisecond steps at its start time.
    QxRefPtr<QxVectorInterpolationFunctor> step(
        new QxVectorInterpolationFunctor(QxVec3f(0, 0, 0), QxVec3f(10, 0, 0), false));
    step->setSupport(1.0f, 1.0f);

    const struct
    {
        QxVectorInterpolationFunctor* functor;
        float time;
        float x;
    } cases[] = {{linear.get(), -1.0f, 0.0f},   {linear.get(), 1.0f, 5.0f}, {linear.get(), 3.0f, 10.0f},
                 {smooth.get(), 0.5f, 1.5625f}, {smooth.get(), 1.0f, 5.0f}, {step.get(), 0.999f, 0.0f},
                 {step.get(), 1.0f, 10.0f},     {step.get(), 2.0f, 10.0f}};
    for (const auto& c : cases)
        expectVec3(c.functor->evaluate(c.time), QxVec3f(c.x, 0, 0), "t = " + std::to_string(c.time));

    const std::list<QxAnimationValue> values = linear->getValues();
    ASSERT_EQ(values.size(), 2u);
    expectVec3(values.front(), QxVec3f(0, 0, 0));
    expectVec3(values.back(), QxVec3f(10, 0, 0));
}

TEST(InterpolationFunctor, QuaternionsTakeTheShorterArc)
{
    const QxQuatf half(0, 0, 1, 0);
    QxRefPtr<QxQuaternionInterpolationFunctor> halfTurn(
        new QxQuaternionInterpolationFunctor(QxQuatf(), half, false));
    expectQuat(halfTurn->evaluate(0.5f), turn(QxVec3f(0, 0, 1), 90.0f));

    // q and -q are one orientation: nothing turns.
    const QxQuatf q = turn(QxVec3f(1, 0, 0), 60.0f);
    QxRefPtr<QxQuaternionInterpolationFunctor> same(
        new QxQuaternionInterpolationFunctor(q, QxQuatf(-q.x(), -q.y(), -q.z(), -q.w()), false));
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
        expectQuat(same->evaluate(t), q, "t = " + std::to_string(t));
}

TEST(SplineVectorFunctor, RoundsCornersAndMovesAlongThePolylineLength)
{
    const std::vector<QxVec3f> corner = {QxVec3f(0, 0, 0), QxVec3f(10, 0, 0), QxVec3f(10, 10, 0)};
    const struct
    {
        float radius;
        std::vector<QxVec3f> knots;
        std::vector<float> lengths;
    } cases[] = {
        {std::numeric_limits<float>::infinity(),
         {QxVec3f(0, 0, 0), QxVec3f(5, 0, 0), QxVec3f(10, 5, 0), QxVec3f(10, 10, 0)},
         {0, 5, 15, 20}},
        {1.0f, {QxVec3f(0, 0, 0), QxVec3f(9, 0, 0), QxVec3f(10, 1, 0), QxVec3f(10, 10, 0)}, {0, 9, 11, 20}},
    };
    for (const auto& c : cases) {
        QxRefPtr<QxSplineVectorFunctor> functor(new QxSplineVectorFunctor(corner, c.radius, 0.0f));
        const std::vector<QxSplineKnot>& knots = functor->getSpline().getKnots();
        ASSERT_EQ(knots.size(), c.knots.size());
        for (std::size_t k = 0; k < knots.size(); ++k) {
            const std::string label = "radius " + std::to_string(c.radius) + " knot " + std::to_string(k);
            expectVec3(QxAnimationValue::fromVec3(knots[k].mPosition), c.knots[k], label);
            EXPECT_FLOAT_EQ(knots[k].mLength, c.lengths[k]) << label;
        }
        EXPECT_FLOAT_EQ(functor->getTotalLength(), 20.0f);
        EXPECT_EQ(functor->getValues().size(), c.knots.size());
    }

    // Half-way along the length lies on the rounded corner.
    QxRefPtr<QxSplineVectorFunctor> rounded(
        new QxSplineVectorFunctor(corner, std::numeric_limits<float>::infinity(), 0.0f));
    expectVec3(rounded->evaluate(0.5f), QxVec3f(8.75f, 1.25f, 0));
    expectVec3(rounded->evaluate(-1.0f), QxVec3f(0, 0, 0));
    expectVec3(rounded->evaluate(2.0f), QxVec3f(10, 10, 0));
    // Two points: a straight path at constant speed.
    QxRefPtr<QxSplineVectorFunctor> straight(
        new QxSplineVectorFunctor({QxVec3f(0, 0, 0), QxVec3f(4, 2, 0)}, 1.0f, 0.0f));
    expectVec3(straight->evaluate(0.5f), QxVec3f(2, 1, 0));
    expectVec3(straight->evaluate(0.25f), QxVec3f(1, 0.5f, 0));
}

TEST(SplineVectorFunctor, SteepLegsTakeTheirUpFromTheCorner)
{
    // Along x, up a wall, along x again: the wall's two knots keep their side, with the up pointing back
    // the way the path came.
    QxSpline wall({QxVec3f(0, 0, 0), QxVec3f(10, 0, 0), QxVec3f(10, 0, 10), QxVec3f(20, 0, 10)}, 1.0f);
    const std::vector<QxSplineKnot>& knots = wall.getKnots();
    ASSERT_EQ(knots.size(), 6u);
    for (int k : {2, 3}) {
        expectVec3(QxAnimationValue::fromVec3(knots[k].mOrientation.transformVector(QxVec3f(0, 0, 1))),
                   QxVec3f(0, 0, 1), "direction of knot " + std::to_string(k));
        expectVec3(QxAnimationValue::fromVec3(knots[k].mOrientation.transformVector(QxVec3f(0, 1, 0))),
                   QxVec3f(-1, 0, 0), "up of knot " + std::to_string(k));
    }
    // A path steep everywhere has +y as its up.
    QxSpline shaft({QxVec3f(0, 0, 0), QxVec3f(0, 0, 5)}, 1.0f);
    for (const QxSplineKnot& knot : shaft.getKnots())
        expectVec3(QxAnimationValue::fromVec3(knot.mOrientation.transformVector(QxVec3f(0, 1, 0))),
                   QxVec3f(0, 1, 0));
}

TEST(SplineVectorFunctor, PushesItsFrameToTheOrientationFunctorAndTrailsByTheOffset)
{
    const std::vector<QxVec3f> corner = {QxVec3f(0, 0, 0), QxVec3f(10, 0, 0), QxVec3f(10, 10, 0)};
    QxRefPtr<QxSplineVectorFunctor> path(new QxSplineVectorFunctor(corner, 1.0f, 2.0f));
    // Without an orientation functor the offset has no effect.
    expectVec3(path->evaluate(0.25f), QxVec3f(5, 0, 0));

    QxRefPtr<QxSplineOrientationQuaternionFunctor> orientation(
        new QxSplineOrientationQuaternionFunctor(QxQuatf()));
    path->setOrientationFunctor(orientation.get());
    // Two units back along the travel: on the first leg towards -x, on the second towards -y.
    expectVec3(path->evaluate(0.25f), QxVec3f(3, 0, 0));
    const QxQuatf firstLeg = orientation->getOrientation();
    expectQuat(orientation->evaluate(123.0f), firstLeg, "the orientation does not depend on the time");
    expectVec3(path->evaluate(0.75f), QxVec3f(10, 3, 0));
    // The frame turned a quarter about z with the path.
    const QxQuatf secondLeg = orientation->getOrientation();
    const QxVec3f x = secondLeg.conjugate().transformVector(QxVec3f(0, 0, 1));
    const QxVec3f y = firstLeg.conjugate().transformVector(QxVec3f(0, 0, 1));
    EXPECT_NEAR(x.dot(y), 0.0f, 1e-5f);
}

TEST(DiscreteFunctor, MapsTheSupportOntoTheKeyRange)
{
    const std::vector<std::pair<QxVec3f, double>> keys = {{QxVec3f(10, 0, 0), 10.0}, {QxVec3f(0, 0, 0), 0.0}};
    const struct
    {
        double startKey;
        double endKey;
        float time;
        float x;
    } cases[] = {
        {0, 10, 2.5f, 5},  {0, 10, -1, 0},  {0, 10, 6, 10}, // keys given out of order end up sorted
        {20, 30, 0, 10},   {20, 30, 5, 10},                 // beyond the last key
        {0, 0, 0, 0},      {0, 0, 5, 0},                    // the default range stays at key time 0
        {-5, -1, 2.5f, 0},                                  // before the first key
    };
    for (const auto& c : cases) {
        QxRefPtr<QxDiscreteVectorFunctor> functor(new QxDiscreteVectorFunctor(keys, c.startKey, c.endKey));
        functor->setSupport(0.0f, 5.0f);
        expectVec3(functor->evaluate(c.time), QxVec3f(c.x, 0, 0),
                   "range " + std::to_string(c.startKey) + ".." + std::to_string(c.endKey) +
                       " t = " + std::to_string(c.time));
    }

    // The later of two keys with one key time wins; three keys blend around T = 1.5.
    QxRefPtr<QxDiscreteVectorFunctor> three(new QxDiscreteVectorFunctor(
        {{QxVec3f(0, 0, 0), 0.0}, {QxVec3f(7, 7, 7), 1.0}, {QxVec3f(2, 0, 0), 1.0}, {QxVec3f(4, 0, 0), 2.0}}, 0.0,
        2.0));
    expectVec3(three->evaluateNormalized(0.75f), QxVec3f(3, 0, 0));
    EXPECT_EQ(three->getValues().size(), 3u);

    const QxQuatf quarter = turn(QxVec3f(0, 0, 1), 90.0f);
    QxRefPtr<QxDiscreteQuaternionFunctor> turning(
        new QxDiscreteQuaternionFunctor({{QxQuatf(), 0.0}, {quarter, 1.0}}, 0.0, 1.0));
    expectQuat(turning->evaluateNormalized(0.5f), turn(QxVec3f(0, 0, 1), 45.0f));
    expectQuat(turning->evaluateNormalized(1.0f), quarter);
}

TEST(OffsetAndRotationFunctors, SinusoidHopsAndDropsAndAxialRotationTurns)
{
    QxRefPtr<QxSinusoidalVectorOffsetFunctor> hop(
        new QxSinusoidalVectorOffsetFunctor(QxVec3f(0, 0, 0), QxVec3f(0, 1.5f, 0), 0.0, M_PI));
    hop->setSupport(0.0f, 0.5f);
    expectVec3(hop->evaluate(0.25f), QxVec3f(0, 1.5f, 0));
    expectVec3(hop->evaluate(0.5f), QxVec3f(0, 0, 0));
    // The extremes are listed even when the angles never reach them.
    const std::list<QxAnimationValue> extremes = hop->getValues();
    expectVec3(extremes.front(), QxVec3f(0, -1.5f, 0));
    expectVec3(extremes.back(), QxVec3f(0, 1.5f, 0));

    QxRefPtr<QxSinusoidalVectorOffsetFunctor> drop(
        new QxSinusoidalVectorOffsetFunctor(QxVec3f(1, 1, 1), QxVec3f(0, 5, 0), M_PI / 2, 0.0));
    expectVec3(drop->evaluate(0.0f), QxVec3f(1, 6, 1));
    expectVec3(drop->evaluate(1.0f), QxVec3f(1, 1, 1));
    // Several turns swing several times.
    QxRefPtr<QxSinusoidalVectorOffsetFunctor> swings(
        new QxSinusoidalVectorOffsetFunctor(QxVec3f(0, 0, 0), QxVec3f(0, 0, 1), 0.0, 4 * M_PI));
    expectVec3(swings->evaluate(0.625f), QxVec3f(0, 0, 1));

    const float quarter = mscPi / 2;
    QxRefPtr<QxAxialRotationQuaternionFunctor> linear(
        new QxAxialRotationQuaternionFunctor(QxQuatf(), QxVec3f(0, 0, 1), 0.0, quarter, false));
    expectQuat(linear->evaluate(0.5f), turn(QxVec3f(0, 0, 1), 45.0f));
    QxRefPtr<QxAxialRotationQuaternionFunctor> smooth(
        new QxAxialRotationQuaternionFunctor(QxQuatf(), QxVec3f(0, 0, 1), 0.0, quarter, true));
    expectQuat(smooth->evaluate(0.25f), turn(QxVec3f(0, 0, 1), 14.0625f));
    // The turn comes before the base orientation.
    const QxQuatf base = turn(QxVec3f(1, 0, 0), 90.0f);
    QxRefPtr<QxAxialRotationQuaternionFunctor> onBase(
        new QxAxialRotationQuaternionFunctor(base, QxVec3f(0, 0, 1), 0.0, quarter, false));
    const std::list<QxAnimationValue> ends = onBase->getValues();
    expectQuat(ends.front(), base);
    expectQuat(ends.back(), turn(QxVec3f(0, 0, 1), 90.0f) * base);
}

TEST(FunctorDescriptor, EulerAnglesTurnTheSecondAngleOppositeWaysForInterpolationAndDiscreteKeys)
{
    const QxVec3f xAxis(1, 0, 0);
    QxEngine::QxRefPtr<QxEngine::QxQuaternionInterpolationFunctorDescriptor> interpolation =
        QxEngine::QxQuaternionInterpolationFunctorDescriptor::create();
    interpolation->mStartAngles = QxVec3f(0, 30, 0);
    interpolation->mEndAngles = QxVec3f(0, 30, 0);
    expectQuat(make(*interpolation)->evaluate(0.0f), turn(xAxis, -30.0f), "interpolation");

    QxEngine::QxRefPtr<QxEngine::QxDiscreteQuaternionFunctorDescriptor> discrete =
        QxEngine::QxDiscreteQuaternionFunctorDescriptor::create();
    discrete->mKeys = {{QxVec3f(0, 30, 0), 0.0}};
    expectQuat(make(*discrete)->evaluate(0.0f), turn(xAxis, 30.0f), "discrete");

    // a0 about z, then a1 about x, then a2 about y: R_Y(a2) * R_X(-a1) * R_Z(a0).
    expectQuat(QxFunctorMaker::fromEulerAngles(QxVec3f(10, 20, 30), false),
               turn(QxVec3f(0, 1, 0), 30) * turn(xAxis, -20) * turn(QxVec3f(0, 0, 1), 10));

    QxEngine::QxRefPtr<QxEngine::QxAxialRotationQuaternionFunctorDescriptor> axial =
        QxEngine::QxAxialRotationQuaternionFunctorDescriptor::create();
    axial->mAxis = QxVec3f(0, 0, 4);
    axial->mEndAngle = 90.0f;
    axial->mBaseAngles = QxVec3f(0, 30, 0);
    expectQuat(make(*axial, 2.0f)->evaluate(1.0f), turn(QxVec3f(0, 0, 1), 45.0f) * turn(xAxis, -30.0f),
               "axial rotation over the animation's duration");
}

TEST(FunctorDescriptor, SupportTimesFollowTheKind)
{
    // Colour: a negative end time is the animation's duration.
    QxEngine::QxRefPtr<QxEngine::QxColorInterpolationFunctorDescriptor> colour =
        QxEngine::QxColorInterpolationFunctorDescriptor::create();
    colour->mEndColor = QxEngine::QxColor{1.0f, 0.5f, 0.0f, 1.0f};
    QxRefPtr<QxFunctor> colours = make(*colour, 4.0f);
    EXPECT_FLOAT_EQ(colours->evaluate(2.0f).mWords[0], 0.5f);
    EXPECT_FLOAT_EQ(colours->evaluate(4.0f).mWords[1], 0.5f);

    // Float: the end time as it stands, so the default jumps to the end value after the start time.
    QxEngine::QxRefPtr<QxEngine::QxFloatInterpolationFunctorDescriptor> fade =
        QxEngine::QxFloatInterpolationFunctorDescriptor::create();
    fade->mStartValue = 1.0f;
    fade->mEndValue = 0.0f;
    EXPECT_FLOAT_EQ(make(*fade, 4.0f)->evaluate(0.5f).mWords[0], 0.0f);

    // An end time before the duration: the end value is held afterwards.
    QxEngine::QxRefPtr<QxEngine::QxQuaternionInterpolationFunctorDescriptor> early =
        QxEngine::QxQuaternionInterpolationFunctorDescriptor::create();
    early->mEndAngles = QxVec3f(90, 0, 0);
    early->mEndTime = 2.0f;
    QxRefPtr<QxFunctor> turning = make(*early, 5.0f);
    expectQuat(turning->evaluate(1.0f), turn(QxVec3f(0, 0, 1), 45.0f));
    expectQuat(turning->evaluate(4.0f), turn(QxVec3f(0, 0, 1), 90.0f));
}

TEST(FunctorDescriptor, FloatSplineKeysBecomeBezierKeyframesSkippingCrowdedKeys)
{
    QxEngine::QxRefPtr<QxEngine::QxFloatSplineFunctorDescriptor> spline =
        QxEngine::QxFloatSplineFunctorDescriptor::create();
    // (value, time); the key at 0.0002 lies between keys less than a millisecond apart: it is skipped.
    spline->mKeys = {{0.0f, 0.0f}, {4.0f, 0.0002f}, {9.0f, 0.0005f}, {2.0f, 3.0f}};
    QxRefPtr<QxFunctor> functor = make(*spline);
    ASSERT_TRUE(functor);
    ASSERT_EQ(functor->getType(), QxFloatCubicBezierKeyframeContainer::classType());
    const auto& keyframes = static_cast<QxFloatCubicBezierKeyframeContainer&>(*functor).getKeyframes();
    // The key at 0.0005 splits the change from the kept key at 0 to the next one (dv = 2) at its share of
    // that time, u = (3 - 0.0005) / 3.
    const float u = (3.0f - 0.0005f) / 3.0f;
    const struct
    {
        float time, value, in, out;
    } expected[] = {
        {0, 0, 0, 4},
        {0.0005f, 9, 9 - u * 2, 9 + (1 - u) * 2},
        {3, 2, 9, 2},
    };
    ASSERT_EQ(keyframes.size(), 3u);
    auto keyframe = keyframes.begin();
    for (const auto& e : expected) {
        EXPECT_FLOAT_EQ((*keyframe)->getTime(), e.time);
        EXPECT_FLOAT_EQ((*keyframe)->getBezier().getValue(), e.value);
        EXPECT_NEAR((*keyframe)->getBezier().getIn(), e.in, 1e-4f);
        EXPECT_NEAR((*keyframe)->getBezier().getOut(), e.out, 1e-4f);
        ++keyframe;
    }
    EXPECT_FLOAT_EQ(functor->evaluate(0.0005f).mWords[0], 9.0f);
    EXPECT_FLOAT_EQ(functor->evaluate(5.0f).mWords[0], 2.0f);
}

// Descriptors that describe no functor give none, so that their animation gets no channel: no path to
// follow, no samples, no axis, fewer than two float keys.
TEST(FunctorDescriptor, DescriptorsWithoutAValueToGiveMakeNoFunctor)
{
    using namespace QxEngine;
    const auto spline = [](std::vector<QxPosition> positions) {
        QxEngine::QxRefPtr<QxSplineVectorFunctorDescriptor> d = QxSplineVectorFunctorDescriptor::create();
        d->mPositions = std::move(positions);
        return QxEngine::QxRefPtr<QxFunctorDescriptor>(d);
    };
    QxEngine::QxRefPtr<QxAxialRotationQuaternionFunctorDescriptor> noAxis =
        QxAxialRotationQuaternionFunctorDescriptor::create();
    noAxis->mAxis = QxVec3f(0, 0, 0);
    QxEngine::QxRefPtr<QxFloatSplineFunctorDescriptor> oneKey = QxFloatSplineFunctorDescriptor::create();
    oneKey->mKeys = {{1.0f, 0.0f}};
    const double nan = std::numeric_limits<double>::quiet_NaN();

    const struct
    {
        const char* what;
        QxEngine::QxRefPtr<QxFunctorDescriptor> descriptor;
    } cases[] = {
        {"spline without points", spline({})},
        {"spline with one point", spline({QxPosition(1, 2, 3)})},
        {"spline with two equal points", spline({QxPosition(1, 2, 3), QxPosition(1, 2, 3)})},
        {"spline with equal consecutive points",
         spline({QxPosition(0, 0, 0), QxPosition(5, 0, 0), QxPosition(5, 0, 0), QxPosition(5, 5, 0)})},
        {"spline with an unknown point", spline({QxPosition(0, 0, 0), QxPosition(nan, 0, 0)})},
        {"discrete vector without keys", QxDiscreteVectorFunctorDescriptor::create()},
        {"discrete quaternion without keys", QxDiscreteQuaternionFunctorDescriptor::create()},
        {"axial rotation about a zero axis", noAxis},
        {"float spline with one key", oneKey},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(make(*c.descriptor)) << c.what;

    // A path whose corner points are distinct is made.
    EXPECT_TRUE(make(*spline({QxPosition(0, 0, 0), QxPosition(5, 0, 0), QxPosition(5, 5, 0)})));
}
