#pragma once

class QxManipulator;

namespace QxEngine {

// The engine context's manipulator manager as the engine and the application see it
// (QxIEngineContext::getManipulatorManager): it knows the current manipulator and switches between the
// numbered ones. Selection by name joins it when the standard manipulators exist. Main thread only.
class QxIManipulatorManager
{
public:
    // The numbered slots.
    static constexpr unsigned mscSlotCount = 7;

    virtual ~QxIManipulatorManager() = default;

    // The manipulator of slot `index`, or null for an empty slot or an index of no slot.
    virtual QxManipulator* getManipulator(unsigned index) const = 0;
    // Null when none is current.
    virtual QxManipulator* getCurrentManipulator() = 0;
    // Makes manipulator `index` (0 to 6) current; indices above 6 and the current index change nothing.
    virtual void setCurrentManipulator(unsigned index) = 0;
};

} // namespace QxEngine
