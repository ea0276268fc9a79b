#pragma once

#include "foundation/QxRefCounted.h"

#include <cstddef>
#include <utility>

// Intrusive smart pointer over QxRefCounted objects. Each pointer accounts for one count; the release that
// leaves the count at 0 or below deletes the object, in the releasing thread, through its virtual
// destructor. Only the count is thread-safe: a QxRefPtr variable read and assigned by two threads at once
// needs its owner's lock.
template <class T> class QxRefPtr
{
public:
    QxRefPtr() = default;
    QxRefPtr(std::nullptr_t) {}
    QxRefPtr(T* pointer) : mPointer(pointer) { reference(mPointer); }
    QxRefPtr(const QxRefPtr& other) : mPointer(other.mPointer) { reference(mPointer); }
    template <class U> QxRefPtr(const QxRefPtr<U>& other) : mPointer(other.get()) { reference(mPointer); }
    QxRefPtr(QxRefPtr&& other) noexcept : mPointer(std::exchange(other.mPointer, nullptr)) {}
    ~QxRefPtr()
    {
        release(mPointer);
        mPointer = nullptr;
    }

    // The new pointee is counted before the old one is released, so assigning an object kept alive only
    // by the old pointee is safe; the old pointer is released from a saved copy.
    QxRefPtr& operator=(T* pointer)
    {
        if (pointer == mPointer)
            return *this;
        T* old = mPointer;
        mPointer = pointer;
        reference(mPointer);
        release(old);
        return *this;
    }
    QxRefPtr& operator=(const QxRefPtr& other) { return *this = other.mPointer; }
    template <class U> QxRefPtr& operator=(const QxRefPtr<U>& other) { return *this = other.get(); }
    QxRefPtr& operator=(QxRefPtr&& other) noexcept
    {
        if (this != &other) {
            T* old = mPointer;
            mPointer = std::exchange(other.mPointer, nullptr);
            release(old);
        }
        return *this;
    }

    T* get() const { return mPointer; }
    T* operator->() const { return mPointer; }
    T& operator*() const { return *mPointer; }
    explicit operator bool() const { return mPointer != nullptr; }
    bool valid() const { return mPointer != nullptr; }

    friend bool operator==(const QxRefPtr& a, const QxRefPtr& b) { return a.mPointer == b.mPointer; }
    friend bool operator==(const QxRefPtr& a, const T* b) { return a.mPointer == b; }
    friend bool operator==(const QxRefPtr& a, std::nullptr_t) { return a.mPointer == nullptr; }
    friend bool operator<(const QxRefPtr& a, const QxRefPtr& b) { return a.mPointer < b.mPointer; }

private:
    static void reference(T* pointer)
    {
        if (pointer)
            static_cast<const QxRefCounted*>(pointer)->mCount.fetch_add(1, std::memory_order_relaxed);
    }
    static void release(T* pointer)
    {
        if (!pointer)
            return;
        int count = static_cast<const QxRefCounted*>(pointer)->mCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (count <= 0)
            delete pointer;
    }

    T* mPointer = nullptr;
};
