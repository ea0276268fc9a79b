#pragma once

#include "application/QxIEngineContext.h"
#include "camera/QxManipulatorSet.h"
#include "scene/QxPickHandler.h"

#include <memory>
#include <vector>

namespace QxEngine {

// The engine context: creates and owns the viewer and the position toolbox, whose private part follows the
// viewer's dataset, and embeds the manipulator manager and the pick handler, which hear the viewer's
// dataset notifications.
//
// Destruction: the eContextDestroying listeners are told (the viewer still exists), the pick handler and
// the manipulator manager stop listening, the viewer is deleted (listeners still registered with it hear the
// dataset unloading), the toolbox is deleted, then the eContextDestroyed listeners are told. Main thread
// only.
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
    QxIManipulatorManager* getManipulatorManager() override { return &mManipulators; }
    QxManipulatorSet& getManipulatorSet() { return mManipulators; }
    QxPickHandler& getPickHandler() { return mPickHandler; }
    // The map module's name for the pick handler.
    QxPickHandler& getEventState() { return mPickHandler; }
    QxPositionToolbox* getPositionToolbox() override { return mToolbox.get(); }

private:
    void tell(unsigned code);

    std::vector<QxIEngineContextListener*> mListeners[2];
    QxManipulatorSet mManipulators;
    QxPickHandler mPickHandler;
    std::unique_ptr<QxViewer> mViewer;
    std::unique_ptr<QxPositionToolbox> mToolbox;
};

} // namespace QxEngine
