#pragma once

#include "application/QxIEngineContext.h"

#include <memory>
#include <vector>

namespace QxEngine {

// The engine context: creates and owns the viewer and the position toolbox, whose private part follows the
// viewer's dataset.
//
// Destruction: the eContextDestroying listeners are told (the viewer still exists), the viewer is deleted
// (listeners still registered with it hear the dataset unloading), the toolbox is deleted, then the
// eContextDestroyed listeners are told. Main thread only.
class QxEngineContextImpl : public QxIEngineContext
{
public:
    QxEngineContextImpl();
    QxEngineContextImpl(const QxEngineContextImpl&) = delete;
    QxEngineContextImpl& operator=(const QxEngineContextImpl&) = delete;
    ~QxEngineContextImpl() override;

    void addListener(unsigned code, QxIEngineContextListener* listener) override;
    void removeListener(unsigned code, QxIEngineContextListener* listener) override;
    QxViewer* getViewer() override { return mViewer.get(); }
    QxPositionToolbox* getPositionToolbox() override { return mToolbox.get(); }

private:
    void tell(unsigned code);

    std::vector<QxIEngineContextListener*> mListeners[2];
    std::unique_ptr<QxViewer> mViewer;
    std::unique_ptr<QxPositionToolbox> mToolbox;
};

} // namespace QxEngine
