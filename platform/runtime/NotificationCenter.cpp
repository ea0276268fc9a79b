/*
 * Keeps a list of observers and calls the matching ones on the posting thread. post() copies the
 * matches under the lock, then calls each handler unlocked, with an entry in mCalls for as long as
 * it runs. Removal marks and erases observers, then uses those entries to wait for handlers still
 * running on other threads.
 */
#include "platform/runtime/NotificationCenter.h"

#include <algorithm>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: observers of static objects may remove themselves at exit.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

bool NotificationCenter::addObserver(const void* owner, const std::string& name, const void* sender,
                                     Handler handler)
{
    if (!owner || name.empty() || !handler)
        return false;
    // Shared, so a post that has already copied the observer keeps it and its handler alive after
    // removal.
    auto observer = std::make_shared<Observer>(Observer{owner, name, sender, std::move(handler)});
    std::lock_guard<std::mutex> lock(mMutex);
    mObservers.push_back(std::move(observer));
    return true;
}

void NotificationCenter::removeObserver(const void* owner)
{
    remove([owner](const Observer& observer) { return observer.mOwner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name, const void* sender)
{
    remove([&](const Observer& observer) {
        return observer.mOwner == owner && observer.mName == name && observer.mSender == sender;
    });
}

void NotificationCenter::remove(const std::function<bool(const Observer&)>& matches)
{
    std::unique_lock<std::mutex> lock(mMutex);
    std::vector<const Observer*> removed;
    auto kept =
        std::remove_if(mObservers.begin(), mObservers.end(), [&](const std::shared_ptr<Observer>& observer) {
            if (!matches(*observer))
                return false;
            // Reaches posts that hold the observer in their own list of targets: they look at this
            // mark under the lock before calling.
            observer->mRemoved = true;
            removed.push_back(observer.get());
            return true;
        });
    mObservers.erase(kept, mObservers.end());
    // A handler of a removed observer that another thread is running now must end before the owner may
    // go; one running on this thread is the caller itself (or below it), which must not be waited for.
    const std::thread::id self = std::this_thread::get_id();
    // The wait gives up the mutex while it sleeps, which lets the other threads take it to erase
    // their calls. If nothing was removed, the condition holds at once.
    mCallEnded.wait(lock, [&] {
        return std::none_of(mCalls.begin(), mCalls.end(), [&](const Call& call) {
            return call.mThread != self &&
                   std::find(removed.begin(), removed.end(), call.mObserver) != removed.end();
        });
    });
}

void NotificationCenter::post(const Notification& notification)
{
    std::vector<std::shared_ptr<Observer>> targets;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        for (const std::shared_ptr<Observer>& observer : mObservers) {
            if (observer->mName == notification.mName &&
                (!observer->mSender || observer->mSender == notification.mSender))
                targets.push_back(observer);
        }
    }
    const std::thread::id self = std::this_thread::get_id();
    for (const std::shared_ptr<Observer>& observer : targets) {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (observer->mRemoved)
                continue;
            // Recorded under the same lock as the check of mRemoved, so a concurrent removal
            // either is seen by this check or finds the call and waits for it.
            mCalls.push_back(Call{observer.get(), self});
        }
        observer->mHandler(notification);
        std::lock_guard<std::mutex> lock(mMutex);
        // A handler that posts its own notification has several equal entries for this thread;
        // erasing one of them per finished call keeps the number right.
        auto call = std::find_if(mCalls.begin(), mCalls.end(), [&](const Call& c) {
            return c.mObserver == observer.get() && c.mThread == self;
        });
        if (call != mCalls.end())
            mCalls.erase(call);
        mCallEnded.notify_all();
    }
}

void NotificationCenter::post(const std::string& name, const void* sender)
{
    Notification notification;
    notification.mName = name;
    notification.mSender = sender;
    post(notification);
}

} // namespace platform
