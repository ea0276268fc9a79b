#pragma once

#include "camera/QxInterpolationStep.h"
#include "manipulators/QxManipulator.h"

#include <memory>

class QxCameraPath;
class QxManipulatorSet;

// The "Interpolation" manipulator flies the camera along a path from its pose to a target pose, then hands
// the camera back to the manipulator that started the flight. It lives in slot 3 of the manipulator set,
// where flyTo() creates it on first use. While it is current, touches are ignored: the camera moves on
// update events only, placed by its path follower (QxInterpolationStep) at the engine clock's time. At the
// first update after the path's end it activates the next manipulator and makes it the set's custom one
// (index 8); without a next manipulator it stays current with the camera at the end pose.
//
// Path times are engine seconds (Qx::getElapsedSeconds). Main thread only.
class QxInterpolationManipulator : public QxManipulator
{
public:
    static constexpr unsigned mscSlot = 3;

    explicit QxInterpolationManipulator(QxApplication::QxIApplication* application);
    ~QxInterpolationManipulator() override;

    std::string getName() const override { return "Interpolation"; }
    void configure(QxEngine::QxSceneHost*) override {}
    void deactivate() override {}
    // Update events move the camera along the path and answer true; every other event is left alone (false).
    bool handleEvent(QxInputEvent* event) override;

    // Borrowed: the manipulator to hand the camera back to.
    void setNextManipulator(QxManipulator* manipulator) { mNextManipulator = manipulator; }
    QxManipulator* getNextManipulator() const { return mNextManipulator; }
    // Restarts the follower on a copy of the path.
    void setPath(const QxCameraPath& path);
    const QxInterpolationStep& getFollower() const { return *mFollower; }

    // Starts a flight on behalf of `from` (current in the set of its application's engine context): from
    // the camera's pose to `position`, looking along `direction` with `up`, over `duration` seconds from now.
    // The interpolation manipulator of slot 3 (created when the slot is empty) becomes current and returns
    // the camera to `from` when done. Null, with nothing changed, without a set or a camera, or when slot 3
    // holds some other manipulator.
    static QxInterpolationManipulator* flyTo(QxManipulator& from, const QxVec3f& position,
                                             const QxVec3f& direction, const QxVec3f& up, double duration);

private:
    QxManipulatorSet* getSet() const;

    QxManipulator* mNextManipulator = nullptr;
    std::unique_ptr<QxInterpolationStep> mFollower;
};
