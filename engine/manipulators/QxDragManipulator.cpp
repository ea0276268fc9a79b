/*
 * Orbits the camera about a target on the ground. Touch moves change the target, heading, pitch
 * and distance, and updateCamera turns these four into a camera pose. Each gesture also records
 * time-stamped samples, from which its end derives velocities; update events then let the motion
 * glide on until damping stops it. Angles are kept in degrees, and the distance is held as its
 * square root, which place squares again. Starting a gesture suspends the matching glide through
 * mPanning or mMultiTouch, and ending it replaces the old velocity.
 */
#include "manipulators/QxDragManipulator.h"

#include "application/QxIApplication.h"
#include "application/loading/QxConfig.h"
#include "camera/QxCamera2.h"
#include "camera/QxInputEvent.h"
#include "clock/QxTimeHelpers.h"
#include "foundation/QxLogger.h"
#include "foundation/QxPosition.h"
#include "foundation/QxPositionToolbox.h"
#include "foundation/QxStringToolbox.h"
#include "hosts/QxSceneHost.h"
#include "maths/QxAngles.h"
#include "scene/QxIViewPoint.h"
#include "xml/QxXmlNode.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

// In ground units per second, applied to the length of the pan velocity so that its direction is
// kept.
constexpr float mscMaxPanSpeed = 5000.0f;
// Caps heading and pitch in degrees per second, and also the zoom, whose velocity is in distance
// roots per second.
constexpr float mscMaxTurnSpeed = 1000.0f;
constexpr float mscMinDistanceDefault = 10.0f;
constexpr float mscMaxDistanceDefault = 800.0f;

// Not a number passes through; the height test then refuses it.
float clampTo(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

bool isFinite(const QxVec3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

void warn(const std::string& message)
{
    QxLogger logger(2);
    QxLogStream stream = logger.log(2);
    stream << message;
    stream.flush();
}

// The oldest sample no older than the window, and the newest; false when no sample is that recent.
template <class Value>
bool recentSamples(const std::map<uint64_t, Value>& samples, uint64_t now, uint64_t window,
                   typename std::map<uint64_t, Value>::const_iterator& oldest,
                   typename std::map<uint64_t, Value>::const_iterator& newest)
{
    // The test keeps the unsigned subtraction from wrapping round when the clock reads less than
    // the window.
    oldest = samples.lower_bound(now >= window ? now - window : 0);
    if (oldest == samples.end())
        return false;
    newest = std::prev(samples.end());
    return true;
}

// Seconds between the two samples, or 0 when they are less than a millisecond apart.
template <class Iterator> float usableInterval(Iterator oldest, Iterator newest)
{
    // A lone sample is both oldest and newest, so it gives 0 and the caller leaves its velocity at
    // zero.
    const float dt = Qx::microsecondsToSeconds(newest->first - oldest->first);
    return dt > 0.001f ? dt : 0.0f;
}

float capMagnitude(float value, float limit)
{
    return std::fabs(value) > limit ? std::copysign(limit, value) : value;
}

// The root of a configured distance; a negative distance, or one that is not a number, keeps the
// fallback root.
float rootOf(const QxXmlNode& element, const char* attribute, float defaultValue, float fallbackRoot)
{
    float value = defaultValue;
    element.getFloat(attribute, value, defaultValue);
    // A configured 400 is stored as 20, which place squares back to 400. The comparison is false
    // for a value that is not a number, so that too takes the fallback.
    return value >= 0.0f ? std::sqrt(value) : fallbackRoot;
}

bool readFlag(const QxXmlNode& element, const char* attribute, const char* defaultValue)
{
    std::string text;
    element.getString(attribute, text, defaultValue);
    return QxStringToolbox::toBool(text);
}

} // namespace

QxDragManipulator::QxDragManipulator(QxApplication::QxIApplication* application)
    : QxManipulator(application), mLastUpdateTime(Qx::getTimeMicroseconds())
{
    // Virtual calls made in a constructor stop at this class; the qualified name says so.
    QxDragManipulator::deactivate();
}

QxDragManipulator::~QxDragManipulator() = default;

// Shared by both kinds of element. Each limit is checked on its outer side only: -120 becomes -90
// for the minimum, and 100 becomes 90 for the maximum.
void QxDragManipulator::readPitchLimits(const QxXmlNode& element)
{
    const auto outOfRange = [](float value, const char* attribute) {
        QxLogger logger(2);
        QxLogStream stream = logger.log(2);
        stream << "The value " << value << " is out of range for Qx2DManipulator's " << attribute << " attribute";
        stream.flush();
    };
    element.getFloat("@minPitch", mMinPitch, -90.0f);
    if (mMinPitch < -90.0f) {
        outOfRange(mMinPitch, "minPitch");
        warn("clamping minPitch to -90.0");
        mMinPitch = -90.0f;
    }
    element.getFloat("@maxPitch", mMaxPitch, 90.0f);
    if (mMaxPitch > 90.0f) {
        outOfRange(mMaxPitch, "maxPitch");
        warn("clamping maxPitch to 90.0");
        mMaxPitch = 90.0f;
    }
}

void QxDragManipulator::readDragElement(const QxXmlNode& element)
{
    mMinDistance = rootOf(element, "@minDistance", mscMinDistanceDefault, std::sqrt(mscMinDistanceDefault));
    mMaxDistance = rootOf(element, "@maxDistance", mscMaxDistanceDefault, std::sqrt(mscMaxDistanceDefault));
    readPitchLimits(element);
    mDoubleFingerYawing = readFlag(element, "@doubleFingerYawing", "true");
    mDoubleFingerPitching = readFlag(element, "@doubleFingerPitching", "true");
    element.getFloat("@panDamping", mPanDamping, 4.0f);
    element.getFloat("@panSensitivity", mPanSensitivity, 1.0f);
    element.getFloat("@yawDamping", mYawDamping, 8.0f);
    element.getFloat("@pitchDamping", mPitchDamping, 8.0f);
    element.getFloat("@pitchSensitivity", mPitchSensitivity, 1.0f);
    element.getFloat("@zoomDamping", mZoomDamping, 8.0f);
    element.getFloat("@zoomSensitivity", mZoomSensitivity, 1.0f);
}

// Takes the old altitudes as distances from the target. The two-finger turn and tilt are off
// unless asked for, unlike in readDragElement, and damping and sensitivity keep the values they
// had.
void QxDragManipulator::convertOldElement(const QxXmlNode& element)
{
    mMinDistance = rootOf(element, "@minAltitude", mscMinDistanceDefault, std::sqrt(mscMinDistanceDefault));
    mMaxDistance = rootOf(element, "@maxAltitude", mscMaxDistanceDefault, std::sqrt(mscMaxDistanceDefault));
    readPitchLimits(element);
    mDoubleFingerYawing = readFlag(element, "@doubleFingerYawing", "false");
    mDoubleFingerPitching = readFlag(element, "@doubleFingerPitching", "false");
}

// The settings have to be read before the box is made, because the box's height range squares the
// distance roots they set. The extent holds both x bounds first, then both y bounds. Without a
// usable element the earlier settings stay in force, and without an extent the earlier box does.
void QxDragManipulator::configure(QxEngine::QxSceneHost* viewer)
{
    if (!viewer)
        return;
    const QxConfig* config = viewer->getConfig();
    const QxXmlNode* root = config ? config->getRootNode() : nullptr;
    if (root) {
        QxXmlNode element;
        if (findSettings(*config, *root, "./qxDragManipulator", element)) {
            readDragElement(element);
        } else if (findSettings(*config, *root, "./qx2DManipulator", element)) {
            warn("No config was found for qxDragManipulator. Converting from qx2DManipulator config.");
            convertOldElement(element);
        }
    }
    // The camera's height range is the configured distance range.
    if (const int32_t* extent = viewer->getDatasetExtent())
        setSceneBoundingBox(QxVec3f(float(extent[0]), float(extent[2]), mMinDistance * mMinDistance),
                            QxVec3f(float(extent[1]), float(extent[3]), mMaxDistance * mMaxDistance));
}

bool QxDragManipulator::getSceneBoundingBox(QxVec3f& min, QxVec3f& max) const
{
    min = mBoxMin;
    max = mBoxMax;
    return true;
}

bool QxDragManipulator::setSceneBoundingBox(const QxVec3f& min, const QxVec3f& max)
{
    mBoxMin = min;
    mBoxMax = max;
    replaceCamera();
    return true;
}

bool QxDragManipulator::setBoundingBoxFromPositions(const std::vector<QxEngine::QxPosition>& positions,
                                                    bool fitTopToView)
{
    QxEngine::QxPosition min, max;
    if (!boxAroundPositions(positions, fitTopToView, min, max))
        return false;
    // The top of the fitted box also becomes the largest distance, stored as a root like the
    // others: a top of 900 gives 30. It is set before the box, so the placement that follows
    // already uses it.
    if (fitTopToView)
        mMaxDistance = std::sqrt(float(max.mZOrAltitude));
    return setBoundingBox(min, max);
}

// Computes a pose without changing anything, so that isHeightInBox can try out values. Heading 0
// looks along +y, and a positive heading turns towards -x. At pitch -90 the direction is (0, 0,
// -1), and a root of 20 puts the camera 400 above the target. The right vector has no z part, so
// the horizon stays level.
QxDragManipulator::Placement QxDragManipulator::place(float heading, float pitch, float root) const
{
    const float h = qxToRadians(heading), p = qxToRadians(pitch);
    const float sh = std::sin(h), ch = std::cos(h), sp = std::sin(p), cp = std::cos(p);
    Placement placement;
    placement.mDirection = QxVec3f(-sh * cp, ch * cp, sp);
    placement.mUp = QxVec3f(sh * sp, -ch * sp, cp);
    placement.mRight = QxVec3f(ch, sh, 0.0f);
    placement.mPosition = mTarget - placement.mDirection * (root * root);
    return placement;
}

bool QxDragManipulator::isHeightInBox(float pitch, float root) const
{
    // Both bounds are allowed. A height that is not a number fails the comparisons and is refused.
    const float z = place(mHeading, pitch, root).mPosition[2];
    return mBoxMin[2] <= z && z <= mBoxMax[2];
}

// Refuses, rather than clamps, a pitch that would take the camera out of the box's height range.
// With root 20 and a box starting at height 10, a pitch of -1 gives a height of about 7, so the
// old pitch stays. The pitch limits are not tested here; touch moves and glides clamp to them
// first.
bool QxDragManipulator::setPitch(float degrees)
{
    if (!isHeightInBox(degrees, mDistance))
        return false;
    mPitch = degrees;
    return true;
}

// Same height test as setPitch, made at the current pitch; the caller clamps to the distance range
// beforehand.
bool QxDragManipulator::setDistance(float root)
{
    if (!isHeightInBox(mPitch, root))
        return false;
    mDistance = root;
    return true;
}

// The box's x and y bound the target, while its heights bound the camera. The target itself is
// kept on the ground plane, whatever a pan or an activation left in its z.
void QxDragManipulator::clampTarget()
{
    mTarget[0] = clampTo(mTarget[0], mBoxMin[0], mBoxMax[0]);
    mTarget[1] = clampTo(mTarget[1], mBoxMin[1], mBoxMax[1]);
    mTarget[2] = 0.0f;
}

// Advances the glides by the time since the last call, then places the camera. Touch moves call it
// too: a drag holds back only the pan glide, and a two-finger gesture only the turn, tilt and zoom
// glides.
void QxDragManipulator::updateCamera()
{
    const uint64_t now = Qx::getTimeMicroseconds();
    // A clock set back gives no elapsed time rather than an enormous one.
    const float dt = now > mLastUpdateTime ? Qx::microsecondsToSeconds(now - mLastUpdateTime) : 0.0f;

    if (!mPanning && mPanVelocity.lengthSquared() > 1e-6f) {
        mTarget += mPanVelocity * dt;
        // The growing sum slows a long glide down faster and faster.
        mPanDampingSum += mPanDamping * dt;
        // With damping 4 and steps of 0.02 s the sum is 0.08 after one step, a factor of 0.9984,
        // and 4 after fifty, a factor of 0.92. The floor at zero keeps a long step from reversing
        // the motion.
        mPanVelocity *= std::max(0.0f, 1.0f - mPanDampingSum * dt);
        mPanVelocity[2] = 0.0f;
    }
    if (!mMultiTouch) {
        if (mDoubleFingerYawing && std::fabs(mHeadingVelocity) > 0.001f) {
            // fmod keeps the sign, so the heading stays between -360 and 360 in either direction.
            mHeading = std::fmod(mHeading + mHeadingVelocity * dt, 360.0f);
            mHeadingVelocity *= std::max(0.0f, 1.0f - mYawDamping * dt);
        }
        if (mDoubleFingerPitching && std::fabs(mPitchVelocity) > 0.001f) {
            // Clamped to the pitch limits first, then possibly refused for height. The velocity
            // decays either way, so a glide held at a limit still dies out.
            setPitch(clampTo(mPitch + mPitchVelocity * dt, mMinPitch, mMaxPitch));
            mPitchVelocity *= std::max(0.0f, 1.0f - mPitchDamping * dt);
        }
        if (std::fabs(mZoomVelocity) > 1e-6f) {
            // The velocity is in roots per second, so it is added to the root and not to the
            // distance.
            setDistance(clampTo(mDistance + mZoomVelocity * dt, mMinDistance, mMaxDistance));
            mZoomVelocity *= std::max(0.0f, 1.0f - mZoomDamping * dt);
        }
    }
    // The box takes effect at every placement, also after the box itself changed.
    clampTarget();
    mLastUpdateTime = now;

    QxCamera2* camera = getCamera();
    if (!camera)
        return;
    const Placement placement = place(mHeading, mPitch, mDistance);
    // A pose that is not finite is dropped whole, leaving the camera with its last orientation and
    // position.
    if (!isFinite(placement.mDirection) || !isFinite(placement.mUp) || !isFinite(placement.mPosition))
        return;
    camera->setOrientation(placement.mDirection, placement.mUp, placement.mRight);
    camera->setPosition(placement.mPosition);
    camera->setChanged(true);
}

// Writes the camera only while some glide is left, so a resting camera is not touched on every
// update. One call to updateCamera advances all the glides, hence the early return.
void QxDragManipulator::stepInertia()
{
    if (!mPanning && mPanVelocity.length() > 0.001f) {
        updateCamera();
        return;
    }
    if (!mMultiTouch && (std::fabs(mHeadingVelocity) > 0.001f || std::fabs(mPitchVelocity) > 0.001f ||
                         std::fabs(mZoomVelocity) > 0.001f))
        updateCamera();
}

// Takes over the orbit the camera is already on: the target is where its line of sight meets the
// ground. Velocities and the clock are reset first, so the placement at the end adds no glide from
// an earlier activation.
void QxDragManipulator::activate()
{
    const uint64_t now = Qx::getTimeMicroseconds();
    mLastUpdateTime = now;
    mPanVelocity = QxVec3f();
    mHeadingVelocity = mPitchVelocity = mZoomVelocity = 0.0f;
    QxCamera2* camera = getCamera();
    if (!camera)
        return;
    const QxVec3f direction = camera->getDirection();
    const QxVec3f position = camera->getPosition();
    // A level or upward line of sight never meets the ground: there is no orbit to take over, and placing
    // the camera at its own foot would drop it to the ground.
    if (!(direction[2] < 0.0f))
        return;
    // At height 100 with a direction z of -0.5 the ground is 200 away along the ray, and the
    // stored root is about 14.1. A camera below the ground gives 0 instead of a negative number,
    // which has no real root.
    const float ground = std::max(0.0f, position[2] / -direction[2]);
    const QxVec3f target = position + direction * ground;
    if (!std::isfinite(ground) || !isFinite(target))
        return;
    // Assigned directly, not through setDistance and setPitch, so the camera's own distance and
    // pitch are accepted even outside the configured ranges.
    mDistance = std::sqrt(ground);
    mTarget = target;
    const QxVec3f angles = camera->getOrientation().toEulerAngles(4);
    mHeading = qxToDegrees(-angles[0]);
    mPitch = qxToDegrees(-angles[1]);
    updateCamera();
}

void QxDragManipulator::deactivate()
{
    resetTouches();
}

// Update events drive the glides here; apart from key releases, which are accepted without action,
// everything else goes to the base.
bool QxDragManipulator::handleEvent(QxInputEvent* event)
{
    if (!event)
        return false;
    switch (event->mType) {
    case QxInputEvent::eUpdate:
        stepInertia();
        return true;
    case QxInputEvent::eKeyRelease:
        return true;
    default:
        return QxManipulator::handleEvent(event);
    }
}

void QxDragManipulator::onSingleTouchBegin()
{
    // Holds back the pan glide while the finger is down. The old velocity is replaced when the
    // finger lifts.
    mPanning = true;
    mPanSamples.clear();
    // The starting target is a sample too, so a drag with a single move can still give a velocity.
    mPanSamples[Qx::getTimeMicroseconds()] = mTarget;
}

void QxDragManipulator::onSingleTouchMove(const QxVec2f& current, const QxVec2f& previous, QxInputEvent*)
{
    const uint64_t now = Qx::getTimeMicroseconds();
    const QxVec2f d = previous - current;
    if (std::max(std::fabs(d[0]), std::fabs(d[1])) <= 0.001f)
        return;
    QxCamera2* camera = getCamera();
    if (!camera)
        return;
    // Differences of view-plane slopes, so that the ground follows the finger at the eye's distance.
    const float vx = d[0] * camera->getEdgeRatios()[QxCamera2::eRightRatio];
    const float vy = -d[1] * camera->getEdgeRatios()[QxCamera2::eTopRatio];
    const float h = qxToRadians(mHeading);
    // The slope difference times the squared root gives ground units. At heading 0, sensitivity 1,
    // right ratio 0.5 and root 20, a finger moving by -0.1 in x shifts the target by 0.05 * 400 =
    // 20 along x. At heading 90 the same move shifts it along y.
    const float scale = mPanSensitivity * mDistance * mDistance;
    const float ox = (vx * std::cos(h) - vy * std::sin(h)) * scale;
    const float oy = (vx * std::sin(h) + vy * std::cos(h)) * scale;
    // A camera without a frustum (an empty window) has no slopes to scale by.
    if (!std::isfinite(ox) || !std::isfinite(oy))
        return;
    mTarget[0] += ox;
    mTarget[1] += oy;
    // Clamped before it is sampled, so movement the box refused does not count towards the glide's
    // speed.
    clampTarget();
    mPanSamples[now] = mTarget;
    updateCamera();
}

// Turns the recent samples into a glide: 30 units covered in 0.1 s give 300 units per second. A
// finger held still for longer than the sample window leaves no recent sample, and the velocity
// stays zero.
void QxDragManipulator::onSingleTouchEnd()
{
    const uint64_t now = Qx::getTimeMicroseconds();
    mPanning = false;
    mPanVelocity = QxVec3f();
    std::map<uint64_t, QxVec3f>::const_iterator oldest, newest;
    if (recentSamples(mPanSamples, now, mSampleWindow, oldest, newest)) {
        if (const float dt = usableInterval(oldest, newest)) {
            mPanVelocity = (newest->second - oldest->second) / dt;
            mPanVelocity[2] = 0.0f;
        }
    }
    // The damping sum belongs to one glide; left over, it would brake the next one from its first
    // step.
    mPanDampingSum = 0.0f;
    const float speed = mPanVelocity.length();
    if (speed > mscMaxPanSpeed)
        mPanVelocity *= mscMaxPanSpeed / speed;
    // The first glide step is measured from the lift, not from the last camera update, which may
    // lie well before it.
    mLastUpdateTime = now;
}

void QxDragManipulator::onMultiTouchBegin()
{
    const uint64_t now = Qx::getTimeMicroseconds();
    // Suspends the turn, tilt and zoom glides, so they do not add to what the fingers do.
    mMultiTouch = true;
    mHeadingSamples.clear();
    mPitchSamples.clear();
    mDistanceSamples.clear();
    mHeadingSamples[now] = mHeading;
    mPitchSamples[now] = mPitch;
    mDistanceSamples[now] = mDistance;
}

void QxDragManipulator::onMultiTouchMove(const QxVec2f current[2], const QxVec2f previous[2], QxInputEvent*)
{
    const uint64_t now = Qx::getTimeMicroseconds();
    // Coincident previous fingers have no spread to compare with.
    if (std::fabs(previous[0][0] - previous[1][0]) <= 1e-6f && std::fabs(previous[0][1] - previous[1][1]) <= 1e-6f)
        return;
    QxCamera2* camera = getCamera();
    if (!camera)
        return;
    const float sx = camera->getEdgeRatios()[QxCamera2::eRightRatio];
    const float sy = camera->getEdgeRatios()[QxCamera2::eTopRatio];
    // Scaling each axis by its own edge ratio turns positions into view-plane slopes, so angles
    // and lengths do not depend on the window's shape.
    const auto scaled = [sx, sy](const QxVec2f& p) { return QxVec2f(p[0] * sx, p[1] * sy); };
    const QxVec2f p0 = scaled(previous[0]), p1 = scaled(previous[1]);
    const QxVec2f c0 = scaled(current[0]), c1 = scaled(current[1]);
    const QxVec2f a = p0 - p1, b = c0 - c1;
    const float la = a.length(), lb = b.length();
    // Without a frustum (an empty window) the slopes are zero or not numbers: nothing to measure.
    if (!(la > 0.0f) || !std::isfinite(la) || !std::isfinite(lb))
        return;

    if (mDoubleFingerPitching) {
        // The mean height of the fingers drives the tilt: with sensitivity 1, a rise of 0.1 lowers
        // the pitch by 3 degrees.
        const float rise = (c0[1] + c1[1]) / 2.0f - (p0[1] + p1[1]) / 2.0f;
        setPitch(clampTo(mPitch - 30.0f * mPitchSensitivity * rise, mMinPitch, mMaxPitch));
        // Samples the pitch actually kept, so a refused tilt adds no speed. The new pitch also
        // enters the height test of the zoom below.
        mPitchSamples[now] = mPitch;
    }
    // Fingers that now coincide have no line to turn: the heading keeps still for this step.
    if (mDoubleFingerYawing && lb > 0.0f) {
        const auto lineAngle = [](const QxVec2f& line, float length) {
            // acos covers 0 to 180 only, so the sign comes from the line's y part. Clamping keeps
            // rounding just past 1 from giving NaN.
            const float angle = qxToDegrees(std::acos(clampTo(line[0] / length, -1.0f, 1.0f)));
            return line[1] / length <= 0.0f ? -angle : angle;
        };
        float delta = lineAngle(b, lb) - lineAngle(a, la);
        // The line's angle jumps between +180 and -180 when it passes the negative x axis.
        if (std::fabs(delta) > 180.0f)
            delta += delta > 0.0f ? -360.0f : 360.0f;
        // Folded back by one turn before the step is added, so repeated turning does not let the
        // heading grow without bound.
        const float heading = mHeading > 360.0f    ? mHeading - 360.0f
                              : mHeading < -360.0f ? mHeading + 360.0f
                                                   : mHeading;
        mHeading = heading + delta;
        mHeadingSamples[now] = mHeading;
    }
    // Spreading the fingers by 0.1 at sensitivity 1 takes a root of 20 to 18, so the distance goes
    // from 400 to 324.
    setDistance(clampTo((1.0f - (lb - la) * mZoomSensitivity) * mDistance, mMinDistance, mMaxDistance));
    mDistanceSamples[now] = mDistance;
    updateCamera();
}

// Derives the three glide velocities from the recent samples, each zeroed first so that fingers
// resting before the lift leave no motion behind.
void QxDragManipulator::onMultiTouchEnd()
{
    const uint64_t now = Qx::getTimeMicroseconds();
    mMultiTouch = false;
    mLastUpdateTime = now;
    std::map<uint64_t, float>::const_iterator oldest, newest;
    if (mDoubleFingerYawing) {
        mHeadingVelocity = 0.0f;
        if (recentSamples(mHeadingSamples, now, mSampleWindow, oldest, newest))
            if (const float dt = usableInterval(oldest, newest)) {
                float delta = newest->second - oldest->second;
                // The fold during a move can leave samples a full turn apart: 355, 361, then a
                // step of 3 stored as 4 gives -351, corrected here to 9.
                if (delta > 180.0f)
                    delta -= 360.0f;
                else if (delta < -180.0f)
                    delta += 360.0f;
                mHeadingVelocity = capMagnitude(delta / dt, mscMaxTurnSpeed);
            }
    }
    if (mDoubleFingerPitching) {
        mPitchVelocity = 0.0f;
        if (recentSamples(mPitchSamples, now, mSampleWindow, oldest, newest))
            if (const float dt = usableInterval(oldest, newest)) {
                // Small changes come through unchanged: from -40 to -50 gives 170 - 180 = -10.
                const float delta = std::fmod(newest->second - oldest->second + 180.0f, 360.0f) - 180.0f;
                mPitchVelocity = capMagnitude(delta / dt, mscMaxTurnSpeed);
            }
    }
    // Zooming has no option to test, so its velocity is renewed after every two-finger gesture. A
    // root going from 20 to 18 in 0.1 s gives -20 per second.
    mZoomVelocity = 0.0f;
    if (recentSamples(mDistanceSamples, now, mSampleWindow, oldest, newest))
        if (const float dt = usableInterval(oldest, newest))
            mZoomVelocity = capMagnitude((newest->second - oldest->second) / dt, mscMaxTurnSpeed);
}
