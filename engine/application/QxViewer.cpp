#include "application/QxViewer.h"

#include "Renderer/QxCullVisitor.h"
#include "Renderer/QxDepthSortedRenderBin.h"
#include "Renderer/QxDrawList.h"
#include "Renderer/QxFogState.h"
#include "Renderer/QxFontCache.h"
#include "Renderer/QxGraphicsTexture.h"
#include "Renderer/QxLightState.h"
#include "Renderer/QxLightingState.h"
#include "Renderer/QxMaterialState.h"
#include "Renderer/QxRenderer.h"
#include "Renderer/QxRendererFactory.h"
#include "Renderer/QxOverlayFont.h"
#include "Renderer/QxCullMode.h"
#include "Renderer/QxRenderingTechnique.h"
#include "Renderer/QxProgramRenderBin.h"
#include "Renderer/QxGraphicsBuffer.h"
#include "Renderer/QxRenderBatch.h"
#include "Renderer/QxRenderBin.h"
#include "Renderer/QxRenderingTechniqueInstance.h"
#include "Renderer/QxVertexBuffer.h"
#include "Renderer/QxVertexFormat.h"
#include "objects/QxGeometry.h"
#include "scene/QxTransform.h"
#include "foundation/QxDataBuffer.h"
#include "Renderer/QxRenderBinRegistry.h"
#include "Renderer/QxRenderContext.h"
#include "Renderer/QxRenderingTechniqueLibrary.h"
#include "Renderer/QxShaderConstantTable.h"
#include "Renderer/QxStateSet.h"
#include "Renderer/QxTextureLibrary.h"
#include "Renderer/QxTextureSlots.h"
#include "Renderer/QxTransformUpdateVisitor.h"
#include "Renderer/QxUnsortedRenderBin.h"
#include "Renderer/QxUpdateVisitor.h"
#include "Renderer/QxWireState.h"
#include "application/loading/QxConfig.h"
#include "scene/QxIViewerListener.h"
#include "application/loading/QxLoadQueue.h"
#include "application/loading/QxLoadRequest.h"
#include "application/loading/QxLoadThread.h"
#include "application/loading/QxLoadWorker.h"
#include "application/loading/QxPendingTask.h"
#include "application/QxResourceRequestFactory.h"
#include "application/QxUriTextureRequest.h"
#include "foundation/QxXmlNode.h"
#include "archive/QxArchiveManager.h"
#include "archive/QxClassType.h"
#include "camera/QxCamera2.h"
#include "foundation/QxPosition.h"
#include "foundation/QxLogger.h"
#include "foundation/QxProjectionXform.h"
#include "foundation/QxScopedLock.h"
#include "foundation/QxStringToolbox.h"
#include "foundation/QxTimeHelpers.h"
#include "objects/QxModelManager.h"
#include "objects/QxVisual.h"
#include "scene/QxBound.h"
#include "scene/QxLayer.h"
#include "scene/QxLayerRegistry.h"
#include "scene/QxIntContext.h"
#include "scene/QxLightNode.h"
#include "scene/QxNode.h"
#include "scene/QxQuadtreeLayout.h"
#include "scene/QxSpatialTagMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <functional>
#include <map>
#include <numbers>

namespace QxEngine {

namespace {

constexpr double mscDegreesToRadians = std::numbers::pi / 180.0;
constexpr float mscRadiansToDegrees = 57.29578f;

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
    : mMainThread(std::this_thread::get_id()), mRendererCode(rendererCode), mSurface(surface),
      mPixelAngle(mscDefaultPixelAngle)
{
    mLogger = std::make_unique<QxLogger>(2);
    mErrorTexts.resize(eErrorTextCount);
    mErrorTexts[eArchiveError] = "Error Parsing Archive on loadDataset()";
    mErrorTexts[eInvalidDatasetIndex] = "Invalid Dataset Index (larger than number of datasets?)";
    mErrorTexts[eProjectionMismatch] =
        "Error on Dataset Projection (probably problem with mixing multiple projections)";
    mErrorTexts[eNoValidLayer] = "No valid layer in the dataset (no layer could be created)";
    mErrorTexts[eTechniquesError] = "Cannot load RenderingTechniques";

    mLoadQueue = std::make_unique<QxLoadQueue>();
    createRenderer(rendererCode, surface);
    createShaderConstants();
    createDefaultStates();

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
    mFontCache = std::make_unique<QxFontCache>(this);
    addListener(eConfigurationLoaded, mFontCache.get(), true);
    addListener(eConfigurationUnloading, mFontCache.get(), true);

    mRedrawRequested.store(false);
    // The first rendered frame passes through the pending-task step.
    postTask(::QxRefPtr<QxPendingTask>(new QxViewerTask([] {})));
}

void QxViewer::createRenderer(int rendererCode, void* /*surface*/)
{
    mCamera = std::make_unique<QxCamera2>(true);
    mCamera->setPosition(QxVec3f(0.0f, 0.0f, 0.0f));
    mCamera->setOrientation(QxVec3f(1.0f, 0.0f, 0.0f), QxVec3f(0.0f, 0.0f, 1.0f), QxVec3f(0.0f, 1.0f, 0.0f));
    updateProjection(mScreen.mWidth, mScreen.mHeight);

    if (rendererCode == eRendererOpenGLES2)
        mRenderer = QxRendererFactory::create(QxRenderer::eTypeOpenGLES2, nullptr);
    if (!mRenderer) {
        if (rendererCode == eRendererOpenGLES2 || rendererCode == eRendererVulkan) {
            QxLogStream message = mLogger->log(2);
            message << (rendererCode == eRendererVulkan ? "No Vulkan back end in this build"
                                                        : "No current OpenGL ES context")
                    << ": drawing through the null renderer";
            message.flush();
        }
        mRenderer = QxRendererFactory::create(QxRenderer::eTypeNull, nullptr);
    }
    mRenderer->setCamera(mCamera.get());
    mRenderer->setViewport(0, 0, int(mScreen.mWidth), int(mScreen.mHeight));
}

void QxViewer::createShaderConstants()
{
    mShaderConstants = std::make_unique<QxShaderConstantTable>();
    // The time constants follow the frame clock, not the wall clock: every value of a frame sees one time.
    mShaderConstants->registerEngineConstants([this] { return mFrameTime; });
}

void QxViewer::createDefaultStates()
{
    mFogState = new QxFogState();
    mWireState = new QxWireState();
    mLightingState = new QxLightingState();
    mMaterialState = new QxMaterialState();
}

QxViewer::~QxViewer()
{
    mDestroying.store(true);
    // Whoever destroys the viewer may have made the renderer's context current for it: then the GL objects
    // are deleted, not left in a context that may live on.
    mRenderer->releaseRenderObjects(!mRenderer->isOwnContextCurrent());
    {
        QxScopedLock lock(&mTaskMutex);
        mPendingTasks.clear();
    }
    removeListener(eConfigurationLoaded, mFontCache.get());
    removeListener(eConfigurationUnloading, mFontCache.get());
    unloadConfiguration();
    stopLoadThreads();
    mFontCache.reset();
    // The layers' nodes go with the root; the archive manager lets its layers forget it.
    mLightNodes.clear();
    mSceneRoot = nullptr;
    mCullVisitor = nullptr;
    mBoundsVisitor = nullptr;
    mPreCullVisitor = nullptr;
    mRenderLists.reset();
    mRenderBins.reset();
    mModelManager.reset();
    mArchiveManager.reset();
    mLoadQueue->clear();
    mRequestFactory.reset();
    // What still holds state sets, textures or shader values goes before the renderer that realised them.
    mAxisBatch = nullptr;
    mAxisTechnique = nullptr;
    mTechniques.reset();
    mTextureLibrary.reset();
    mShaderConstants.reset();
    mFogState = nullptr;
    mWireState = nullptr;
    mLightingState = nullptr;
    mMaterialState = nullptr;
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
    static const int orientationModes[4] = {0, 2, 0, 4};
    std::copy(std::begin(orientationModes), std::end(orientationModes), mOrientationModes);
    mOrientationCount = 4;

    if (const int techniques = loadTechniques()) {
        unloadConfiguration();
        return techniques;
    }
    bindDefaultStates();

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
    notify(eConfigurationLoaded);

    mOverlayTask = new QxViewerTask([this] { runOverlayTask(); });
    postTask(mOverlayTask);

    // A bundle without its own overlay font gets the engine's.
    static const char* const fontName = "LucidaMono.qxf";
    for (const std::string& file : {mConfig->getResourcePath(5) + fontName, std::string("internal://") + fontName}) {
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

void QxViewer::bindDefaultStates()
{
    mFogState->setMode(0);
    mFogState->setDensity(0.0f);
    mFogState->setColor(QxVec4f(180.0f / 255.0f, 180.0f / 255.0f, 180.0f / 255.0f, 1.0f));
    static const char* const fogAndWire[] = {
        "quadTextureMatrix", "sceneWater",   "sceneGrass",          "sceneTextured",     "sceneTexturedWithTransform",
        "sceneTexturedWithTransformWithLight", "sceneColored", "sceneColoredWithTransform", "sceneAutoTextured",
        "sceneGrey"};
    static const char* const lightingAndMaterial[] = {
        "quadTextureMatrix", "sceneWater", "sceneGrass", "sceneTextured", "sceneTexturedWithTransformWithLight",
        "sceneUniformColorWithTransform", "sceneColored", "sceneColoredWithTransform", "sceneAutoTextured",
        "sceneGrey", "qsg4Baked", "qsg4Phong", "qsg4Phong_M", "qsg4Phong_MD", "qsg4Phong_MN", "qsg4Phong_ME",
        "qsg4Phong_MDN", "qsg4Phong_MDE", "qsg4Phong_MNE", "qsg4Phong_MDNE", "qsg4Phong_M_nospec",
        "qsg4Phong_MD_nospec", "qsg4Phong_MN_nospec", "qsg4Phong_ME_nospec", "qsg4Phong_MDN_nospec",
        "qsg4Phong_MDE_nospec", "qsg4Phong_MNE_nospec", "qsg4Phong_MDNE_nospec"};
    auto firstPass = [this](const char* name) -> QxStateSet* {
        QxRenderingTechnique* technique = mTechniques->find(name);
        return technique ? technique->getPassStateSet(0) : nullptr;
    };
    // Shared, not copied: later changes through the viewer show in every bound technique.
    for (const char* name : fogAndWire)
        if (QxStateSet* pass = firstPass(name))
            pass->setFogState(mFogState.get());
    for (const char* name : fogAndWire)
        if (QxStateSet* pass = firstPass(name))
            pass->setWireState(mWireState.get());
    mLightingState->setEnabled(false);
    for (const char* name : lightingAndMaterial) {
        if (QxStateSet* pass = firstPass(name)) {
            pass->setLightingState(mLightingState.get());
            pass->setMaterialState(mMaterialState.get());
        }
    }
}

void QxViewer::runOverlayTask()
{
    notify(eOverlaysLoading);
    if (const QxSpatialTag cull = mTagMap->getOrCreateTag("cull"); cull.isValid())
        mSceneRoot->setContext(cull, new QxIntContext(eCullAlways));
    mOverlaysReady = true;
    notify(eOverlaysLoaded);
}

void QxViewer::unloadConfiguration()
{
    mOverlayFont = nullptr;
    cancelTask(mOverlayTask.get());
    mOverlayTask = nullptr;
    if (mConfig && mConfig->hasSelectedDataset())
        unloadDataset();
    notify(eConfigurationUnloading);
    mTextureLibrary->removeTextures("config");
    mModelManager->unload("config");
    cancelTask(mTechniqueTask.get());
    mTechniqueTask = nullptr;
    mTechniques.reset();
    mLoadQueue->clear();
    mConfig.reset();
    mOverlaysReady = false;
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
    if (!mConfig || index >= unsigned(mConfig->getNumberOfDatasets()))
        return eInvalidDatasetIndex;
    if (mConfig->hasSelectedDataset())
        unloadDataset();
    mConfig->setSelectedDataset(int(index));
    notify(eDatasetLoading);

    QxLayerRegistry* registry = mArchiveManager->getLayerRegistry();
    ProjectionSettings projection;
    bool added = false;
    for (const QxLayerDescription& description : mConfig->getSelectedDataset().mLayers) {
        QxLayer* layer = registry->createLayer(description, mArchiveManager.get());
        if (!layer)
            continue;
        if (const int error = checkProjection(projectionDescriptorOf(*layer), projection))
            return error;
        if (QxNode* node = layer->editNode()) {
            mSceneRoot->addChild(node);
            added = true;
        }
    }
    if (!added)
        return eNoValidLayer;
    if (projection.mSet) {
        mProjection = new QxProjectionXform();
        mProjection->createProjection(projection.mName, int(projection.mZone), projection.mNorth,
                                      projection.mXOffset, projection.mYOffset);
    }
    computeDatasetExtent();

    const QxConfigDataset& dataset = mConfig->getSelectedDataset();
    readCameraElement(dataset.mNode.select("./camera"), mProjection.get(), mCamera.get());
    QxXmlNode states = dataset.mNode.select("./stateset/state");
    if (states.hasNext()) {
        ::QxRefPtr<QxStateSet> stateSet = new QxStateSet();
        QxRenderingTechniqueLibrary().readStates(stateSet.get(), states);
        applyStateSet(*stateSet);
    }
    mRenderer->setClearColor(dataset.mClearColor);
    mNear = dataset.mMinNearDistance;
    mFar = dataset.mMaxFarDistance;
    mFarToNearRatio = dataset.mFarToNearRatio;

    mNotificationsEnabled.store(false);
    notify(eDatasetLoaded);
    mNotificationsEnabled.store(true);
    if (mRedrawRequested.load() && mRedrawNotificationPending.exchange(false))
        requestRedraw(true);

    mDatasetSceneTask = new QxViewerTask([this] { runDatasetSceneTask(); });
    postTask(mDatasetSceneTask);
    return 0;
}

void QxViewer::runDatasetSceneTask()
{
    notify(eDatasetSceneLoading);
    startLoadThreads();
    mDatasetSceneReady = true;
    notify(eDatasetSceneLoaded);
}

void QxViewer::unloadDataset()
{
    notify(eDatasetUnloading);
    cancelTask(mDatasetSceneTask.get());
    mDatasetSceneTask = nullptr;
    mProjection = nullptr;
    mTextureLibrary->removeTextures("dataset");
    mModelManager->unload("dataset");
    // Joined before the layers go: no load request runs on a layer being unloaded.
    stopLoadThreads();
    mArchiveManager->clearLoadedQueue();
    // Takes every layer node apart, detaches it from the root and drops the layers.
    mArchiveManager->getLayerRegistry()->clear();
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
        try2convertLatLongHeightToXYZ(mProjection.get(),
                                      QxPosition(dataset.mMinLongitude, dataset.mMinLatitude, dataset.mMinHeight),
                                      low);
        try2convertLatLongHeightToXYZ(mProjection.get(),
                                      QxPosition(dataset.mMaxLongitude, dataset.mMaxLatitude, dataset.mMaxHeight),
                                      high);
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

void QxViewer::applyStateSet(const QxStateSet& stateSet)
{
    if (const QxLightingState* lighting = stateSet.getLightingState()) {
        *mLightingState = *lighting;
        for (const ::QxRefPtr<QxLightNode>& node : mLightNodes)
            if (node)
                node->detachFromParent();
        const int count = lighting->getNumLights();
        mLightNodes.assign(size_t(count), nullptr);
        for (int i = count - 1; i >= 0; --i) {
            if (!mLightingState->getLight(i))
                mLightingState->setLight(i, new QxLightState());
            QxLightState* state = mLightingState->getLight(i);
            if (const QxLightState* source = lighting->getLight(i))
                *state = *source;
            mLightNodes[size_t(i)] = new QxLightNode(state);
            mSceneRoot->addChild(mLightNodes[size_t(i)].get());
        }
    }
    if (const QxMaterialState* material = stateSet.getMaterialState())
        *mMaterialState = *material;
    if (const QxFogState* fog = stateSet.getFogState())
        *mFogState = *fog;
}

void QxViewer::setLightingEnabled(bool enabled)
{
    mLightingEnabled = enabled;
    mLightingState->setEnabled(enabled);
}

void QxViewer::setFogEnabled(bool enabled)
{
    mFogEnabled = enabled;
    mFogState->setEnabled(enabled);
}

void QxViewer::setFogStart(float start)
{
    mFogState->setStart(start);
}

void QxViewer::setFogEnd(float end)
{
    mFogState->setEnd(end);
}

void QxViewer::setFogDensity(float density)
{
    mFogState->setDensity(density);
}

void QxViewer::setWireframe(bool enabled)
{
    mWireState->setEnabled(enabled);
}

void QxViewer::toggleWireframe()
{
    mWireState->setEnabled(!mWireState->isEnabled());
}

void QxViewer::resetRenderOptions()
{
    setFogEnabled(false);
    mLightingEnabled = false;
    mOptionA = false;
    mOptionB = false;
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
    if (mNotificationsEnabled.load())
        notify(eRedrawRequested);
    else
        mRedrawNotificationPending.store(true);
}

void QxViewer::setRenderOrderChanged()
{
    mRenderOrderChanged = true;
    markSceneChanged();
}

void QxViewer::postTask(const ::QxRefPtr<QxPendingTask>& task)
{
    if (!task)
        return;
    if (mDestroying.load() || (mRunningTasks && isMainThread())) {
        task->run();
        return;
    }
    QxScopedLock lock(&mTaskMutex);
    mPendingTasks.push_back(task);
}

void QxViewer::cancelTask(QxPendingTask* task)
{
    if (!task)
        return;
    QxScopedLock lock(&mTaskMutex);
    auto holds = [task](const ::QxRefPtr<QxPendingTask>& entry) { return entry.get() == task; };
    auto found = std::find_if(mPendingTasks.begin(), mPendingTasks.end(), holds);
    if (found != mPendingTasks.end()) {
        mPendingTasks.erase(found);
        return;
    }
    // A task of the running pass that has not run yet is dropped from the pass.
    auto running = std::find_if(mRunningBatch.begin() + long(mRunningIndex), mRunningBatch.end(), holds);
    if (running != mRunningBatch.end())
        *running = nullptr;
}

bool QxViewer::hasPendingWork()
{
    {
        QxScopedLock lock(&mTaskMutex);
        if (!mPendingTasks.empty())
            return true;
    }
    return mArchiveManager->getLoadedQueueSize() != 0;
}

void QxViewer::runPendingTasks()
{
    if (mRunningTasks)
        return;
    mRunningTasks = true;
    mRenderer->checkError();
    // Tasks may create back-end objects: they run inside a renderer frame.
    if (!mFrameStarted) {
        mRenderer->startFrame(mCamera.get());
        mFrameStarted = true;
    }
    // The pass takes the tasks pending now and runs them outside the lock: a task may cancel tasks (one of
    // this pass that has not run yet is skipped) or ask for the pending work without deadlocking, and
    // posts from other threads, which wait for the next pass, are not held up by a long task.
    bool ran = false;
    {
        QxScopedLock lock(&mTaskMutex);
        mRunningBatch.swap(mPendingTasks);
        mRunningIndex = 0;
        ran = !mRunningBatch.empty();
    }
    while (true) {
        ::QxRefPtr<QxPendingTask> task;
        {
            QxScopedLock lock(&mTaskMutex);
            if (mRunningIndex >= mRunningBatch.size())
                break;
            task = mRunningBatch[mRunningIndex++];
        }
        if (task)
            task->run();
    }
    {
        QxScopedLock lock(&mTaskMutex);
        mRunningBatch.clear();
        mRunningIndex = 0;
    }
    if (ran)
        requestRedraw(false);
    mArchiveManager->processLoadedQueue();
    mRunningTasks = false;
}

bool QxViewer::getLoadingStatus(int& pendingTasks, int& queuedRequests, int& loadedObjects, int& busyThreads)
{
    {
        QxScopedLock lock(&mTaskMutex);
        pendingTasks = int(mPendingTasks.size());
    }
    queuedRequests = int(mLoadQueue->size());
    loadedObjects = int(mArchiveManager->getLoadedQueueSize());
    busyThreads = 0;
    for (const std::unique_ptr<QxLoadThread>& thread : mLoadThreads)
        if (thread->getWorker() && thread->getWorker()->isBusy())
            ++busyThreads;
    if (pendingTasks != 0 || queuedRequests != 0 || loadedObjects != 0 || busyThreads != 0)
        return false;
    return !mSceneRoot->isWorldBoundDirty();
}

void QxViewer::deviceOrientation(bool landscape, bool side)
{
    // The last reported pair lives process-wide, as the device it describes does.
    static bool lastLandscape = false;
    static bool lastSide = false;
    static double lastChange = 0.0;
    if ((landscape == lastLandscape && side == lastSide) || mFrameTime - lastChange <= 0.5)
        return;
    mOrientationIndex = landscape ? 2 * int(!side) : 1 + 2 * int(lastSide);
    nextOrientation();
    lastLandscape = landscape;
    lastSide = side;
    lastChange = mFrameTime;
}

void QxViewer::nextOrientation()
{
    if (mOrientationCount <= 0)
        return;
    mOrientationIndex = (mOrientationIndex + 1) % mOrientationCount;
    mScreen.set(unsigned(mOrientationModes[mOrientationIndex]), mScreen.mWidth, mScreen.mHeight);
    // A turn started during a running one ends as far after this frame as the running one had left.
    const double left = std::max(0.0, mOrientationTransitionEnd - mFrameTime);
    mOrientationTransitionEnd = mFrameTime + mOrientationTransitionDuration - left;
    mOrientationSettled = false;
    setClipPlanes(mNear, mFar);
}

void QxViewer::setOrientationIndex(int index)
{
    if (index < 0 || index >= 4)
        return;
    mOrientationIndex = index;
    mScreen.set(unsigned(mOrientationModes[index]), mScreen.mWidth, mScreen.mHeight);
}

void QxViewer::mapTouchPoint(float& x, float& y, float width, float height) const
{
    if (!mScreen.mIsRotated)
        return;
    const float inX = x;
    const float inY = y;
    if (mScreen.mIsLandscapeLeftOrRight) {
        x = inY;
        y = width - inX;
    } else {
        x = height - inY;
        y = inX;
    }
}

std::string QxViewer::getBuildInfoText() const
{
    std::string text = "Platform: iPhone\n"
                       "CompileOption: OGLES2\n"
                       "CompileOption: USING_TEXTURES\n"
                       "CompileOption: USE_PVRT_TEXTURES\n"
                       "CompileOption: TOUCHSCREEN_SUPPORT\n";
    if (mConfig) {
        const QxConfigFlags& flags = mConfig->getFlags();
        text += QxStringToolbox::format("LARGE_MEMORY_FOOTPRINT: %d\n", int(flags.mLargeMemoryFootPrint));
        text += QxStringToolbox::format("TESMAR: %d\n", int(flags.mTesmar));
    }
    return text;
}

std::string QxViewer::getLoadingInfoText()
{
    std::string text = QxStringToolbox::format("Screen: %d x %d\n", int(mScreen.mWidth), int(mScreen.mHeight));
    text += QxStringToolbox::format("LoadQueue: %d\n", int(mLoadQueue->size()));
    for (size_t i = 0; i < mLoadThreads.size(); ++i) {
        text += QxStringToolbox::format("LoadThread %d", int(i));
        QxLoadWorker* worker = mLoadThreads[i]->getWorker();
        const ::QxRefPtr<QxLoadRequest> job = worker ? worker->getCurrentJob() : nullptr;
        text += job ? QxStringToolbox::format(" %s", job->getTypeName()) : std::string(" empty");
        text += "\n";
    }
    text += QxStringToolbox::format("LoadedQueue %d \n", int(mArchiveManager->getLoadedQueueSize()));
    return text;
}

QxRenderBatch* QxViewer::makeAxisBatch(const QxTransform& transform)
{
    if (!mAxisBatch) {
        if (!mAxisTechnique && mTechniques)
            mAxisTechnique = mTechniques->createInstance("sceneColoredWithTransform");
        ::QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fC4b"));
        ::QxRefPtr<QxVertexBuffer> vertices(new QxVertexBuffer(format.get(), 6, QxGraphicsBuffer::eUsageStatic));
        mAxisBatch = new QxRenderBatch(new QxGeometry(QxGeometry::eLines, vertices.get(), nullptr),
                                       mAxisTechnique.get());
    }
    QxVertexBuffer* vertices = mAxisBatch->getGeometry()->getVertexBuffer();
    const QxVertexFormat* format = vertices->getFormat();
    const int stride = format->getStride();
    unsigned char* bytes = vertices->getData()->getData();
    static const float ends[6][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}};
    static const unsigned char colours[3][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (int i = 0; i < 6; ++i) {
        const QxVec3f point =
            QxTransform::transformPoint(transform.getMatrix(), QxVec3f(ends[i][0], ends[i][1], ends[i][2]));
        unsigned char* vertex = bytes + i * stride;
        const float position[3] = {point[0], point[1], point[2]};
        std::memcpy(vertex, position, sizeof(position));
        std::memcpy(vertex + sizeof(position), colours[i / 2], 4);
    }
    mRenderer->update(vertices);
    return mAxisBatch.get();
}

unsigned QxViewer::getPendingTaskCount()
{
    QxScopedLock lock(&mTaskMutex);
    return unsigned(mPendingTasks.size());
}

bool QxViewer::update()
{
    mNotificationsEnabled.store(false);
    notify(eUpdateBegin);
    mFrameTime = Qx::getElapsedSeconds();
    mLoadQueue->updatePriorities(mCamera.get(), mCamera->hasChanged());
    if (mLoadThreads.empty() && mMainThreadWorker)
        mMainThreadWorker->runOne();
    // The passes and the cull test against the full depth range; the draw gets the culled one.
    setClipPlanes(mNear, mFar);
    if (mSceneRoot->isWorldBoundDirty())
        markSceneChanged();
    mSceneRoot->accept(*mPreCullVisitor);
    mBoundsVisitor->beginFrame();
    mSceneRoot->accept(*mBoundsVisitor);

    if (mBoundsVisitor->hasChanged() || mSceneChanged.load() || mCamera->hasChanged() ||
        mSceneRoot->isContextDirty()) {
        mCullVisitor->setCullingEnabled(true);
        mCullVisitor->reset(false);
        mSceneRoot->accept(*mCullVisitor);
        mCullVisitor->flush();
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

    notify(eUpdateEnd);
    mCamera->setChanged(false);
    if (mRedrawRequested.load() || hasPendingWork())
        requestRedraw(true);
    mNotificationsEnabled.store(true);
    if (mRedrawRequested.load() && mRedrawNotificationPending.exchange(false))
        requestRedraw(true);
    return true;
}

bool QxViewer::draw()
{
    if (mDrawing)
        return true;
    mDrawing = true;
    mRenderer->checkError();
    mRedrawRequested.store(false);
    notify(eDrawBegin);
    ++mFrameCount;
    mFrameInterval = mFrameTime - mLastDrawTime;
    if (!mOrientationSettled) {
        setClipPlanes(mNear, mFar);
        mOrientationSettled = mFrameTime >= mOrientationTransitionEnd;
    }
    mLastDrawTime = mFrameTime;
    mShaderConstants->refresh(mCamera.get());
    mRenderer->checkError();
    if (!mFrameStarted) {
        mRenderer->startFrame(mCamera.get());
        mFrameStarted = true;
    }
    mRenderer->clearBuffers(QxRenderer::eClearColor | QxRenderer::eClearDepth);
    for (const ::QxRefPtr<QxSpatial>& item : mRenderLists->getVisuals())
        if (const QxVisual* visual = item ? item->asVisual() : nullptr)
            mRenderer->renderList(visual);
    notify(eDrawEnd);
    mDrawing = false;
    return true;
}

void QxViewer::endFrame()
{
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

void QxViewer::setRenderer(std::unique_ptr<QxRenderer> renderer)
{
    if (!renderer)
        return;
    mRenderer->releaseRenderObjects(false);
    mRenderer = std::move(renderer);
    mRenderer->setCamera(mCamera.get());
    mRenderer->setViewport(0, 0, int(mScreen.mWidth), int(mScreen.mHeight));
    mFrameStarted = false;
}

void QxViewer::setClipRange(float nearDistance, float farDistance)
{
    mNear = nearDistance;
    mFarToNearRatio = farDistance / nearDistance;
}

void QxViewer::updateProjection(unsigned width, unsigned height)
{
    mHorizontalFov = float(2.0 * std::atan(width * mPixelAngle * 0.5));
    mVerticalFov = float(2.0 * std::atan(height * mPixelAngle * 0.5));
    mScreen.set(mScreen.mOrientation, width, height);
    setClipPlanes(mNear, mFar);
    mCamera->setChanged(true);
    if (mRenderer)
        mRenderer->setViewport(0, 0, int(width), int(height));
    requestRedraw(true);
}

void QxViewer::setFieldOfView(double degrees)
{
    if (mScreen.mWidth == 0)
        return;
    mPixelAngle = std::tan(0.5 * degrees * mscDegreesToRadians) / (mScreen.mWidth / 2.0);
    updateProjection(mScreen.mWidth, mScreen.mHeight);
}

void QxViewer::setClipPlanes(float nearDistance, float farDistance)
{
    if (std::fabs(nearDistance) < 1e-6f)
        nearDistance = 0.1f;
    if (std::fabs(farDistance) < 1e-6f)
        farDistance = 10.0f;
    // An empty window keeps a square aspect rather than a meaningless one.
    const float aspect = mScreen.mHeight ? float(mScreen.mWidth) / float(mScreen.mHeight) : 1.0f;
    mCamera->setPerspective(mVerticalFov * mscRadiansToDegrees, aspect, nearDistance, farDistance);
}

void QxViewer::computeViewRay(const float point[2], QxVector<3, float>& direction)
{
    const float nx = 2.0f * point[0] - 1.0f;
    const float ny = 2.0f * point[1] - 1.0f;
    const QxCamera2::EdgeRatios& ratios = mCamera->getEdgeRatios();
    float tx = ratios[QxCamera2::eRightRatio];
    float ty = ratios[QxCamera2::eTopRatio];
    if (mScreen.mIsRotated)
        std::swap(tx, ty);
    QxVec3f v(nx * tx, -ny * ty, -1.0f);
    v.normalize();
    // The view matrix's rotation is orthonormal: its transpose carries eye directions into the world. Row k
    // as stored (column-major) is column k of that rotation.
    const QxMatrix4f& view = mCamera->getViewMatrix();
    for (int k = 0; k < 3; ++k)
        direction[k] = v[0] * view[4 * k] + v[1] * view[4 * k + 1] + v[2] * view[4 * k + 2];
}

void QxViewer::startLoadThreads()
{
    stopLoadThreads();
    mArchiveManager->createResourceAccessRegistry();
    int count = 1;
    if (const QxXmlNode* root = mConfig ? mConfig->getRootNode() : nullptr)
        root->getInt("./flags/flag[@name='loadThreads']/@value", count, 1);
    if (count == 0) {
        mMainThreadWorker =
            std::make_unique<QxLoadWorker>(mLoadQueue.get(), std::vector<int>{}, std::vector<int>{});
        return;
    }
    for (int i = 0; i < count; ++i) {
        std::vector<int> include;
        std::vector<int> exclude;
        // The last of several threads is kept for resource requests, so that file and HTTP reads never
        // wait behind scene work, nor scene work behind them.
        if (count >= 2)
            (i == count - 1 ? include : exclude).push_back(QxLoadRequest::eResource);
        auto worker = std::make_unique<QxLoadWorker>(mLoadQueue.get(), include, exclude);
        auto thread = std::make_unique<QxLoadThread>(mLoadQueue.get(), std::move(worker));
        mArchiveManager->prepareThreadResources(thread.get());
        if (thread->start() != 0)
            break;
        mLoadThreads.push_back(std::move(thread));
    }
}

void QxViewer::stopLoadThreads()
{
    for (const std::unique_ptr<QxLoadThread>& thread : mLoadThreads)
        thread->setStopRequested(true);
    // The queue is cleared before the wake: clearing resets the queue's event, and a reset after the wake
    // would leave a thread that had not reached its wait yet waiting for good.
    mLoadQueue->clear();
    mLoadQueue->wake();
    for (const std::unique_ptr<QxLoadThread>& thread : mLoadThreads)
        thread->join();
    mLoadThreads.clear();
    // Threads started later must find the event reset again.
    mLoadQueue->clear();
    if (mArchiveManager)
        mArchiveManager->releaseResourceAccessRegistry();
    mMainThreadWorker.reset();
}

QxLoadThread* QxViewer::getLoadThread(int index) const
{
    return index >= 0 && index < int(mLoadThreads.size()) ? mLoadThreads[size_t(index)].get() : nullptr;
}

} // namespace QxEngine
