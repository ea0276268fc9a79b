#include "application/QxViewer.h"

#include "application/QxLoadFailureLog.h"
#include "application/QxLoadThreadPool.h"
#include "application/QxOverlayImage.h"
#include "application/QxPendingTaskQueue.h"
#include "application/QxRenderOptions.h"
#include "application/QxResourceRequestFactory.h"
#include "application/QxScreenOrientation.h"
#include "application/QxSkyBox.h"
#include "application/QxUriTextureRequest.h"
#include "application/QxViewerDiagnostics.h"
#include "application/QxViewerOverlays.h"
#include "application/QxViewerStatistics.h"
#include "application/loading/QxConfig.h"
#include "application/loading/QxLayerDescription.h"
#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxLoadRequest.h"
#include "application/loading/QxPendingTask.h"
#include "archive/QxArchiveManager.h"
#include "archive/QxClassType.h"
#include "camera/QxAnimationManager.h"
#include "camera/QxCamera2.h"
#include "foundation/QxAngles.h"
#include "foundation/QxLogger.h"
#include "foundation/QxPosition.h"
#include "foundation/QxProjectionXform.h"
#include "foundation/QxScopedLock.h"
#include "foundation/QxStringToolbox.h"
#include "foundation/QxThreadRole.h"
#include "foundation/QxTimeHelpers.h"
#include "foundation/QxXmlNode.h"
#include "objects/QxMarkerPrograms.h"
#include "objects/QxModelManager.h"
#include "objects/QxTextLabelManager.h"
#include "objects/QxVisual.h"
#include "renderer/QxDepthSortedRenderBin.h"
#include "renderer/QxDrawList.h"
#include "renderer/QxGraphicsTexture.h"
#include "renderer/QxLightingState.h"
#include "renderer/QxOverlayFont.h"
#include "renderer/QxProgramRenderBin.h"
#include "renderer/QxRenderBin.h"
#include "renderer/QxRenderBinRegistry.h"
#include "renderer/QxRenderContext.h"
#include "renderer/QxRenderNode.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxRendererFactory.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxShaderConstantTable.h"
#include "renderer/QxStateSet.h"
#include "renderer/QxStatisticsManager.h"
#include "renderer/QxTextureLibrary.h"
#include "renderer/QxTextureSlots.h"
#include "renderer/QxUnsortedRenderBin.h"
#include "renderer/traversal/QxCullVisitor.h"
#include "scene/QxBound.h"
#include "scene/QxCullMode.h"
#include "scene/QxIViewerListener.h"
#include "scene/QxIntContext.h"
#include "scene/QxLayer.h"
#include "scene/QxLayerRegistry.h"
#include "scene/QxNode.h"
#include "scene/QxQuadtreeLayout.h"
#include "scene/QxSpatialTagMap.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "scene/QxUpdateVisitor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <map>

namespace QxEngine {

namespace {

// Toward zero, saturated at the int32 range; not a number gives 0.
int32_t truncatedToInt32(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}
// The default field of view: 52 degrees over 400 pixels.
const double mscDefaultPixelAngle = std::tan(0.5 * 52.0 * mscDegreesToRadians) / 200.0;

// "key=value" pairs joined by "&". False for a piece without exactly one "=" or a repeated key.
bool parseDescriptor(const std::string& descriptor, std::map<std::string, std::string>& pairs)
{
    size_t start = 0;
    while (true) {
        const size_t end = descriptor.find('&', start);
        const std::string piece = descriptor.substr(start, end == std::string::npos ? end : end - start);
        const size_t equals = piece.find('=');
        if (equals == std::string::npos || piece.find('=', equals + 1) != std::string::npos)
            return false;
        if (!pairs.emplace(piece.substr(0, equals), piece.substr(equals + 1)).second)
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// The projection descriptor of a simple or terrain layer laid out in a quadtree; "" for any other layer.
std::string projectionDescriptorOf(QxLayer& layer)
{
    const QxClassType* type = layer.getType();
    if (!type->isKindOf("QxSimpleLayer") && !type->isKindOf("QxTerrainLayer"))
        return std::string();
    QxSpatialLayout* layout = layer.editSpatialLayout();
    if (!layout || !layout->getType()->isKindOf("QxQuadtreeLayout"))
        return std::string();
    return static_cast<QxQuadtreeLayout*>(layout)->getProjectionDescriptor();
}

// One of the viewer's own main-thread tasks.
class QxViewerTask : public QxPendingTask
{
public:
    explicit QxViewerTask(std::function<void()> work) : mWork(std::move(work)) {}
    void run() override { mWork(); }

private:
    std::function<void()> mWork;
};

} // namespace

struct QxViewer::ProjectionSettings
{
    bool mSet = false;
    std::string mName;
    double mXOffset = 0.0;
    double mYOffset = 0.0;
    unsigned mZone = 0;
    bool mNorth = false;
};

bool QxViewer::isRendererCompiledIn(int code)
{
    return code == eRendererNone || code == eRendererNoHead || code == eRendererOpenGLES2 ||
           code == eRendererVulkan;
}

QxViewer::QxViewer() : QxViewer(eRendererNone, nullptr) {}

QxViewer::QxViewer(int rendererCode, void* surface)
    : mRendererCode(rendererCode), mSurface(surface), mPixelAngle(mscDefaultPixelAngle)
{
    mLogger = std::make_unique<QxLogger>(2);
    mLoadFailures = std::make_unique<QxLoadFailureLog>();
    mAnimationManager = std::make_unique<QxAnimationManager>();
    mErrorTexts.resize(eErrorTextCount);
    mErrorTexts[eArchiveError] = "Error Parsing Archive on loadDataset()";
    mErrorTexts[eInvalidDatasetIndex] = "Invalid Dataset Index (larger than number of datasets?)";
    mErrorTexts[eProjectionMismatch] =
        "Error on Dataset Projection (probably problem with mixing multiple projections)";
    mErrorTexts[eNoValidLayer] = "No valid layer in the dataset (no layer could be created)";
    mErrorTexts[eTechniquesError] = "Cannot load RenderingTechniques";

    mPendingTasks = std::make_unique<QxPendingTaskQueue>();
    mScreenOrientation = std::make_unique<QxScreenOrientation>([this] { return mFrameTime; },
                                                               [this] { setClipPlanes(mNear, mFar); });
    mLoadQueue = std::make_unique<QxLoadQueue>();
    mStatistics = std::make_unique<QxViewerStatistics>(*this);
    mOverlays = std::make_unique<QxViewerOverlays>(*this);
    createRenderer(rendererCode, surface);
    createShaderConstants();
    mRenderOptions = std::make_unique<QxRenderOptions>();

    mSceneRoot = new QxNode();
    mSceneRoot->setName("root");
    mSceneRoot->setLiveSceneRoot(true);
    mTagMap = std::make_unique<QxSpatialTagMap>();
    mTagMap->getOrCreateTag("cull");
    mTagMap->getOrCreateTag("diffuse");

    mRenderBins = std::make_unique<QxRenderBinRegistry>();
    mRenderBins->registerBinType("unsorted", &QxUnsortedRenderBin::create);
    mRenderBins->registerBinType("program", &QxProgramRenderBin::create);
    mRenderBins->registerBinType("backToFront", &QxDepthSortedRenderBin::createBackToFront);
    mRenderBins->registerBinType("frontToBack", &QxDepthSortedRenderBin::createFrontToBack);
    static const char* const bins[][2] = {
        {"background", "unsorted"}, {"scene", "program"}, {"transparent", "backToFront"}, {"overlay", "unsorted"}};
    for (const auto& bin : bins)
        if (QxRenderBin* created = mRenderBins->createBin(bin[1]))
            mRenderBins->addBin(bin[0], created);
    if (QxRenderBin* scene = mRenderBins->getBin("scene"))
        mSceneRoot->editRenderContext()->setRenderBin(scene);
    mRenderLists = std::make_unique<QxDrawList>();
    mPreCullVisitor = new QxTransformUpdateVisitor(*mTagMap, false);
    mBoundsVisitor = new QxUpdateVisitor(*mTagMap, mCamera.get());
    mCullVisitor = new QxCullVisitor(mRenderBins.get(), *mTagMap, mCamera.get(), mRenderLists.get());

    mArchiveManager = std::make_unique<QxArchiveManager>(mTagMap.get(), this, 2);
    mModelManager = std::make_unique<QxModelManager>(*mArchiveManager);
    mTextureLibrary = std::make_unique<QxTextureLibrary>();
    mRequestFactory = std::make_unique<QxResourceRequestFactory>(mArchiveManager->getResourceAccess(),
                                                                 mArchiveManager->getLayerRegistry(), this);
    mLoadThreads = std::make_unique<QxLoadThreadPool>(*mLoadQueue, *mArchiveManager);
    mDiagnostics = std::make_unique<QxViewerDiagnostics>(*this);
    mTextLabels = std::make_unique<QxTextLabelManager>(this);
    addListener(eConfigurationLoaded, mTextLabels.get(), true);
    addListener(eConfigurationUnloading, mTextLabels.get(), true);

    mRedrawRequested.store(false);
    // The first rendered frame passes through the pending-task step.
    postTask(::QxRefPtr<QxPendingTask>(new QxViewerTask([] {})));
}

void QxViewer::createRenderer(int rendererCode, void* surface)
{
    mCamera = std::make_unique<QxCamera2>(true);
    mCamera->setPosition(QxVec3f(0.0f, 0.0f, 0.0f));
    mCamera->setOrientation(QxVec3f(1.0f, 0.0f, 0.0f), QxVec3f(0.0f, 0.0f, 1.0f), QxVec3f(0.0f, 1.0f, 0.0f));
    const QxScreenTransform& screen = mScreenOrientation->getScreen();
    updateProjection(screen.mWidth, screen.mHeight);

    if (rendererCode == eRendererOpenGLES2)
        mRenderer = QxRendererFactory::create(QxRenderer::eTypeOpenGLES2, mStatistics->getManager());
    if (rendererCode == eRendererVulkan)
        mRenderer = QxRendererFactory::create(QxRenderer::eTypeVulkan, mStatistics->getManager(), surface);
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
    removeListener(eConfigurationLoaded, mTextLabels.get());
    removeListener(eConfigurationUnloading, mTextLabels.get());
    unloadConfiguration();
    mLoadThreads->stop();
    mLoadThreads.reset();
    mTextLabels.reset();
    releaseDatasetOverlays();
    // The layers' nodes go with the root; the archive manager lets its layers forget it.
    mSceneRoot = nullptr;
    mCullVisitor = nullptr;
    mBoundsVisitor = nullptr;
    mPreCullVisitor = nullptr;
    mRenderLists.reset();
    mRenderBins.reset();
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

void QxViewer::addListener(unsigned code, QxIViewerListener* listener, bool notifyNow)
{
    QX_ASSERT_MAIN_THREAD();
    if (code >= eNotificationCount || !listener)
        return;
    {
        QxScopedLock lock(&mListenerMutex);
        std::vector<QxIViewerListener*>& list = mListeners[code];
        if (std::find(list.begin(), list.end(), listener) != list.end())
            return;
        list.push_back(listener);
    }
    if (!notifyNow)
        return;
    const bool configured = mConfig != nullptr;
    const bool selected = configured && mConfig->hasSelectedDataset();
    bool reached = false;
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
        reached = selected && !mDatasetSceneReady;
        break;
    case eDatasetSceneLoaded:
        reached = selected && mDatasetSceneReady;
        break;
    default:
        break;
    }
    if (reached)
        listener->notify(code, this);
}

void QxViewer::removeListener(unsigned code, QxIViewerListener* listener)
{
    if (code >= eNotificationCount)
        return;
    QxScopedLock lock(&mListenerMutex);
    std::vector<QxIViewerListener*>& list = mListeners[code];
    auto found = std::find(list.begin(), list.end(), listener);
    if (found != list.end())
        list.erase(found);
}

void QxViewer::notify(unsigned code)
{
    if (code != eRedrawRequested)
        QX_ASSERT_MAIN_THREAD();
    if (code >= eNotificationCount)
        return;
    std::vector<QxIViewerListener*> listeners;
    {
        QxScopedLock lock(&mListenerMutex);
        listeners = mListeners[code];
    }
    for (QxIViewerListener* listener : listeners)
        listener->notify(code, this);
}

int QxViewer::setupFromConfiguration(const std::string& path, int /*option*/, const std::string& /*text*/)
{
    QX_ASSERT_MAIN_THREAD();
    unloadConfiguration();
    notify(eConfigurationLoading);
    mConfig = std::make_unique<QxConfig>();
    const int result = mConfig->load(path, mArchiveManager->getResourceAccess());
    if (result != 0) {
        unloadConfiguration();
        return result;
    }
    const QxXmlNode* root = mConfig->getRootNode();
    std::string useShaders;
    root->getString("/qxconfig/flags/flag[@name='useShaders']/@value", useShaders, "false");
    mRenderer->setUseShaders(QxStringToolbox::toBool(useShaders));
    readCameraElement(root->select("/qxconfig/camera"), nullptr, mCamera.get());
    setResourceFolder(mConfig->getResourcePath(2));
    mFrameTime = Qx::getElapsedSeconds();
    mLastDrawTime = mFrameTime;
    mFrameInterval = 0.0;
    mScreenOrientation->setDefaultModes();

    if (const int techniques = loadTechniques()) {
        unloadConfiguration();
        return techniques;
    }
    mRenderOptions->bindDefaultStates(*mTechniques);
    mOverlays->createLogo();

    QxXmlNode textures = root->select("/qxconfig/resources/textures");
    while (textures.hasNext()) {
        textures.next();
        mTextureLibrary->loadFromXml(textures, "config", *mConfig, mRenderer->supportsEnhancedShaders());
    }
    QxXmlNode models = root->select("/qxconfig/resources/models");
    while (models.hasNext()) {
        models.next();
        mModelManager->load(models, "config");
    }
    createDebugWireCube(mTechniques.get());
    notify(eConfigurationLoaded);

    mOverlayTask = new QxViewerTask([this] { runOverlayTask(); });
    postTask(mOverlayTask);

    // A bundle without its own overlay font gets the engine's.
    static const char* const fontName = "LucidaMono.qxf";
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
        for (const std::string& candidate : {"internal://" + name, mConfig->getResourcePath(3) + name})
            ok = mTechniques->loadFile(candidate, access, mConfig.get(), mShaderConstants.get()) || ok;
    }
    QxXmlNode techniques = mConfig->getRootNode()->select("/qxconfig/resources/techniques");
    if (techniques.hasNext()) {
        // The configuration's own techniques complete the renderer's; they cannot stand in for them.
        if (!ok)
            return eTechniquesError;
        techniques.next();
        ok = mTechniques->readTechniques(techniques, access, mConfig.get(), mShaderConstants.get());
    }
    if (!ok)
        return eTechniquesError;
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

QxMarkerPrograms* QxViewer::getMarkerPrograms()
{
    QX_ASSERT_MAIN_THREAD();
    if (!mMarkerPrograms)
        mMarkerPrograms = std::make_unique<QxMarkerPrograms>();
    return mMarkerPrograms.get();
}

void QxViewer::unloadConfiguration()
{
    QX_ASSERT_MAIN_THREAD();
    mStatistics->makeCurrent();
    mOverlays->release();
    mOverlayFont = nullptr;
    mPendingTasks->cancel(mOverlayTask.get());
    mOverlayTask = nullptr;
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
    mConfig.reset();
    mOverlaysReady = false;
    mLoadFailures->clear();
    notify(eConfigurationUnloaded);
}

bool QxViewer::readCameraElement(QxXmlNode selection, const QxIProjectionXform* projection, QxCamera2* camera)
{
    if (!camera || !selection.hasNext())
        return false;
    selection.next();
    const QxXmlNode& node = selection;
    QxVec3f position = camera->getPosition();
    bool changed = false;
    bool result = true;
    float x = 0.0f;
    float y = 0.0f;
    double latitude = 0.0;
    double longitude = 0.0;
    if (node.getFloat("@x", x, 0.0f) & node.getFloat("@y", y, 0.0f)) {
        position[0] = x;
        position[1] = y;
        changed = true;
    } else if (node.getDouble("@lat", latitude, 0.0) & node.getDouble("@lon", longitude, 0.0)) {
        double sx = 0.0;
        double sy = 0.0;
        double sz = 0.0;
        if (projection && projection->toXYZ(&sx, &sy, &sz, true, true, latitude, longitude, 0.0)) {
            position[0] = float(sx);
            position[1] = float(sy);
            changed = true;
        } else {
            result = false;
        }
    }
    float height = 0.0f;
    if (node.getFloat("@height", height, position[2])) {
        position[2] = height;
        changed = true;
    }
    if (changed)
        camera->setPosition(position);

    // The camera's rows (right, direction, up) are Rx(-pitch) * Rz(yaw) * Ry(roll); the default angles
    // undo exactly that composition, so that an element without angles keeps the orientation.
    const QxVec3f right = camera->getRight();
    const QxVec3f direction = camera->getDirection();
    const QxVec3f up = camera->getUp();
    const float sinYaw = std::clamp(-right[1], -1.0f, 1.0f);
    double yaw = std::asin(sinYaw);
    double roll = 0.0;
    double alpha = 0.0;
    if (std::fabs(std::cos(yaw)) > 1e-4) {
        roll = std::atan2(right[2], right[0]);
        alpha = std::atan2(up[1], direction[1]);
    } else {
        // Pitch and roll turn about one axis here: the whole turn goes to the pitch.
        alpha = std::atan2(-direction[2], direction[0] * sinYaw);
    }
    float yawDegrees = float(yaw * mscRadiansToDegrees);
    float pitchDegrees = float(-alpha * mscRadiansToDegrees);
    float rollDegrees = float(roll * mscRadiansToDegrees);
    node.getFloat("@yaw", yawDegrees, yawDegrees);
    node.getFloat("@pitch", pitchDegrees, pitchDegrees);
    node.getFloat("@roll", rollDegrees, rollDegrees);
    const float toRadians = 0.01745329f;
    const QxQuatf qYaw = QxQuatf::fromAxisAngle(QxVec3f(0.0f, 0.0f, 1.0f), yawDegrees * toRadians);
    const QxQuatf qPitch = QxQuatf::fromAxisAngle(QxVec3f(1.0f, 0.0f, 0.0f), -pitchDegrees * toRadians);
    const QxQuatf qRoll = QxQuatf::fromAxisAngle(QxVec3f(0.0f, 1.0f, 0.0f), rollDegrees * toRadians);
    const QxQuatf q = qPitch * qYaw * qRoll;
    const float qx = q.x(), qy = q.y(), qz = q.z(), qw = q.w();
    const QxVec3f row0(1 - 2 * (qy * qy + qz * qz), 2 * (qx * qy - qz * qw), 2 * (qx * qz + qy * qw));
    const QxVec3f row1(2 * (qx * qy + qz * qw), 1 - 2 * (qx * qx + qz * qz), 2 * (qy * qz - qx * qw));
    const QxVec3f row2(2 * (qx * qz - qy * qw), 2 * (qy * qz + qx * qw), 1 - 2 * (qx * qx + qy * qy));
    camera->setOrientation(row1, row2, row0);
    return result;
}

int QxViewer::checkProjection(const std::string& descriptor, ProjectionSettings& settings)
{
    if (descriptor.empty())
        return 0;
    std::map<std::string, std::string> pairs;
    if (!parseDescriptor(descriptor, pairs))
        return eArchiveError;
    auto name = pairs.find("name");
    if (name == pairs.end())
        return 0;
    ProjectionSettings layer;
    layer.mSet = true;
    layer.mName = name->second;
    layer.mXOffset = pairs.count("xoffset") ? std::strtod(pairs["xoffset"].c_str(), nullptr) : 0.0;
    layer.mYOffset = pairs.count("yoffset") ? std::strtod(pairs["yoffset"].c_str(), nullptr) : 0.0;
    if (layer.mName == "utm") {
        layer.mZone = pairs.count("zone") ? unsigned(std::strtoul(pairs["zone"].c_str(), nullptr, 10)) : 0u;
        layer.mNorth = pairs.count("north") && QxStringToolbox::toBool(pairs["north"]);
    }
    if (!settings.mSet) {
        settings = layer;
        return 0;
    }
    const bool same = layer.mName == settings.mName && std::fabs(layer.mXOffset - settings.mXOffset) <= 1e-6 &&
                      std::fabs(layer.mYOffset - settings.mYOffset) <= 1e-6 &&
                      (layer.mName != "utm" || (layer.mZone == settings.mZone && layer.mNorth == settings.mNorth));
    return same ? 0 : eProjectionMismatch;
}

int QxViewer::loadDataset(unsigned index)
{
    QX_ASSERT_MAIN_THREAD();
    mStatistics->makeCurrent();
    if (!mConfig || index >= unsigned(mConfig->getNumberOfDatasets()))
        return eInvalidDatasetIndex;
    if (mConfig->hasSelectedDataset())
        unloadDataset();
    mConfig->setSelectedDataset(int(index));
    notify(eDatasetLoading);

    ProjectionSettings projection;
    bool added = false;
    const std::vector<QxLayerDescription>& layers = mConfig->getSelectedDataset().mLayers;
    std::vector<std::pair<QxLayer*, const QxLayerDescription*>> created;
    for (const QxLayerDescription& description : layers) {
        QxLayer* layer = createDatasetLayer(description);
        if (!layer)
            continue;
        created.emplace_back(layer, &description);
        if (const int error = checkProjection(projectionDescriptorOf(*layer), projection))
            return error;
        if (QxNode* node = layer->editNode()) {
            mSceneRoot->addChild(node);
            added = true;
        } else {
            QxLogStream message = mLogger->log(2);
            message << "Dataset \"" << mConfig->getSelectedDataset().mName << "\", skipped layer \""
                    << description.mName << "\" of type \"" << description.mType << "\": it has no node";
            message.flush();
        }
    }
    if (!added) {
        QxLogStream message = mLogger->log(2);
        message << "Dataset \"" << mConfig->getSelectedDataset().mName << "\" has no valid layer (of "
                << layers.size() << " described)";
        message.flush();
        return eNoValidLayer;
    }
    if (projection.mSet) {
        mProjection = new QxProjectionXform();
        mProjection->createProjection(projection.mName, int(projection.mZone), projection.mNorth,
                                      projection.mXOffset, projection.mYOffset);
    }
    // Only now: a model placed by latitude and longitude goes through the dataset's projection, which
    // the layers above had to be made for.
    for (const auto& [layer, description] : created)
        layer->loadModels(description->mNode);
    computeDatasetExtent();

    const QxConfigDataset& dataset = mConfig->getSelectedDataset();
    readCameraElement(dataset.mNode.select("./camera"), mProjection.get(), mCamera.get());
    QxXmlNode states = dataset.mNode.select("./stateset/state");
    if (states.hasNext()) {
        ::QxRefPtr<QxStateSet> stateSet = new QxStateSet();
        QxRenderingTechniqueLibrary().readStates(stateSet.get(), states);
        mRenderOptions->applyStateSet(*stateSet, *mSceneRoot);
    }
    mRenderer->setClearColor(dataset.mClearColor);
    mNear = dataset.mMinNearDistance;
    mFar = dataset.mMaxFarDistance;
    mFarToNearRatio = dataset.mFarToNearRatio;

    holdRedrawNotifications();
    notify(eDatasetLoaded);
    releaseRedrawNotifications();

    mDatasetSceneTask = new QxViewerTask([this] { runDatasetSceneTask(); });
    postTask(mDatasetSceneTask);
    return 0;
}

QxLayer* QxViewer::createDatasetLayer(const QxLayerDescription& description)
{
    std::string failure;
    QxLayer* layer =
        mArchiveManager->getLayerRegistry()->createLayer(description, mArchiveManager.get(), &failure);
    if (!layer) {
        QxLogStream message = mLogger->log(2);
        message << "Dataset \"" << mConfig->getSelectedDataset().mName << "\", skipped " << failure;
        message.flush();
    }
    return layer;
}

void QxViewer::runDatasetSceneTask()
{
    notify(eDatasetSceneLoading);
    createDatasetOverlays();
    mLoadThreads->start(mConfig.get());
    mDatasetSceneReady = true;
    notify(eDatasetSceneLoaded);
}

void QxViewer::createDatasetOverlays()
{
    const QxConfigDataset& dataset = mConfig->getSelectedDataset();
    if (dataset.mHasSky) {
        mSkyBox.reset();
        mSkyBox = std::make_unique<QxSkyBox>(*this, *mRenderer);
    }
    if (dataset.mHasBackground && !mBackground)
        mBackground = std::make_unique<QxOverlayImage>(*this, "background");
    if (dataset.mHasForeground && !mForeground)
        mForeground = std::make_unique<QxOverlayImage>(*this, "foreground");
}

void QxViewer::releaseDatasetOverlays()
{
    mSkyBox.reset();
    mBackground.reset();
    mForeground.reset();
}

void QxViewer::updateDatasetOverlays()
{
    for (QxOverlayImage* image : {mBackground.get(), mForeground.get()})
        if (image && image->isDirty())
            image->update();
}

void QxViewer::unloadDataset()
{
    QX_ASSERT_MAIN_THREAD();
    mStatistics->makeCurrent();
    notify(eDatasetUnloading);
    mPendingTasks->cancel(mDatasetSceneTask.get());
    mDatasetSceneTask = nullptr;
    mProjection = nullptr;
    mTextureLibrary->removeTextures("dataset");
    mModelManager->unload("dataset");
    // Joined before the layers go: no load request runs on a layer being unloaded.
    mLoadThreads->stop();
    mArchiveManager->clearLoadedQueue();
    // Takes every layer node apart, detaches it from the root and drops the layers.
    mArchiveManager->getLayerRegistry()->clear();
    releaseDatasetOverlays();
    mArchiveManager->createResourceAccessRegistry();
    if (mConfig)
        mConfig->setSelectedDataset(-1);
    mDatasetSceneReady = false;
    notify(eDatasetUnloaded);
}

void QxViewer::computeDatasetExtent()
{
    std::fill(std::begin(mDatasetExtent), std::end(mDatasetExtent), 0);
    if (!mProjection)
        return;
    const QxConfigDataset& dataset = mConfig->getSelectedDataset();
    if (dataset.mHasLimits) {
        // A corner the projection cannot take keeps its raw latitude and longitude.
        QxVector<3, float> low, high;
        try2convertLatLongHeightToXYZ(
            mProjection.get(), QxPosition(dataset.mMinLongitude, dataset.mMinLatitude, dataset.mMinHeight), low);
        try2convertLatLongHeightToXYZ(
            mProjection.get(), QxPosition(dataset.mMaxLongitude, dataset.mMaxLatitude, dataset.mMaxHeight), high);
        const float values[4] = {low[0], high[0], low[1], high[1]};
        for (int i = 0; i < 4; ++i)
            mDatasetExtent[i] = truncatedToInt32(values[i]);
        return;
    }
    mSceneRoot->updateWorldBound();
    if (const QxBound* bound = mSceneRoot->getWorldBound())
        bound->getRect2D(mDatasetExtent);
}

const QxIProjectionXform* QxViewer::getProjection() const
{
    return mProjection.get();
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
    mRedrawRequested.store(true);
    if (!notifyListeners)
        return;
    unsigned state = mRedrawNotificationState.load();
    while (state & eRedrawNotificationsHeld) {
        if (mRedrawNotificationState.compare_exchange_weak(state, state | eRedrawNotificationWaiting))
            return;
    }
    notify(eRedrawRequested);
}

void QxViewer::holdRedrawNotifications()
{
    mRedrawNotificationState.fetch_or(eRedrawNotificationsHeld);
}

void QxViewer::releaseRedrawNotifications()
{
    // Taken in the same step that lifts the hold: a request after it finds no hold and tells the listeners
    // itself, one before it has left its mark here.
    const unsigned state = mRedrawNotificationState.exchange(0);
    if (!(state & eRedrawNotificationWaiting))
        return;
    if (mRedrawRequested.load())
        notify(eRedrawRequested);
    else
        // The frame asked for was drawn meanwhile: the notification waits for the next release.
        mRedrawNotificationState.fetch_or(eRedrawNotificationWaiting);
}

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

bool QxViewer::hasPendingWork()
{
    return !mPendingTasks->isEmpty() || mArchiveManager->getLoadedQueueSize() != 0;
}

void QxViewer::runPendingTasks()
{
    QX_ASSERT_MAIN_THREAD();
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
    if (mPendingTasks->runPass())
        requestRedraw(false);
    // Still inside the step: what a completed request posts runs at once.
    mArchiveManager->processLoadedQueue();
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

bool QxViewer::update()
{
    QX_ASSERT_MAIN_THREAD();
    holdRedrawNotifications();
    mStatistics->beginUpdate();
    QxStatisticsManager* statistics = mStatistics->getManager();
    notify(eUpdateBegin);
    mFrameTime = Qx::getElapsedSeconds();
    updateDatasetOverlays();
    mLoadQueue->updatePriorities(mCamera.get(), mCamera->hasChanged());
    mLoadThreads->runOnMainThread();
    // The passes and the cull test against the full depth range; the draw gets the culled one.
    setClipPlanes(mNear, mFar);
    if (mSceneRoot->isWorldBoundDirty())
        markSceneChanged();
    statistics->startTimer(QxStatisticsRecord::eTransformUpdateBoundVisitor);
    mSceneRoot->accept(*mPreCullVisitor);
    statistics->stopTimer(QxStatisticsRecord::eTransformUpdateBoundVisitor);
    statistics->startTimer(QxStatisticsRecord::eUpdateVisitor);
    mBoundsVisitor->beginFrame();
    mSceneRoot->accept(*mBoundsVisitor);
    statistics->stopTimer(QxStatisticsRecord::eUpdateVisitor);

    if (mBoundsVisitor->hasChanged() || mSceneChanged.load() || mCamera->hasChanged() ||
        mSceneRoot->isContextDirty()) {
        statistics->startTimer(QxStatisticsRecord::eCullVisitor);
        mCullVisitor->setCullingEnabled(true);
        mCullVisitor->reset(false);
        mSceneRoot->accept(*mCullVisitor);
        mCullVisitor->flush();
        statistics->stopTimer(QxStatisticsRecord::eCullVisitor);
        mSceneChanged.store(false);
        mRenderOrderChanged = false;
        requestRedraw(false);
    }

    // Without a new cull the depths of the last one still describe what is drawn.
    const float nearDepth = std::max(0.9f * mCullVisitor->mMinDepth, mNear);
    const float farDepth = std::min(1.1f * mCullVisitor->mMaxDepth, mFarToNearRatio * nearDepth);
    const float nearPlane = std::isinf(nearDepth) ? mNear : nearDepth;
    const float farPlane =
        std::isfinite(farDepth) && farDepth > nearPlane ? farDepth : mFarToNearRatio * nearPlane;
    setClipPlanes(nearPlane, farPlane);
    runAnimationAlarms();
    mStatistics->endUpdate();

    notify(eUpdateEnd);
    mCamera->setChanged(false);
    if (mRedrawRequested.load() || hasPendingWork())
        requestRedraw(true);
    releaseRedrawNotifications();
    return true;
}

bool QxViewer::draw()
{
    QX_ASSERT_MAIN_THREAD();
    if (mDrawing)
        return true;
    mDrawing = true;
    mRenderer->checkError();
    mStatistics->makeCurrent();
    mRedrawRequested.store(false);
    notify(eDrawBegin);
    ++mFrameCount;
    mStatistics->beginDraw();
    mFrameInterval = mFrameTime - mLastDrawTime;
    if (mScreenOrientation->takeTransitionFrame())
        setClipPlanes(mNear, mFar);
    mLastDrawTime = mFrameTime;
    mShaderConstants->refresh(mCamera.get());
    mOverlays->queuePerformanceText(mStatistics->takeOverlayText());
    mOverlays->buildText();
    mRenderer->checkError();
    if (!mFrameStarted) {
        mRenderer->startFrame(mCamera.get());
        mFrameStarted = true;
    }
    // A loaded sky cube paints every pixel: only depth needs clearing.
    const bool skyCovers = mSkyBox && mSkyBox->coversBackground();
    mRenderer->clearBuffers(skyCovers ? unsigned(QxRenderer::eClearDepth)
                                      : unsigned(QxRenderer::eClearColor | QxRenderer::eClearDepth));
    // Nodes without a model of their own (groups a bin was given) draw nothing.
    for (const ::QxRefPtr<QxRenderNode>& item : mRenderLists->getVisuals())
        mRenderer->renderList(item.get());
    mStatistics->endDraw();
    notify(eDrawEnd);
    mDrawing = false;
    return true;
}

void QxViewer::endFrame()
{
    QX_ASSERT_MAIN_THREAD();
    if (!mFrameStarted)
        return;
    mRenderer->endFrame();
    mFrameStarted = false;

    QxRenderer::PendingTextures textures;
    mRenderer->takePendingTextures(textures);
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
            texture->setLoading(true);
            mLoadQueue->add(request);
        }
    }
}

void QxViewer::runAnimationAlarms()
{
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
    mRenderer->releaseRenderObjects(false);
    mRenderer = std::move(renderer);
    mRenderer->setCamera(mCamera.get());
    const QxScreenTransform& screen = mScreenOrientation->getScreen();
    mRenderer->setViewport(0, 0, int(screen.mWidth), int(screen.mHeight));
    mFrameStarted = false;
}

void QxViewer::setClipRange(float nearDistance, float farDistance)
{
    mNear = nearDistance;
    mFarToNearRatio = farDistance / nearDistance;
}

void QxViewer::updateProjection(unsigned width, unsigned height)
{
    QX_ASSERT_MAIN_THREAD();
    mHorizontalFov = float(2.0 * std::atan(width * mPixelAngle * 0.5));
    mVerticalFov = float(2.0 * std::atan(height * mPixelAngle * 0.5));
    mScreenOrientation->setSize(width, height);
    setClipPlanes(mNear, mFar);
    for (QxOverlayImage* image : {mBackground.get(), mForeground.get()})
        if (image)
            image->setDirty();
    mCamera->setChanged(true);
    if (mRenderer)
        mRenderer->setViewport(0, 0, int(width), int(height));
    mOverlays->updateScales(width, height);
    requestRedraw(true);
}

void QxViewer::setFieldOfView(double degrees)
{
    QX_ASSERT_MAIN_THREAD();
    const QxScreenTransform screen = mScreenOrientation->getScreen();
    if (screen.mWidth == 0)
        return;
    mPixelAngle = std::tan(0.5 * degrees * mscDegreesToRadians) / (screen.mWidth / 2.0);
    updateProjection(screen.mWidth, screen.mHeight);
}

void QxViewer::setClipPlanes(float nearDistance, float farDistance)
{
    QX_ASSERT_MAIN_THREAD();
    if (std::fabs(nearDistance) < 1e-6f)
        nearDistance = 0.1f;
    if (std::fabs(farDistance) < 1e-6f)
        farDistance = 10.0f;
    // An empty window keeps a square aspect rather than a meaningless one.
    const QxScreenTransform& screen = mScreenOrientation->getScreen();
    const float aspect = screen.mHeight ? float(screen.mWidth) / float(screen.mHeight) : 1.0f;
    mCamera->setPerspective(qxToDegrees(mVerticalFov), aspect, nearDistance, farDistance);
}

QxScreenTransform QxViewer::getScreen() const
{
    return mScreenOrientation->getScreen();
}

void QxViewer::computeViewRay(const float point[2], QxVector<3, float>& direction)
{
    const float nx = 2.0f * point[0] - 1.0f;
    const float ny = 2.0f * point[1] - 1.0f;
    const QxCamera2::EdgeRatios& ratios = mCamera->getEdgeRatios();
    float tx = ratios[QxCamera2::eRightRatio];
    float ty = ratios[QxCamera2::eTopRatio];
    if (mScreenOrientation->getScreen().mIsRotated)
        std::swap(tx, ty);
    QxVec3f v(nx * tx, -ny * ty, -1.0f);
    v.normalize();
    // The view matrix's rotation is orthonormal: its transpose carries eye directions into the world. Row k
    // as stored (column-major) is column k of that rotation.
    const QxMatrix4f& view = mCamera->getViewMatrix();
    for (int k = 0; k < 3; ++k)
        direction[k] = v[0] * view[4 * k] + v[1] * view[4 * k + 1] + v[2] * view[4 * k + 2];
}

} // namespace QxEngine
