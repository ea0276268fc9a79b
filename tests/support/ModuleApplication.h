#pragma once

#include "support/TestEngine.h"

#include "application/QxI3DModule.h"
#include "application/QxIApplication.h"
#include "geometry/Qx3DModuleImpl.h"

#include <string>

// A test application whose module provider has the engine's 3D module, or none: what the instance factory
// asks before it makes points.
class ModuleApplication : public TestApplication, public QxApplication::QxIModuleProvider
{
public:
    ModuleApplication(QxEngine::QxIEngine* engine, QxEngine::QxIEngineContext* context, bool with3D)
        : TestApplication(engine, context), mWith3D(with3D)
    {}
    QxApplication::QxIModuleProvider* getModuleProvider() override { return this; }
    void* getModule(const std::string& name) override
    {
        return mWith3D && name == "3D" ? static_cast<QxI3DModule*>(&mModule) : nullptr;
    }

private:
    bool mWith3D;
    Qx3DModule::Qx3DModuleImpl mModule;
};
