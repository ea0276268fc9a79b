#include "sdk/framework/ZQRNotificationCenter.h"

#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/NotificationQueue.h"
#include "platform/runtime/RunLoop.h"
#include "sdk/framework/ZQRSignal.h"

namespace {

platform::Notification makeNotification(const std::shared_ptr<const ZQRSignal>& signal, ZQRMapView* sender)
{
    platform::Notification notification;
    notification.mName = signal->getName();
    notification.mSender = sender;
    notification.mUserInfo.emplace(std::string(ZQRSignal::mscSignalKey), signal);
    return notification;
}

} // namespace

void ZQRNotificationCenter::postAsyncNotificationWithSignal(std::shared_ptr<const ZQRSignal> signal,
                                                            ZQRMapView* sender)
{
    if (!signal)
        return;
    // The main loop runs its tasks in the order their posts took its lock, one whole task at a time, and
    // never in the turn that posted them: exactly the order asynchronous signals promise.
    platform::RunLoop::main().post([notification = makeNotification(signal, sender)] {
        platform::NotificationCenter::defaultCenter().post(notification);
    });
}

void ZQRNotificationCenter::postSyncNotificationWithSignal(std::shared_ptr<const ZQRSignal> signal,
                                                           ZQRMapView* sender)
{
    if (!signal)
        return;
    platform::Notification notification = makeNotification(signal, sender);
    // runSync runs inline on the loop's thread, and from any other blocks until the loop has run it.
    platform::RunLoop::main().runSync(
        [&notification] { platform::NotificationCenter::defaultCenter().post(notification); });
}

void ZQRNotificationCenter::enqueueCoalescingNotificationWithSignal(std::shared_ptr<const ZQRSignal> signal,
                                                                    ZQRMapView* sender)
{
    if (!signal)
        return;
    // Coalesced on the main thread, where the idle queue delivers: what waits there is judged in one place.
    platform::RunLoop::main().post([notification = makeNotification(signal, sender)]() mutable {
        platform::NotificationQueue::defaultQueue().enqueueWhenIdle(std::move(notification));
    });
}
