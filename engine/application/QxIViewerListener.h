#pragma once

namespace QxEngine {

class QxViewer;

// Hears the viewer's notifications (QxViewer::Notification) for the codes it registered for. The viewer does
// not own its listeners: a listener removes itself before it is destroyed.
class QxIViewerListener
{
public:
    virtual ~QxIViewerListener() = default;

    virtual void notify(unsigned code, QxViewer* viewer) = 0;
};

} // namespace QxEngine
