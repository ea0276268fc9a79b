#include "application/QxViewerNotifications.h"

#include "hosts/QxIViewerListener.h"
#include "threads/QxScopedLock.h"
#include "threads/QxThreadRole.h"

#include <algorithm>

namespace QxEngine {

QxViewerNotifications::QxViewerNotifications(QxSceneHost& sender) : mSender(sender) {}

bool QxViewerNotifications::add(unsigned code, QxIViewerListener* listener)
{
    if (code >= QxSceneHost::eNotificationCount || !listener)
        return false;
    QxScopedLock lock(&mListenerMutex);
    std::vector<QxIViewerListener*>& list = mListeners[code];
    if (std::find(list.begin(), list.end(), listener) != list.end())
        return false;
    list.push_back(listener);
    return true;
}

void QxViewerNotifications::remove(unsigned code, QxIViewerListener* listener)
{
    if (code >= QxSceneHost::eNotificationCount)
        return;
    QxScopedLock lock(&mListenerMutex);
    std::vector<QxIViewerListener*>& list = mListeners[code];
    auto found = std::find(list.begin(), list.end(), listener);
    if (found != list.end())
        list.erase(found);
}

void QxViewerNotifications::notify(unsigned code)
{
    if (code != QxSceneHost::eRedrawRequested)
        QX_ASSERT_MAIN_THREAD();
    if (code >= QxSceneHost::eNotificationCount)
        return;
    // A copy, taken under the lock: a listener may add or remove listeners. The few listeners of a code fit on
    // the stack; notifications come every frame.
    constexpr std::size_t inlineCount = 16;
    QxIViewerListener* inlineListeners[inlineCount];
    std::vector<QxIViewerListener*> heapListeners;
    std::size_t count = 0;
    {
        QxScopedLock lock(&mListenerMutex);
        const std::vector<QxIViewerListener*>& listeners = mListeners[code];
        count = listeners.size();
        if (count <= inlineCount)
            std::copy(listeners.begin(), listeners.end(), inlineListeners);
        else
            heapListeners = listeners;
    }
    QxIViewerListener* const* listeners = count <= inlineCount ? inlineListeners : heapListeners.data();
    for (std::size_t i = 0; i < count; ++i)
        listeners[i]->notify(code, &mSender);
}

void QxViewerNotifications::requestRedraw(bool notifyListeners)
{
    mRedrawRequested.store(true);
    if (!notifyListeners)
        return;
    unsigned state = mRedrawNotificationState.load();
    while (state & eRedrawNotificationsHeld) {
        if (mRedrawNotificationState.compare_exchange_weak(state, state | eRedrawNotificationWaiting))
            return;
    }
    notify(QxSceneHost::eRedrawRequested);
}

void QxViewerNotifications::holdRedrawNotifications()
{
    mRedrawNotificationState.fetch_or(eRedrawNotificationsHeld);
}

void QxViewerNotifications::releaseRedrawNotifications()
{
    // Taken in the same step that lifts the hold: a request after it finds no hold and tells the listeners
    // itself, one before it has left its mark here.
    const unsigned state = mRedrawNotificationState.exchange(0);
    if (!(state & eRedrawNotificationWaiting))
        return;
    if (mRedrawRequested.load())
        notify(QxSceneHost::eRedrawRequested);
    else
        // The frame asked for was drawn meanwhile: the notification waits for the next release.
        mRedrawNotificationState.fetch_or(eRedrawNotificationWaiting);
}

} // namespace QxEngine
