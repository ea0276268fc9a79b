#include "application/QxApplicationImpl.h"

#include "application/QxDefaultMode.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxEngineStartUp.h"
#include "application/QxManipulatorFactory.h"
#include "application/QxModeHandler.h"
#include "application/QxModeManager.h"
#include "application/QxViewer.h"
#include "application/loading/QxConfig.h"
#include "foundation/QxLogger.h"
#include "map/QxBundleDatabase.h"
#include "map/QxMapModuleImpl.h"
#include "objects/Qx3DModuleImpl.h"
#include "routing/QxNavigationModuleImpl.h"
#include "routing/QxRoutingModuleImpl.h"
#include "scene/QxLayer.h"
#include "scene/QxLayerManager.h"

#include <atomic>

namespace QxApplication {

namespace {

// Never decremented: the engine's start-up runs once per process.
std::atomic<int> gApplicationCount{0};

QxApplicationImpl::ModuleFactory& factoryOf(QxApplicationImpl::ModuleSlot slot)
{
    static QxApplicationImpl::ModuleFactory factories[QxApplicationImpl::eModuleSlotCount];
    return factories[slot];
}

// The bundle database is the application's own: made unless a factory is registered in its slot.
const QxApplicationImpl::ModuleFactory& builtInBundleDatabase()
{
    static const QxApplicationImpl::ModuleFactory factory{
        [](QxApplicationImpl& application) -> void* {
            return new QxBundleDatabase(application.getEngineContext()->getViewer());
        },
        [](void* database) { delete static_cast<QxBundleDatabase*>(database); }, nullptr};
    return factory;
}

// So is the 3D module: the engine's own objects need nothing of another subsystem.
const QxApplicationImpl::ModuleFactory& builtIn3DModule()
{
    static const QxApplicationImpl::ModuleFactory factory{
        [](QxApplicationImpl& application) -> void* {
            auto* engine = static_cast<QxEngine::QxEngineImpl*>(application.getEngine());
            return static_cast<QxI3DModule*>(new Qx3DModule::Qx3DModuleImpl(engine));
        },
        [](void* module) { delete static_cast<QxI3DModule*>(module); },
        {}};
    return factory;
}

// And the map module, which reads the bundle database: a registered factory replaces it (an empty one
// brings it back), so that the engine always has its map unless a host or test says otherwise.
const QxApplicationImpl::ModuleFactory& builtInMapModule()
{
    static const QxApplicationImpl::ModuleFactory factory{
        [](QxApplicationImpl& application) -> void* {
            return static_cast<QxIMapModule*>(new QxMapModule::QxMapModuleImpl(&application));
        },
        [](void* module) { delete static_cast<QxIMapModule*>(module); },
        [](void* module, const QxEngine::QxRefPtr<QxEngine::QxLayer>& layer) {
            static_cast<QxIMapModule*>(module)->attachLayer(layer.get());
        }};
    return factory;
}

// And the navigation module, which finds the routing module (when there is one) through the module
// provider: it is made after it.
const QxApplicationImpl::ModuleFactory& builtInNavigationModule()
{
    static const QxApplicationImpl::ModuleFactory factory{
        [](QxApplicationImpl& application) -> void* {
            return static_cast<QxINavigationModule*>(
                new QxNavigationModule::QxNavigationModuleImpl(&application, application.getBundleDatabase()));
        },
        [](void* module) { delete static_cast<QxINavigationModule*>(module); },
        {}};
    return factory;
}

// And the routing module, which reads the routing graph from the bundle database when first asked.
const QxApplicationImpl::ModuleFactory& builtInRoutingModule()
{
    static const QxApplicationImpl::ModuleFactory factory{
        [](QxApplicationImpl& application) -> void* {
            return static_cast<QxIRoutingModule*>(new QxRoutingModule::QxRoutingModuleImpl(&application));
        },
        [](void* module) { delete static_cast<QxIRoutingModule*>(module); },
        {}};
    return factory;
}

const QxApplicationImpl::ModuleFactory& factoryFor(QxApplicationImpl::ModuleSlot slot)
{
    const QxApplicationImpl::ModuleFactory& factory = factoryOf(slot);
    if (slot == QxApplicationImpl::eBundleDatabase && !factory.mCreate)
        return builtInBundleDatabase();
    if (slot == QxApplicationImpl::eMapModule && !factory.mCreate)
        return builtInMapModule();
    if (slot == QxApplicationImpl::e3DModule && !factory.mCreate)
        return builtIn3DModule();
    if (slot == QxApplicationImpl::eNavigationModule && !factory.mCreate)
        return builtInNavigationModule();
    if (slot == QxApplicationImpl::eRoutingModule && !factory.mCreate)
        return builtInRoutingModule();
    return factory;
}

const char* const mscModuleNames[QxApplicationImpl::eModuleSlotCount] = {"BundleDatabase", "Map", "3D", "Routing",
                                                                         "Navigation"};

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

void QxApplicationImpl::setModuleFactory(ModuleSlot slot, const ModuleFactory& factory)
{
    if (slot >= 0 && slot < eModuleSlotCount)
        factoryOf(slot) = factory;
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
    return static_cast<QxIMapModule*>(mModules[eMapModule]);
}

QxI3DModule* QxApplicationImpl::get3DModule()
{
    return static_cast<QxI3DModule*>(mModules[e3DModule]);
}

QxIRoutingModule* QxApplicationImpl::getRoutingModule()
{
    return static_cast<QxIRoutingModule*>(mModules[eRoutingModule]);
}

QxINavigationModule* QxApplicationImpl::getNavigationModule()
{
    return static_cast<QxINavigationModule*>(mModules[eNavigationModule]);
}

QxBundleDatabase* QxApplicationImpl::getBundleDatabase() const
{
    return static_cast<QxBundleDatabase*>(mModules[eBundleDatabase]);
}

void* QxApplicationImpl::getModule(const std::string& name)
{
    for (int slot = eMapModule; slot < eModuleSlotCount; ++slot) {
        if (name == mscModuleNames[slot])
            return mModules[slot];
    }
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
    QxLogger logger(2);
    for (int slot = 0; slot < eModuleSlotCount; ++slot) {
        const ModuleFactory& factory = factoryFor(ModuleSlot(slot));
        mModules[slot] = factory.mCreate ? factory.mCreate(*this) : nullptr;
        if (!mModules[slot]) {
            QxLogStream message = logger.log(2);
            message << "Module not available: " << mscModuleNames[slot];
            message.flush();
        }
    }
}

void QxApplicationImpl::deleteModules()
{
    // The modules first, in the order they were made, then the bundle database they read from.
    for (int slot : {eMapModule, e3DModule, eRoutingModule, eNavigationModule, eBundleDatabase}) {
        void* module = mModules[slot];
        mModules[slot] = nullptr;
        const ModuleFactory& factory = factoryFor(ModuleSlot(slot));
        if (module && factory.mDestroy)
            factory.mDestroy(module);
    }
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
        if (void* map = mModules[eMapModule]) {
            const ModuleFactory& factory = factoryFor(eMapModule);
            if (factory.mAddLayer) {
                for (const QxEngine::QxRefPtr<QxEngine::QxLayer>& layer : mEngine->getLayerManager()->editLayers())
                    factory.mAddLayer(map, layer);
            }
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
