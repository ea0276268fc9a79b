#pragma once

#include <string>

// The module that places the application's own objects on the map: points with markers, lines, models. The
// application makes it while a configuration is loaded and finds it by its name, "3D"; the engine's point
// creation refuses to build without it.
class QxI3DModule
{
public:
    virtual ~QxI3DModule() = default;

    // "3D", the same string object on every call, from any thread.
    virtual const std::string& getName() const = 0;
};
