/*
 * Plays a camera path on update events, then passes control to the next manipulator. flyTo() finds
 * or creates the flight in its slot, loads a path that starts at the camera's present pose and
 * makes the flight current. From then on handleEvent() sets the follower to the engine clock and
 * runs it between beginPose() and commitPose(). Paths must be timed by that same clock, or the
 * flight would start or end at the wrong moment.
 */
#include "manipulators/QxInterpolationManipulator.h"

#include "application/QxIApplication.h"
#include "application/QxIEngineContext.h"
#include "camera/QxCamera2.h"
#include "camera/QxCameraPath.h"
#include "camera/QxInputEvent.h"
#include "clock/QxTimeHelpers.h"
#include "manipulators/QxManipulatorSet.h"

namespace {

// Null when the application, its context or the manager is missing, or when the manager is of
// another type.
QxManipulatorSet* setOf(QxApplication::QxIApplication* application)
{
    QxEngine::QxIEngineContext* context = application ? application->getEngineContext() : nullptr;
    return context ? dynamic_cast<QxManipulatorSet*>(context->getManipulatorManager()) : nullptr;
}

} // namespace

QxInterpolationManipulator::QxInterpolationManipulator(QxApplication::QxIApplication* application)
    : QxManipulator(application), mFollower(std::make_unique<QxInterpolationStep>())
{}

QxInterpolationManipulator::~QxInterpolationManipulator() = default;

QxManipulatorSet* QxInterpolationManipulator::getSet() const
{
    return setOf(mApplication);
}

void QxInterpolationManipulator::setPath(const QxCameraPath& path)
{
    mFollower->mPath = path;
    mFollower->mTime = 0.0;
    mFollower->mReversed = false;
}

bool QxInterpolationManipulator::handleEvent(QxInputEvent* event)
{
    if (!beginPose())
        return false;
    if (!event || event->mType != QxInputEvent::eUpdate)
        return false;
    mFollower->mTime = Qx::getElapsedSeconds();
    // beginPose() has emptied the modifier list, so the follower is added anew at each update;
    // mFollower keeps the ownership.
    mModifiers.add(mFollower.get());
    commitPose();
    // Tested after commitPose(), so the camera is placed for this time before the handover.
    if (mNextManipulator && mFollower->mPath.isFinished(mFollower->mTime)) {
        if (QxManipulatorSet* set = getSet()) {
            QxManipulator* next = mNextManipulator;
            next->activate();
            set->setCustomManipulator(next);
        }
    }
    return true;
}

QxInterpolationManipulator* QxInterpolationManipulator::flyTo(QxManipulator& from, const QxVec3f& position,
                                                              const QxVec3f& direction, const QxVec3f& up,
                                                              double duration)
{
    QxManipulatorSet* set = setOf(from.getApplication());
    QxCamera2* camera = from.getCamera();
    if (!set || !camera)
        return nullptr;
    QxManipulator* slot = set->getManipulator(mscSlot);
    auto* flight = dynamic_cast<QxInterpolationManipulator*>(slot);
    if (slot && !flight)
        return nullptr;
    if (!flight) {
        flight = new QxInterpolationManipulator(from.getApplication());
        set->setManipulator(mscSlot, flight);
    }
    flight->setNextManipulator(&from);
    QxCameraPath path;
    path.set(camera->getPosition(), position, camera->getDirection(), direction, Qx::getElapsedSeconds(), duration,
             camera->getUp(), up);
    // Loaded before the flight becomes current, so its first update already finds the new path.
    flight->setPath(path);
    set->setCurrentManipulator(mscSlot);
    return flight;
}
