#pragma once

namespace QxApplication {
class QxIApplication;
}

namespace QxEngine {

// Turns descriptors of map objects, animations and layers into the engine objects they describe. Built and
// owned by the public engine object. The descriptor types come with their subsystems, and each brings its
// instantiate operation with it.
class QxInstanceFactory
{
public:
    // Not owned.
    explicit QxInstanceFactory(QxApplication::QxIApplication* application) : mApplication(application) {}

    QxApplication::QxIApplication* getApplication() const { return mApplication; }

private:
    QxApplication::QxIApplication* mApplication;
};

} // namespace QxEngine
