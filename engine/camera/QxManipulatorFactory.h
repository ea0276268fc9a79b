#pragma once

#include <string>

namespace QxApplication {
class QxIApplication;
}

// Makes a manipulator current by its name, among those of the engine context's manipulator set. An unknown
// name sets the engine's last error to 200 and changes nothing. Owned by the application. Main thread only.
class QxManipulatorFactory
{
public:
    static constexpr int mscUnknownManipulatorError = 200;

    // The application is not owned and outlives the factory.
    explicit QxManipulatorFactory(QxApplication::QxIApplication* application) : mApplication(application) {}

    bool select(const std::string& name);

private:
    QxApplication::QxIApplication* mApplication;
};
