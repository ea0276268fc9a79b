/*
 * Moves a camera over a map by touch: one finger drags the ground, two fingers pinch, turn or
 * tilt, and a released drag can glide on. For each event handleEvent opens a pose, the touch
 * handlers or the update step add modifiers to it, and apply commits the result. The drag anchor,
 * the pitch and the two-finger trackers carry a gesture from one event to the next. Configuration
 * supplies the limits, the collision type and the tags that can be picked.
 */
#include "manipulators/Qx2DManipulator.h"

#include "application/QxIApplication.h"
#include "application/loading/QxConfig.h"
#include "archivemanager/QxArchiveManager.h"
#include "camera/QxCamera2.h"
#include "camera/QxInputEvent.h"
#include "camera/QxPickIntersector.h"
#include "foundation/QxLogger.h"
#include "foundation/QxPosition.h"
#include "foundation/QxPositionToolbox.h"
#include "foundation/QxStringToolbox.h"
#include "hosts/QxSceneHost.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerRegistry.h"
#include "manipulators/QxElevationCollisionModifier.h"
#include "manipulators/QxGestureInertia.h"
#include "manipulators/QxGuardBoxModifier.h"
#include "manipulators/QxManipulatorAnchor.h"
#include "manipulators/QxTranslationModifier.h"
#include "manipulators/QxTwoFingerRotationTracker.h"
#include "renderbins/QxRenderBin.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "scene/QxIViewPoint.h"
#include "scene/QxSpatialTagMap.h"
#include "xml/QxXmlNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float mscPi = 3.14159265f;
constexpr float mscHalfPi = mscPi / 2.0f;
// Below this a finger has not moved.
constexpr float mscMinMove = 0.001f;
// Two fingers whose directions agree more than this tilt the camera instead of pinching.
constexpr float mscPitchAgreement = 0.5235988f;
// A ray closer than this to the ground's plane meets it too far away (or never) to anchor anything.
constexpr float mscMinRayDescent = 1e-6f;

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

void warnOutOfRange(float value, const char* attribute)
{
    QxLogger logger(2);
    QxLogStream stream = logger.log(2);
    stream << "The value " << value << " is out of range for Qx2DManipulator's " << attribute << " attribute";
    stream.flush();
}

// A missing attribute reads as "false", so each flag is off unless the settings turn it on.
bool readFlag(const QxXmlNode& element, const char* attribute)
{
    std::string text;
    element.getString(attribute, text, "false");
    return QxStringToolbox::toBool(text);
}

QxVec3f viewRay(QxEngine::QxSceneHost& viewer, const QxVec2f& point)
{
    const float p[2] = {point[0], point[1]};
    QxVec3f ray;
    viewer.computeViewRay(p, ray);
    return ray;
}

} // namespace

Qx2DManipulator::Qx2DManipulator(QxApplication::QxIApplication* application)
    : QxManipulator(application), mPitch(-mscHalfPi), mTranslation(new QxTranslationModifier()),
      mGuardBox(new QxGuardBoxModifier()), mInertia(new QxGestureInertia()),
      mRotation(new QxTwoFingerRotationTracker(true, true, true)),
      mModelAnchor(new QxEngine::QxManipulatorAnchor()),
      mElevationCollision(new QxElevationCollisionModifier(getViewer()))
{
    // The limiter's offset starts equal to mPitch, a quarter turn down. setPitch keeps the two
    // equal afterwards, and so does activate for a pitch within the limits.
    mPitchLimiter.setOffset(-mscHalfPi);
    mInertia->setMode(QxGestureInertia::eDecelerate);
    mGuardBox->setLookAtMode(true);
    mGuardBox->setPolicy(QxGuardBoxModifier::eStopZ);
    mPinch.setTarget(getCamera());
    mRotation->setTarget(getCamera());
    // Named with its class because virtual calls do not reach derived classes during construction.
    Qx2DManipulator::deactivate();
}

Qx2DManipulator::~Qx2DManipulator() = default;

bool Qx2DManipulator::getSceneBoundingBox(QxVec3f& min, QxVec3f& max) const
{
    mGuardBox->getBox(min, max);
    return true;
}

bool Qx2DManipulator::setSceneBoundingBox(const QxVec3f& min, const QxVec3f& max)
{
    mGuardBox->setBox(min, max);
    replaceCamera();
    return true;
}

void Qx2DManipulator::readElement(const QxXmlNode& element, float altitudes[2], std::string& collision)
{
    // These defaults apply when the settings element exists without the attribute. Without the
    // element, the altitudes chosen in configure stay.
    element.getFloat("@minAltitude", altitudes[0], -50.0f);
    element.getFloat("@maxAltitude", altitudes[1], 300.0f);
    element.getString("@collisionType", collision, "None");
    std::string policy;
    element.getString("@guardPolicy", policy, "Slide");
    mGuardBox->setPolicy(policy);
    float minPitch = -90.0f;
    element.getFloat("@minPitch", minPitch, -90.0f);
    if (minPitch < -90.0f) {
        warnOutOfRange(minPitch, "minPitch");
        warn("clamping minPitch to -90.0");
        minPitch = -90.0f;
    }
    // Settings are in degrees and the limiter works in radians: -90 becomes about -1.5708.
    mPitchLimiter.setMinimum(minPitch * mscPi / 180.0f);
    float maxPitch = 90.0f;
    element.getFloat("@maxPitch", maxPitch, 90.0f);
    if (maxPitch > 90.0f) {
        warnOutOfRange(maxPitch, "maxPitch");
        warn("clamping maxPitch to 90.0");
        maxPitch = 90.0f;
    }
    mPitchLimiter.setMaximum(maxPitch * mscPi / 180.0f);
    mDoubleFingerYawing = readFlag(element, "@doubleFingerYawing");
    mDoubleFingerPitching = readFlag(element, "@doubleFingerPitching");
    // The element's presence alone switches inertia on. Its absence leaves the flag unchanged.
    if (element.exists("./inertia"))
        mInertiaEnabled = true;
}

void Qx2DManipulator::configure(QxEngine::QxSceneHost* viewer)
{
    if (!viewer)
        return;
    std::string collision = "None";
    // Used only when no settings element is found, since readElement overwrites both altitudes.
    float altitudes[2] = {10.0f, 200.0f};
    const QxConfig* config = viewer->getConfig();
    const QxXmlNode* root = config ? config->getRootNode() : nullptr;
    QxXmlNode element;
    if (root && findSettings(*config, *root, "./qx2DManipulator", element))
        readElement(element, altitudes, collision);

    // Rebuilt from the layers visible at this moment, by name tag and semantic tag. A later change
    // in visibility does not alter the set by itself.
    mPickTags.clear();
    QxArchiveManager* archives = viewer->getArchiveManager();
    if (QxLayerRegistry* registry = archives ? archives->getLayerRegistry() : nullptr) {
        for (const QxRefPtr<QxLayer>& layer : registry->getLayers()) {
            if (!layer || !layer->isVisible())
                continue;
            for (const QxSpatialTag* tag : {&layer->getLayerNameTag(), &layer->getSemanticTag()})
                if (tag->isValid())
                    mPickTags.insert(tag->getValue());
        }
    }
    const QxSpatialTagMap* tagMap = viewer->getTagMap();
    mLayoutTag = tagMap ? tagMap->findTag("spatialLayout") : QxSpatialTag();

    // The extent is ordered as x minimum, x maximum, y minimum, y maximum. An extent of (0, 100,
    // 0, 50) with altitudes 10 and 200 gives the box from (0, 0, 10) to (100, 50, 200).
    if (const int32_t* extent = viewer->getDatasetExtent())
        setSceneBoundingBox(QxVec3f(float(extent[0]), float(extent[2]), altitudes[0]),
                            QxVec3f(float(extent[1]), float(extent[3]), altitudes[1]));
    setCollisionType(collision);
}

void Qx2DManipulator::setCollisionType(const std::string& name)
{
    // The match is exact and case-sensitive; other names mean no collision handling.
    mCollisionType = name == "Model" ? eModel : name == "Elevation" ? eElevation : eNone;
}

void Qx2DManipulator::deactivate()
{
    resetTouches();
    mInertia->reset();
    mPinch.reset();
    mRotation->reset();
}

void Qx2DManipulator::refreshPose()
{
    beginPose();
}

void Qx2DManipulator::apply()
{
    commitPose();
    // Cleared after the commit, so that a drag offset is not applied a second time by a later
    // step.
    mTranslation->set(QxVec3f());
}

void Qx2DManipulator::activate()
{
    // The camera may have been replaced since construction.
    mPinch.setTarget(getCamera());
    mRotation->setTarget(getCamera());
    if (!beginPose())
        return;
    mModifiers.add(mGuardBox.get());
    mPitch = -mPose.mOrientation.toEulerAngles(4)[1];
    // A camera that starts outside the limits does not hand its pitch to the limiter, which keeps
    // its earlier offset.
    if (mPitch >= mPitchLimiter.getMinimum() && mPitch <= mPitchLimiter.getMaximum())
        mPitchLimiter.setOffset(mPitch);
    mModifiers.add(&mPitchLimiter);
    apply();
}

// A pitch outside the limits is refused, not clamped: at -1.5 with a minimum of -1.5708, a request
// for -1.6 leaves -1.5. An accepted pitch opens and commits a pose of its own.
void Qx2DManipulator::setPitch(float radians)
{
    // Not a number fails every comparison: refused too.
    if (!(std::fabs(mPitch - radians) > 1e-6f) || !(radians >= mPitchLimiter.getMinimum()) ||
        !(radians <= mPitchLimiter.getMaximum()))
        return;
    mPitchLimiter.setOffset(radians);
    mPitch = radians;
    refreshPose();
    mModifiers.add(&mPitchLimiter);
    apply();
}

bool Qx2DManipulator::handleEvent(QxInputEvent* event)
{
    if (!event)
        return false;
    refreshPose();
    // Recorded before any modifier is added, so the guard box knows where this step began.
    mGuardBox->setPreviousPosition(mPose.mPosition);
    switch (event->mType) {
    case QxInputEvent::eKeyRelease:
        apply();
        return true;
    case QxInputEvent::eTouchPointPress:
        if (mInertiaEnabled && mInertia->isActive()) {
            mInertia->reset();
            mModifiers.add(mInertia.get());
        }
        trackTouches(event);
        event->setConsumed();
        apply();
        return true;
    case QxInputEvent::eTouchPointRelease:
        // Tested before the touches are updated, while the lifting finger still counts. A glide
        // therefore starts when the last finger leaves, not when one of two does.
        if (mInertiaEnabled && mTrackedTouches.size() == 1)
            mInertia->start();
        trackTouches(event);
        if (mTrackedTouches.empty())
            mDragging = false;
        // With fewer than two fingers left, the pinch and the turn end, so the next two-finger
        // gesture looks for a new pivot.
        if (mTrackedTouches.size() <= 1) {
            if (mPinch.isActive())
                mPinch.reset();
            if (mRotation->isActive())
                mRotation->reset();
        }
        event->setConsumed();
        apply();
        return true;
    case QxInputEvent::eTouchPointMove:
        if (mInertiaEnabled && mInertia->isActive())
            mInertia->reset();
        trackTouches(event);
        event->setConsumed();
        apply();
        return true;
    case QxInputEvent::eUpdate:
        // Without a glide in progress there is nothing to advance, and the event is reported as
        // not handled.
        if (!mInertiaEnabled || !mInertia->isActive())
            return false;
        mInertia->pushSample(float(event->mTime));
        mModifiers.add(mInertia.get());
        if (mCollisionType == eModel) {
            mModelAnchor->setSecondPoint(mPose.mPosition);
            mModifiers.add(mModelAnchor.get());
        }
        mModifiers.add(mGuardBox.get());
        apply();
        return true;
    case QxInputEvent::eSynthDoubleClick:
        trackTouches(event);
        event->setConsumed();
        return false;
    case QxInputEvent::eTouchCancel:
        mInertia->start();
        trackTouches(event);
        mDragging = false;
        mPinch.reset();
        mRotation->reset();
        event->setConsumed();
        apply();
        return true;
    default:
        return false;
    }
}

// Follows the ray from the camera to the plane z = 0. From (0, 0, 100) along (0.6, 0, -0.8) the
// factor is 125 and the point is (75, 0, 0). Rays that are level, point upwards or are not a
// number give false.
bool Qx2DManipulator::groundPoint(const QxVec3f& ray, QxVec3f& point) const
{
    if (!(ray[2] < -mscMinRayDescent))
        return false;
    point = mPose.mPosition + ray * (mPose.mPosition[2] / -ray[2]);
    return isFinite(point);
}

// Tests the "scene" render bin against the tags gathered in configure. The point is written only
// on a hit, so the caller can fall back to the ground plane.
bool Qx2DManipulator::pick(const QxVec3f& ray, QxVec3f& point) const
{
    QxEngine::QxSceneHost* viewer = getViewer();
    QxRenderBinRegistry* bins = viewer ? viewer->getRenderBinRegistry() : nullptr;
    QxRenderBin* scene = bins ? bins->getBin("scene") : nullptr;
    if (!scene)
        return false;
    QxPickIntersector intersector(mPose.mPosition, ray, &mPickTags, mLayoutTag, true);
    intersector.intersectBin(*scene);
    if (!intersector.hasHit())
        return false;
    point = intersector.getHitPoint();
    return true;
}

// Keeps the point first touched under the finger. The first step fixes that anchor, and each step
// then works out the camera offset that brings the anchor onto the finger's current ray.
void Qx2DManipulator::onSingleTouchMove(const QxVec2f& current, const QxVec2f& previous, QxInputEvent* event)
{
    const QxVec2f d = previous - current;
    if (std::fabs(d[0]) <= mscMinMove && std::fabs(d[1]) <= mscMinMove)
        return;
    QxEngine::QxSceneHost* viewer = getViewer();
    QxCamera2* camera = getCamera();
    if (!viewer || !camera)
        return;
    if (!mDragging) {
        // The anchor is taken where the finger was before this step, so the first movement already
        // counts.
        const QxVec3f ray = viewRay(*viewer, previous);
        if (ray[2] > 0.0f)
            return;
        // A ray along the ground meets it nowhere: wait for a step that looks down.
        QxVec3f anchor;
        const bool picked = pick(ray, anchor);
        if (!picked && !groundPoint(ray, anchor))
            return;
        mDragging = true;
        mDragAnchor = anchor;
    }
    const QxVec3f ray = viewRay(*viewer, current);
    // The finger's ray along the ground holds the anchor at no finite distance: this step does not move.
    if (!(std::fabs(ray[2]) > mscMinRayDescent))
        return;
    // Scales the ray to span the height between camera and anchor. With the camera at (0, 0, 100),
    // the anchor at (0, 0, 20) and the ray (0.6, 0, -0.8), t is 100 and the offset (-60, 0, 0):
    // for a downward ray the height does not change.
    const float t = (mPose.mPosition[2] - mDragAnchor[2]) / std::fabs(ray[2]);
    const QxVec3f offset = mDragAnchor - ray * t - mPose.mPosition;
    if (!isFinite(offset))
        return;
    mTranslation->set(offset);
    mModifiers.add(mTranslation.get());

    if (mCollisionType == eModel) {
        mModelAnchor->setSecondPoint(mPose.mPosition);
        mModifiers.add(mModelAnchor.get());
    } else if (mCollisionType == eElevation) {
        // The clearance follows the camera's near distance: a near distance of 1 gives an offset
        // of 2.
        mElevationCollision->setHeightOffset(2.0f * camera->getFrustum()[QxCamera2::eNear]);
        mElevationCollision->setReferencePose(mPose);
        mModifiers.add(mElevationCollision.get());
    }
    if (mInertiaEnabled) {
        // Samples are gathered during the drag so that the glide has motion to continue from once
        // the finger lifts.
        mInertia->pushSample(event ? float(event->mTime) : 0.0f);
        mModifiers.add(mInertia.get());
    }
    mModifiers.add(mGuardBox.get());
    mModifiers.add(&mPitchLimiter);
}

void Qx2DManipulator::onMultiTouchMove(const QxVec2f current[2], const QxVec2f previous[2], QxInputEvent*)
{
    QxEngine::QxSceneHost* viewer = getViewer();
    if (!viewer)
        return;
    // Taken before a tilt can reopen the pose through setPitch, so it holds the position at the
    // start of the step.
    if (mCollisionType == eModel)
        mModelAnchor->setSecondPoint(mPose.mPosition);
    // The ground point at (0.5, 0.5) becomes the pivot, and it is kept once both trackers are
    // active, so it does not drift during a gesture. If that ray misses the ground, the earlier
    // pivot stays.
    if (!(mPinch.isActive() && mRotation->isActive())) {
        QxVec3f pivot;
        if (groundPoint(viewRay(*viewer, QxVec2f(0.5f, 0.5f)), pivot)) {
            mPinch.setPivot(pivot);
            mRotation->setPivot(pivot);
        }
    }
    const QxVec2f d0 = current[0] - previous[0], d1 = current[1] - previous[1];
    const float l0 = d0.length(), l1 = d1.length();
    // A finger that did not move has no direction to agree with: such a step pinches or turns.
    const bool together = l0 > 0.0f && l1 > 0.0f && (d0 / l0).dot(d1 / l1) > mscPitchAgreement;
    // The agreement is the dot product of unit directions, a cosine: above 0.5236 the fingers move
    // within about 58 degrees of each other. Resetting both trackers makes a later pinch look up
    // its pivot afresh.
    if (mDoubleFingerPitching && together) {
        mPinch.reset();
        mRotation->reset();
        // The mean vertical movement is scaled by a quarter turn: if both fingers move by 0.1, the
        // pitch changes by about 0.157 radians, or 9 degrees.
        setPitch(mPitch +
                 mscHalfPi * ((current[0][1] - previous[0][1]) + (current[1][1] - previous[1][1])) / 2.0f);
    } else {
        mPinch.start(current[0], current[1]);
        // Started even when turning is disabled, because the pivot test above asks for both
        // trackers; only the modifier is withheld.
        mRotation->begin(current[0], current[1]);
        mModifiers.add(&mPinch);
        if (mDoubleFingerYawing)
            mModifiers.add(mRotation.get());
    }
    if (mCollisionType == eModel)
        mModifiers.add(mModelAnchor.get());
    mModifiers.add(mGuardBox.get());
}
