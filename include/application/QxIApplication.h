#pragma once

#include <string>

class QxI3DModule;
class QxIMapModule;
class QxINavigationModule;
class QxIRoutingModule;
class QxManipulatorFactory;

namespace QxEngine {
class QxIEngine;
class QxIEngineContext;
} // namespace QxEngine

namespace QxApplication {

class QxIModuleProvider;

// The root of one engine instance as the engine's services and the application-facing layer reach it: the
// engine object, the manipulators, and the modules, which exist only while a configuration is loaded. The
// engine's view makes one through a factory function naming the renderer, owns it and deletes it. Main
// thread only.
class QxIApplication
{
public:
    // New applications owned by the caller, or null when this build has no renderer of that kind (desktop
    // OpenGL and OpenGL ES 1 are not built in). `surface` is the host's drawing layer for Vulkan.
    static QxIApplication* createApplicationNOHEAD();
    static QxIApplication* createApplicationOGL();
    static QxIApplication* createApplicationOGLES1();
    static QxIApplication* createApplicationOGLES2();
    static QxIApplication* createApplicationVulkan(void* surface);

    virtual ~QxIApplication() = default;

    virtual QxIModuleProvider* getModuleProvider() { return nullptr; }
    virtual QxEngine::QxIEngine* getEngine() = 0;
    // The engine context of the engine (and with it the viewer and its camera); null before it is made.
    virtual QxEngine::QxIEngineContext* getEngineContext() const = 0;
    virtual QxManipulatorFactory* getManipulatorFactory() { return nullptr; }
    // Null while no configuration is loaded, and for a module this build does not have.
    virtual QxIMapModule* getMapModule() { return nullptr; }
    virtual QxI3DModule* get3DModule() { return nullptr; }
    virtual QxIRoutingModule* getRoutingModule() { return nullptr; }
    virtual QxINavigationModule* getNavigationModule() { return nullptr; }
};

// Finds modules by their exact names: "Map", "3D", "Routing", "Navigation".
class QxIModuleProvider
{
public:
    virtual ~QxIModuleProvider() = default;

    // The module as an untyped pointer, or null.
    virtual void* getModule(const std::string& name) = 0;
};

} // namespace QxApplication
