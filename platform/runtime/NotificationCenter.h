#pragma once

#include <any>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// A named message with the object that sent it (compared by address only, never dereferenced) and what it
// carries.
struct Notification
{
    std::string mName;
    const void* mSender = nullptr;
    std::map<std::string, std::any> mUserInfo;
};

// Delivers notifications to the observers registered for their name and sender, synchronously, on the
// posting thread, in the order the observers were registered. An observer is a handler filed under an
// owner (any address that identifies who registered it, usually `this`), a name and a sender filter (null:
// every sender). Registering the same thing twice delivers twice.
//
// Changes during a delivery are safe: an observer added while a notification is delivered does not hear
// that notification; one removed before its turn is not called. Once removeObserver() returns, the removed
// handlers are not called any more, and none is still running on another thread (the call waits for
// those); a handler may remove observers, its own included. Handlers run without the centre's lock, so they
// may post, add and remove; two handlers on different threads must not remove each other's observers.
// Any thread.
class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification&)>;

    // The process's centre, made at the first call and never destroyed.
    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;
    // No thread may be posting to it any more.
    ~NotificationCenter() = default;

    // False, and nothing registered, without an owner, a name or a handler.
    bool addObserver(const void* owner, const std::string& name, const void* sender, Handler handler);
    // Every registration of the owner.
    void removeObserver(const void* owner);
    // The owner's registrations for exactly this name and sender filter.
    void removeObserver(const void* owner, const std::string& name, const void* sender);
    void post(const Notification& notification);
    void post(const std::string& name, const void* sender);

private:
    struct Observer
    {
        const void* mOwner;
        std::string mName;
        const void* mSender;
        Handler mHandler;
        bool mRemoved = false;
    };
    // A handler being called, and on which thread.
    struct Call
    {
        const Observer* mObserver;
        std::thread::id mThread;
    };

    void remove(const std::function<bool(const Observer&)>& matches);

    std::mutex mMutex;
    std::condition_variable mCallEnded;
    std::vector<std::shared_ptr<Observer>> mObservers;
    std::vector<Call> mCalls;
};

} // namespace platform
