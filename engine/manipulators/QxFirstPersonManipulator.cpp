/*
 * Turns touches, wheel steps and update ticks into camera motion by way of a pose and a list of
 * modifiers. handleEvent begins a pose, the gesture handlers queue modifiers for the motion, then
 * for inertia and collision, then the guards, and applyModifiers commits the result. The modifier
 * objects are members that are set up again for each use, so a handler must fill one in before
 * queuing it. Collision checks need the pose from before the motion, which is why the reference is
 * taken before the commit. configure supplies limits, tags and features; activate takes over the
 * current camera and deactivate stops what would go on moving.
 */
#include "manipulators/QxFirstPersonManipulator.h"

#include "application/QxIApplication.h"
#include "application/loading/QxConfig.h"
#include "archivemanager/QxArchiveManager.h"
#include "camera/QxCamera2.h"
#include "camera/QxEulerAngleOffset.h"
#include "camera/QxInputEvent.h"
#include "camera/QxOrientationFilter.h"
#include "camera/QxPickIntersector.h"
#include "clock/QxTimeHelpers.h"
#include "foundation/QxPosition.h"
#include "foundation/QxPositionToolbox.h"
#include "foundation/QxStringToolbox.h"
#include "hosts/QxSceneHost.h"
#include "layers/QxLayer.h"
#include "layers/QxLayerRegistry.h"
#include "manipulators/QxConditionalModifier.h"
#include "manipulators/QxElevationCollisionModifier.h"
#include "manipulators/QxElevationProbe.h"
#include "manipulators/QxGestureInertia.h"
#include "manipulators/QxGroundHeightGuard.h"
#include "manipulators/QxGuardBoxModifier.h"
#include "manipulators/QxInterpolationManipulator.h"
#include "manipulators/QxLookAtPivotHelper.h"
#include "manipulators/QxManipulatorAnchor.h"
#include "manipulators/QxTranslationModifier.h"
#include "renderbins/QxRenderBin.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "scene/QxIViewPoint.h"
#include "scene/QxSpatialTagMap.h"
#include "tiles/QxQuadtreeLayout.h"
#include "xml/QxXmlNode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float mscPi = 3.14159265f;
constexpr float mscDegrees = mscPi / 180.0f;
// sin(-pi/10): a view ray is used as it is only when it points at least 18 degrees below the horizon.
constexpr float mscPanSlope = -0.309017f;
constexpr float mscFlightSeconds = 0.5f;
// Used when the configuration has no features attribute. Its tokens only switch features on, so
// one missing here, such as eInertia, keeps the value it already had.
const char* const mscDefaultFeatures =
    "eGuardMinAltitude,eGuardDatasetBox,eSticky,eMultiTouch,eSingleTouch,ePinch,"
    "eDoubleFingerPitch";

bool isFinite(const QxVec3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// panOffset takes the arc cosine of this direction's dot product with a unit vector, so it counts
// on a direction of length 1.
QxVec3f viewRay(QxEngine::QxSceneHost& viewer, const QxVec2f& point)
{
    const float p[2] = {point[0], point[1]};
    QxVec3f direction;
    viewer.computeViewRay(p, direction);
    return direction;
}

// The unit vector with the ray's horizontal direction that points mscPanSlope down; false for a vertical
// ray, which has no horizontal direction.
bool slopedRay(const QxVec3f& ray, QxVec3f& u)
{
    const float horizontal = ray[0] * ray[0] + ray[1] * ray[1];
    if (!(horizontal > 1e-12f))
        return false;
    // Scales the horizontal part so that the result has length 1: a level ray (1, 0, 0) becomes
    // about (0.951, 0, -0.309).
    const float scale = std::sqrt((1.0f - mscPanSlope * mscPanSlope) / horizontal);
    u = QxVec3f(ray[0] * scale, ray[1] * scale, mscPanSlope);
    return true;
}

// The high bound wins when the bounds are crossed, so clampTo(0, 5, 3) is 3. A NaN value comes
// through unchanged, and callers have to test for it themselves.
float clampTo(float value, float low, float high)
{
    return std::min(std::max(value, low), high);
}

} // namespace

QxFirstPersonManipulator::QxFirstPersonManipulator(QxApplication::QxIApplication* application)
    : QxManipulator(application), mRotation(false, false, true), mMinPitch(-mscPi), mMaxPitch(mscPi)
{
    QxEngine::QxSceneHost* viewer = getViewer();
    // A free eye is caught when closer than 3 units to the ground, held up to 10, and placed 2
    // above it.
    mElevationProbe = std::make_unique<QxElevationProbe>(viewer, mPickTags, 3.0f, 10.0f, 2.0f);
    mGuardBox = std::make_unique<QxGuardBoxModifier>();
    mGroundGuard = std::make_unique<QxGroundHeightGuard>(viewer, mPickTags);
    mHeadingFilter = std::make_unique<QxOrientationFilter>();
    mPitchLimiter = std::make_unique<QxEulerAngleOffset>();
    mTranslation = std::make_unique<QxTranslationModifier>();
    mInertia = std::make_unique<QxGestureInertia>();
    mElevationCollision = std::make_unique<QxElevationCollisionModifier>(viewer);
    mElevationCollision->setHeightOffset(2.0f);
    mModelAnchor = std::make_unique<QxEngine::QxManipulatorAnchor>();
    mCollisionStep = std::make_unique<QxConditionalModifier>();
    mGroundStep = std::make_unique<QxConditionalModifier>();
    mBoxStep = std::make_unique<QxConditionalModifier>();
    mHeightLift = std::make_unique<QxTranslationModifier>(QxVec3f(0.0f, 0.0f, mEyeHeight));
    mLookAt = std::make_unique<QxLookAtPivotHelper>(true, false);
    if (viewer && viewer->getTagMap())
        mLayoutTag = viewer->getTagMap()->getOrCreateTag("spatialLayout");

    setPitch(0.0f);
    // Also replaces the collision height offset of 2 given above with mEyeHeight.
    setEyeHeight(mEyeHeight);
    // setPitch has just queued the pitch limiter; the list has to start empty.
    mModifiers.clear();
    // These two steps are wired once and keep their parts. mCollisionStep is left unset, because
    // each gesture that queues it first gives it its own pair.
    mBoxStep->set(mGuardBox.get(), mHeightLift.get(), nullptr);
    mGroundStep->set(mGroundGuard.get(), mHeightLift.get(), nullptr);
    mInertia->setMode(QxGestureInertia::eDecelerate);
    QxCamera2* camera = getCamera();
    mPinch.setTarget(camera);
    mRotation.setTarget(camera);
}

// Defined here because the owning pointers need the complete modifier types to delete them, and
// the includes above provide those.
QxFirstPersonManipulator::~QxFirstPersonManipulator() = default;

QxFirstPersonManipulator::Features QxFirstPersonManipulator::getFeatures() const
{
    Features features;
    features.eInertia = mInertiaEnabled;
    features.eDoubleTap = mDoubleTap;
    features.eGuardMinAltitude = mGuardMinAltitude;
    features.eGuardDatasetBox = mGuardDatasetBox;
    features.eSticky = mSticky;
    features.eSingleTouch = mSingleTouch;
    features.eMultiTouch = mMultiTouch;
    features.ePan = mPan;
    features.eTrackball = mTrackball;
    features.ePinch = mPinchEnabled;
    features.eDoubleFingerPitch = mDoubleFingerPitch;
    return features;
}

void QxFirstPersonManipulator::setAnchorReference(QxRefCounted* reference)
{
    mModelAnchor->setReference(reference);
}

// Sets the drag factor and threshold together, overwriting a factor set earlier. A value outside
// the three models keeps both numbers but still turns the guard box's margin off.
void QxFirstPersonManipulator::setDragModel(int model)
{
    mDragModel = model;
    switch (model) {
    case eCity:
        mDragFactor = 2.0f;
        mDragThreshold = 50.0f;
        break;
    case eTerrain:
        mDragFactor = 4.0f;
        mDragThreshold = 100.0f;
        break;
    case eConstant:
        mDragFactor = 1.0f;
        mDragThreshold = 0.0f;
        break;
    default:
        break;
    }
    mGuardBox->setMarginEnabled(model == eTerrain);
}

// The comparison is exact and case-sensitive; any other text, the empty one included, turns
// collision handling off.
void QxFirstPersonManipulator::setCollisionType(const std::string& name)
{
    if (name == "Model")
        mCollisionType = eCollisionModel;
    else if (name == "Elevation")
        mCollisionType = eCollisionElevation;
    else
        mCollisionType = eCollisionNone;
}

// Looks the token up in a table of member pointers and sets the matching flag. It never clears
// one, and a token that matches no entry exactly is ignored, so a new feature needs a row here as
// well as its flag.
void QxFirstPersonManipulator::setFeature(const std::string& token)
{
    const struct
    {
        const char* token;
        bool QxFirstPersonManipulator::*flag;
    } flags[] = {
        {"eSingleTouch", &QxFirstPersonManipulator::mSingleTouch},
        {"eMultiTouch", &QxFirstPersonManipulator::mMultiTouch},
        {"eDoubleTap", &QxFirstPersonManipulator::mDoubleTap},
        {"ePan", &QxFirstPersonManipulator::mPan},
        {"ePinch", &QxFirstPersonManipulator::mPinchEnabled},
        {"eTrackball", &QxFirstPersonManipulator::mTrackball},
        {"eDoubleFingerPitch", &QxFirstPersonManipulator::mDoubleFingerPitch},
        {"eInertia", &QxFirstPersonManipulator::mInertiaEnabled},
        {"eSticky", &QxFirstPersonManipulator::mSticky},
        {"eGuardDatasetBox", &QxFirstPersonManipulator::mGuardDatasetBox},
        {"eGuardMinAltitude", &QxFirstPersonManipulator::mGuardMinAltitude},
    };
    for (const auto& entry : flags)
        if (token == entry.token)
            this->*entry.flag = true;
}

// Reads the limits first and then applies them in an order that matters: the drag model before the
// factor that overrides it, and the cleared flags before the feature tokens. Without the
// manipulator's element the defaults below are applied, while the pitch limits and the fixed
// anchor stay as they were.
void QxFirstPersonManipulator::configure(QxEngine::QxSceneHost* viewer)
{
    if (!viewer)
        return;
    // A drag factor of -99 stands for "not configured", so that exact value cannot be used as a
    // factor.
    float bottom = -50.0f, top = 300.0f, dragFactor = -99.0f;
    std::string dragModel = "city", collisionType = "Elevation", features = mscDefaultFeatures;

    const QxConfig* config = viewer->getConfig();
    const QxXmlNode* root = config ? config->getRootNode() : nullptr;
    if (root) {
        QxXmlNode found = config->getSelectedDataset().mNode.select("./firstPersonManipulator");
        if (found.hasNext()) {
            found.next();
            const QxXmlNode& element = found;
            element.getFloat("@yDragFactor", dragFactor, -99.0f);
            element.getFloat("@minAltitude", bottom, -50.0f);
            element.getFloat("@maxAltitude", top, 300.0f);
            float degrees = 0.0f;
            element.getFloat("@minPitch", degrees, -90.0f);
            // The configuration speaks in degrees and the members in radians: -90 is stored as
            // about -1.571.
            mMinPitch = degrees * mscDegrees;
            element.getFloat("@maxPitch", degrees, 90.0f);
            mMaxPitch = degrees * mscDegrees;
            element.getString("@dragModel", dragModel, "city");
            element.getString("@collisionType", collisionType, "Elevation");
            float low = 0.0f, high = 0.0f;
            element.getFloat("@minLookAtPitch", low, -90.0f);
            element.getFloat("@maxLookAtPitch", high, 90.0f);
            mLookAt->setPitchLimits(low * mscDegrees, high * mscDegrees);
            element.getFloat("@minTrackballPitch", low, -90.0f);
            element.getFloat("@maxTrackballPitch", high, 0.0f);
            mRotation.setLimits(low * mscDegrees, high * mscDegrees);
            std::string anchor;
            element.getString("@fixedAnchor", anchor, "");
            // Takes the text between the first "(" and the next ")": for "p(1,2,3)" that is
            // "1,2,3". With either bracket missing no anchor is set.
            const size_t open = anchor.find('('),
                         close = open == std::string::npos ? open : anchor.find(')', open);
            if (close != std::string::npos) {
                mFixedAnchor = QxStringToolbox::toVec3(anchor.substr(open + 1, close - open - 1));
                mFixedAnchorSet = true;
            }
            if (element.exists("@features")) {
                element.getString("@features", features, "");
                // An explicit list replaces the defaults, so these flags go off before the tokens
                // below switch the listed ones on again.
                mInertiaEnabled = mDoubleTap = mGuardMinAltitude = mGuardDatasetBox = mSticky = mSingleTouch =
                    mMultiTouch = mPinchEnabled = mDoubleFingerPitch = false;
            }
        }
    }

    // The extent is ordered min x, max x, min y, max y, whereas the box wants its corners; the
    // heights come from the altitude limits. Without an extent the box stays as it was.
    if (const int32_t* extent = viewer->getDatasetExtent())
        setSceneBoundingBox(QxVec3f(float(extent[0]), float(extent[2]), bottom),
                            QxVec3f(float(extent[1]), float(extent[3]), top));
    setDragModel(dragModel == "city" ? eCity : dragModel == "terrain" ? eTerrain : eConstant);
    // Has to follow setDragModel, which would otherwise put the model's own factor back.
    if (dragFactor != -99.0f)
        mDragFactor = dragFactor;

    // Picking and probing are limited to the visible layers, through their name and semantic tags.
    // The set is rebuilt from nothing, so tags of layers that are now hidden drop out.
    mPickTags.clear();
    float rootSize = 0.0f;
    QxArchiveManager* archives = viewer->getArchiveManager();
    if (QxLayerRegistry* registry = archives ? archives->getLayerRegistry() : nullptr) {
        for (const QxRefPtr<QxLayer>& layer : registry->getLayers()) {
            if (!layer || !layer->isVisible())
                continue;
            for (const QxSpatialTag* tag : {&layer->getLayerNameTag(), &layer->getSemanticTag()})
                if (tag->isValid())
                    mPickTags.insert(tag->getValue());
            const QxSpatialLayout* layout = layer->editSpatialLayout();
            // The largest quadtree root among the visible layers becomes the guard box's margin
            // limit; without a quadtree layer it is 0.
            if (layout && layout->getType()->isKindOf(QxQuadtreeLayout::classType()->mName))
                rootSize = std::max(rootSize, static_cast<const QxQuadtreeLayout*>(layout)->getRootSize());
        }
    }
    // The collision modifier and the elevation probe keep copies of the set, so a later change to
    // mPickTags must be handed to them again.
    mElevationCollision->setTags(mPickTags);
    mElevationProbe->setProbeTags(mPickTags);
    mGroundGuard->setTags(mPickTags);
    mGuardBox->setMarginLimit(rootSize);

    for (const std::string& token : QxStringToolbox::split(features, ","))
        setFeature(token);
    setCollisionType(collisionType);
}

bool QxFirstPersonManipulator::getSceneBoundingBox(QxVec3f& min, QxVec3f& max) const
{
    mGuardBox->getBox(min, max);
    return true;
}

// The corners are kept here as well as in the guard box because the one-finger walk takes the
// floor height from mBoxMin. Placing the camera again lets the new box act at once instead of at
// the next gesture.
bool QxFirstPersonManipulator::setSceneBoundingBox(const QxVec3f& min, const QxVec3f& max)
{
    mBoxMin = min;
    mBoxMax = max;
    mGuardBox->setBox(min, max);
    replaceCamera();
    return true;
}

// Takes radians, clamps them and queues the limiter, so the new pitch reaches the camera only with
// the next applyModifiers. With limits of -1.57 and 1.57 a pitch of 2 becomes 1.57; a NaN becomes
// the lower limit.
void QxFirstPersonManipulator::setPitch(float pitch)
{
    mPitch = pitch > mMaxPitch ? mMaxPitch : std::max(mMinPitch, pitch);
    mPitchLimiter->setOffset(mPitch);
    mModifiers.add(mPitchLimiter.get());
}

// The lift paired with the guards and the offset of the collision check must agree, or the camera
// would stand at different heights depending on which of them acted last.
void QxFirstPersonManipulator::setEyeHeight(float height)
{
    mEyeHeight = height;
    mHeightLift->set(QxVec3f(0.0f, 0.0f, height));
    mElevationCollision->setHeightOffset(height);
}

// Call this after queuing the motion, so that the guards come behind the steps whose result they
// limit.
void QxFirstPersonManipulator::appendGuards()
{
    if (mGuardMinAltitude)
        mModifiers.add(mGroundStep.get());
    if (mGuardDatasetBox)
        mModifiers.add(mBoxStep.get());
}

// Every path that queues modifiers from an event, and activate too, ends here.
void QxFirstPersonManipulator::applyModifiers()
{
    commitPose();
    // The altitude step in updateStep starts from this height, so a value that is not finite must
    // not get in.
    if (std::isfinite(mPose.mPosition[2]))
        mAltitude = mPose.mPosition[2];
    // The translation is shared by pan, walk, wheel and activate; cleared, it can also serve
    // updateStep as a step that moves nothing.
    mTranslation->set(QxVec3f());
}

// Begins a fresh pose before anything is queued, since the handlers read their starting position
// from mPose. True means the event was dealt with here; update events give true only when
// something moved.
bool QxFirstPersonManipulator::handleEvent(QxInputEvent* event)
{
    if (!event)
        return false;
    beginPose();
    switch (event->mType) {
    case QxInputEvent::eKeyRelease:
        applyModifiers();
        return true;
    case QxInputEvent::eTouchPointPress:
        // A finger put down during a glide stops it.
        if (mInertiaEnabled && mInertia->isActive()) {
            mInertia->reset();
            mModifiers.add(mInertia.get());
        }
        trackTouches(event);
        applyModifiers();
        event->setConsumed();
        return true;
    case QxInputEvent::eTouchPointRelease:
        releaseSteps(event);
        applyModifiers();
        event->setConsumed();
        return true;
    case QxInputEvent::eTouchPointMove:
        if (mInertiaEnabled && mInertia->isActive())
            mInertia->reset();
        trackTouches(event);
        applyModifiers();
        event->setConsumed();
        return true;
    case QxInputEvent::eWheel:
        // moveForward moves against the view for a positive distance, so the sign is turned: a
        // wheel delta of 3 moves 3 along the view.
        moveForward(-event->getWheelDelta());
        applyModifiers();
        event->setConsumed();
        return true;
    case QxInputEvent::eUpdate:
        return updateStep(event);
    // Nothing is committed for clicks: onDoubleTap queues no modifier but starts a flight. The
    // event is consumed even though the result is false.
    case QxInputEvent::eSynthClick:
    case QxInputEvent::eSynthDoubleClick:
        trackTouches(event);
        event->setConsumed();
        return false;
    default:
        return false;
    }
}

void QxFirstPersonManipulator::releaseSteps(QxInputEvent* event)
{
    // Must come before trackTouches, while the finger being lifted is still counted: a count of 1
    // means the last finger is leaving, and only then may the glide start.
    if (mInertiaEnabled && mTrackedTouches.size() == 1)
        mInertia->start();
    trackTouches(event);
    const size_t fingers = mTrackedTouches.size();
    // The next drag picks a new anchor once all fingers are up.
    if (fingers == 0)
        mPanAnchored = false;
    // With fewer than two fingers the gesture kind is forgotten and the next pair chooses again.
    // The pinch ends here, but an orbit ends only when no finger is left, so putting the second
    // finger back can go on around the same pivot.
    if (fingers <= 1) {
        mTwoFingerMode = 0;
        if (mPinch.isActive())
            mPinch.reset();
    }
    if (fingers == 0 && mRotation.isActive()) {
        mRotation.reset();
        mLookAt->reset();
    }
}

// Carries the motion that needs no finger: a pitch brought back inside its limits, a steady climb
// or descent, and the glide after a drag. The first two only mark a change and share one commit;
// an active glide commits and returns by itself.
bool QxFirstPersonManipulator::updateStep(QxInputEvent* event)
{
    const double now = Qx::getElapsedSeconds();
    // The engine's seconds may be negative (its start is a wall-clock reading) and go back with the wall
    // clock: no update yet, or time gone back, moves nothing.
    const float interval = std::isnan(mLastUpdateTime) ? 0.0f : float(std::max(0.0, now - mLastUpdateTime));
    mLastUpdateTime = now;
    bool changed = false;
    // setPitch already clamps, so a difference here means that the limits have changed since the
    // pitch was set.
    const float clamped = clampTo(mPitch, mMinPitch, mMaxPitch);
    if (std::fabs(clamped - mPitch) >= 1e-6f) {
        setPitch(clamped);
        changed = true;
    }
    if (mAltitudeRate != 0.0f) {
        const float z = mPose.mPosition[2];
        // The pace grows with height above 2000. With a reference altitude of 1000 both formulas
        // give 50 at 2000, and at 3000 the factor is 100; a rate of 1 over 0.02 seconds at factor
        // 50 climbs 1 unit.
        const float factor = z <= 2000.0f ? 50.0f : (z - mAltitudeReference) / mAltitudeReference * 50.0f;
        mPose.mPosition[2] = mAltitude + mAltitudeRate * interval * factor;
        mPose.mPositionChanged = true;
        appendGuards();
        changed = true;
    }
    if (mInertiaEnabled && mInertia->isActive()) {
        mInertia->pushSample(float(event->mTime));
        mModifiers.add(mInertia.get());
        if (mCollisionType == eCollisionModel) {
            mModelAnchor->setSecondPoint(mPose.mPosition);
            mModifiers.add(mModelAnchor.get());
        } else if (mCollisionType == eCollisionElevation) {
            // The pose has not been moved by the glide yet, so it can serve as the state before
            // the motion.
            mElevationCollision->setReferencePose(mPose);
            mModifiers.add(mElevationCollision.get());
        }
        appendGuards();
        applyModifiers();
        return true;
    }
    if (!changed)
        return false;
    // The altitude step sets the pose itself: the list must report a change for it to be written.
    if (mModifiers.empty())
        mModifiers.add(mTranslation.get());
    applyModifiers();
    return true;
}

// Either pans, keeping the touched point under the finger, or walks: movement along y goes along
// the view's horizontal direction and movement along x turns the heading. A pan that finds no
// usable offset queues nothing, not even the inertia sample.
void QxFirstPersonManipulator::onSingleTouchMove(const QxVec2f& current, const QxVec2f& reference,
                                                 QxInputEvent* event)
{
    if (!mSingleTouch || !event)
        return;
    QxVec2f c = current, r = reference;
    // In an odd orientation a drag of (0.02, 0.03) counts as (0.03, 0.02). Only the walk and the
    // movement test use these values; panOffset gets the unscaled points, because it turns them
    // into view rays.
    if (event->mWindowState.mIsOddOrientation) {
        c = QxVec2f(c[0] * 1.5f, c[1] * 0.6666667f);
        r = QxVec2f(r[0] * 1.5f, r[1] * 0.6666667f);
    }
    const float dx = r[0] - c[0], dy = r[1] - c[1];
    // Tiny movements are dropped before anything is queued, so they add no inertia sample either.
    if (std::fabs(dx) <= 0.0001f && std::fabs(dy) <= 0.0001f)
        return;
    QxCamera2* camera = getCamera();
    if (!camera)
        return;
    if (mPan) {
        QxVec3f offset;
        if (!panOffset(current, reference, offset))
            return;
        mTranslation->set(offset);
        mModifiers.add(mTranslation.get());
    } else {
        const float z = camera->getPosition()[2];
        QxVec3f direction = camera->getDirection();
        // The flattened direction is not brought back to length 1, so the walk slows as the view
        // tilts: looking 60 degrees down halves the step.
        direction[2] = 0.0f;
        float speed = -dy;
        if (mDragModel == eCity) {
            // Below the threshold the pace slows with the height over the floor, but not below 20.
            const float span = mDragThreshold - mBoxMin[2];
            // With threshold 50, drag base 0 and floor -50, height 0 gives a pace of 50 * 50 / 100
            // = 25 and height -20 gives 15, raised to 20. At height 50 both formulas give 50, so
            // the pace does not jump there. The test on span avoids a division by zero when the
            // floor lies at the threshold.
            speed = mDragThreshold > z ? -dy * std::max(20.0f, std::fabs(mDragThreshold - mDragBase) *
                                                                   (z - mBoxMin[2]) / (span != 0.0f ? span : 1.0f))
                                       : -dy * std::fabs(z - mDragBase);
        } else if (mDragModel == eTerrain) {
            // Heights under the threshold count as the threshold: with 100 and a drag base of 0,
            // height 30 still gives a pace of 100.
            speed = -dy * std::fabs(std::max(mDragThreshold, z) - mDragBase);
        }
        mTranslation->set(direction * (speed * mDragFactor));
        // The angle is a turn relative to the present heading, not a heading to go to.
        mHeadingFilter->setAbsolute(false);
        mHeadingFilter->setAngle(dx);
        mModifiers.add(mHeadingFilter.get());
        mModifiers.add(mTranslation.get());
    }
    appendWalkTail(event);
}

// Shared end of pan and walk. The inertia takes its sample after the motion has been queued, then
// comes the collision step for the chosen type, and the guards go last.
void QxFirstPersonManipulator::appendWalkTail(QxInputEvent* event)
{
    if (mInertiaEnabled) {
        mInertia->pushSample(float(event->mTime));
        mModifiers.add(mInertia.get());
    }
    switch (mCollisionType) {
    case eCollisionNone:
        if (mSticky)
            mModifiers.add(mElevationProbe.get());
        break;
    case eCollisionModel:
        mModelAnchor->setSecondPoint(mPose.mPosition);
        if (mSticky)
            mModifiers.add(mElevationProbe.get());
        mModifiers.add(mModelAnchor.get());
        break;
    case eCollisionElevation:
        if (QxCamera2* camera = getCamera())
            mElevationCollision->setProbeDistance(2.0f * camera->getFrustum()[QxCamera2::eNear]);
        mElevationCollision->setReferencePose(mPose);
        mCollisionStep->set(mElevationCollision.get(), mSticky ? mElevationProbe.get() : nullptr, nullptr);
        mModifiers.add(mCollisionStep.get());
        break;
    }
    appendGuards();
}

// Finds the eye offset that keeps the point first touched under the finger, with the eye's height
// unchanged unless the ray is too flat for an exact answer. The anchor is chosen on the first move
// and kept until all fingers are lifted. False means there is no usable offset and the caller must
// queue nothing.
bool QxFirstPersonManipulator::panOffset(const QxVec2f& current, const QxVec2f& reference, QxVec3f& offset)
{
    QxEngine::QxSceneHost* viewer = getViewer();
    if (!viewer)
        return false;
    const QxVec3f p = mPose.mPosition;
    if (!mPanAnchored) {
        const QxVec3f ray0 = viewRay(*viewer, reference);
        mPanAnchored = true;
        if (!pick(reference, {"scene"}, mPanAnchor))
            mPanAnchor = ray0[2] < 0.0f ? p + ray0 * (p[2] / std::fabs(ray0[2])) : p;
        QxVec3f u;
        if (ray0[2] > mscPanSlope && slopedRay(ray0, u)) {
            // A ray near the horizon would put the anchor far away: it is pulled in and raised.
            const float alpha = std::acos(clampTo(u.dot(ray0), -1.0f, 1.0f));
            const QxVec3f h(mPanAnchor[0], mPanAnchor[1], p[2]);
            const QxVec3f x = (p + h * alpha) / (1.0f + alpha);
            // Only the anchor's z changes. At a horizontal distance of 1000 and an alpha of 0.25
            // the length is 1000 / 1.25 = 800, which puts the anchor about 260 below the eye.
            mPanAnchor[2] = p[2] + std::tan(-mscPi / 10.0f) * (x - h).length();
        }
    }
    const QxVec3f ray = viewRay(*viewer, current);
    if (ray[2] <= mscPanSlope) {
        // Steps back from the anchor along the ray until the eye's height is reached. With the eye
        // at (0, 0, 100), the anchor at (50, 0, 0) and a ray straight down, t is 100 and the
        // offset (50, 0, 0). The slope test keeps the divisor away from 0.
        const float t = (p[2] - mPanAnchor[2]) / std::fabs(ray[2]);
        offset = mPanAnchor - ray * t - p;
    } else {
        QxVec3f u;
        // A finger on a ray straight up has no horizontal direction to drag along.
        if (!slopedRay(ray, u))
            return false;
        const float t = (p[2] - mPanAnchor[2]) / std::fabs(mscPanSlope);
        const QxVec3f q = mPanAnchor - u * t;
        // A flatter ray is solved at the limiting slope and then moved farther back by the angle
        // beyond it. At the limit itself beta is 0 and both branches agree, so the pan does not
        // jump when the finger crosses it.
        const float beta = std::acos(clampTo(u.dot(ray), -1.0f, 1.0f));
        QxVec3f v = mPanAnchor - q;
        v[2] = 0.0f;
        offset = q - v * beta - p;
    }
    return isFinite(offset);
}

// The first usable move decides what the pair of fingers does: 1 tilts the pitch, 2 pinches, 3
// orbits. The choice holds until releaseSteps clears it, so a gesture does not change its kind
// halfway.
void QxFirstPersonManipulator::onMultiTouchMove(const QxVec2f current[2], const QxVec2f previous[2],
                                                QxInputEvent* event)
{
    if (!mMultiTouch || !event)
        return;
    if (mTwoFingerMode == 0) {
        // A finger that did not move gives no direction: the comparisons are then false.
        const QxVec2f d0 = (current[0] - previous[0]).normalized();
        const QxVec2f d1 = (current[1] - previous[1]).normalized();
        const float k = d0.dot(d1);
        // k is the cosine of the angle between the two movements, so the limit of about 0.52
        // accepts directions up to roughly 58 degrees apart as moving together.
        if (mDoubleFingerPitch && k > mscPi / 6.0f) {
            mTwoFingerMode = 1;
        } else if (mPinchEnabled && mTrackball) {
            const QxVec2f s = (current[0] - current[1]).normalized();
            // A pinch needs both fingers to move along the line that joins them, within about 41
            // degrees; anything else orbits, including a gesture in which one finger rests.
            mTwoFingerMode =
                k <= mscPi / 6.0f && std::fabs(d0.dot(s)) > 0.75f && std::fabs(d1.dot(s)) > 0.75f ? 2 : 3;
        } else if (mPinchEnabled) {
            mTwoFingerMode = 2;
        } else if (mTrackball) {
            mTwoFingerMode = 3;
        } else {
            // The mode stays 0 here, so the next move tests again.
            return;
        }
    }
    QxEngine::QxSceneHost* viewer = getViewer();
    switch (mTwoFingerMode) {
    case 1: {
        // The first finger counts fully, the second half.
        const float dp = ((previous[0][1] - current[0][1]) + 0.5f * (previous[1][1] - current[1][1])) *
                         std::fabs(mMaxPitch - mMinPitch);
        const QxVec3f angles = mPose.mOrientation.toEulerAngles(4);
        // The orientation's angle has the opposite sign to mPitch. No guard is queued, as only the
        // view turns and the position stays.
        setPitch(-angles[1] - dp);
        break;
    }
    case 2: {
        QxVec3f pivot;
        // The pivot is looked for only while the pinch is not yet active, so it does not wander
        // with the fingers. If nothing is found, the pinch still starts, with no new pivot set.
        if (!mPinch.isActive() && findGestureAnchor(viewer, (current[0] + current[1]) * 0.5f, pivot))
            mPinch.setPivot(pivot);
        mPinch.start(current[0], current[1]);
        mModifiers.add(&mPinch);
        appendTwoFingerCollision(false);
        appendGuards();
        break;
    }
    case 3: {
        QxVec3f pivot;
        // The orbit turns around what lies at (0.5, 0.5), not at the fingers. The look-at helper
        // gets the same pivot so that both work around one point.
        if (!mRotation.isActive() && findGestureAnchor(viewer, QxVec2f(0.5f, 0.5f), pivot)) {
            mRotation.setPivot(pivot);
            mLookAt->setPivot(pivot);
        }
        mRotation.begin(current[0], current[1]);
        mModifiers.add(&mRotation);
        appendTwoFingerCollision(true);
        appendGuards();
        break;
    }
    default:
        break;
    }
}

// Queues the collision part for a pinch or an orbit; the caller must already have queued the
// gesture itself. The elevation check puts the old orientation back when it corrects the camera,
// so an orbit pairs it with the look-at helper, which holds the pivot.
void QxFirstPersonManipulator::appendTwoFingerCollision(bool orbit)
{
    if (mCollisionType == eCollisionModel) {
        mModelAnchor->setSecondPoint(mPose.mPosition);
        mModifiers.add(mModelAnchor.get());
    } else if (mCollisionType == eCollisionElevation) {
        if (QxCamera2* camera = getCamera())
            mElevationCollision->setProbeDistance(2.0f * camera->getFrustum()[QxCamera2::eNear]);
        mElevationCollision->setReferencePose(mPose);
        if (orbit) {
            mCollisionStep->set(mElevationCollision.get(), mLookAt.get(), nullptr);
            mModifiers.add(mCollisionStep.get());
        } else {
            mModifiers.add(mElevationCollision.get());
        }
    }
}

// Casts one ray from the pose's position through the screen point and tests it against the named
// bins in turn; a name without a bin is skipped. On false the output is untouched, which lets
// callers keep their own fallback.
bool QxFirstPersonManipulator::pick(const QxVec2f& screenPoint, std::initializer_list<const char*> bins,
                                    QxVec3f& hit)
{
    QxEngine::QxSceneHost* viewer = getViewer();
    QxRenderBinRegistry* registry = viewer ? viewer->getRenderBinRegistry() : nullptr;
    if (!registry)
        return false;
    QxPickIntersector intersector(mPose.mPosition, viewRay(*viewer, screenPoint), &mPickTags, mLayoutTag, true);
    for (const char* name : bins)
        if (QxRenderBin* bin = registry->getBin(name))
            intersector.intersectBin(*bin);
    if (!intersector.hasHit())
        return false;
    hit = intersector.getHitPoint();
    return true;
}

// A configured anchor wins over picking and makes pinch and orbit use the same point wherever the
// fingers are.
bool QxFirstPersonManipulator::findGestureAnchor(QxEngine::QxSceneHost*, const QxVec2f& screenPoint, QxVec3f& out)
{
    if (mFixedAnchorSet) {
        out = mFixedAnchor;
        return true;
    }
    return pick(screenPoint, {"scene"}, out);
}

// A positive distance goes against the view direction: 5 moves the camera 5 back. No inertia
// sample is taken, so a wheel step adds nothing to a glide.
void QxFirstPersonManipulator::moveForward(float distance)
{
    QxCamera2* camera = getCamera();
    if (!camera)
        return;
    const QxVec3f direction = camera->getDirection();
    switch (mCollisionType) {
    case eCollisionNone:
        mTranslation->set(-direction * distance);
        mModifiers.add(mTranslation.get());
        break;
    case eCollisionModel:
        // The anchor carries the wanted position to whoever handles model collisions; the camera stays.
        mModelAnchor->setPoint(camera->getPosition() - direction * distance);
        mModifiers.add(mModelAnchor.get());
        break;
    case eCollisionElevation:
        mElevationCollision->setProbeDistance(-2.0f * camera->getFrustum()[QxCamera2::eNear]);
        mElevationCollision->setReferencePose(mPose);
        mTranslation->set(-direction * distance);
        mModifiers.add(mTranslation.get());
        mCollisionStep->set(mElevationCollision.get(), mSticky ? mElevationProbe.get() : nullptr, nullptr);
        mModifiers.add(mCollisionStep.get());
        break;
    }
    appendGuards();
}

// Starts a flight halfway to the picked point, looking at it: a hit 100 away moves the eye 50.
// Unlike the gesture anchors, it also picks in the transparent bin. The pose itself is not changed
// here.
void QxFirstPersonManipulator::onDoubleTap(QxInputEvent*, const QxVec2f& point)
{
    QxCamera2* camera = getCamera();
    QxVec3f hit;
    if (!mDoubleTap || !camera || !pick(point, {"scene", "transparent"}, hit))
        return;
    const QxVec3f p = mPose.mPosition;
    const QxVec3f v = hit - p;
    const float length = v.length();
    // A hit at the eye gives no direction to fly in; the negated test also stops a NaN length.
    if (!(length > 0.0f))
        return;
    const QxVec3f d = v / length;
    const QxVec3f target = p + d * (0.5f * length);
    // World up without its part along the new line of sight; a vertical line of sight has none, and then
    // the camera's up (or, failing that, north) without its part along the line is taken.
    QxVec3f up(-d[0] * d[2], -d[1] * d[2], d[0] * d[0] + d[1] * d[1]);
    if (!(up.length() > 1e-4f)) {
        up = camera->getUp() - d * camera->getUp().dot(d);
        if (!(up.length() > 1e-4f))
            up = QxVec3f(0.0f, 1.0f, 0.0f) - d * d[1];
    }
    QxInterpolationManipulator::flyTo(*this, target, d, up.normalized(), mscFlightSeconds);
}

// Takes the camera over as if it had been moved: the way from the pose's old position to the
// camera's is queued as a translation, so collision and guards act on the arrival as on any other
// motion.
void QxFirstPersonManipulator::activate()
{
    QxCamera2* camera = getCamera();
    if (!camera)
        return;
    // Leftover steps must go before setPitch queues the limiter.
    mModifiers.clear();
    const QxVec3f direction = camera->getDirection();
    // A camera looking straight down may carry a z a rounding below -1, which would make the pitch level.
    float pitch = std::asin(clampTo(direction[2], -1.0f, 1.0f));
    // Only a camera turned over looks beyond the vertical; a straight-down view's level up vector may carry a
    // rounding below 0.
    if (camera->getUp()[2] < -1e-4f)
        pitch = mscPi - pitch;
    // The clamp lets a NaN direction through, and a level view takes its place.
    if (!std::isfinite(pitch))
        pitch = 0.0f;
    setPitch(pitch);
    const QxVec3f offset = camera->getPosition() - mPose.mPosition;
    mTranslation->set(offset);
    mModifiers.add(mTranslation.get());
    if (mCollisionType == eCollisionElevation) {
        // The reference is the pose before the translation acts, so the check sees the whole way
        // to the camera as the motion.
        mElevationCollision->setReferencePose(mPose);
        mModifiers.add(mElevationCollision.get());
    }
    appendGuards();
    mPose.mOrientationChanged = true;
    mPose.mOrientation = camera->getOrientation();
    applyModifiers();
}

// Ends what could go on without a finger, the climb and the glide, and drops the touches and the
// pinch, orbit and look-at state, so that none of it carries over into the next activation.
void QxFirstPersonManipulator::deactivate()
{
    mAltitudeRate = 0.0f;
    resetTouches();
    mInertia->reset();
    mPinch.reset();
    mRotation.reset();
    mLookAt->reset();
}
