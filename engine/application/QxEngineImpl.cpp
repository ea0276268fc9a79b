/*
 * Implements the engine's public interface over a context and its viewer, neither of which it
 * owns. Calls that need them check the pointer first and otherwise fall back to null, false, zero
 * or an empty result. The context's destroying notice clears both pointers while the viewer still
 * exists, so the engine can outlive its context. Queries walk the scene and turn the nodes found
 * into public handles. Changes to textures, techniques and render objects end by requesting a
 * redraw. A post-draw callback is attached to one engine at a time.
 */
#include "application/QxEngineImpl.h"

#include "application/QxEngineContextImpl.h"
#include "map/QxDatabaseImpl.h"

#include "application/QxFileLoader.h"
#include "application/QxFontManagerImpl.h"
#include "application/QxIEngineContext.h"
#include "application/QxIEnginePostDrawCallback.h"
#include "application/QxImageProvider.h"
#include "application/QxRenderOptions.h"
#include "application/QxTextureManagerImpl.h"
#include "application/QxViewer.h"
#include "application/loading/QxConfig.h"
#include "archive/QxInstanceFactory.h"
#include "archivemanager/QxArchiveManager.h"
#include "buffers/QxDataBuffer.h"
#include "camera/QxCameraImpl.h"
#include "foundation/QxPositionToolbox.h"
#include "layers/QxHostedLayerPrivate.h"
#include "lights/QxLightNode.h"
#include "lights/QxLightPrivate.h"
#include "manipulators/QxCameraAnimationManager.h"
#include "objects/Qx3DModuleModelManager.h"
#include "objects/QxIGeometry.h"
#include "objects/QxQueryContext.h"
#include "picking/QxAttributeQueryVisitor.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxEngineSpatial.h"
#include "scene/QxLayerManager.h"
#include "scene/QxLight.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialPrivate.h"
#include "scene/QxSpatialTagMap.h"
#include "statistics/QxStatisticsManager.h"
#include "statistics/QxStatisticsRecorder.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTextureBinding.h"
#include "textures/QxTextureLibrary.h"

#include <algorithm>

namespace QxEngine {

QxEngineImpl::QxEngineImpl(QxEngineContextImpl* context, QxApplication::QxIApplication* application)
    : mContext(context), mViewer(context ? context->getViewer() : nullptr)
{
    mErrorTexts.resize(205);
    mErrorTexts[0] = "No Error";
    mErrorTexts[200] = "QxIManipulatorManager::selectManipulator: Cannot find the specified manipulator.";
    mErrorTexts[201] = "QxIDatabase::loadConfiguration: Cannot load configuration (QxConfig is NULL).";
    mErrorTexts[202] = "QxIDatabase::selectDataset: Cannot find the specified dataset.";
    mErrorTexts[203] = "eInvalidFile: The file is not found or corrupted.";
    mErrorTexts[204] = "eInvalidOperation: This operation is not allowed in the current state.";
    // The parts receive `this` while construction is still going on. The initialiser list has
    // already set mContext and mViewer, so getSceneHost gives the viewer even if a part asks for
    // it at once.
    mDatabase = std::make_unique<QxDatabaseImpl>(this);
    if (application)
        mInstanceFactory = std::make_unique<QxInstanceFactory>(application, this);
    // The context stores a plain pointer to this engine, so the engine must take itself off the
    // list again, in notify or in the destructor.
    if (mContext)
        mContext->addListener(QxIEngineContext::eContextDestroying, this);
    mCamera = std::make_unique<QxCameraImpl>(this);
    mLayerManager = std::make_unique<QxLayerManager>(this);
    mFontManager = std::make_unique<QxFontManagerImpl>(mViewer ? mViewer->getTextLabelManager() : nullptr, this);
    mTextureManager = std::make_unique<QxTextureManagerImpl>(this);
    if (mViewer) {
        mModelTag = mViewer->getTagMap()->getOrCreateTag("qxmodel");
        mLayerTag = mViewer->getTagMap()->getOrCreateTag("qxlayer");
        mQueryTag = mViewer->getTagMap()->getOrCreateTag("query");
    }
}

QxEngineImpl::~QxEngineImpl()
{
    // The loaders go first and the layer manager follows, both before the pointers are cleared, so
    // that their teardown can still reach the viewer through this engine if it exists.
    mFileLoader.reset();
    mImageProvider.reset();
    // Null when notify has already run, which took the engine off the list then.
    if (mContext)
        mContext->removeListener(QxIEngineContext::eContextDestroying, this);
    mLayerManager.reset();
    mContext = nullptr;
    mViewer = nullptr;
    // Callbacks are reference counted and may live on elsewhere, so their pointer to this engine
    // is cleared. The comparison leaves alone a callback that points to another engine.
    for (const QxRefPtr<QxIEnginePostDrawCallback>& callback : mPostDrawCallbacks) {
        if (callback->getEngine() == this)
            callback->setEngine(nullptr);
    }
}

QxFileLoader* QxEngineImpl::getFileLoader()
{
    if (!mFileLoader)
        mFileLoader = std::make_unique<QxFileLoader>(this);
    return mFileLoader.get();
}

QxImageProvider* QxEngineImpl::getImageProvider()
{
    if (!mImageProvider)
        mImageProvider = std::make_unique<QxImageProvider>(mViewer);
    return mImageProvider.get();
}

QxITextureManager* QxEngineImpl::getTextureManager()
{
    return mTextureManager.get();
}

const std::string& QxEngineImpl::getErrorString(int code)
{
    // Codes are split by range: below 100, negatives included, come the configuration's texts,
    // from 100 to 199 the viewer's, and from 200 this engine's own table. So 202 gives the dataset
    // text and 205, one past the table, the out-of-range text. The text of a low code is stored in
    // a member so that a reference can be returned; the next such call overwrites it.
    if (code < 100) {
        mErrorText = qxErrorCodeToString(code);
        return mErrorText;
    }
    if (code < 200) {
        static const std::string noViewer = "Fatal Error, no viewer to obtain error string";
        return mViewer ? mViewer->getErrorString(code) : noViewer;
    }
    if (code < int(mErrorTexts.size()))
        return mErrorTexts[size_t(code)];
    static const std::string outOfRange = "Fatal Error, error code out of range, verify the code.";
    return outOfRange;
}

void QxEngineImpl::releaseRenderObjects(int contextLost)
{
    if (!mViewer)
        return;
    mViewer->getRenderer()->releaseRenderObjects(contextLost != 0);
    mViewer->requestRedraw(true);
}

void QxEngineImpl::reloadTechniques()
{
    if (!mViewer || !mViewer->getConfig())
        return;
    if (QxRenderingTechniqueLibrary* techniques = mViewer->getTechniques())
        techniques->reloadTechniques(mViewer->getArchiveManager()->getResourceAccess(), mViewer->getConfig(),
                                     mViewer->getShaderConstants());
    mViewer->requestRedraw(true);
}

bool QxEngineImpl::recordStatistics(const std::string& baseName, int frames)
{
    // Zero and negative counts must be stopped here, because the cast to size_t below would turn
    // -1 into a huge size.
    if (!mViewer || frames <= 0 || baseName.empty())
        return false;
    const QxConfig* config = mViewer->getConfig();
    // Kind 4 is the "./" folder resolved from the configuration's location; without a
    // configuration the base name is used as it is. The size passed on allows one record per
    // frame.
    const std::string folder = config ? config->getResourcePath(4) : std::string();
    return mViewer->getStatisticsManager()->startRecording(
        folder + baseName, size_t(frames) * QxStatisticsRecorder::mscRecordBytes, true);
}

// Replaces the contents of an existing library texture with the image in slot 0 of the binding. An
// unknown id or a null binding changes nothing. A binding whose image is missing or has no data
// leaves the texture with its old data released, and a redraw is still requested.
void QxEngineImpl::updateTexture(const std::string& textureId, QxTextureBinding* binding)
{
    QxGraphicsTexture* texture = mViewer ? mViewer->getTextureLibrary()->getTexture(textureId) : nullptr;
    if (!texture || !binding)
        return;
    QxRenderer* renderer = mViewer->getRenderer();
    // The renderer unbinds the texture before its data is released, so that no binding to the old
    // contents is left when the new ones are set.
    if (const QxTexture2D* flat = texture->asTexture2D())
        renderer->unbind(flat);
    else if (const QxTextureCube* cube = texture->asTextureCube())
        renderer->unbind(cube);
    texture->releaseData();
    const QxGraphicsTexture* image = binding->getTextureSlots().getTexture(0);
    if (image && image->getData()) {
        texture->setLayout(image->getFormat(), image->getAllocatedSize(), image->getLevelWidth(0),
                           image->getLevelHeight(0), image->getLevelCount());
        texture->computeMipLevels();
        texture->setData(::QxRefPtr<QxDataBuffer>(image->getData()));
    }
    mViewer->requestRedraw(true);
}

void QxEngineImpl::setBackgroundColor(float red, float green, float blue, float alpha)
{
    if (mViewer)
        mViewer->setClearColor(red, green, blue, alpha);
}

bool QxEngineImpl::isLoaded(int& pendingTasks, int& queuedRequests, int& loadedRequests, int& busyThreads)
{
    if (!mViewer) {
        pendingTasks = queuedRequests = loadedRequests = busyThreads = 0;
        return false;
    }
    return mViewer->getLoadingStatus(pendingTasks, queuedRequests, loadedRequests, busyThreads);
}

std::vector<std::string> QxEngineImpl::getLoadFailures()
{
    return mViewer ? mViewer->getLoadFailures() : std::vector<std::string>();
}

QxFontManager* QxEngineImpl::getFontManager()
{
    return mFontManager.get();
}

QxICamera* QxEngineImpl::getLayoutManager()
{
    return mCamera.get();
}

QxIDatabase* QxEngineImpl::getDatabase()
{
    return mDatabase.get();
}

QxSceneHost* QxEngineImpl::getSceneHost() const
{
    return mViewer;
}

QxIAnimationManager* QxEngineImpl::getAnimationManager()
{
    if (!mAnimationManager)
        mAnimationManager = std::make_unique<QxCameraAnimationManager>(this);
    return mAnimationManager.get();
}

QxIManipulatorManager* QxEngineImpl::getManipulatorManager()
{
    return mContext ? mContext->getManipulatorManager() : nullptr;
}

QxPositionToolbox* QxEngineImpl::getPositionToolbox()
{
    return mContext ? mContext->getPositionToolbox() : nullptr;
}

std::list<QxRefPtr<QxSpatial>> QxEngineImpl::query(const QxQuery& query)
{
    std::list<QxRefPtr<QxSpatial>> result;
    QxNode* root = mViewer ? mViewer->getSceneRoot() : nullptr;
    if (!root)
        return result;
    ::QxRefPtr<QxAttributeQueryVisitor> visitor(new QxAttributeQueryVisitor(mQueryTag, query));
    root->accept(*visitor);
    // Matches are collected in full before handles are made, because adoptModel can move a node to
    // another parent, which would disturb a traversal still in progress.
    for (const ::QxRefPtr<::QxSpatial>& node : visitor->getMatches()) {
        // Objects of the 3D module get handles of their own kind, which come with that module; models that
        // layers placed get a geometry handle on first being found; other plain nodes are not reported.
        QxSpatialPrivate* implementation = node->getPrivate();
        if (QxSpatial* owner = implementation ? implementation->getOwner() : nullptr)
            result.push_back(owner);
        else if (node->hasTag(mModelTag))
            result.push_back(adoptModel(node));
    }
    return result;
}

// Makes a geometry handle for a model that a layer placed and gives it to the nearest ancestor
// layer with a public owner. Tagged ancestors without one are passed over. If the top of the tree
// is reached, the node stays where it is and the handle is returned without a layer being set
// here.
QxRefPtr<QxSpatial> QxEngineImpl::adoptModel(const ::QxRefPtr<::QxSpatial>& node)
{
    const QxSpatialContext* context = node->getContext(mQueryTag);
    const QxQueryContext* query = context ? context->asQueryContext() : nullptr;
    const bool hasID = query && query->getAttributes().count("ID") != 0;
    QxRefPtr<Qx3DModule::QxIGeometry> model = Qx3DModule::QxModelManager::makeGeometry(this, node, hasID);
    // The model joins the public layer whose node holds it, at the position it was placed at.
    for (::QxSpatial* ancestor = node->getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (!ancestor->hasTag(mLayerTag))
            continue;
        const auto* hosted = dynamic_cast<const QxHostedLayerPrivate*>(ancestor->getPrivate());
        QxLayer* layer = hosted ? hosted->getOwnerLayer() : nullptr;
        if (!layer)
            continue;
        // The position is read while the node still hangs under its old parent, then converted to
        // the layer's reference system, because setPosition below is given coordinates meant for
        // that layer.
        QxPosition position = model->getPosition();
        if (QxPositionToolbox* toolbox = getPositionToolbox())
            toolbox->convert(position, layer->getSRS());
        node->detachFromParent();
        model->setPosition(position, true);
        model->setLayer(layer, true);
        break;
    }
    return model;
}

// Each call makes a new handle around the node held by the render options, so two handles for one
// index wrap the same light node. An index past the list gives null.
QxRefPtr<QxLight> QxEngineImpl::getLight(unsigned index)
{
    if (!mViewer || index >= mViewer->getRenderOptions()->getLightNodes().size())
        return nullptr;
    QxRefPtr<QxLight> light(new QxLight());
    light->setPrivate(new QxLightPrivate(mViewer->getRenderOptions()->getLightNodes()[index].get(), this));
    return light;
}

QxRefPtr<QxLight> QxEngineImpl::editLight(unsigned index)
{
    return getLight(index);
}

unsigned QxEngineImpl::getNumberOfLights()
{
    return mViewer ? unsigned(mViewer->getRenderOptions()->getLightNodes().size()) : 0u;
}

void QxEngineImpl::notify(unsigned code, QxIEngineContext* context)
{
    if (code != QxIEngineContext::eContextDestroying || context != mContext)
        return;
    // The context walks a copy of its listener list, so leaving the list from inside the notice
    // does not upset its loop.
    mContext->removeListener(QxIEngineContext::eContextDestroying, this);
    // The text label manager goes with the viewer.
    mFontManager->detachFontCache();
    // Reads still queued or running must not report into a viewer that is about to go.
    if (mFileLoader)
        mFileLoader->close();
    if (mImageProvider)
        mImageProvider->close();
    // From here on the null checks in the other methods give their fallbacks, and the destructor
    // skips its own removal.
    mContext = nullptr;
    mViewer = nullptr;
}

void QxEngineImpl::addPostDrawCallback(const QxRefPtr<QxIEnginePostDrawCallback>& callback)
{
    if (!callback ||
        std::find(mPostDrawCallbacks.begin(), mPostDrawCallbacks.end(), callback) != mPostDrawCallbacks.end())
        return;
    mPostDrawCallbacks.push_back(callback);
    QxEngineImpl* previous = callback->getEngine();
    // The earlier engine removes the callback from its list, which also clears the callback's
    // engine pointer; setEngine then points it here.
    if (previous && previous != this)
        previous->removePostDrawCallback(callback);
    callback->setEngine(this);
}

void QxEngineImpl::removePostDrawCallback(const QxRefPtr<QxIEnginePostDrawCallback>& callback)
{
    auto found = std::find(mPostDrawCallbacks.begin(), mPostDrawCallbacks.end(), callback);
    if (!callback || found == mPostDrawCallbacks.end())
        return;
    // A callback that remembered an engine it has left could later reach it after it is gone.
    if (callback->getEngine() == this)
        callback->setEngine(nullptr);
    mPostDrawCallbacks.erase(found);
}

void QxEngineImpl::runPostDrawCallbacks(QxIEngineContext* context)
{
    if (mPostDrawCallbacks.empty())
        return;
    // The copy lets a callback add or remove callbacks while it runs, and holds a reference to
    // each until the loop ends. One removed during the round is still called in it; one added
    // waits for the next.
    const std::vector<QxRefPtr<QxIEnginePostDrawCallback>> callbacks = mPostDrawCallbacks;
    for (const QxRefPtr<QxIEnginePostDrawCallback>& callback : callbacks)
        callback->postDraw(context);
}

} // namespace QxEngine
