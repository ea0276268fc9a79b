#pragma once

#include <functional>
#include <string>

namespace QxEngine {
class QxIManipulatorManager;
}

// Makes a manipulator current by its name, among those of the engine context's manipulator set: the
// selection name of a standard slot ("animation" is slot 4, the animation manipulator) when that slot is
// filled, else the name a manipulator gives itself. An unknown name is reported with 200 (the application
// records it as the engine's last error) and changes nothing.
// Owned by the application. Main thread only.
class QxManipulatorFactory
{
public:
    static constexpr int mscUnknownManipulatorError = 200;
    static constexpr unsigned mscAnimationSlot = 4;

    // Both come from the application that owns the factory: the engine context's manipulator manager
    // (outlives the factory; null selects nothing) and where failures go (may be empty).
    QxManipulatorFactory(QxEngine::QxIManipulatorManager* manipulators, std::function<void(int)> reportError)
        : mManipulators(manipulators), mReportError(std::move(reportError))
    {}

    bool select(const std::string& name);

private:
    QxEngine::QxIManipulatorManager* mManipulators;
    std::function<void(int)> mReportError;
};
