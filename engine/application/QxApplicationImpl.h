#pragma once

#include "application/QxEngineContextImpl.h"
#include "application/QxIApplication.h"
#include "application/QxIEngineContextListener.h"
#include "foundation/QxReferenced.h"
#include "hosts/QxIViewerListener.h"

#include <functional>
#include <memory>
#include <string>

class QxBundleDatabase;

namespace QxEngine {
class QxEngineContextImpl;
class QxEngineImpl;
class QxIEngineContext;
class QxLayer;
class QxModeHandler;
} // namespace QxEngine

namespace QxApplication {

// The application object. It owns the engine context (which owns the viewer), the engine object, the
// manipulator factory, and while a configuration is loaded the bundle database and the four modules,
// which it creates through the factories that the module subsystems register (the bundle database, the map,
// 3D, routing and navigation modules are the engine's own, made unless a factory is registered for them; a
// factory that makes nothing leaves its module absent, null, and said so in the log) when the viewer reports a
// loaded configuration (5), and deletes them when it is unloading (6). When a dataset starts loading (10) and no
// mode is current, it selects the configuration's initial mode ("default" registers its own camera mode first; a
// name that no mode carries is logged); when the dataset has loaded (11) it hands every layer to the map module.
//
// The first application of the process runs the engine's start-up. Main thread only.
class QxApplicationImpl : public QxIApplication,
                          public QxIModuleProvider,
                          public QxEngine::QxIViewerListener,
                          public QxEngine::QxIEngineContextListener
{
public:
    // A module (or the bundle database) with the deleter of the factory that made it: it goes as it was
    // made, whatever factory is registered by the time it goes.
    template <class T> using ModulePtr = std::unique_ptr<T, std::function<void(T*)>>;
    // Makes a module of kind T for the application, or null when it cannot.
    template <class T> using ModuleFactory = std::function<ModulePtr<T>(QxApplicationImpl&)>;

    // Process-wide; a module subsystem or a test registers its factory before applications are made, and
    // an empty factory gives the slot back to the engine's own module. The modules are made in this order
    // (the navigation module finds the routing module made before it) when a configuration has loaded.
    static void setBundleDatabaseFactory(const ModuleFactory<QxBundleDatabase>& factory);
    static void setMapModuleFactory(const ModuleFactory<QxIMapModule>& factory);
    static void set3DModuleFactory(const ModuleFactory<QxI3DModule>& factory);
    static void setRoutingModuleFactory(const ModuleFactory<QxIRoutingModule>& factory);
    static void setNavigationModuleFactory(const ModuleFactory<QxINavigationModule>& factory);

    // A code outside 1 to 5 counts as 0 (no renderer).
    QxApplicationImpl(int rendererCode, void* surface);
    QxApplicationImpl(const QxApplicationImpl&) = delete;
    QxApplicationImpl& operator=(const QxApplicationImpl&) = delete;
    ~QxApplicationImpl() override;

    QxIModuleProvider* getModuleProvider() override { return this; }
    QxEngine::QxIEngine* getEngine() override;
    QxManipulatorFactory* getManipulatorFactory() override { return mManipulatorFactory.get(); }
    QxIMapModule* getMapModule() override;
    QxI3DModule* get3DModule() override;
    QxIRoutingModule* getRoutingModule() override;
    QxINavigationModule* getNavigationModule() override;
    void* getModule(const std::string& name) override;

    QxEngine::QxEngineContextImpl* getEngineContext() const override { return mContext.get(); }
    QxEngine::QxEngineImpl* getEngineImpl() const { return mEngine.get(); }
    QxBundleDatabase* getBundleDatabase() const;

    // Per-frame forwarding from the engine's view.
    bool update();
    bool render();
    void runPostDrawCallbacks(QxEngine::QxIEngineContext* context);

    void notify(unsigned code, QxEngine::QxSceneHost* viewer) override;
    void notify(unsigned code, QxEngine::QxIEngineContext* context) override;

private:
    void createModules();
    void deleteModules();
    void chooseInitialMode();

    std::unique_ptr<QxEngine::QxEngineImpl> mEngine;
    // Each module with its own deleter; empty while no configuration is loaded.
    ModulePtr<QxBundleDatabase> mBundleDatabase;
    ModulePtr<QxIMapModule> mMapModule;
    ModulePtr<QxI3DModule> m3DModule;
    ModulePtr<QxIRoutingModule> mRoutingModule;
    ModulePtr<QxINavigationModule> mNavigationModule;
    std::unique_ptr<QxManipulatorFactory> mManipulatorFactory;
    std::unique_ptr<QxEngine::QxEngineContextImpl> mContext;
    std::unique_ptr<QxEngine::QxModeHandler> mDefaultMode;
};

} // namespace QxApplication
