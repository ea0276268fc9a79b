#pragma once

#include "hosts/QxSceneHost.h"
#include "threads/QxMutex.h"

#include <atomic>
#include <vector>

namespace QxEngine {

class QxIViewerListener;

// Who hears which of the viewer's notifications (QxSceneHost::Notification), and the redraw requests with
// their hold: the viewer holds eRedrawRequested during its update and the announcement of a loaded dataset,
// and tells a request made meanwhile once, at the release.
//
// Threads: requestRedraw, isRedrawRequested, takeRedrawRequest and notify(eRedrawRequested) from any thread;
// every other call on the main thread (notify asserts it). Listeners of eRedrawRequested may therefore be
// told on a load thread.
class QxViewerNotifications
{
public:
    // `sender` is what the listeners are told the notification came from: the viewer.
    explicit QxViewerNotifications(QxSceneHost& sender);
    QxViewerNotifications(const QxViewerNotifications&) = delete;
    QxViewerNotifications& operator=(const QxViewerNotifications&) = delete;

    // Registers the listener for the code once. False, and nothing registered, for a code beyond
    // eRedrawRequested, a null listener or a pair already registered.
    bool add(unsigned code, QxIViewerListener* listener);
    // Removes the pair's registration, if any.
    void remove(unsigned code, QxIViewerListener* listener);
    // Tells the listeners of the code in registration order, over a copy of the list: listeners may add or
    // remove registrations meanwhile without changing this pass. Codes beyond eRedrawRequested are ignored.
    void notify(unsigned code);

    // Asks for a frame. With notifyListeners, eRedrawRequested is told: at once, or at the release when
    // notifications are held. A request that races with a release is told by one side or the other, never by
    // neither.
    void requestRedraw(bool notifyListeners);
    bool isRedrawRequested() const { return mRedrawRequested.load(); }
    // The frame asked for is being drawn: the request is taken back.
    void takeRedrawRequest() { mRedrawRequested.store(false); }

    // From hold to release eRedrawRequested is not told; a request made meanwhile is told at the release, once,
    // when a frame is still asked for then. When the frame was drawn meanwhile, the notification waits for the
    // next release that finds a frame asked for.
    void holdRedrawNotifications();
    void releaseRedrawNotifications();

private:
    // The hold and a request waiting for its release, in one word: a request tests the hold and marks itself
    // waiting in one step, so that a release between the two cannot miss it.
    enum RedrawNotificationState : unsigned
    {
        eRedrawNotificationsHeld = 1,
        eRedrawNotificationWaiting = 2
    };

    QxSceneHost& mSender;
    std::atomic<bool> mRedrawRequested{false};
    std::atomic<unsigned> mRedrawNotificationState{0};
    // Guards the listener lists: eRedrawRequested may be sent from any thread.
    QxMutex mListenerMutex;
    std::vector<QxIViewerListener*> mListeners[QxSceneHost::eNotificationCount];
};

} // namespace QxEngine
