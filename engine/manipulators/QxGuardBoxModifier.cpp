/*
 * Tests the camera position against an active box, a working copy of the configured one, and
 * rewrites it as the policy says. setBox() fills both boxes; in look-at mode apply() first shifts
 * the active one, so the clamps and inside tests need not know the mode. The margin is measured
 * from the configured floor and widens x and y alone. The Stop policies rely on the previous
 * position having been set before apply().
 */
#include "manipulators/QxGuardBoxModifier.h"

#include "cameramodifiers/QxCameraState.h"
#include "foundation/QxLogger.h"
#include "foundation/QxMatrix.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float mscHalfSqrt2 = 0.70710677f;

// True when d lies within 1e-6 per coordinate of (0, 0, z): the vertical directions for z = 1 or
// -1, the zero vector for z = 0.
bool isAxisOrZero(const QxVec3f& d, float z)
{
    return std::fabs(d[0]) <= 1e-6f && std::fabs(d[1]) <= 1e-6f && std::fabs(d[2] - z) <= 1e-6f;
}

// Clamps coordinates 0 and 1 into [low - margin, high + margin]; true when either moved.
bool clampHorizontal(QxVec3f& p, const QxVec3f& low, const QxVec3f& high, float margin)
{
    bool changed = false;
    for (int i = 0; i < 2; ++i) {
        // With low 0, high 10 and margin 2, 13 becomes 12 and -5 becomes -2.
        const float clamped = std::max(low[i] - margin, std::min(high[i] + margin, p[i]));
        if (clamped != p[i]) {
            p[i] = clamped;
            changed = true;
        }
    }
    return changed;
}

bool insideHorizontal(const QxVec3f& p, const QxVec3f& low, const QxVec3f& high, float margin)
{
    for (int i = 0; i < 2; ++i)
        if (p[i] < low[i] - margin || p[i] > high[i] + margin)
            return false;
    return true;
}

bool insideVertical(const QxVec3f& p, const QxVec3f& low, const QxVec3f& high)
{
    return p[2] >= low[2] && p[2] <= high[2];
}

} // namespace

QxGuardBoxModifier::QxGuardBoxModifier(const QxVec3f& min, const QxVec3f& max, int policy) : mPolicy(policy)
{
    setBox(min, max);
}

void QxGuardBoxModifier::setBox(const QxVec3f& min, const QxVec3f& max)
{
    mBoxMin = mActiveMin = min;
    mBoxMax = mActiveMax = max;
    // A NaN corner fails this comparison too, so such a box constrains nothing.
    mValid = (max - min).lengthSquared() > 1.0f;
}

void QxGuardBoxModifier::getBox(QxVec3f& min, QxVec3f& max) const
{
    min = mBoxMin;
    max = mBoxMax;
}

void QxGuardBoxModifier::getActiveBox(QxVec3f& min, QxVec3f& max) const
{
    min = mActiveMin;
    max = mActiveMax;
}

void QxGuardBoxModifier::setLookAtMode(bool on)
{
    if (mLookAtMode && !on) {
        mActiveMin = mBoxMin;
        mActiveMax = mBoxMax;
    }
    mLookAtMode = on;
}

bool QxGuardBoxModifier::setPolicy(const std::string& name)
{
    if (name == "Slide")
        mPolicy = eSlide;
    else if (name == "Stop")
        mPolicy = eStop;
    else if (name == "StopZ")
        mPolicy = eStopZ;
    else {
        QxLogger logger(2);
        QxLogStream stream = logger.log(2);
        stream << "There is no policy named " << name << " for guard box modifier";
        stream.flush();
        return false;
    }
    return true;
}

void QxGuardBoxModifier::updateLookAtBox(const QxCameraState& state)
{
    // Column 1 of the rotation is the view direction, as in QxManipulator::commitPose().
    const QxMatrix4f rotation(state.mOrientation);
    QxVec3f d(rotation(0, 1), rotation(1, 1), rotation(2, 1));
    // Straight down needs no horizontal shift, while straight up or zero would divide by a zero
    // horizontal length below.
    if (isAxisOrZero(d, -1.0f) || isAxisOrZero(d, 1.0f) || isAxisOrZero(d, 0.0f) || !std::isfinite(d[0]) ||
        !std::isfinite(d[1]) || !std::isfinite(d[2])) {
        mActiveMin = mBoxMin;
        mActiveMax = mBoxMax;
        return;
    }
    if (d[2] > -mscHalfSqrt2) {
        // Flatter than 45 degrees down (or upward): the ray would meet the floor far away or never, so the
        // same heading at 45 degrees down stands in for it.
        const float horizontal = std::sqrt(d[0] * d[0] + d[1] * d[1]);
        d = QxVec3f(d[0] / horizontal * mscHalfSqrt2, d[1] / horizontal * mscHalfSqrt2, -mscHalfSqrt2);
    }
    // Both height and d[2] give t a negative sign for a camera above the floor, so the box shifts
    // against the view. Floor 0, camera at z 100 looking 45 degrees down along +y: t is about
    // -141.4 and the box moves by -100 in y.
    const float t = (std::min(mBoxMax[2], state.mPosition[2]) - mBoxMin[2]) / d[2];
    const QxVec3f offset(d[0] * t, d[1] * t, 0.0f);
    mActiveMin = mBoxMin + offset;
    mActiveMax = mBoxMax + offset;
}

bool QxGuardBoxModifier::apply(QxCameraState& state)
{
    if (!mValid)
        return false;
    QxVec3f p = state.mPosition;
    // With floor 0, top 500 and limit 200, a camera at z 50 gets a margin of 50, one at z 300 gets
    // 200.
    const float margin = mMarginEnabled ? std::min(mMarginLimit, std::min(mBoxMax[2], p[2]) - mBoxMin[2]) : 0.0f;
    if (mLookAtMode)
        updateLookAtBox(state);

    switch (mPolicy) {
    case eSlide: {
        bool changed = clampHorizontal(p, mActiveMin, mActiveMax, margin);
        const float z = std::max(mActiveMin[2], std::min(mActiveMax[2], p[2]));
        if (z != p[2]) {
            p[2] = z;
            changed = true;
        }
        if (!changed)
            return false;
        break;
    }
    case eStop:
        if (insideHorizontal(p, mActiveMin, mActiveMax, margin) && insideVertical(p, mActiveMin, mActiveMax))
            return false;
        p = mPreviousPosition;
        // The active box may have shifted with the view since the previous position was stored, so
        // x and y are clamped again.
        if (insideVertical(p, mActiveMin, mActiveMax))
            clampHorizontal(p, mActiveMin, mActiveMax, margin);
        break;
    case eStopZ:
        // Height is tested first: when it is outside, x and y go back with it and are not clamped.
        if (!insideVertical(p, mActiveMin, mActiveMax))
            p = mPreviousPosition;
        else if (!clampHorizontal(p, mActiveMin, mActiveMax, margin))
            return false;
        break;
    // The constructor accepts any int, and an unknown policy constrains nothing.
    default:
        return false;
    }
    state.mPosition = p;
    state.mPositionChanged = true;
    return true;
}
