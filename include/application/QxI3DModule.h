#pragma once

#include <string>

namespace Qx3DModule {
class QxModelManager;
}

// The module that places the application's own objects on the map: points with markers, lines, models. The
// application makes it while a configuration is loaded and finds it by its name, "3D"; the engine's point
// creation refuses to build without it.
class QxI3DModule
{
public:
    virtual ~QxI3DModule() = default;

    // "3D", the same string object on every call, from any thread.
    virtual const std::string& getName() const = 0;
    // The module's public model manager, which turns model archives held in memory into geometries; owned
    // by the module, never null.
    virtual Qx3DModule::QxModelManager* getModelManager() = 0;
};
