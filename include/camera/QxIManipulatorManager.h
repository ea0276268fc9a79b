#pragma once

#include <string>

class QxManipulator;

namespace QxEngine {

// The manipulator manager, with both ways of reaching a manipulator: by slot number, which the engine
// uses (QxIEngineContext::getManipulatorManager gives the context's QxManipulatorSet), and by the names the
// application selects with (QxIApplication::getManipulatorFactory gives the QxManipulatorFactory that made
// the standard manipulators). One interface serves both: the set answers the numbered calls and hands the
// named ones to the factory that registered with it; the factory answers the named calls and hands the
// numbered ones to the set. Main thread only.
class QxIManipulatorManager
{
public:
    // The numbered slots.
    static constexpr unsigned mscSlotCount = 7;

    virtual ~QxIManipulatorManager() = default;

    // Makes the manipulator registered under `name` (exact, case-sensitive) current. An unknown name
    // changes nothing and answers false; the factory records error 200 as the engine's last error.
    virtual bool selectManipulator(const std::string& name) = 0;
    // The name registered for the current slot; "" when none is (an empty slot, a custom manipulator
    // such as a flight's, or none current).
    virtual std::string getCurrentManipulatorName() = 0;
    // The manipulator in the named slot; null for a name that is not registered.
    virtual QxManipulator* getManipulator(const std::string& name) const = 0;

    // The manipulator of slot `index`, or null for an empty slot or an index of no slot.
    virtual QxManipulator* getManipulator(unsigned index) const = 0;
    // Null when none is current.
    virtual QxManipulator* getCurrentManipulator() = 0;
    // Makes manipulator `index` (0 to 6) current; indices above 6 and the current index change nothing.
    virtual void setCurrentManipulator(unsigned index) = 0;
};

} // namespace QxEngine
