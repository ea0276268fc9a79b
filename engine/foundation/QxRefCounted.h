#pragma once

#include <atomic>

class QxMutex;
template <class T> class QxRefPtr;

// Base of the engine's internal objects. Only the count lives here; QxRefPtr decides when to delete.
// The count is atomic because scene nodes, contexts and requests are referenced from load threads as well
// as from the main thread. Objects built thread-safe also own a mutex, which their classes use to guard
// more than the count (queues, caches); it is created with the object and never shared or replaced.
class QxRefCounted
{
public:
    QxRefCounted() = default;
    explicit QxRefCounted(bool threadSafe);
    // A copy starts with count 0 and has a mutex of its own exactly when the source has one.
    QxRefCounted(const QxRefCounted& other);
    // Copies nothing: the count and the mutex stay the target's.
    QxRefCounted& operator=(const QxRefCounted&) { return *this; }
    virtual ~QxRefCounted();

    QxMutex* getMutex() const { return mMutex; }
    int getRefCount() const { return mCount.load(std::memory_order_relaxed); }

private:
    template <class T> friend class QxRefPtr;

    QxMutex* mMutex = nullptr;
    mutable std::atomic<int> mCount{0};
};
