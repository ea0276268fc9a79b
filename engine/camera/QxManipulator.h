#pragma once

#include "foundation/QxVector.h"

#include <string>

namespace QxEngine {
class QxViewer;
}

// A camera manipulator: it turns input into camera moves. Exactly one is current at a time, chosen through
// the manipulator manager, which calls activate() when a manipulator becomes current and deactivate() when
// another replaces it. activate() is also how a manipulator is told to take the camera's current pose as
// its own after someone else moved the camera. Main thread only.
class QxManipulator
{
public:
    virtual ~QxManipulator() = default;

    virtual std::string getName() const = 0;
    // Reads the manipulator's settings from the viewer's configuration; called whenever a dataset has been
    // set up.
    virtual void configure(QxEngine::QxViewer* viewer) = 0;
    virtual void activate() {}
    virtual void deactivate() {}

    // Whether the manipulator keeps the camera inside a box of the scene; the box's z range is the
    // altitude range it allows.
    virtual bool hasBoundingBox() const { return false; }
    // Scene coordinates; false, and the corners untouched, without a box.
    virtual bool getSceneBoundingBox(QxVec3f& min, QxVec3f& max) const
    {
        (void)min;
        (void)max;
        return false;
    }
};
