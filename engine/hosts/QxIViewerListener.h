#pragma once

namespace QxEngine {

class QxSceneHost;

// Hears the viewer's notifications (QxSceneHost::Notification) for the codes it registered for. The viewer does
// not own its listeners: a listener removes itself before it is destroyed.
class QxIViewerListener
{
public:
    virtual ~QxIViewerListener() = default;

    // `viewer` is the viewer that sent the notification, as the modules below it see it.
    virtual void notify(unsigned code, QxSceneHost* viewer) = 0;
};

} // namespace QxEngine
