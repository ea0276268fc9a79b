#pragma once
#include <cstdint>
#include <memory>

// Numbers an owner's picture or texture requests so that only the newest one may apply: the resource manager
// delivers a cached texture within the call and another on a later turn, so an older request can land after
// a newer one. A ticket also goes stale when its owner is destroyed, so a callback that outlives the
// owner finds nothing to do. Main thread only.
class ZQRLatestRequest
{
public:
    class Ticket
    {
    public:
        // The ticket of the owner's newest request, the owner still alive.
        bool isLatest() const
        {
            const std::shared_ptr<uint64_t> counter = mCounter.lock();
            return counter && *counter == mNumber;
        }

    private:
        friend class ZQRLatestRequest;
        Ticket(std::weak_ptr<uint64_t> counter, uint64_t number) : mCounter(std::move(counter)), mNumber(number) {}
        std::weak_ptr<uint64_t> mCounter;
        uint64_t mNumber;
    };

    // A new request: every earlier ticket goes stale.
    Ticket next() { return Ticket(mCounter, ++*mCounter); }
    // Every ticket goes stale.
    void invalidate() { ++*mCounter; }

private:
    std::shared_ptr<uint64_t> mCounter = std::make_shared<uint64_t>(0);
};
