#pragma once

#include "foundation/QxPosition.h"
#include "foundation/QxReferenced.h"

#include <cstdint>

namespace QxNavigationModule {

class QxINavigationInstruction;
class QxINavigationListener;
struct QxINavigationRequestParameters;

// A route turned into instructions, following the positions the host feeds in: it keeps the current
// instruction, the closest position on the route and the distance to it, and tells its listeners. The
// instructions are fixed once made. Main thread only.
class QxINavigation : public QxEngine::QxReferenced
{
public:
    ~QxINavigation() override = default;

    // A null listener or one already listening is ignored.
    virtual void addListener(const QxEngine::QxRefPtr<QxINavigationListener>& listener) = 0;
    // Removes every occurrence; a null one is ignored.
    virtual void removeListener(const QxEngine::QxRefPtr<QxINavigationListener>& listener) = 0;
    // Null for an index past the last.
    virtual QxEngine::QxConstRefPtr<QxINavigationInstruction> getInstruction(uint32_t index) const = 0;
    virtual uint32_t getNumberOfInstructions() const = 0;
    // Advances along the instructions and projects the position on the route; the listeners hear the
    // position and the value unchanged (the value is the caller's own).
    virtual void updateCurrentPosition(const QxEngine::QxPosition& position, double value) = 0;
    // Scene system.
    virtual const QxEngine::QxPosition& getCurrentPosition() const = 0;
    // Never decreases, never passes the last instruction.
    virtual uint32_t getCurrentInstructionIndex() const = 0;
    virtual const QxEngine::QxPosition& getClosestPositionOnRoute() const = 0;
    virtual double getDistanceToRoute() const = 0;
    // The index, in the current instruction's positions, of the next position ahead.
    virtual uint32_t getNextPositionIndex() const = 0;
    // How near (metres) a position must come to a step's end or to the next step to count as there.
    virtual void setProximityThreshold(double threshold) = 0;
    virtual double getProximityThreshold() const = 0;
    // Without its callback.
    virtual const QxINavigationRequestParameters& getRequestParameters() const = 0;
    // Hands the navigation to the request's callback; when it is taken, the listeners hear the current
    // instruction.
    virtual void notifyComputed(const QxINavigationRequestParameters& request) = 0;
};

} // namespace QxNavigationModule
