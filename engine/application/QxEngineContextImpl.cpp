#include "application/QxEngineContextImpl.h"

#include "application/QxIEngineContextListener.h"
#include "application/QxViewer.h"
#include "foundation/QxPositionToolbox.h"
#include "foundation/QxPositionToolboxPrivate.h"

#include <algorithm>

namespace QxEngine {

QxEngineContextImpl::QxEngineContextImpl()
{
    mViewer = std::make_unique<QxViewer>();
    mPickHandler.setViewer(mViewer.get());
    mViewer->addListener(QxViewer::eDatasetLoaded, &mPickHandler, true);
    mViewer->addListener(QxViewer::eDatasetLoaded, &mManipulators, true);
    mViewer->addListener(QxViewer::eDatasetUnloaded, &mPickHandler, true);
    mToolbox = std::make_unique<QxPositionToolbox>();
    mToolbox->setPrivate(new QxPositionToolbox::Private(mViewer.get()));
}

QxEngineContextImpl::~QxEngineContextImpl()
{
    tell(eContextDestroying);
    mViewer->removeListener(QxViewer::eDatasetLoaded, &mPickHandler);
    mViewer->removeListener(QxViewer::eDatasetUnloaded, &mPickHandler);
    mViewer->removeListener(QxViewer::eDatasetLoaded, &mManipulators);
    mPickHandler.setViewer(nullptr);
    // The toolbox goes after the viewer, which it must not hear from any more.
    mToolbox->getPrivate()->detachViewer();
    mViewer.reset();
    mToolbox.reset();
    tell(eContextDestroyed);
}

void QxEngineContextImpl::addListener(unsigned code, QxIEngineContextListener* listener)
{
    if (code > eContextDestroyed || !listener)
        return;
    std::vector<QxIEngineContextListener*>& list = mListeners[code];
    if (std::find(list.begin(), list.end(), listener) == list.end())
        list.push_back(listener);
}

void QxEngineContextImpl::removeListener(unsigned code, QxIEngineContextListener* listener)
{
    if (code > eContextDestroyed)
        return;
    std::vector<QxIEngineContextListener*>& list = mListeners[code];
    auto found = std::find(list.begin(), list.end(), listener);
    if (found != list.end())
        list.erase(found);
}

void QxEngineContextImpl::tell(unsigned code)
{
    const std::vector<QxIEngineContextListener*> listeners = mListeners[code];
    for (QxIEngineContextListener* listener : listeners)
        listener->notify(code, this);
}

} // namespace QxEngine
