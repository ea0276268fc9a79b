#include "application/QxApplicationImpl.h"

#include "application/QxDefaultMode.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxEngineStartUp.h"
#include "application/QxManipulatorFactory.h"
#include "application/QxViewer.h"
#include "application/loading/QxConfig.h"
#include "foundation/QxLogger.h"
#include "geometry/Qx3DModuleImpl.h"
#include "layers/QxLayer.h"
#include "map/QxBundleDatabase.h"
#include "map/QxMapModuleImpl.h"
#include "modes/QxModeHandler.h"
#include "modes/QxModeManager.h"
#include "routing/QxNavigationModuleImpl.h"
#include "routing/QxRoutingModuleImpl.h"
#include "scene/QxLayerManager.h"

#include <atomic>

namespace QxApplication {

namespace {

// Never decremented: the engine's start-up runs once per process.
std::atomic<int> gApplicationCount{0};

template <class T> using ModulePtr = QxApplicationImpl::ModulePtr<T>;
template <class T> using ModuleFactory = QxApplicationImpl::ModuleFactory<T>;

// The factories registered in place of the engine's own.
struct RegisteredFactories
{
    ModuleFactory<QxBundleDatabase> mBundleDatabase;
    ModuleFactory<QxIMapModule> mMapModule;
    ModuleFactory<QxI3DModule> m3DModule;
    ModuleFactory<QxIRoutingModule> mRoutingModule;
    ModuleFactory<QxINavigationModule> mNavigationModule;
};

RegisteredFactories& registered()
{
    static RegisteredFactories factories;
    return factories;
}

// The registered factory's module, else the engine's own (which goes with plain delete, through its
// interface's virtual destructor); logged when there is none.
template <class T>
ModulePtr<T> make(QxApplicationImpl& application, const ModuleFactory<T>& factory,
                  const std::function<T*(QxApplicationImpl&)>& builtIn, const char* name)
{
    ModulePtr<T> module =
        factory ? factory(application) : ModulePtr<T>(builtIn(application), [](T* made) { delete made; });
    if (!module) {
        QxLogger logger(2);
        QxLogStream message = logger.log(2);
        message << "Module not available: " << name;
        message.flush();
    }
    return module;
}

QxIApplication* createChecked(int code, void* surface)
{
    if (!QxEngine::QxViewer::isRendererCompiledIn(code))
        return nullptr;
    return new QxApplicationImpl(code, surface);
}

} // namespace

QxIApplication* QxIApplication::createApplicationNOHEAD()
{
    return new QxApplicationImpl(QxEngine::QxViewer::eRendererNoHead, nullptr);
}

QxIApplication* QxIApplication::createApplicationOGL()
{
    return createChecked(QxEngine::QxViewer::eRendererOpenGL, nullptr);
}

QxIApplication* QxIApplication::createApplicationOGLES1()
{
    return createChecked(QxEngine::QxViewer::eRendererOpenGLES1, nullptr);
}

QxIApplication* QxIApplication::createApplicationOGLES2()
{
    return createChecked(QxEngine::QxViewer::eRendererOpenGLES2, nullptr);
}

QxIApplication* QxIApplication::createApplicationVulkan(void* surface)
{
    return createChecked(QxEngine::QxViewer::eRendererVulkan, surface);
}

void QxApplicationImpl::setBundleDatabaseFactory(const ModuleFactory<QxBundleDatabase>& factory)
{
    registered().mBundleDatabase = factory;
}

void QxApplicationImpl::setMapModuleFactory(const ModuleFactory<QxIMapModule>& factory)
{
    registered().mMapModule = factory;
}

void QxApplicationImpl::set3DModuleFactory(const ModuleFactory<QxI3DModule>& factory)
{
    registered().m3DModule = factory;
}

void QxApplicationImpl::setRoutingModuleFactory(const ModuleFactory<QxIRoutingModule>& factory)
{
    registered().mRoutingModule = factory;
}

void QxApplicationImpl::setNavigationModuleFactory(const ModuleFactory<QxINavigationModule>& factory)
{
    registered().mNavigationModule = factory;
}

QxApplicationImpl::QxApplicationImpl(int rendererCode, void* surface)
{
    if (gApplicationCount.fetch_add(1) == 0)
        qxEngineStartUp();
    if (rendererCode < QxEngine::QxViewer::eRendererNoHead || rendererCode > QxEngine::QxViewer::eRendererVulkan)
        rendererCode = QxEngine::QxViewer::eRendererNone;
    mContext = std::make_unique<QxEngine::QxEngineContextImpl>(rendererCode, surface);
    mManipulatorFactory = std::make_unique<QxManipulatorFactory>(this);
    mManipulatorFactory->selectManipulator("3D");
    mEngine = std::make_unique<QxEngine::QxEngineImpl>(mContext.get(), this);
    mContext->addListener(QxEngine::QxIEngineContext::eContextDestroying, this);
    QxEngine::QxViewer* viewer = mContext->getViewer();
    for (unsigned code : {QxEngine::QxViewer::eConfigurationLoaded, QxEngine::QxViewer::eConfigurationUnloading,
                          QxEngine::QxViewer::eDatasetLoading, QxEngine::QxViewer::eDatasetLoaded})
        viewer->addListener(code, this, true);
}

QxApplicationImpl::~QxApplicationImpl()
{
    mManipulatorFactory.reset();
    // The viewer goes with the context and unloads its configuration, which deletes the modules here.
    mContext.reset();
    mEngine.reset();
    deleteModules();
}

QxEngine::QxIEngine* QxApplicationImpl::getEngine()
{
    return mEngine.get();
}

QxIMapModule* QxApplicationImpl::getMapModule()
{
    return mMapModule.get();
}

QxI3DModule* QxApplicationImpl::get3DModule()
{
    return m3DModule.get();
}

QxIRoutingModule* QxApplicationImpl::getRoutingModule()
{
    return mRoutingModule.get();
}

QxINavigationModule* QxApplicationImpl::getNavigationModule()
{
    return mNavigationModule.get();
}

QxBundleDatabase* QxApplicationImpl::getBundleDatabase() const
{
    return mBundleDatabase.get();
}

void* QxApplicationImpl::getModule(const std::string& name)
{
    // Each as a pointer to its interface, the type the callers of this untyped answer convert it back to.
    if (name == "Map")
        return static_cast<QxIMapModule*>(mMapModule.get());
    if (name == "3D")
        return static_cast<QxI3DModule*>(m3DModule.get());
    if (name == "Routing")
        return static_cast<QxIRoutingModule*>(mRoutingModule.get());
    if (name == "Navigation")
        return static_cast<QxINavigationModule*>(mNavigationModule.get());
    return nullptr;
}

bool QxApplicationImpl::update()
{
    return mContext->update();
}

bool QxApplicationImpl::render()
{
    return mContext->render();
}

void QxApplicationImpl::runPostDrawCallbacks(QxEngine::QxIEngineContext* context)
{
    mEngine->runPostDrawCallbacks(context);
}

void QxApplicationImpl::createModules()
{
    const RegisteredFactories& factories = registered();
    mBundleDatabase = make<QxBundleDatabase>(
        *this, factories.mBundleDatabase,
        [](QxApplicationImpl& application) {
            return new QxBundleDatabase(application.getEngineContext()->getViewer());
        },
        "BundleDatabase");
    // The map module reads the bundle database.
    mMapModule = make<QxIMapModule>(
        *this, factories.mMapModule,
        [](QxApplicationImpl& application) { return new QxMapModule::QxMapModuleImpl(&application); }, "Map");
    // The engine's own objects need nothing of another subsystem.
    m3DModule = make<QxI3DModule>(
        *this, factories.m3DModule,
        [](QxApplicationImpl& application) {
            return new Qx3DModule::Qx3DModuleImpl(static_cast<QxEngine::QxEngineImpl*>(application.getEngine()));
        },
        "3D");
    // Reads the routing graph from the bundle database when first asked.
    mRoutingModule = make<QxIRoutingModule>(
        *this, factories.mRoutingModule,
        [](QxApplicationImpl& application) { return new QxRoutingModule::QxRoutingModuleImpl(&application); },
        "Routing");
    // Finds the routing module, when there is one, through the module provider: it is made after it.
    mNavigationModule = make<QxINavigationModule>(
        *this, factories.mNavigationModule,
        [](QxApplicationImpl& application) {
            return new QxNavigationModule::QxNavigationModuleImpl(&application, application.getBundleDatabase());
        },
        "Navigation");
}

void QxApplicationImpl::deleteModules()
{
    // The modules first, in the order they were made, then the bundle database they read from. A reset
    // empties the slot before the module goes, so nothing finds a module while it is being deleted.
    mMapModule.reset();
    m3DModule.reset();
    mRoutingModule.reset();
    mNavigationModule.reset();
    mBundleDatabase.reset();
}

void QxApplicationImpl::chooseInitialMode()
{
    QxEngine::QxModeManager* modes = mContext->getModeManager();
    if (!modes->getCurrentModeName().empty())
        return;
    const QxConfig* config = mContext->getViewer()->getConfig();
    const std::string name = config ? config->getFlags().mInitialMode : std::string("mode3D");
    if (name == "default" && !mDefaultMode) {
        mDefaultMode = std::make_unique<QxEngine::QxDefaultMode>(mContext.get());
        modes->registerMode("default", mDefaultMode.get(), true);
    }
    // Without a mode nothing places the camera: the map would be drawn blank, so the failure is reported.
    if (!modes->getMode(name))
        mContext->getViewer()->reportLoadFailure("the configuration's initial mode '" + name + "' is unknown");
    modes->setMode(name, nullptr);
}

void QxApplicationImpl::notify(unsigned code, QxEngine::QxSceneHost*)
{
    switch (code) {
    case QxEngine::QxViewer::eConfigurationLoaded:
        // A configuration is always unloaded before the next is set up; this only guards a stray repeat.
        deleteModules();
        createModules();
        break;
    case QxEngine::QxViewer::eConfigurationUnloading:
        deleteModules();
        break;
    case QxEngine::QxViewer::eDatasetLoading:
        chooseInitialMode();
        break;
    case QxEngine::QxViewer::eDatasetLoaded:
        if (mMapModule) {
            for (const QxEngine::QxRefPtr<QxEngine::QxLayer>& layer : mEngine->getLayerManager()->editLayers())
                mMapModule->attachLayer(layer.get());
        }
        break;
    default:
        break;
    }
}

void QxApplicationImpl::notify(unsigned code, QxEngine::QxIEngineContext* context)
{
    if (code != QxEngine::QxIEngineContext::eContextDestroying || context != mContext.get() || !mDefaultMode)
        return;
    mContext->getModeManager()->unregisterMode("default");
    mDefaultMode.reset();
}

} // namespace QxApplication
