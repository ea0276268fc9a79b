#pragma once

#include "camera/QxIEventHandler.h"
#include "hosts/QxIViewerListener.h"
#include "scene/QxSpatialTag.h"

#include <cstdint>
#include <set>
#include <vector>

class QxInputEvent;
class QxPickListener;

// Answers taps: on a click event it casts a ray from the camera through the tapped point, finds the nearest
// triangle among the drawables of the last frame in the "scene" bin, then the "transparent" bin (of equal
// distances the first found wins, so "scene" does; hits behind the camera never count), runs the hit node's
// pick callbacks (its QxPickableContext under "pickable") and tells the pick listeners.
//
// What can be picked: the nodes carrying one of the selected dataset's pick tags or "pickable". The tags
// are gathered at notification 11 (dataset set up; added to those already there) and dropped at 13
// (dataset unloaded): until the first 11 nothing can be picked. The engine context owns the handler,
// registers it with its viewer for 11 and 13, hands it the viewer and passes it the input events; the map
// module reaches it through the context (getPickHandler, also called getEventState). Main thread only.
class QxPickHandler : public QxEngine::QxIViewerListener, public QxIEventHandler
{
public:
    QxPickHandler();
    QxPickHandler(const QxPickHandler&) = delete;
    QxPickHandler& operator=(const QxPickHandler&) = delete;
    ~QxPickHandler() override;

    // The viewer whose camera, view rays and bins picking uses; not counted, null to forget it.
    void setViewer(QxEngine::QxSceneHost* viewer) { mViewer = viewer; }

    // No check for duplicates: a listener added twice hears each pick twice. Not owned.
    void addPickListener(QxPickListener* listener);
    // Removes the first occurrence, if any.
    void removePickListener(QxPickListener* listener);

    // Picks on eSynthClick events, at their first touch point (normalised screen coordinates, (0, 0) top
    // left). Never consumes the event: always false. Listeners are called in registration order over the
    // live list, so one added during a pick is called in the same pick.
    bool handleInputEvent(QxInputEvent& event);
    // The engine context's handler list calls it; a null event is ignored.
    bool handleEvent(QxInputEvent* event) override { return event && handleInputEvent(*event); }
    // 11: gathers the pick tags of the viewer's selected dataset; 13: drops them; other codes are ignored.
    void handleNotification(unsigned code, QxEngine::QxSceneHost* viewer);
    void notify(unsigned code, QxEngine::QxSceneHost* viewer) override { handleNotification(code, viewer); }

    // Tag ids.
    const std::set<std::uint32_t>& getPickTags() const { return mPickTags; }

private:
    QxEngine::QxSceneHost* mViewer = nullptr;
    std::vector<QxPickListener*> mListeners;
    std::set<std::uint32_t> mPickTags;
    QxSpatialTag mLayoutTag;
    QxSpatialTag mPickableTag;
};
