#include "application/QxEngineImpl.h"

#include "application/QxFontManagerImpl.h"
#include "application/QxIEngineContext.h"
#include "application/QxIEnginePostDrawCallback.h"
#include "application/QxViewer.h"
#include "scene/QxAttributeQueryVisitor.h"
#include "scene/QxCameraImpl.h"
#include "scene/QxEngineSpatial.h"
#include "scene/QxLayerManager.h"
#include "scene/QxLight.h"
#include "scene/QxLightNode.h"
#include "scene/QxLightPrivate.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialPrivate.h"
#include "scene/QxSpatialTagMap.h"

#include <algorithm>

namespace QxEngine {

QxEngineImpl::QxEngineImpl(QxIEngineContext* context)
    : mContext(context), mViewer(context ? context->getViewer() : nullptr)
{
    if (mContext)
        mContext->addListener(QxIEngineContext::eContextDestroying, this);
    mCamera = std::make_unique<QxCameraImpl>(this);
    mLayerManager = std::make_unique<QxLayerManager>(this);
    mFontManager = std::make_unique<QxFontManagerImpl>(mViewer ? mViewer->getFontCache() : nullptr, this);
    if (mViewer) {
        mModelTag = mViewer->getTagMap()->getOrCreateTag("qxmodel");
        mLayerTag = mViewer->getTagMap()->getOrCreateTag("qxlayer");
        mQueryTag = mViewer->getTagMap()->getOrCreateTag("query");
    }
}

QxEngineImpl::~QxEngineImpl()
{
    if (mContext)
        mContext->removeListener(QxIEngineContext::eContextDestroying, this);
    mLayerManager.reset();
    mContext = nullptr;
    mViewer = nullptr;
    for (const QxRefPtr<QxIEnginePostDrawCallback>& callback : mPostDrawCallbacks) {
        if (callback->getEngine() == this)
            callback->setEngine(nullptr);
    }
}

QxFontManager* QxEngineImpl::getFontManager()
{
    return mFontManager.get();
}

QxICamera* QxEngineImpl::getLayoutManager()
{
    return mCamera.get();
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
    for (const ::QxRefPtr<::QxSpatial>& node : visitor->getMatches()) {
        // Objects of the 3D module get handles of their own kind, which come with that module; plain nodes
        // without a handle are not reported.
        QxSpatialPrivate* implementation = node->getPrivate();
        if (QxSpatial* owner = implementation ? implementation->getOwner() : nullptr)
            result.push_back(owner);
    }
    return result;
}

QxRefPtr<QxLight> QxEngineImpl::getLight(unsigned index)
{
    if (!mViewer || index >= mViewer->getLightNodes().size())
        return nullptr;
    QxRefPtr<QxLight> light(new QxLight());
    light->setPrivate(new QxLightPrivate(mViewer->getLightNodes()[index].get(), this));
    return light;
}

QxRefPtr<QxLight> QxEngineImpl::editLight(unsigned index)
{
    return getLight(index);
}

unsigned QxEngineImpl::getNumberOfLights()
{
    return mViewer ? unsigned(mViewer->getLightNodes().size()) : 0u;
}

void QxEngineImpl::notify(unsigned code, QxIEngineContext* context)
{
    if (code != QxIEngineContext::eContextDestroying || context != mContext)
        return;
    mContext->removeListener(QxIEngineContext::eContextDestroying, this);
    // The font cache goes with the viewer.
    mFontManager->detachFontCache();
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
    const std::vector<QxRefPtr<QxIEnginePostDrawCallback>> callbacks = mPostDrawCallbacks;
    for (const QxRefPtr<QxIEnginePostDrawCallback>& callback : callbacks)
        callback->postDraw(context);
}

} // namespace QxEngine
