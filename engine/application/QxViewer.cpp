/*
 * Builds the engine's parts in dependency order, takes configurations in and out of use, and runs
 * the frame on the main thread. A tick calls update, which moves the scene forward and culls it
 * into the draw list, then runPendingTasks and draw as needed, then endFrame. The two middle steps
 * share one renderer frame through mFrameStarted: whichever comes first starts it and endFrame
 * closes it. Texture loads set off by endFrame come back through the load queue and the archive
 * manager. Dataset, overlay, statistics and view volume work is handed to the parts that own it.
 */
#include "application/QxViewer.h"

#include "animation/QxAnimationManager.h"
#include "application/QxGlobalSettings.h"
#include "application/QxPictureBudget.h"
#include "application/QxRenderOptions.h"
#include "application/QxResourceRequestFactory.h"
#include "application/QxScreenOrientation.h"
#include "application/QxSkyBox.h"
#include "application/QxUriTextureRequest.h"
#include "application/QxViewerDataset.h"
#include "application/QxViewerDiagnostics.h"
#include "application/QxViewerNotifications.h"
#include "application/QxViewerOverlays.h"
#include "application/QxViewerStatistics.h"
#include "application/QxViewerTask.h"
#include "application/loading/QxConfig.h"
#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxLoadRequest.h"
#include "application/loading/QxPendingTask.h"
#include "archivemanager/QxArchiveManager.h"
#include "camera/QxCamera2.h"
#include "camera/QxCameraElement.h"
#include "camera/QxViewVolume.h"
#include "classes/QxClassType.h"
#include "clock/QxTimeHelpers.h"
#include "foundation/QxInputLimits.h"
#include "foundation/QxLogger.h"
#include "foundation/QxStringToolbox.h"
#include "geometry/QxModelManager.h"
#include "hosts/QxIViewerListener.h"
#include "labels/QxTextLabelManager.h"
#include "layers/QxLayerRegistry.h"
#include "loadthreads/QxLoadFailureLog.h"
#include "loadthreads/QxLoadThreadPool.h"
#include "loadthreads/QxPendingTaskQueue.h"
#include "objects/QxMarkerPrograms.h"
#include "objects/QxVisual.h"
#include "platform/runtime/VirtualClock.h"
#include "renderbins/QxDepthSortedRenderBin.h"
#include "renderbins/QxDrawList.h"
#include "renderbins/QxProgramRenderBin.h"
#include "renderbins/QxRenderBin.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderbins/QxUnsortedRenderBin.h"
#include "renderer/QxRenderNode.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxRendererFactory.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/traversal/QxCullVisitor.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxCullMode.h"
#include "scene/QxIntContext.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "scene/QxUpdateVisitor.h"
#include "shadervalues/QxShaderConstantTable.h"
#include "statistics/QxStatisticsManager.h"
#include "text/QxOverlayFont.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTextureLibrary.h"
#include "textures/QxTextureSlots.h"
#include "threads/QxThreadRole.h"
#include "xml/QxXmlNode.h"

#include <utility>

namespace QxEngine {

// Codes 2 and 3 exist in RendererCode but give false here, as does a number outside the
// enumeration. The constructor does not consult this: it accepts any code and falls back to the
// null renderer.
bool QxViewer::isRendererCompiledIn(int code)
{
    return code == eRendererNone || code == eRendererNoHead || code == eRendererOpenGLES2 ||
           code == eRendererVulkan;
}

QxViewer::QxViewer() : QxViewer(eRendererNone, nullptr) {}

// The order of construction matters throughout, because parts receive references or raw pointers
// to those made before them. Moving a line up can hand out a null pointer that is not noticed
// until the first frame.
QxViewer::QxViewer(int rendererCode, void* surface) : mRendererCode(rendererCode), mSurface(surface)
{
    mNotifications = std::make_unique<QxViewerNotifications>(*this);
    mViewVolume = std::make_unique<QxViewVolume>();
    mDataset = std::make_unique<QxViewerDataset>(*this, *mNotifications, *mViewVolume);
    mLogger = std::make_unique<QxLogger>(2);
    mLoadFailures = std::make_unique<QxLoadFailureLog>();
    mPictureBudget = std::make_unique<QxPictureBudget>();
    mAnimationManager = std::make_unique<QxAnimationManager>();
    // Indexed directly by error code, so the vector has 105 entries of which 0 to 99 stay empty;
    // getErrorString sends those codes to the configuration's texts instead.
    mErrorTexts.resize(eErrorTextCount);
    mErrorTexts[eArchiveError] = "Error Parsing Archive on loadDataset()";
    mErrorTexts[eInvalidDatasetIndex] = "Invalid Dataset Index (larger than number of datasets?)";
    mErrorTexts[eProjectionMismatch] =
        "Error on Dataset Projection (probably problem with mixing multiple projections)";
    mErrorTexts[eNoValidLayer] = "No valid layer in the dataset (no layer could be created)";
    mErrorTexts[eTechniquesError] = "Cannot load RenderingTechniques";

    mPendingTasks = std::make_unique<QxPendingTaskQueue>();
    // Both callbacks read the viewer's members when they are called, not now. The second one
    // reaches mCamera, which does not exist until createRenderer has run, so it must not fire
    // before then.
    mScreenOrientation =
        std::make_unique<QxScreenOrientation>([this] { return mFrameTime; }, [this] { applyFullClipRange(); });
    mLoadQueue = std::make_unique<QxLoadQueue>();
    mStatistics = std::make_unique<QxViewerStatistics>(*this);
    mOverlays = std::make_unique<QxViewerOverlays>(*this);
    // Needs the statistics, whose manager goes to the renderer factory, and also the dataset, the
    // notifications, the screen orientation and the overlays, since it calls updateProjection,
    // which uses all four.
    createRenderer(rendererCode, surface);
    createShaderConstants();
    mRenderOptions = std::make_unique<QxRenderOptions>();

    mSceneRoot = new QxNode();
    mSceneRoot->setName("root");
    mSceneRoot->setLiveSceneRoot(true);
    mTagMap = std::make_unique<QxSpatialTagMap>();
    // The same tag is looked up again in runOverlayTask, which sets the root's cull mode under it.
    mTagMap->getOrCreateTag("cull");
    mTagMap->getOrCreateTag("diffuse");

    mRenderBins = std::make_unique<QxRenderBinRegistry>();
    mRenderBins->registerBinType("unsorted", &QxUnsortedRenderBin::create);
    mRenderBins->registerBinType("program", &QxProgramRenderBin::create);
    mRenderBins->registerBinType("backToFront", &QxDepthSortedRenderBin::createBackToFront);
    mRenderBins->registerBinType("frontToBack", &QxDepthSortedRenderBin::createFrontToBack);
    // Pairs of bin name and registered type, so the types must be registered above before the loop
    // runs. The "transparent" bin, for example, is made by createBackToFront. A type that yields
    // no bin is skipped, which is why the lookup of "scene" below is checked too.
    static const char* const bins[][2] = {
        {"background", "unsorted"}, {"scene", "program"}, {"transparent", "backToFront"}, {"overlay", "unsorted"}};
    for (const auto& bin : bins)
        if (QxRenderBin* created = mRenderBins->createBin(bin[1]))
            mRenderBins->addBin(bin[0], created);
    if (QxRenderBin* scene = mRenderBins->getBin("scene"))
        mSceneRoot->editRenderContext()->setRenderBin(scene);
    mRenderLists = std::make_unique<QxDrawList>();
    // The visitors are made once and reused by every update. They hold on to the tag map, camera,
    // bins and draw list given here, so those must not be replaced while the visitors live.
    mPreCullVisitor = new QxTransformUpdateVisitor(*mTagMap, false);
    mBoundsVisitor = new QxUpdateVisitor(*mTagMap, mCamera.get());
    mCullVisitor = new QxCullVisitor(mRenderBins.get(), *mTagMap, mCamera.get(), mRenderLists.get());
    // Must follow the creation of the transform and cull visitors, as it calls both without a null
    // check.
    setChildBatchesEnabled(true);

    mArchiveManager = std::make_unique<QxArchiveManager>(mTagMap.get(), this, 2);
    mModelManager = std::make_unique<QxModelManager>(*mArchiveManager);
    mTextureLibrary = std::make_unique<QxTextureLibrary>();
    mRequestFactory = std::make_unique<QxResourceRequestFactory>(mArchiveManager->getResourceAccess(),
                                                                 mArchiveManager->getLayerRegistry(), this);
    mLoadThreads = std::make_unique<QxLoadThreadPool>(*mLoadQueue, *mArchiveManager);
    mDiagnostics = std::make_unique<QxViewerDiagnostics>(*this);
    mTextLabels = std::make_unique<QxTextLabelManager>(this);
    // There is no configuration yet, so the immediate notification does not happen here; the label
    // manager first hears of one from setupFromConfiguration.
    addListener(eConfigurationLoaded, mTextLabels.get(), true);
    addListener(eConfigurationUnloading, mTextLabels.get(), true);

    // updateProjection asked for a redraw while the renderer was being made. That request is
    // dropped here, and the task posted next makes hasPendingWork true, so the first update asks
    // for the frame itself.
    mNotifications->takeRedrawRequest();
    // The first rendered frame passes through the pending-task step.
    postTask(::QxRefPtr<QxPendingTask>(new QxViewerTask([] {})));
}

void QxViewer::createRenderer(int rendererCode, void* surface)
{
    mCamera = std::make_unique<QxCamera2>(true);
    mCamera->setPosition(QxVec3f(0.0f, 0.0f, 0.0f));
    mCamera->setOrientation(QxVec3f(1.0f, 0.0f, 0.0f), QxVec3f(0.0f, 0.0f, 1.0f), QxVec3f(0.0f, 1.0f, 0.0f));
    const QxScreenTransform& screen = mScreenOrientation->getScreen();
    // The camera must exist by now, because this sets its clip planes. The renderer does not exist
    // yet, which is why updateProjection checks for it and the viewport is set separately at the
    // end of this method.
    updateProjection(screen.mWidth, screen.mHeight);

    if (rendererCode == eRendererOpenGLES2)
        mRenderer = QxRendererFactory::create(QxRenderer::eTypeOpenGLES2, mStatistics->getManager());
    if (rendererCode == eRendererVulkan)
        mRenderer = QxRendererFactory::create(QxRenderer::eTypeVulkan, mStatistics->getManager(), surface);
    // Reached with no renderer either because the code names none of the two back ends or because
    // the factory returned null. Code 0 or 2 thus gets the null renderer silently, while code 4 or
    // 5 is logged first. After this block mRenderer is set, and the rest of the class relies on
    // that without checking.
    if (!mRenderer) {
        if (rendererCode == eRendererOpenGLES2 || rendererCode == eRendererVulkan) {
            QxLogStream message = mLogger->log(2);
            message << (rendererCode == eRendererVulkan ? "No Vulkan device can draw here"
                                                        : "No current OpenGL ES context")
                    << ": drawing through the null renderer";
            message.flush();
        }
        mRenderer = QxRendererFactory::create(QxRenderer::eTypeNull, mStatistics->getManager());
    }
    mRenderer->setCamera(mCamera.get());
    mRenderer->setViewport(0, 0, int(screen.mWidth), int(screen.mHeight));
}

void QxViewer::createShaderConstants()
{
    mShaderConstants = std::make_unique<QxShaderConstantTable>();
    // The time constants follow the frame clock, not the wall clock: every value of a frame sees one time.
    mShaderConstants->registerEngineConstants([this] { return mFrameTime; });
}

QxViewer::~QxViewer()
{
    QX_ASSERT_MAIN_THREAD();
    mStatistics->makeCurrent();
    mPendingTasks->beginDestroying();
    // Whoever destroys the viewer may have made the renderer's context current for it: then the GL objects
    // are deleted, not left in a context that may live on.
    mRenderer->releaseRenderObjects(!mRenderer->isOwnContextCurrent());
    mPendingTasks->clear();
    // The label manager stops listening before the configuration is unloaded, so the notifications
    // of that unloading no longer reach it.
    removeListener(eConfigurationLoaded, mTextLabels.get());
    removeListener(eConfigurationUnloading, mTextLabels.get());
    // Has to run while the overlays, statistics, texture library and model manager still exist,
    // since it calls them all without checking.
    unloadConfiguration();
    mLoadThreads->stop();
    // The pool was built on references to the load queue and the archive manager, so it goes
    // before the one is cleared and the other deleted.
    mLoadThreads.reset();
    mTextLabels.reset();
    mDataset->releaseOverlays();
    // The layers' nodes go with the root; the archive manager lets its layers forget it.
    mSceneRoot = nullptr;
    // The visitors were given plain pointers to the bins, the draw list and the camera, so they
    // are let go before any of these.
    mCullVisitor = nullptr;
    mBoundsVisitor = nullptr;
    mPreCullVisitor = nullptr;
    mRenderLists.reset();
    mRenderBins.reset();
    // Built on a reference to the archive manager and therefore deleted ahead of it.
    mModelManager.reset();
    mMarkerPrograms.reset();
    mArchiveManager.reset();
    mLoadQueue->clear();
    mRequestFactory.reset();
    // What still holds state sets, textures or shader values goes before the renderer that realised them.
    mDiagnostics.reset();
    mTechniques.reset();
    mTextureLibrary.reset();
    mShaderConstants.reset();
    mRenderOptions.reset();
    mRenderer.reset();
}

// Three ranges: anything below 100, negative codes included, is translated by the configuration's
// function; 102, for instance, reads mErrorTexts[102]; 105 and above get the fixed text. The first
// range returns a member that the next such call overwrites, so copy the string if it has to last.
const std::string& QxViewer::getErrorString(int code)
{
    if (code < eArchiveError) {
        mConfigErrorText = qxErrorCodeToString(code);
        return mConfigErrorText;
    }
    if (code < eErrorTextCount)
        return mErrorTexts[size_t(code)];
    static const std::string outOfRange = "Fatal Error, missing error string: out of range";
    return outOfRange;
}

// Registers first, then works out from the present state whether the phase of the code has already
// been reached. The listener is called directly and not through notify, so others registered for
// the code are not told a second time.
void QxViewer::addListener(unsigned code, QxIViewerListener* listener, bool notifyNow)
{
    QX_ASSERT_MAIN_THREAD();
    if (!mNotifications->add(code, listener) || !notifyNow)
        return;
    const bool configured = mConfig != nullptr;
    const bool selected = configured && mConfig->hasSelectedDataset();
    bool reached = false;
    // With a configuration but no selected dataset, for example, eConfigurationLoaded and
    // eDatasetLoading count as reached, while eConfigurationLoading and eDatasetLoaded do not.
    // Codes without a lasting state, such as those of update and draw, fall to the default and
    // wait for their next occurrence.
    switch (code) {
    case eConfigurationLoading:
        reached = !configured;
        break;
    case eConfigurationLoaded:
        reached = configured;
        break;
    case eDatasetLoading:
        reached = configured && !selected;
        break;
    case eDatasetLoaded:
        reached = selected;
        break;
    case eOverlaysLoading:
        reached = configured && !mOverlaysReady;
        break;
    case eOverlaysLoaded:
        reached = configured && mOverlaysReady;
        break;
    case eDatasetSceneLoading:
        reached = selected && !mDataset->isSceneReady();
        break;
    case eDatasetSceneLoaded:
        reached = selected && mDataset->isSceneReady();
        break;
    default:
        break;
    }
    if (reached)
        listener->notify(code, this);
}

void QxViewer::removeListener(unsigned code, QxIViewerListener* listener)
{
    mNotifications->remove(code, listener);
}

void QxViewer::notify(unsigned code)
{
    mNotifications->notify(code);
}

// Works in stages, each of which needs the one before: the file, the camera and flags, the
// techniques, then what is built with techniques. A failure in the file or the techniques goes
// through unloadConfiguration, so the caller is left without a configuration rather than with half
// of one.
int QxViewer::setupFromConfiguration(const std::string& path, int /*option*/, const std::string& /*text*/)
{
    QX_ASSERT_MAIN_THREAD();
    unloadConfiguration();
    notify(eConfigurationLoading);
    mConfig = std::make_unique<QxConfig>();
    const int result = mConfig->load(path, mArchiveManager->getResourceAccess());
    if (result != 0) {
        // mConfig is already set here, so the full unloading is what clears it again. Listeners
        // that heard eConfigurationLoading get the unloading pair, without an eConfigurationLoaded
        // in between.
        unloadConfiguration();
        return result;
    }
    const QxXmlNode* root = mConfig->getRootNode();
    std::string useShaders;
    root->getString("/qxconfig/flags/flag[@name='useShaders']/@value", useShaders, "false");
    mRenderer->setUseShaders(QxStringToolbox::toBool(useShaders));
    // No dataset is selected yet and so there is no projection: a null one is passed.
    QxCameraElement::apply(root->select("/qxconfig/camera"), nullptr, mCamera.get());
    setResourceFolder(mConfig->getResourcePath(2));
    // Restarts the frame times, so that the first interval drawn counts from this set-up and not
    // from the last frame of an earlier configuration.
    mFrameTime = Qx::getElapsedSeconds();
    mLastDrawTime = mFrameTime;
    mFrameInterval = 0.0;
    mScreenOrientation->setDefaultModes();

    if (const int techniques = loadTechniques()) {
        unloadConfiguration();
        return techniques;
    }
    // Takes the library by reference, so it must come after loadTechniques has succeeded; the wire
    // cube further down depends on it in the same way.
    mRenderOptions->bindDefaultStates(*mTechniques);
    mOverlays->createLogo();

    QxXmlNode textures = root->select("/qxconfig/resources/textures");
    while (textures.hasNext()) {
        textures.next();
        // The "config" key given to textures and models is the one unloadConfiguration removes
        // them by. A different key here would leave them behind after unloading.
        mTextureLibrary->loadFromXml(textures, "config", *mConfig, mRenderer->supportsEnhancedShaders());
    }
    QxXmlNode models = root->select("/qxconfig/resources/models");
    while (models.hasNext()) {
        models.next();
        mModelManager->load(models, "config");
    }
    createDebugWireCube(mTechniques.get());
    // Sent before the overlays are attached and before the overlay font is loaded: a listener of
    // this code still finds areOverlaysReady false and getOverlayFont null.
    notify(eConfigurationLoaded);

    // Kept in a member as well as in the queue, so that unloadConfiguration can cancel it if the
    // configuration goes before the task has run.
    mOverlayTask = new QxViewerTask([this] { runOverlayTask(); });
    postTask(mOverlayTask);

    // A bundle without its own overlay font gets the engine's.
    static const char* const fontName = "LucidaMono.qxf";
    // The bundle's file is tried first and the loop stops at the first real font. A file that is
    // missing or holds an object of another type just leads on to the next candidate; with
    // neither, set-up still succeeds and the font stays null.
    for (const std::string& file :
         {mConfig->getResourcePath(5) + fontName, std::string("internal://") + fontName}) {
        ::QxRefPtr<QxObject> font = mArchiveManager->loadFile(file, "bin");
        if (font && font->getType()->isKindOf("QxOverlayFont")) {
            mOverlayFont = static_cast<QxOverlayFont*>(font.get());
            break;
        }
    }
    return 0;
}

int QxViewer::loadTechniques()
{
    mTechniques = std::make_unique<QxRenderingTechniqueLibrary>();
    QxResourceAccessHolder* access = mArchiveManager->getResourceAccess();
    std::string name;
    // Goes by the type of the renderer actually in use, not by mRendererCode, which keeps the
    // requested code even after a fall back to the null renderer. A type without a file leaves the
    // name empty, and loading then fails below.
    switch (mRenderer->getType()) {
    case eRendererNoHead:
        name = "techniques.null.xml";
        break;
    case eRendererOpenGL:
        name = "techniques.ogl.xml";
        break;
    case eRendererOpenGLES1:
        name = "techniques.ogles.xml";
        break;
    case eRendererOpenGLES2:
        name = "techniques.ogles2.xml";
        break;
    case eRendererVulkan:
        name = "techniques.vk.xml";
        break;
    default:
        break;
    }
    bool ok = false;
    if (!name.empty()) {
        // Both files are read, not just the first that loads: the call stands before "|| ok", so
        // it is made even when ok is already true. If the built-in file loads and the bundle's
        // does not, the second pass gives false || true, and ok stays true.
        for (const std::string& candidate : {"internal://" + name, mConfig->getResourcePath(3) + name})
            ok = mTechniques->loadFile(candidate, access, mConfig.get(), mShaderConstants.get()) || ok;
    }
    QxXmlNode techniques = mConfig->getRootNode()->select("/qxconfig/resources/techniques");
    if (techniques.hasNext()) {
        // The configuration's own techniques complete the renderer's; they cannot stand in for them.
        if (!ok)
            return eTechniquesError;
        techniques.next();
        // Replaces the earlier result instead of adding to it: when the configuration's own
        // techniques fail, set-up fails although the renderer's files were loaded.
        ok = mTechniques->readTechniques(techniques, access, mConfig.get(), mShaderConstants.get());
    }
    if (!ok)
        return eTechniquesError;
    // Realising state sets creates back-end objects, so it waits for runPendingTasks, which
    // guarantees a started renderer frame. The task is remembered so that unloading can cancel it.
    mTechniqueTask = new QxViewerTask([this] {
        if (mTechniques)
            mTechniques->realiseStateSets(mRenderer.get());
    });
    postTask(mTechniqueTask);
    return 0;
}

void QxViewer::runOverlayTask()
{
    notify(eOverlaysLoading);
    mOverlays->attach();
    if (const QxSpatialTag cull = mTagMap->getOrCreateTag("cull"); cull.isValid())
        mSceneRoot->setContext(cull, new QxIntContext(eCullAlways));
    // The root now passes the cull whatever its bound: what it holds already is culled again.
    mSceneRoot->setContextDirty(true);
    // Set between the two notifications, so that listeners of eOverlaysLoading still see the
    // overlays as not ready and those of eOverlaysLoaded see them as ready.
    mOverlaysReady = true;
    notify(eOverlaysLoaded);
}

QxStatisticsManager* QxViewer::getStatisticsManager() const
{
    return mStatistics->getManager();
}

void QxViewer::setOverlayListOption(bool enabled)
{
    mStatistics->setOverlayListOption(enabled);
}

// Made on demand and dropped by unloadConfiguration, so a pointer from here must not be kept
// across configurations; the next call makes a new object.
QxMarkerPrograms* QxViewer::getMarkerPrograms()
{
    QX_ASSERT_MAIN_THREAD();
    if (!mMarkerPrograms)
        mMarkerPrograms = std::make_unique<QxMarkerPrograms>();
    return mMarkerPrograms.get();
}

// Also runs with no configuration at all, at the start of a set-up and from the destructor, so
// every step must cope with nothing being loaded. The order goes from users to what they use:
// overlays and dataset first, then textures, models and technique holders, then the techniques,
// and the configuration last.
void QxViewer::unloadConfiguration()
{
    QX_ASSERT_MAIN_THREAD();
    mStatistics->makeCurrent();
    mOverlays->release();
    mOverlayFont = nullptr;
    // Without this, an overlay task still waiting would run later and announce overlays for a
    // configuration that is gone.
    mPendingTasks->cancel(mOverlayTask.get());
    mOverlayTask = nullptr;
    // The dataset goes while the configuration is still there and before eConfigurationUnloading,
    // so listeners hear its unloading first.
    if (mConfig && mConfig->hasSelectedDataset())
        unloadDataset();
    notify(eConfigurationUnloading);
    mTextureLibrary->removeTextures("config");
    mModelManager->unload("config");
    // What still holds technique instances goes before the techniques.
    releaseDebugWireCube();
    mMarkerPrograms.reset();
    mStatistics->releaseOverlayList();
    mPendingTasks->cancel(mTechniqueTask.get());
    mTechniqueTask = nullptr;
    mTechniques.reset();
    mLoadQueue->clear();
    // Dropped before the last notification: a listener of eConfigurationUnloaded already finds
    // getConfig null.
    mConfig.reset();
    mOverlaysReady = false;
    mLoadFailures->clear();
    mPictureBudget->clear();
    notify(eConfigurationUnloaded);
}

bool QxViewer::readCameraElement(QxXmlNode selection, const QxIProjectionXform* projection, QxCamera2* camera)
{
    return QxCameraElement::apply(std::move(selection), projection, camera);
}

int QxViewer::loadDataset(unsigned index)
{
    return mDataset->load(index);
}

void QxViewer::unloadDataset()
{
    mDataset->unload();
}

const QxIProjectionXform* QxViewer::getProjection() const
{
    return mDataset->getProjection();
}

const int32_t* QxViewer::getDatasetExtent() const
{
    return mDataset->getExtent();
}

bool QxViewer::isDatasetSceneReady() const
{
    return mDataset->isSceneReady();
}

QxSkyBox* QxViewer::getSkyBox() const
{
    return mDataset->getSkyBox();
}

QxOverlayImage* QxViewer::getBackground() const
{
    return mDataset->getBackground();
}

QxOverlayImage* QxViewer::getForeground() const
{
    return mDataset->getForeground();
}

QxLightingState* QxViewer::getLightingState() const
{
    return mRenderOptions->getLightingState();
}

void QxViewer::setLightingEnabled(bool enabled)
{
    mRenderOptions->setLightingEnabled(enabled);
}

void QxViewer::setFogEnabled(bool enabled)
{
    mRenderOptions->setFogEnabled(enabled);
}

// Wraps the loaded lighting in a temporary state set, since the render options take new lighting
// in that form. The type is checked before the cast, because the archive may hold any kind of
// object, and nothing is changed when the check fails.
bool QxViewer::loadLightingState(const std::string& path)
{
    QX_ASSERT_MAIN_THREAD();
    ::QxRefPtr<QxObject> loaded = mArchiveManager->loadFile(path, "xml");
    if (!loaded || !loaded->getType()->isKindOf("QxLightingState"))
        return false;
    ::QxRefPtr<QxStateSet> stateSet = new QxStateSet();
    stateSet->setLightingState(static_cast<QxLightingState*>(loaded.get()));
    mRenderOptions->applyStateSet(*stateSet, *mSceneRoot);
    return true;
}

bool QxViewer::saveLightingState(const std::string& path)
{
    QX_ASSERT_MAIN_THREAD();
    return mArchiveManager->saveFile(mRenderOptions->getLightingState(), path, "xml");
}

void QxViewer::setClearColor(float red, float green, float blue, float alpha)
{
    const float rgba[4] = {red, green, blue, alpha};
    mRenderer->setClearColor(rgba);
    mLastDrawTime = Qx::getElapsedSeconds();
}

void QxViewer::resetClearColor()
{
    setClearColor(0.6f, 0.8f, 1.0f, 1.0f);
}

void QxViewer::requestRedraw(bool notifyListeners)
{
    mNotifications->requestRedraw(notifyListeners);
}

bool QxViewer::isRedrawRequested() const
{
    return mNotifications->isRedrawRequested();
}

// The flag alone would not bring about a cull, as update does not test it. Marking the scene
// changed does, and update clears both once that cull is done.
void QxViewer::setRenderOrderChanged()
{
    QX_ASSERT_MAIN_THREAD();
    mRenderOrderChanged = true;
    markSceneChanged();
}

void QxViewer::postTask(const ::QxRefPtr<QxPendingTask>& task)
{
    mPendingTasks->post(task);
}

// True also when no task is queued but a finished load waits. The host uses it to decide on
// runPendingTasks, and update uses it to keep frames coming until the work is used up.
bool QxViewer::hasPendingWork()
{
    return !mPendingTasks->isEmpty() || mArchiveManager->getLoadedQueueSize() != 0;
}

void QxViewer::runPendingTasks()
{
    QX_ASSERT_MAIN_THREAD();
    // False when the step is already running, for instance when a task calls back into this
    // method. Each successful begin needs the endStep at the bottom.
    if (!mPendingTasks->beginStep())
        return;
    mRenderer->checkError();
    mStatistics->makeCurrent();
    // Tasks may create back-end objects: they run inside a renderer frame.
    if (!mFrameStarted) {
        mRenderer->startFrame(mCamera.get());
        mFrameStarted = true;
    }
    QxStatisticsManager* statistics = mStatistics->getManager();
    statistics->startTimer(QxStatisticsRecord::eRunQueue);
    // Sets the request without telling the listeners of eRedrawRequested, since the host is
    // already between update and draw in this tick.
    if (mPendingTasks->runPass())
        requestRedraw(false);
    // Still inside the step: what a completed request posts runs at once. Loading in lockstep with a virtual
    // clock, a frame takes in everything loaded before it, so that what it shows does not depend on how many
    // loads the threads had finished by then (the load threads are held while the frame runs, see
    // QxFrameLoadHold).
    mArchiveManager->processLoadedQueue(platform::VirtualClock::isLockstepLoading());
    statistics->stopTimer(QxStatisticsRecord::eRunQueue);
    mPendingTasks->endStep();
}

std::vector<std::string> QxViewer::getLoadFailures() const
{
    return mLoadFailures->getFailures();
}

void QxViewer::reportLoadFailure(const std::string& message)
{
    mLoadFailures->report(message);
}

bool QxViewer::chargePictureBytes(const std::string& file, uint64_t bytes)
{
    // The limit is read afresh at each call, so a change of the input limits applies to the next
    // picture.
    return mPictureBudget->charge(file, bytes, QxInputLimits::getCurrent().mBundlePictureBytes);
}

uint64_t QxViewer::getPictureBytes() const
{
    return mPictureBudget->getTotal();
}

// All four counts are written before the first return, so the caller can use them whatever the
// result. Counts of 0, 3, 0 and 1 give false without a look at the bound; four zeros leave the
// answer to the scene root.
bool QxViewer::getLoadingStatus(int& pendingTasks, int& queuedRequests, int& loadedObjects, int& busyThreads)
{
    QX_ASSERT_MAIN_THREAD();
    pendingTasks = int(mPendingTasks->getCount());
    queuedRequests = int(mLoadQueue->size());
    loadedObjects = int(mArchiveManager->getLoadedQueueSize());
    busyThreads = mLoadThreads->getBusyCount();
    if (pendingTasks != 0 || queuedRequests != 0 || loadedObjects != 0 || busyThreads != 0)
        return false;
    return !mSceneRoot->isWorldBoundDirty();
}

void QxViewer::setChildBatchesEnabled(bool enabled)
{
    // Only two visitors are told here. For the update visitor the value is stored, because update
    // decides in every frame whether that pass uses batches.
    mChildBatchesEnabled = enabled;
    mPreCullVisitor->setUsesBatches(enabled);
    mCullVisitor->setFetchesThroughBatches(enabled);
}

bool QxViewer::update()
{
    QX_ASSERT_MAIN_THREAD();
    // Paired with the release at the end. Redraw requests made anywhere in between are gathered,
    // so listeners do not start asking for frames in the middle of an update.
    mNotifications->holdRedrawNotifications();
    mStatistics->beginUpdate();
    QxStatisticsManager* statistics = mStatistics->getManager();
    notify(eUpdateBegin);
    // One time for the whole frame, also used by the shader constants. Listeners of eUpdateBegin,
    // told just before, still see the time of the previous update.
    mFrameTime = Qx::getElapsedSeconds();
    mDataset->updateOverlays();
    mLoadQueue->updatePriorities(mCamera.get(), mCamera->hasChanged());
    mLoadThreads->runOnMainThread();
    // The passes and the cull test against the full depth range; the draw gets the culled one.
    applyFullClipRange();
    // Asked before the passes, so that a dirty bound counts as a change even if a pass brings it
    // up to date.
    if (mSceneRoot->isWorldBoundDirty())
        markSceneChanged();
    statistics->startTimer(QxStatisticsRecord::eTransformUpdateBoundVisitor);
    mSceneRoot->accept(*mPreCullVisitor);
    statistics->stopTimer(QxStatisticsRecord::eTransformUpdateBoundVisitor);
    statistics->startTimer(QxStatisticsRecord::eUpdateVisitor);
    mBoundsVisitor->beginFrame();
    // Read after the transform pass: its bound callbacks may write animated values the update pass takes.
    const unsigned long wakes = QxSpatialCallback::getUpdateWakeCount();
    // Idle means a still camera and no wake since the count stored by the last update. If 7 is
    // stored and 7 is read, the pass is idle; a callback that wakes during the pass raises the
    // count to 8 while 7 stays stored, so the next pass is a full one. The stored value starts at
    // the largest number, which keeps the first pass from passing as idle.
    const bool idle = !mCamera->hasChanged() && wakes == mUpdateWakes;
    mBoundsVisitor->setIdle(idle);
    // An idle pass visits only the few nodes with work, which its own walk finds at less cost than a batch
    // that goes through all of its children.
    mBoundsVisitor->setUsesBatches(mChildBatchesEnabled && !idle);
    mUpdateWakes = wakes;
    mSceneRoot->accept(*mBoundsVisitor);
    statistics->stopTimer(QxStatisticsRecord::eUpdateVisitor);

    // With none of these the cull is skipped and the draw list and depths of the last one stay in
    // use, so anything that alters what is visible has to raise one of them, usually through
    // markSceneChanged.
    if (mBoundsVisitor->hasChanged() || mSceneChanged.load() || mCamera->hasChanged() ||
        mSceneRoot->isContextDirty()) {
        statistics->startTimer(QxStatisticsRecord::eCullVisitor);
        mCullVisitor->setCullingEnabled(true);
        const QxGlobalSettings* settings = QxGlobalSettings::instance();
        mCullVisitor->setRecordingDebugBounds(settings &&
                                              settings->isEnabled(QxGlobalSettings::eDrawDebugVisuals));
        mCullVisitor->reset(false);
        mSceneRoot->accept(*mCullVisitor);
        mCullVisitor->flush();
        statistics->stopTimer(QxStatisticsRecord::eCullVisitor);
        mSceneChanged.store(false);
        mRenderOrderChanged = false;
        // Just records the request; listeners are told further down, where it is combined with
        // pending work.
        requestRedraw(false);
    }

    // Without a new cull the depths of the last one still describe what is drawn.
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    mViewVolume->fitClipPlanes(mCullVisitor->mMinDepth, mCullVisitor->mMaxDepth, nearPlane, farPlane);
    setClipPlanes(nearPlane, farPlane);
    // Comes after the cull, so scene changes made by an alarm are picked up by the next update.
    runAnimationAlarms();
    mStatistics->endUpdate();

    notify(eUpdateEnd);
    // Cleared this late because the load priorities, the idle test and the cull condition above
    // all read it.
    mCamera->setChanged(false);
    if (mNotifications->isRedrawRequested() || hasPendingWork())
        requestRedraw(true);
    mNotifications->releaseRedrawNotifications();
    return true;
}

bool QxViewer::draw()
{
    QX_ASSERT_MAIN_THREAD();
    // A listener of eDrawBegin or eDrawEnd may call draw again; it gets true at once, and the
    // frame under way is not disturbed.
    if (mDrawing)
        return true;
    mDrawing = true;
    mRenderer->checkError();
    mStatistics->makeCurrent();
    // Taken before the drawing starts, so a request made while this frame is drawn remains and
    // leads to another one.
    mNotifications->takeRedrawRequest();
    notify(eDrawBegin);
    ++mFrameCount;
    mStatistics->beginDraw();
    // Measured between drawn frames, not between updates: drawn at 10.00, updated without drawing
    // at 10.02 and drawn at 10.04 gives 0.04.
    mFrameInterval = mFrameTime - mLastDrawTime;
    // Overrides the fitted planes that update left in the camera. It must come before the shader
    // constants are refreshed, as those are taken from the camera.
    if (mScreenOrientation->takeTransitionFrame())
        applyFullClipRange();
    mLastDrawTime = mFrameTime;
    mShaderConstants->refresh(mCamera.get());
    mOverlays->queuePerformanceText(mStatistics->takeOverlayText());
    mOverlays->buildText();
    mRenderer->checkError();
    // The frame may already be open when runPendingTasks ran in this tick; starting it a second
    // time would break the pairing with endFrame.
    if (!mFrameStarted) {
        mRenderer->startFrame(mCamera.get());
        mFrameStarted = true;
    }
    // A loaded sky cube paints every pixel: only depth needs clearing.
    const QxSkyBox* sky = mDataset->getSkyBox();
    const bool skyCovers = sky && sky->coversBackground();
    mRenderer->clearBuffers(skyCovers ? unsigned(QxRenderer::eClearDepth)
                                      : unsigned(QxRenderer::eClearColor | QxRenderer::eClearDepth));
    // Nodes without a model of their own (groups a bin was given) draw nothing.
    mRenderer->renderLists(mRenderLists->getVisuals());
    mStatistics->endDraw();
    notify(eDrawEnd);
    mDrawing = false;
    return true;
}

void QxViewer::endFrame()
{
    QX_ASSERT_MAIN_THREAD();
    // Nothing to close in a tick that neither ran tasks nor drew. A tick that only ran tasks does
    // get here with an open frame.
    if (!mFrameStarted)
        return;
    mRenderer->endFrame();
    mFrameStarted = false;

    QxRenderer::PendingTextures textures;
    mRenderer->takePendingTextures(textures);
    // A file texture comes through here in two rounds. First it is not loading and has no job, so
    // a request is made, attached and queued. When the renderer hands it back as loading, the job
    // goes to the archive manager to be completed. The middle branch queues an existing job again
    // for a texture no longer marked as loading. If no request can be made, the texture is left
    // unmarked, so a later round can try again.
    for (const ::QxRefPtr<QxGraphicsTexture>& texture : textures) {
        if (texture->isLoading()) {
            // Loaded and uploaded: its request completes on the main thread.
            if (QxLoadRequest* job = texture->getLoadJob())
                mArchiveManager->addLoadedObject(::QxRefPtr<QxLoadRequest>(job));
        } else if (QxLoadRequest* job = texture->getLoadJob()) {
            texture->setLoading(true);
            mLoadQueue->add(::QxRefPtr<QxLoadRequest>(job));
        } else if (::QxRefPtr<QxLoadRequest> request =
                       mRequestFactory->createRequest(texture->getFileName(), texture.get())) {
            texture->setLoadJob(request.get());
            // Marked before the request enters the queue, because a load thread may take it up as
            // soon as it is there.
            texture->setLoading(true);
            mLoadQueue->add(request);
        }
    }
}

void QxViewer::runAnimationAlarms()
{
    // Tested before the alarms run, so the update in which the last one fires still asks for a
    // frame to show its effect; the one after finds nothing and lets the requests stop.
    if (mAnimationManager->empty())
        return;
    mAnimationManager->update();
    requestRedraw(true);
}

void QxViewer::setRenderer(std::unique_ptr<QxRenderer> renderer)
{
    QX_ASSERT_MAIN_THREAD();
    if (!renderer)
        return;
    // The old renderer must release its objects while it still exists; the assignment below
    // deletes it.
    mRenderer->releaseRenderObjects(false);
    mRenderer = std::move(renderer);
    mRenderer->setCamera(mCamera.get());
    const QxScreenTransform& screen = mScreenOrientation->getScreen();
    mRenderer->setViewport(0, 0, int(screen.mWidth), int(screen.mHeight));
    // The new renderer has not started a frame, so the next step that needs one must start it.
    mFrameStarted = false;
}

void QxViewer::setClipRange(float nearDistance, float farDistance)
{
    mViewVolume->setClipRange(nearDistance, farDistance);
}

float QxViewer::getMinimumNear() const
{
    return mViewVolume->getMinimumNear();
}

float QxViewer::getMaximumFar() const
{
    return mViewVolume->getMaximumFar();
}

float QxViewer::getFarToNearRatio() const
{
    return mViewVolume->getFarToNearRatio();
}

// The window size goes to the view volume and the screen orientation first, because the clip
// planes set next are computed from both. Marking the camera changed makes the next update cull
// again even if nothing in the scene moved.
void QxViewer::updateProjection(unsigned width, unsigned height)
{
    QX_ASSERT_MAIN_THREAD();
    mViewVolume->setWindowSize(width, height);
    mScreenOrientation->setSize(width, height);
    applyFullClipRange();
    mDataset->markOverlaysDirty();
    mCamera->setChanged(true);
    if (mRenderer)
        mRenderer->setViewport(0, 0, int(width), int(height));
    mOverlays->updateScales(width, height);
    requestRedraw(true);
}

void QxViewer::setFieldOfView(double degrees)
{
    QX_ASSERT_MAIN_THREAD();
    // A copy, not a reference: updateProjection below passes the size back into the screen
    // orientation this came from.
    const QxScreenTransform screen = mScreenOrientation->getScreen();
    if (screen.mWidth == 0)
        return;
    mViewVolume->setFieldOfView(degrees, screen.mWidth);
    updateProjection(screen.mWidth, screen.mHeight);
}

void QxViewer::setClipPlanes(float nearDistance, float farDistance)
{
    QX_ASSERT_MAIN_THREAD();
    mViewVolume->applyTo(*mCamera, mScreenOrientation->getScreen(), nearDistance, farDistance);
}

// The widest planes, used while the scene is traversed and during a screen turn. update narrows
// them again from the culled depths before drawing.
void QxViewer::applyFullClipRange()
{
    setClipPlanes(mViewVolume->getMinimumNear(), mViewVolume->getMaximumFar());
}

float QxViewer::getHorizontalFov() const
{
    return mViewVolume->getHorizontalFov();
}

float QxViewer::getVerticalFov() const
{
    return mViewVolume->getVerticalFov();
}

QxScreenTransform QxViewer::getScreen() const
{
    return mScreenOrientation->getScreen();
}

void QxViewer::computeViewRay(const float point[2], QxVector<3, float>& direction)
{
    // The screen's rotation is passed along because the point is given in screen coordinates while
    // the camera knows nothing of how the screen is turned.
    QxViewVolume::computeViewRay(*mCamera, mScreenOrientation->getScreen().mIsRotated, point, direction);
}

} // namespace QxEngine
