#include "application/QxEngineImpl.h"

#include "application/QxIEngineContext.h"
#include "scene/QxCameraImpl.h"

namespace QxEngine {

QxEngineImpl::QxEngineImpl(QxIEngineContext* context)
    : mContext(context), mViewer(context ? context->getViewer() : nullptr)
{
    if (mContext)
        mContext->addListener(QxIEngineContext::eContextDestroying, this);
    mCamera = std::make_unique<QxCameraImpl>(this);
}

QxEngineImpl::~QxEngineImpl()
{
    if (mContext)
        mContext->removeListener(QxIEngineContext::eContextDestroying, this);
    mContext = nullptr;
    mViewer = nullptr;
}

QxICamera* QxEngineImpl::getLayoutManager()
{
    return mCamera.get();
}

QxPositionToolbox* QxEngineImpl::getPositionToolbox()
{
    return mContext ? mContext->getPositionToolbox() : nullptr;
}

void QxEngineImpl::notify(unsigned code, QxIEngineContext* context)
{
    if (code != QxIEngineContext::eContextDestroying || context != mContext)
        return;
    mContext->removeListener(QxIEngineContext::eContextDestroying, this);
    mContext = nullptr;
    mViewer = nullptr;
}

} // namespace QxEngine
