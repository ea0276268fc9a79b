/*
 * Turns touch and update events into camera poses around a pivot, with a glide and a spin after
 * the fingers lift. handleEvent takes the pose from the camera and strips its roll; trackTouches
 * then calls back into the move methods, which append modifiers to the shared list, and
 * applyModifiers commits that list once. Motions driven by time (pitch speed, vertical speed,
 * glide, spin) take the same way through handleUpdate. The two-finger mode, the pan anchor and the
 * helpers' pivots outlive an event and are cleared when fingers lift or on deactivate. A double
 * tap leaves this path and starts a flight.
 */
#include "manipulators/QxSimpleTrackballManipulator.h"

#include "application/QxIApplication.h"
#include "application/loading/QxConfig.h"
#include "camera/QxCamera2.h"
#include "camera/QxCameraRotations.h"
#include "camera/QxEulerAngleOffset.h"
#include "camera/QxInputEvent.h"
#include "camera/QxPickIntersector.h"
#include "clock/QxTimeHelpers.h"
#include "foundation/QxMatrix.h"
#include "foundation/QxStringToolbox.h"
#include "hosts/QxSceneHost.h"
#include "manipulators/QxDistanceGuard.h"
#include "manipulators/QxGestureInertia.h"
#include "manipulators/QxGuardBoxModifier.h"
#include "manipulators/QxInterpolationManipulator.h"
#include "manipulators/QxTranslationModifier.h"
#include "renderbins/QxRenderBin.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "scene/QxSpatialTagMap.h"
#include "xml/QxXmlNode.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float mscPi = 3.14159265f;
constexpr float mscDegrees = mscPi / 180.0f;

// configure turns the index of a matching name into the Feature of the same value, so the order
// here has to be that of the enum.
const char* const mscFeatureNames[QxSimpleTrackballManipulator::eFeatureCount] = {
    "eInertia", "eSpinInertia",      "eDoubleTap",        "eMultiTouch",      "ePanning", "eTrackball",
    "ePinch",   "eRayCastedAnchor",  "eGuardMinAltitude", "eGuardDatasetBox", "eSticky",  "eSingleTouch",
    "ePan",     "eDoubleFingerPitch"};

float clampTo(float value, float low, float high)
{
    // With low above high the answer is high. NaN passes through both comparisons unchanged.
    return std::min(std::max(value, low), high);
}

QxVec3f column(const QxMatrix4f& m, int c)
{
    return QxVec3f(m(0, c), m(1, c), m(2, c));
}

// A point written "(x, y, z)": only with a "(" and a ")" after it.
bool readPoint(const QxXmlNode& element, const char* attribute, QxVec3f& point)
{
    std::string text;
    element.getString(attribute, text, "");
    const size_t open = text.find('(');
    if (open == std::string::npos || text.find(')', open) == std::string::npos)
        return false;
    return element.getBracketedList(attribute, point, QxVec3f());
}

// The cosine of the angle between two motions; 0 when either is no motion.
float cosineBetween(const QxVec2f& a, const QxVec2f& b)
{
    const float lengths = a.length() * b.length();
    return lengths > 0.0f ? a.dot(b) / lengths : 0.0f;
}

QxVec2f unit(const QxVec2f& v)
{
    const float length = v.length();
    return length > 0.0f ? v / length : QxVec2f();
}

// An up vector for a camera looking along the unit direction n: the first of the world's z, the camera's
// up and its direction (each without its part along n) that is not parallel to n. Looking straight down, the
// world's z is parallel and would give the flight's end no orientation.
QxVec3f upFor(const QxVec3f& n, const QxCamera2& camera)
{
    for (const QxVec3f& candidate : {QxVec3f(0, 0, 1), camera.getUp(), camera.getDirection(), QxVec3f(0, 1, 0)}) {
        // Takes away the part along n, so what is left is perpendicular to n but not of unit
        // length. For n = (0, 0, -1) the world's z leaves (0, 0, 0) and is skipped; a camera up of
        // (0, 1, 0) is then taken whole.
        const QxVec3f up = candidate - n * candidate.dot(n);
        if (up.length() > 1e-3f)
            return up;
    }
    return QxVec3f(1, 0, 0);
}

} // namespace

QxSimpleTrackballManipulator::QxSimpleTrackballManipulator(QxApplication::QxIApplication* application)
    : QxManipulator(application), mMinPitch(-mscPi), mMaxPitch(mscPi),
      mPitchOffset(std::make_unique<QxEulerAngleOffset>()),
      mTranslation(std::make_unique<QxTranslationModifier>()), mInertia(std::make_unique<QxGestureInertia>()),
      mRotationTracker(false, true, false)
{
    mInertia->setMode(QxGestureInertia::eDecelerate);
    bindTargets();
    setPitch(0.0f);
}

QxSimpleTrackballManipulator::~QxSimpleTrackballManipulator() = default;

void QxSimpleTrackballManipulator::bindTargets()
{
    // Fetched anew each time because getCamera may answer null, as in a constructor call without
    // an application; handleEvent and activate bind again before they use the helpers.
    QxCamera2* camera = getCamera();
    mMotionHelper.setTarget(camera);
    mRotationTracker.setTarget(camera);
}

void QxSimpleTrackballManipulator::setFeature(Feature feature, bool enabled)
{
    if (enabled)
        mFeatures |= 1u << feature;
    else
        mFeatures &= ~(1u << feature);
}

void QxSimpleTrackballManipulator::configure(QxEngine::QxSceneHost* viewer)
{
    if (!viewer)
        return;
    // These altitudes also serve a configuration without the settings element, in which case the
    // pitch limits, guards, anchor and features below stay as they were.
    float minAltitude = -50.0f, maxAltitude = 300.0f;
    const QxConfig* config = viewer->getConfig();
    const QxXmlNode* root = config ? config->getRootNode() : nullptr;
    QxXmlNode element;
    std::string dragModel = "city";
    if (root && findSettings(*config, *root, "./simpleTrackballManipulator", element)) {
        element.getFloat("@minAltitude", minAltitude, -50.0f);
        element.getFloat("@maxAltitude", maxAltitude, 300.0f);
        float minPitch = -90.0f, maxPitch = 90.0f;
        element.getFloat("@minPitch", minPitch, -90.0f);
        element.getFloat("@maxPitch", maxPitch, 90.0f);
        // The settings are in degrees, the members in radians: -90 becomes about -1.571.
        mMinPitch = minPitch * mscDegrees;
        mMaxPitch = maxPitch * mscDegrees;
        element.getString("@dragModel", dragModel, "city");
        float minTrackballPitch = -90.0f, maxTrackballPitch = 0.0f;
        element.getFloat("@minTrackballPitch", minTrackballPitch, -90.0f);
        element.getFloat("@maxTrackballPitch", maxTrackballPitch, 0.0f);
        mRotationTracker.setLimits(minTrackballPitch * mscDegrees, maxTrackballPitch * mscDegrees);

        QxVec3f boxMin, boxMax;
        if (readPoint(element, "@minFixedAnchorBoxGuard", boxMin) &&
            readPoint(element, "@maxFixedAnchorBoxGuard", boxMax))
            mGuardBox = std::make_unique<QxGuardBoxModifier>(boxMin, boxMax, QxGuardBoxModifier::eSlide);

        QxVec3f anchor;
        if (readPoint(element, "@fixedAnchor", anchor)) {
            mHasFixedAnchor = true;
            mFixedAnchor = anchor;
            float minRadius = -1.0f, maxRadius = 100000000.0f;
            element.getFloat("@minTrackballRadius", minRadius, -1.0f);
            element.getFloat("@maxTrackballRadius", maxRadius, 100000000.0f);
            // The guard exists only once an anchor has been configured. Until then
            // appendDistanceGuard and the two distance setters do nothing, and a distance set
            // earlier is not remembered.
            mDistanceGuard = std::make_unique<QxDistanceGuard>(mFixedAnchor, minRadius, maxRadius);
        }

        std::string features;
        if (element.getString("@features", features, "")) {
            // A given list replaces the whole set: a feature it does not name is off, and a name
            // missing from the table is ignored.
            mFeatures = 0;
            for (std::string name : QxStringToolbox::split(features, ",")) {
                // For an entry of blanks find_first_not_of answers npos, which erases the whole
                // name; npos + 1 then wraps to 0 on the next line, still a valid position in the
                // empty string.
                name.erase(0, name.find_first_not_of(" \t"));
                name.erase(name.find_last_not_of(" \t") + 1);
                for (unsigned i = 0; i < eFeatureCount; ++i)
                    if (name == mscFeatureNames[i])
                        setFeature(Feature(i), true);
            }
        }
    }
    // The extent runs min x, max x, min y, max y: {0, 500, 100, 900} with the default altitudes
    // gives the corners (0, 100, -50) and (500, 900, 300).
    if (const int32_t* extent = viewer->getDatasetExtent())
        setSceneBoundingBox(QxVec3f(float(extent[0]), float(extent[2]), minAltitude),
                            QxVec3f(float(extent[1]), float(extent[3]), maxAltitude));
    if (dragModel == "city") {
        mDragModel = 0;
        mDragFactors[0] = 50.0f;
        mDragFactors[1] = 2.0f;
    } else if (dragModel == "terrain") {
        mDragModel = 1;
        mDragFactors[0] = 100.0f;
        mDragFactors[1] = 4.0f;
    } else {
        // Every name other than the two above ends here, misspelt ones included.
        mDragModel = 2;
        mDragFactors[0] = 0.0f;
        mDragFactors[1] = 1.0f;
    }
    mPickTags.clear();
}

void QxSimpleTrackballManipulator::setPitch(float pitch)
{
    mPitch = clampTo(pitch, mMinPitch, mMaxPitch);
    // The modifier has a range of its own. A pitch outside it is kept in mPitch but leaves the
    // modifier's offset as it was.
    if (mPitchOffset->getMinimum() <= mPitch && mPitch <= mPitchOffset->getMaximum())
        mPitchOffset->setOffset(mPitch);
    // The pitch reaches the camera when the list is next applied, so activate and handleUpdate
    // call this after the list has been emptied and before applyModifiers.
    mModifiers.add(mPitchOffset.get());
}

void QxSimpleTrackballManipulator::setPitchLimits(float min, float max)
{
    // mPitch is not clamped here. The next update does it: with mPitch at 1.0 and a new maximum of
    // 0.5, handleUpdate clamps to 0.5, sees the difference and calls setPitch.
    mMinPitch = min;
    mMaxPitch = max;
}

void QxSimpleTrackballManipulator::setAltitudeScale(float scale)
{
    // handleUpdate divides by the scale, so zero must not get in; the comparison refuses NaN as
    // well.
    if (scale > 0.0f)
        mAltitudeScale = scale;
}

void QxSimpleTrackballManipulator::setFixedAnchor(const QxVec3f& anchor)
{
    mHasFixedAnchor = true;
    QxVec3f point = anchor;
    if (mGuardBox) {
        // The guard box works on camera poses, so the point travels through it as the position of
        // a temporary one.
        QxCameraPose pose;
        pose.mPosition = point;
        mGuardBox->apply(pose);
        point = pose.mPosition;
    }
    mFixedAnchor = point;
    if (mDistanceGuard)
        mDistanceGuard->setCentre(point);
    // onSingleTouchMove looks for a pivot only while the tracker is inactive; without the reset a
    // drag would go on turning about the old anchor.
    mRotationTracker.reset();
}

void QxSimpleTrackballManipulator::setMinimumDistance(double distance)
{
    if (mDistanceGuard)
        mDistanceGuard->setMinimumDistance(float(distance));
}

void QxSimpleTrackballManipulator::setMaximumDistance(double distance)
{
    if (mDistanceGuard)
        mDistanceGuard->setMaximumDistance(float(distance));
}

bool QxSimpleTrackballManipulator::getSceneBoundingBox(QxVec3f& min, QxVec3f& max) const
{
    min = mSceneBoxMin;
    max = mSceneBoxMax;
    return true;
}

bool QxSimpleTrackballManipulator::setSceneBoundingBox(const QxVec3f& min, const QxVec3f& max)
{
    mSceneBoxMin = min;
    mSceneBoxMax = max;
    // The corners have to be stored first, since the camera is placed again to be held by the new
    // box.
    replaceCamera();
    return true;
}

void QxSimpleTrackballManipulator::removeRoll(QxCameraPose& pose)
{
    QxQuatf& q = pose.mOrientation;
    const float lengthSquared = q.x() * q.x() + q.y() * q.y() + q.z() * q.z() + q.w() * q.w();
    // Only a length that is noticeably off is corrected, and a zero quaternion is left alone
    // because dividing by its length would give NaN.
    if (std::fabs(lengthSquared - 1.0f) > 1e-6f && lengthSquared > 0.0f) {
        const float length = std::sqrt(lengthSquared);
        q = QxQuatf(q.x() / length, q.y() / length, q.z() / length, q.w() / length);
    }
    const QxVec3f angles = q.toEulerAngles(4);
    // The roll, angles[2], is dropped by building the orientation from the other two angles alone.
    // One that is already level skips this, so it does not pick up rounding from the Euler angles
    // at every event.
    if (std::fabs(angles[2]) > 1e-6f)
        q = QxCameraRotations::aboutAxis(0, angles[1]) * QxCameraRotations::aboutAxis(2, angles[0]);
}

void QxSimpleTrackballManipulator::appendDistanceGuard()
{
    if (mDistanceGuard)
        mModifiers.add(mDistanceGuard.get());
}

void QxSimpleTrackballManipulator::applyModifiers()
{
    // Afterwards mPose holds what the guards allowed, and its height is where the next vertical
    // step in handleUpdate starts.
    commitPose();
    // A pose the camera refused (not finite) must not become the base of the next vertical move.
    if (std::isfinite(mPose.mPosition[2]))
        mBaseAltitude = mPose.mPosition[2];
    // handleUpdate adds this modifier just to report a change, so a pan's shift left in it would
    // move the camera a second time.
    mTranslation->set(QxVec3f());
}

QxVec3f QxSimpleTrackballManipulator::viewRay(const QxVec2f& point)
{
    QxVec3f direction;
    if (QxEngine::QxSceneHost* viewer = getViewer()) {
        const float p[2] = {point[0], point[1]};
        viewer->computeViewRay(p, direction);
    }
    return direction;
}

bool QxSimpleTrackballManipulator::pick(const QxVec3f& direction, const std::vector<const char*>& bins,
                                        QxVec3f& hit)
{
    QxEngine::QxSceneHost* viewer = getViewer();
    QxRenderBinRegistry* registry = viewer ? viewer->getRenderBinRegistry() : nullptr;
    // On every failing path `hit` keeps its value.
    if (!registry || !viewer->getTagMap())
        return false;
    const QxSpatialTag& layoutTag = viewer->getTagMap()->getOrCreateTag("spatialLayout");
    // No pick tags stand for every drawable, not for none.
    QxPickIntersector intersector(mPose.mPosition, direction, mPickTags.empty() ? nullptr : &mPickTags, layoutTag,
                                  true);
    // One intersector passes through all the named bins; a name the registry does not know is
    // skipped.
    for (const char* name : bins)
        if (QxRenderBin* bin = registry->getBin(name))
            intersector.intersectBin(*bin);
    if (!intersector.hasHit())
        return false;
    hit = intersector.getHitPoint();
    return true;
}

bool QxSimpleTrackballManipulator::findPivot(const QxVec2f& point, QxVec3f& out)
{
    // A fixed anchor takes precedence over whatever lies under the point, and needs no viewer.
    if (mHasFixedAnchor) {
        out = mFixedAnchor;
        return true;
    }
    return pick(viewRay(point), {"scene"}, out);
}

bool QxSimpleTrackballManipulator::handleEvent(QxInputEvent* event)
{
    if (!event || !beginPose())
        return false;
    bindTargets();
    removeRoll(mPose);
    const double time = Qx::getElapsedSeconds();
    // Read before trackTouches changes the list: the release branch needs to know how many fingers
    // were down.
    const size_t tracked = mTrackedTouches.size();
    switch (event->mType) {
    case QxInputEvent::eTouchPointPress:
        // A finger put down stops the glide here and the spin below.
        if (hasFeature(eInertia) && mInertia->isActive()) {
            mInertia->reset();
            mModifiers.add(mInertia.get());
        }
        mRotationTracker.stopCoasting();
        trackTouches(event);
        event->setConsumed();
        applyModifiers();
        return true;
    case QxInputEvent::eTouchPointRelease:
    case QxInputEvent::eTouchCancel: {
        // Only lifting a lone finger starts a glide; a cancelled touch or the end of a two-finger
        // gesture does not.
        if (hasFeature(eInertia) && tracked == 1 && event->mType == QxInputEvent::eTouchPointRelease)
            mInertia->start();
        trackTouches(event);
        const size_t left = mTrackedTouches.size();
        if (left == 0)
            mPanAnchorSet = false;
        // With fewer than two fingers the pair's decision is void: the next two fingers choose
        // between pan and pinch afresh, and the reset helpers look up a new pivot.
        if (left <= 1) {
            mTwoFingerMode = eUndecided;
            if (mMotionHelper.isActive())
                mMotionHelper.reset();
            if (mRotationTracker.isActive())
                mRotationTracker.reset();
        }
        event->setConsumed();
        applyModifiers();
        if (hasFeature(eSpinInertia) && event->mType == QxInputEvent::eTouchPointRelease) {
            // Both calls get the time read at the top, so the spin starts with nothing elapsed;
            // update events then carry it on.
            mRotationTracker.startCoasting(time);
            mRotationTracker.setTime(time);
        }
        return true;
    }
    case QxInputEvent::eTouchPointMove:
        if (hasFeature(eInertia) && mInertia->isActive())
            mInertia->reset();
        // The gesture methods called from here append their modifiers, so applyModifiers must come
        // after it.
        trackTouches(event);
        event->setConsumed();
        applyModifiers();
        return true;
    case QxInputEvent::eWheel:
        appendDistanceGuard();
        event->setConsumed();
        applyModifiers();
        return true;
    case QxInputEvent::eUpdate:
        return handleUpdate(event, time);
    case QxInputEvent::eKeyRelease:
        applyModifiers();
        return true;
    case QxInputEvent::eSynthClick:
    case QxInputEvent::eSynthDoubleClick:
        // onDoubleTap appends no modifier but starts a flight, so no commit follows.
        trackTouches(event);
        event->setConsumed();
        return false;
    default:
        return false;
    }
}

bool QxSimpleTrackballManipulator::handleUpdate(QxInputEvent*, double time)
{
    // NaN marks that no update has come since activation. The first one then counts as 0 seconds
    // instead of jumping by the time that passed, and a clock running backwards counts as 0 too.
    const double dt = std::isnan(mLastUpdateTime) ? 0.0 : std::max(0.0, time - mLastUpdateTime);
    mLastUpdateTime = time;
    bool applied = false;

    // At most one radian per update: a speed of 0.5 over 0.1 s gives 0.05, while a stall of 5 s
    // gives 1 instead of 2.5.
    const float step = clampTo(float(dt) * mPitchSpeed, -1.0f, 1.0f);
    const float pitch = clampTo(mPitch + step, mMinPitch, mMaxPitch);
    // Compared after clamping, so a pitch speed pushing against a limit no longer counts as a
    // change.
    if (std::fabs(pitch - mPitch) > 1e-6f) {
        setPitch(pitch);
        applied = true;
    }
    if (mVerticalSpeed != 0.0f) {
        const float z = mPose.mPosition[2];
        // The step grows with height above 2000: with a scale of 1000, a z of 3000 gives 50 * 2000
        // / 1000 = 100. At a z and base of 100, a speed of 1 over 0.1 s climbs 5 units to 105.
        const float factor = z > 2000.0f ? 50.0f * (z - mAltitudeScale) / mAltitudeScale : 50.0f;
        mPose.mPosition[2] = mBaseAltitude + mVerticalSpeed * float(dt) * factor;
        mPose.mPositionChanged = true;
        // A zero translation reports a change, so that the height is written without a guard too.
        mModifiers.add(mTranslation.get());
        appendDistanceGuard();
        applied = true;
    }
    if (hasFeature(eSpinInertia) && mRotationTracker.isCoasting()) {
        mRotationTracker.setTime(time);
        mModifiers.add(&mRotationTracker);
        // The guard goes in after the motion, so that it corrects the pose already moved.
        appendDistanceGuard();
        applied = true;
    }
    if (hasFeature(eInertia) && mInertia->isActive()) {
        mInertia->pushSample(float(time));
        mModifiers.add(mInertia.get());
        appendDistanceGuard();
        applied = true;
    }
    // Nothing moved: the camera is not written and the event is left to other handlers.
    if (!applied)
        return false;
    applyModifiers();
    return true;
}

void QxSimpleTrackballManipulator::deactivate()
{
    // Both speeds would otherwise resume with the first updates after the manipulator is activated
    // again.
    mPitchSpeed = 0.0f;
    mVerticalSpeed = 0.0f;
    resetTouches();
    mInertia->reset();
    mMotionHelper.reset();
    mRotationTracker.reset();
    mTwoFingerMode = eUndecided;
    mPanAnchorSet = false;
    mLastUpdateTime = std::numeric_limits<double>::quiet_NaN();
}

void QxSimpleTrackballManipulator::activate()
{
    // beginPose does not run on this path, so modifiers left by an earlier event are dropped here.
    mModifiers.clear();
    QxCamera2* camera = getCamera();
    if (!camera)
        return;
    bindTargets();
    mPose.mPosition = camera->getPosition();
    mPose.mPositionChanged = false;
    // Its z is the sine of the pitch: -0.5 gives asin(-0.5), about -0.524 or 30 degrees downward.
    const QxVec3f direction = camera->getDirection();
    // A camera looking straight down may carry a z a rounding below -1, which would make the pitch level.
    float pitch = std::asin(clampTo(direction[2], -1.0f, 1.0f));
    // Only a camera turned over looks beyond the vertical; a straight-down view's level up vector may carry a
    // rounding below 0.
    if (camera->getUp()[2] < -1e-4f)
        pitch = mscPi - pitch;
    // clampTo would let a NaN through into mPitch, where each later step would keep it; level is
    // taken instead.
    if (std::isnan(pitch))
        pitch = 0.0f;
    setPitch(pitch);
    appendDistanceGuard();
    const QxQuatf orientation = camera->getOrientation();
    const QxQuatf& held = mPose.mOrientation;
    // Written as "not all close", so that a held orientation containing NaN fails the comparisons
    // and is replaced as well.
    if (!(std::fabs(held.x() - orientation.x()) < 1e-6f && std::fabs(held.y() - orientation.y()) < 1e-6f &&
          std::fabs(held.z() - orientation.z()) < 1e-6f && std::fabs(held.w() - orientation.w()) < 1e-6f)) {
        mPose.mOrientation = orientation;
    }
    mPose.mOrientationChanged = true;
    mLastUpdateTime = std::numeric_limits<double>::quiet_NaN();
    applyModifiers();
}

void QxSimpleTrackballManipulator::onSingleTouchMove(const QxVec2f& current, const QxVec2f&, QxInputEvent*)
{
    // The pivot is sought once per drag, at the window's centre and not under the finger, and kept
    // while the tracker is active.
    if (!mRotationTracker.isActive()) {
        QxVec3f pivot;
        if (findPivot(QxVec2f(0.5f, 0.5f), pivot))
            mRotationTracker.setPivot(pivot);
    }
    const double time = Qx::getElapsedSeconds();
    mRotationTracker.setTime(time);
    // The tracker takes two points; the one finger supplies both, the second 0.001 of the window's
    // width to its right.
    mRotationTracker.begin(current, current + QxVec2f(0.001f, 0.0f));
    mModifiers.add(&mRotationTracker);
    // The glide takes its speed from the poses it was shown during the drag; shown none, a release would
    // find no motion to carry on.
    if (hasFeature(eInertia)) {
        mInertia->pushSample(float(time));
        mModifiers.add(mInertia.get());
    }
}

void QxSimpleTrackballManipulator::onMultiTouchMove(const QxVec2f current[2], const QxVec2f previous[2],
                                                    QxInputEvent* event)
{
    if (!hasFeature(eMultiTouch))
        return;
    const QxVec2f d0 = current[0] - previous[0];
    const QxVec2f d1 = current[1] - previous[1];
    // Once chosen, the mode holds until handleEvent sees at most one finger left, so a pinch
    // cannot turn into a pan midway.
    if (mTwoFingerMode == eUndecided) {
        const float cosine = cosineBetween(d0, d1);
        const bool trackball = hasFeature(eTrackball), pinch = hasFeature(ePinch);
        // Less than 30 degrees apart is a pan: (0.02, 0) and (0.02, 0.005) have a cosine of 0.97,
        // above 0.866. More than 120 degrees apart is a pinch; anything between, or a still finger
        // with its cosine of 0, stays undecided and the next move tries again.
        if (hasFeature(ePanning) && cosine > std::cos(mscPi / 6.0f)) {
            mTwoFingerMode = ePanMode;
        } else if (trackball && pinch) {
            if (cosine < -0.5f)
                mTwoFingerMode = ePinchMode;
        } else if (pinch) {
            const QxVec2f s = unit(current[0] - current[1]);
            // Without the trackball it is enough that both fingers move within about 41 degrees of
            // the line joining them, in either direction.
            if (std::fabs(unit(d0).dot(s)) > 0.75f && std::fabs(unit(d1).dot(s)) > 0.75f)
                mTwoFingerMode = ePinchMode;
        } else if (trackball) {
            mTwoFingerMode = eTrackballMode;
        }
    }
    switch (mTwoFingerMode) {
    case ePinchMode: {
        // The midpoint between the fingers is looked up once per pinch; later moves keep that
        // pivot.
        if (!mMotionHelper.isActive()) {
            QxVec3f pivot;
            if (findPivot((current[0] + current[1]) * 0.5f, pivot))
                mMotionHelper.setPivot(pivot);
        }
        mMotionHelper.start(current[0], current[1]);
        mModifiers.add(&mMotionHelper);
        appendDistanceGuard();
        break;
    }
    case ePanMode:
        pan(current, previous, event);
        break;
    default:
        // The two-finger trackball holds the gesture without moving the camera.
        break;
    }
}

void QxSimpleTrackballManipulator::pan(const QxVec2f current[2], const QxVec2f previous[2], QxInputEvent* event)
{
    if (!mPanAnchorSet) {
        const QxVec3f ray = viewRay((previous[0] + previous[1]) * 0.5f);
        // An upward ray ends the call with the anchor still unset, so the next move tries again.
        if (ray[2] > 0.0f)
            return;
        mPanAnchorSet = true;
        // With nothing hit, the ray is carried on to height 0: from (0, 0, 100) along (0.6, 0,
        // -0.8) it runs 100 / 0.8 = 125 units to (75, 0, 0).
        if (!pick(ray, {"scene"}, mPanAnchor)) {
            // A level ray never meets the ground; the anchor stays at the camera then.
            mPanAnchor =
                ray[2] < 0.0f ? mPose.mPosition + ray * (mPose.mPosition[2] / std::fabs(ray[2])) : mPose.mPosition;
        }
    }
    if (hasFeature(eRayCastedAnchor) && event && event->mType == QxInputEvent::eTouchPointRelease) {
        // The point in the middle of the view becomes the fixed anchor, which findPivot answers
        // from then on; without a hit the old one stays.
        QxVec3f hit;
        if (pick(QxCameraHelper::viewDirection(mPose.mOrientation), {"scene"}, hit))
            setFixedAnchor(hit);
        return;
    }
    QxCamera2* camera = getCamera();
    if (!camera)
        return;
    const QxVec2f m = ((current[0] - previous[0]) + (current[1] - previous[1])) * 0.5f;
    // The floor of 0.1 keeps a camera sitting on the anchor from having every pan scaled to
    // nothing.
    const float distance = std::max((mPose.mPosition - mFixedAnchor).length(), 0.1f);
    const QxMatrix4f rotation(mPose.mOrientation);
    const QxVec3f direction = column(rotation, 1);
    const QxVec3f up = column(rotation, 2);
    const QxVec3f right = direction.cross(up);
    const QxCamera2::EdgeRatios& ratios = camera->getEdgeRatios();
    // The ratios span the view at distance 1, so the shift grows with the distance: a mean motion
    // of 0.1 across ratios of -0.5 and 0.5 at 200 units gives 0.1 * 1 * 200 = 20 units to the
    // right.
    const QxVec3f shift = (right * (m[0] * (ratios[QxCamera2::eRightRatio] - ratios[QxCamera2::eLeftRatio])) +
                           up * (m[1] * (ratios[QxCamera2::eTopRatio] - ratios[QxCamera2::eBottomRatio]))) *
                          distance;
    const QxVec3f before = mFixedAnchor;
    setFixedAnchor(before + shift);
    // The camera moves by what the anchor really moved, not by `shift`: when the guard box cuts 20
    // units to 12, both move 12 and their offset is kept.
    mTranslation->set(mFixedAnchor - before);
    mModifiers.add(mTranslation.get());
}

void QxSimpleTrackballManipulator::onDoubleTap(QxInputEvent*, const QxVec2f& point)
{
    if (!hasFeature(eDoubleTap))
        return;
    QxCamera2* camera = getCamera();
    QxVec3f hit;
    // Unlike the pivot searches, this one accepts transparent drawables too.
    if (!camera || !pick(viewRay(point), {"scene", "transparent"}, hit))
        return;
    const QxVec3f position = mPose.mPosition;
    const float distance = (hit - position).length();
    // Dividing by a zero distance would leave no direction; the negated test also turns away NaN.
    if (!(distance > 0.0f))
        return;
    const QxVec3f n = (hit - position) / distance;
    // The flight covers half the way and ends facing the tapped point: a hit 300 units off brings
    // the camera 150 closer.
    QxInterpolationManipulator::flyTo(*this, position + n * (distance / 2.0f), n, upFor(n, *camera), 0.5);
}
