/*
 * Follows a walker along a computed route. The constructor resolves the borrowed modules and has
 * QxInstructionBuilder fill mInstructions; notifyComputed then offers the navigation to the
 * request's callback. Each updateCurrentPosition converts the position, has progress advance
 * mInstructionIndex and mStepIndex, has project find the closest point for the step those two
 * select, and tells the listeners last. The instruction index only grows, so walking back does not
 * bring an earlier instruction back. The turn and near-place helpers read their limits from the
 * per-modality parameters.
 */
#include "routing/QxNavigation.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "foundation/QxPositionToolbox.h"
#include "routing/QxINavigationCallback.h"
#include "routing/QxINavigationListener.h"
#include "routing/QxIRoutingModule.h"
#include "routing/QxInstructionBuilder.h"
#include "routing/QxNavigationInstruction.h"
#include "routing/QxNearPlacesOrder.h"
#include "routing/QxRoute.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace QxNavigationModule {

namespace {

constexpr double mscDegreesPerRadian = 180.0 / 3.14159265358979323846;

QxVec3f pointOf(const QxEngine::QxPosition& position)
{
    return QxVec3f(float(position.mXOrLongitude), float(position.mYOrLatitude), float(position.mZOrAltitude));
}

} // namespace

QxNavigation::QxNavigation(QxApplication::QxIApplication* application,
                           const QxINavigationRequestParameters& request, bool intersections,
                           std::weak_ptr<const void> modulesAlive)
    : mApplication(application), mModulesAlive(std::move(modulesAlive)), mRequest(request)
{
    // The kept copy holds no callback; notifyComputed takes it from the caller's request instead.
    mRequest.mCallback = nullptr;
    if (QxApplication::QxIModuleProvider* provider = application ? application->getModuleProvider() : nullptr) {
        mMapModule = static_cast<QxIMapModule*>(provider->getModule("Map"));
        mRoutingModule = static_cast<QxIRoutingModule*>(provider->getModule("Routing"));
    }
    // mRouteHolder keeps the route alive for the raw mRoute, which is null when the route is of
    // another class than QxRoute.
    mRouteHolder = request.mRoute;
    mRoute = dynamic_cast<const QxRoutingModule::QxRoute*>(mRouteHolder.get());

    int32_t mode = mRequest.mInstructionMode;
    // Automatic without intersections stays automatic, which the test below sends to the plain
    // builder.
    if (mode == QxINavigationRequestParameters::eAutomatic)
        mode =
            intersections ? QxINavigationRequestParameters::eMerged : QxINavigationRequestParameters::eAutomatic;
    // The builder receives *this while the constructor is still running, so the modules, the
    // request and mRoute must be set before this point.
    QxInstructionBuilder builder(*this);
    if (mode == QxINavigationRequestParameters::eMerged)
        builder.buildInstructionsMerged(mRequest.mTurnsAtLegStarts);
    else
        builder.buildInstructions();

    // Gives the getters the route's start to answer until the first position arrives.
    if (!mInstructions.empty()) {
        mCurrentPosition = mClosestPosition = mInstructions.front()->mStartPosition;
        mCurrentPoint = mClosestPoint = mInstructions.front()->mStartPoint;
    }
}

QxNavigation::~QxNavigation()
{
    for (const QxEngine::QxRefPtr<QxNavigationInstruction>& instruction : mInstructions)
        instruction->mNavigation = nullptr;
}

QxApplication::QxIApplication* QxNavigation::getApplication() const
{
    return mModulesAlive.expired() ? nullptr : mApplication;
}

QxIMapModule* QxNavigation::getMapModule() const
{
    return mModulesAlive.expired() ? nullptr : mMapModule;
}

QxIRoutingModule* QxNavigation::getRoutingModule() const
{
    return mModulesAlive.expired() ? nullptr : mRoutingModule;
}

QxEngine::QxPositionToolbox* QxNavigation::getPositionToolbox() const
{
    // Going through getApplication makes the toolbox null too once the modules are gone.
    QxApplication::QxIApplication* application = getApplication();
    QxEngine::QxIEngine* engine = application ? application->getEngine() : nullptr;
    return engine ? engine->getPositionToolbox() : nullptr;
}

void QxNavigation::addListener(const QxEngine::QxRefPtr<QxINavigationListener>& listener)
{
    // Null and already registered listeners are ignored, so each listener is told once per event,
    // in the order of adding.
    if (listener && std::find(mListeners.begin(), mListeners.end(), listener) == mListeners.end())
        mListeners.push_back(listener);
}

void QxNavigation::removeListener(const QxEngine::QxRefPtr<QxINavigationListener>& listener)
{
    if (listener)
        mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), listener), mListeners.end());
}

QxEngine::QxConstRefPtr<QxINavigationInstruction> QxNavigation::getInstruction(uint32_t index) const
{
    if (index >= mInstructions.size())
        return nullptr;
    return QxEngine::QxConstRefPtr<QxINavigationInstruction>(mInstructions[index].get());
}

void QxNavigation::notifyComputed(const QxINavigationRequestParameters& request)
{
    if (!request.mCallback)
        return;
    const bool accepted = request.mCallback->onNavigationComputed(0, QxEngine::QxRefPtr<QxINavigation>(this));
    // computeNavigation calls this right after construction, so the listeners told here are those
    // the callback has just added. Returning false from the callback suppresses this first
    // announcement.
    if (accepted && mInstructionIndex < mInstructions.size())
        notifyNewInstruction(mInstructionIndex);
}

void QxNavigation::notifyNewInstruction(uint32_t index)
{
    // Over a copy: a listener may add or remove listeners while it is told.
    const std::vector<QxEngine::QxRefPtr<QxINavigationListener>> listeners = mListeners;
    for (const QxEngine::QxRefPtr<QxINavigationListener>& listener : listeners)
        listener->notifyNewInstruction(QxEngine::QxConstRefPtr<QxINavigation>(this), index);
}

double QxNavigation::getModalityParameter(int32_t modalityID, QxModalityParameterType type) const
{
    // Indexed by the type itself, so the order must follow the enumerators; the range test below
    // must come before the lookup.
    static constexpr double mscDefaults[] = {30.0, 2.0, 10.0, 0.0};
    if (type < eStraightAngle || type > eMinInstructionLength)
        return std::numeric_limits<double>::infinity();
    // A modality or type the request does not list falls through to the default.
    if (mRoute) {
        const auto modality = mRequest.mModalityParameters.find(mRoute->getModalityName(modalityID));
        if (modality != mRequest.mModalityParameters.end()) {
            const auto value = modality->second.find(type);
            if (value != modality->second.end())
                return value->second;
        }
    }
    return mscDefaults[type];
}

QxManeuverType QxNavigation::classifyTurn(int32_t modalityID, double angle) const
{
    // The straight test comes first, so with the default of 30 degrees the gentle range is 30 up
    // to 45. An angle of -100 is a plain left turn; exactly 135 is already sharp.
    const double magnitude = std::fabs(angle);
    if (magnitude < getModalityParameter(modalityID, eStraightAngle))
        return eGoStraight;
    if (magnitude < 45.0)
        return angle > 0.0 ? eTurnGentleRight : eTurnGentleLeft;
    if (magnitude < 135.0)
        return angle > 0.0 ? eTurnRight : eTurnLeft;
    return angle > 0.0 ? eTurnSharpRight : eTurnSharpLeft;
}

double QxNavigation::turnAngle(const QxVec3f& a, const QxVec3f& b)
{
    // Rounding can push the dot product of unit vectors just past 1 or -1, where acos gives NaN,
    // so nearly parallel directions are answered directly. Opposite directions have no side and
    // give +180.
    const float d = a.dot(b);
    if (d > 0.999999f)
        return 0.0;
    if (d < -0.999999f)
        return 180.0;
    const double angle = std::acos(double(d)) * mscDegreesPerRadian;
    // The sign comes from the cross product in the plane: from north (0,1) to east (1,0) it is 1*1
    // - 0*0 = 1, so the angle is +90, a right turn.
    return a[1] * b[0] - a[0] * b[1] < 0.0f ? -angle : angle;
}

double QxNavigation::distanceToSegment(const QxVec3f& q, const QxVec3f& s, const QxVec3f& e)
{
    const QxVec3f d = e - s;
    const float length = d.length();
    if (length < 0.001f)
        return (q - s).length();
    // The length test above keeps this division away from zero. For S (0,0), E (10,0) and q
    // (13,4), along is 13, past the end, so the result is the distance to E, 5.
    const QxVec3f direction = d / length;
    const float along = direction.dot(q - s);
    if (along < 0.0f)
        return (q - s).length();
    if (along < length)
        return ((q - s) - direction * along).length();
    return (q - e).length();
}

std::vector<QxNearPlace> QxNavigation::computeNearPlaces(const QxNavigationInstruction& instruction) const
{
    std::vector<QxNearPlace> places;
    QxIRoutingModule* routing = getRoutingModule();
    if (!routing || instruction.mPlanarPoints.empty())
        return places;
    const QxVec3f end = instruction.mPlanarPoints.back();
    const double radius = getModalityParameter(instruction.mModalityID, eNearPlacesRadius);
    std::vector<QxPlaceNearPosition> found;
    routing->getPlacesNearPosition(end[0], end[1], end[2], instruction.mFloorID, radius, found);

    const QxVec3f& direction = instruction.mNearPlacesDirection;
    // A zero vector means no direction was recorded; the angles then stay 0.
    const bool hasDirection = !(direction == QxVec3f());
    for (const QxPlaceNearPosition& entry : found) {
        QxNearPlace place{entry.mPlaceID, entry.mDistance, 0.0};
        if (hasDirection) {
            // Points from the place to the end, because the recorded direction is reversed as
            // well; the two reversals cancel. Travelling north records (0,-1); a place to the east
            // gives (-1,0), and turnAngle answers +90, on the right.
            QxVec3f towards = end - QxVec3f(entry.mX, entry.mY, entry.mZ);
            if (towards[0] != 0.0f || towards[1] != 0.0f) {
                towards[2] = 0.0f;
                place.mAngle = turnAngle(direction, towards.normalized());
            }
        }
        places.push_back(place);
    }
    // The reference angle lies halfway between the turn and straight back on the same side: a turn
    // of 90 gives 90 * 0.5 + 90 = 135, a turn of -90 gives -135.
    const double turn = instruction.mNearPlacesTurnAngle;
    if (turn == 0.0)
        sortNearPlacesByDistance(places);
    else
        sortNearPlacesByAngle(places, turn > 0.0 ? turn * 0.5 + 90.0 : turn * 0.5 - 90.0, turn > 0.0);
    return places;
}

void QxNavigation::updateCurrentPosition(const QxEngine::QxPosition& position, double value)
{
    QxEngine::QxPosition scene = position;
    if (QxEngine::QxPositionToolbox* toolbox = getPositionToolbox())
        toolbox->convert(scene, toolbox->getSceneSRS());
    mCurrentPosition = scene;
    mCurrentPoint = pointOf(scene);
    if (!mInstructions.empty()) {
        // progress must run first, as project works on the step it selects. It gets the altitude
        // as the caller passed it, before conversion.
        progress(position.mZOrAltitude);
        project();
    }
    const std::vector<QxEngine::QxRefPtr<QxINavigationListener>> listeners = mListeners;
    for (const QxEngine::QxRefPtr<QxINavigationListener>& listener : listeners)
        listener->notifyPositionUpdated(QxEngine::QxConstRefPtr<QxINavigation>(this), position, value);
}

bool QxNavigation::inFloor(uint32_t instruction, double z) const
{
    const QxNavigationInstruction& at = *mInstructions[instruction];
    // Half open, so a height shared by two stacked floors belongs to the upper one only: with
    // floors 0 to 4 and 4 to 8, a z of 4 is in the second.
    return double(at.mFloorMin) <= z && z < double(at.mFloorMax);
}

// Each round of the loop passes at most one step, so a single position can carry the walker over
// several steps and instructions. It stops at the first step that is not finished, or at the end
// of the route.
void QxNavigation::progress(double callerZ)
{
    const uint32_t count = uint32_t(mInstructions.size());
    const QxVec3f& q = mCurrentPoint;
    const float threshold = float(mProximityThreshold);
    for (;;) {
        if (mInstructionIndex >= count || mInstructions[mInstructionIndex]->mPositions.empty())
            return;
        const uint32_t i = mInstructionIndex;
        const uint32_t j = mStepIndex;
        const std::vector<QxVec3f>& p = mInstructions[i]->mPlanarPoints;
        // A section of one point has one position but two (equal) planar points.
        const uint32_t m = uint32_t(std::min(mInstructions[i]->mPositions.size(), p.size()));
        const QxVec3f start = p[j];
        // At the last point the step has no length: start and end coincide until the next
        // instruction is entered.
        const QxVec3f end = j + 1 < m ? p[j + 1] : p[j];
        // The point after the step's end, which tells whether the walker has turned into the next step.
        QxVec3f ahead;
        bool aheadInFloor;
        if (j + 2 < m) {
            ahead = p[j + 2];
            aheadInFloor = inFloor(i, callerZ);
        } else if (i + 1 < count) {
            const std::vector<QxVec3f>& next = mInstructions[i + 1]->mPlanarPoints;
            ahead = next.size() >= 2 ? next[1] : next.front();
            aheadInFloor = inFloor(i + 1, callerZ);
        } else {
            // At the end of the route ahead equals the step's own end, so onNext becomes the plain
            // distance to that end.
            ahead = j + 1 < m ? p[j + 1] : (j < m ? p[j] : p[j - 1]);
            aheadInFloor = inFloor(i, callerZ);
        }
        const float fromStart = (start - q).length();
        const float stepLength = (start - end).length();
        const float toEnd = (q - end).length();
        const double onStep = distanceToSegment(q, start, end);
        const double onNext = distanceToSegment(q, end, ahead);

        // Once set, the flag stays set while later positions arrive; only entering the next
        // instruction clears it. It is set close to the end, when the next step is both nearer and
        // within the threshold, or when the walker is at least a step length from the start and
        // nearer to the end.
        if (!mNearStepEnd)
            mNearStepEnd = toEnd < threshold || (onStep > onNext && onNext < threshold) ||
                           (fromStart >= stepLength && fromStart > toEnd);
        if (!mNearStepEnd || !aheadInFloor)
            return;
        // Being near the end is not enough: the next step must be nearer than this one, or within
        // the threshold after a full step length or after leaving this floor. On a step from (0,0)
        // to (10,0) that turns towards (10,10), a walker at (10,1) on the points' height has
        // onStep 1 and onNext 0, and advances.
        const bool advance = onStep > onNext || (fromStart >= stepLength && onNext < threshold) ||
                             (fromStart < stepLength && !inFloor(i, callerZ) && onNext < threshold);
        if (!advance)
            return;
        ++mStepIndex;
        if (mStepIndex >= m) {
            if (i + 1 < count) {
                mInstructionIndex = i + 1;
                mStepIndex = 0;
                mNearStepEnd = false;
                notifyNewInstruction(mInstructionIndex);
            } else {
                // Nothing follows the last instruction, so the index is held on its last point.
                mStepIndex = m - 1;
                return;
            }
        }
    }
}

void QxNavigation::project()
{
    const uint32_t count = uint32_t(mInstructions.size());
    const uint32_t i = std::min(mInstructionIndex, count - 1);
    const QxNavigationInstruction& instruction = *mInstructions[i];
    const QxVec3f& q = mCurrentPoint;
    const double z = mCurrentPosition.mZOrAltitude;
    // Off the instruction's floor the previous closest point is kept and only the distance to it
    // is renewed.
    if (z > double(instruction.mFloorMax) || z < double(instruction.mFloorMin)) {
        mDistanceToRoute = (mClosestPoint - q).length();
        return;
    }
    // On the last instruction of a layer the closest position is its start, not a projection,
    // unless the request skips transition instructions.
    const bool lastOnLayer = i + 1 >= count || instruction.mLayerName != mInstructions[i + 1]->mLayerName;
    if (lastOnLayer && !mRequest.mSkipTransitionInstructions) {
        mClosestPosition = instruction.mStartPosition;
        mClosestPoint = instruction.mStartPoint;
    } else if (!instruction.mPositions.empty()) {
        const std::vector<QxVec3f>& p = instruction.mPlanarPoints;
        const uint32_t j = std::min(mStepIndex, uint32_t(p.size()) - 1);
        const uint32_t last = j + 1 < p.size() ? j + 1 : j;
        const QxVec3f start(p[j][0], p[j][1], 0.0f);
        const QxVec3f end(p[last][0], p[last][1], 0.0f);
        const QxVec3f d = end - start;
        const QxVec3f v = QxVec3f(q[0], q[1], 0.0f) - start;
        uint32_t index = j;
        bool between = false;
        QxVec3f point;
        // Guards the division by both lengths; a step without length, or a walker exactly at its
        // start, takes point j.
        if (d.lengthSquared() >= 0.000001f && v.length() != 0.0f) {
            const float cosine = d.dot(v) / (d.length() * v.length());
            // Behind the start the closest point is j, past the end it is last, otherwise the foot
            // of the perpendicular. For a step (0,0) to (10,0) and a walker at (4,3), the cosine
            // is 0.8, along is 0.8 * 5 = 4 and the point is (4,0).
            if (cosine >= 0.0f) {
                const float along = cosine * v.length();
                if (along > d.length()) {
                    index = last;
                } else {
                    between = true;
                    point = start + d.normalized() * along;
                }
            }
        }
        if (between) {
            mClosestPoint = point;
            QxEngine::QxPositionToolbox* toolbox = getPositionToolbox();
            mClosestPosition = QxEngine::QxPosition(
                point[0], point[1], 0.0, toolbox ? toolbox->getSceneSRS() : instruction.mStartPosition.mSRS);
        } else {
            // There may be fewer positions than planar points, so the index is limited before it
            // is used on both.
            index = std::min(index, uint32_t(instruction.mPositions.size()) - 1);
            mClosestPosition = instruction.mPositions[index];
            mClosestPoint = p[index];
        }
    }
    // Taking over the walker's height makes the distance below purely horizontal.
    mClosestPoint[2] = q[2];
    mClosestPosition.mZOrAltitude = mCurrentPosition.mZOrAltitude;
    mDistanceToRoute = (mClosestPoint - q).length();
}

} // namespace QxNavigationModule
