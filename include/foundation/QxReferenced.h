#pragma once

#include <cstddef>
#include <type_traits>

namespace QxEngine {

// Base of the objects that cross the engine's public interface. The count is a plain int: these objects
// are referenced and released by one thread at a time (the main thread). The holder deletes the object.
class QxReferenced
{
public:
    QxReferenced() = default;
    // A copy starts unreferenced; assignment copies nothing and keeps the target's count.
    QxReferenced(const QxReferenced&) {}
    QxReferenced& operator=(const QxReferenced&) { return *this; }
    virtual ~QxReferenced() = default;

    void ref() const { ++mCount; }
    // Never deletes, whatever the result.
    int unref() const { return --mCount; }
    int getNbReferences() const { return mCount; }

private:
    mutable int mCount = 0;
};

// One-pointer smart pointers of the public scheme; not thread-safe. The release that leaves the count at
// 0 or below deletes the pointee.
template <class T> class QxRefPtrBase
{
public:
    T* get() const { return mPointer; }
    T* operator->() const { return mPointer; }
    T& operator*() const { return *mPointer; }
    explicit operator bool() const { return mPointer != nullptr; }
    bool valid() const { return mPointer != nullptr; }

protected:
    QxRefPtrBase() = default;
    explicit QxRefPtrBase(T* pointer) : mPointer(pointer)
    {
        if (mPointer)
            mPointer->ref();
    }
    ~QxRefPtrBase()
    {
        release(mPointer);
        mPointer = nullptr;
    }

    void assign(T* pointer)
    {
        if (pointer == mPointer)
            return;
        T* old = mPointer;
        mPointer = pointer;
        if (mPointer)
            mPointer->ref();
        release(old);
    }
    static void release(T* pointer)
    {
        if (pointer && pointer->unref() <= 0)
            delete pointer;
    }

    T* mPointer = nullptr;
};

template <class T> class QxRefPtr : public QxRefPtrBase<T>
{
public:
    QxRefPtr() = default;
    QxRefPtr(std::nullptr_t) {}
    QxRefPtr(T* pointer) : QxRefPtrBase<T>(pointer) {}
    QxRefPtr(const QxRefPtr& other) : QxRefPtrBase<T>(other.get()) {}
    // Only from pointers that convert: overloads taking pointers to unrelated types stay apart.
    template <class U>
    requires std::is_convertible_v<U*, T*> QxRefPtr(const QxRefPtr<U>& other) : QxRefPtrBase<T>(other.get()) {}
    QxRefPtr& operator=(T* pointer)
    {
        this->assign(pointer);
        return *this;
    }
    QxRefPtr& operator=(const QxRefPtr& other)
    {
        this->assign(other.get());
        return *this;
    }
    template <class U> QxRefPtr& operator=(const QxRefPtr<U>& other)
    {
        this->assign(other.get());
        return *this;
    }

    friend bool operator==(const QxRefPtr& a, const QxRefPtr& b) { return a.get() == b.get(); }
    friend bool operator==(const QxRefPtr& a, std::nullptr_t) { return a.get() == nullptr; }
};

template <class T> class QxConstRefPtr : public QxRefPtrBase<const T>
{
public:
    QxConstRefPtr() = default;
    QxConstRefPtr(std::nullptr_t) {}
    QxConstRefPtr(const T* pointer) : QxRefPtrBase<const T>(pointer) {}
    QxConstRefPtr(const QxConstRefPtr& other) : QxRefPtrBase<const T>(other.get()) {}
    template <class U>
    requires std::is_convertible_v<const U*, const T*> QxConstRefPtr(const QxConstRefPtr<U>& other)
        : QxRefPtrBase<const T>(other.get())
    {}
    template <class U>
    requires std::is_convertible_v<U*, const T*> QxConstRefPtr(const QxRefPtr<U>& other)
        : QxRefPtrBase<const T>(other.get())
    {}
    QxConstRefPtr& operator=(const T* pointer)
    {
        this->assign(pointer);
        return *this;
    }
    QxConstRefPtr& operator=(const QxConstRefPtr& other)
    {
        this->assign(other.get());
        return *this;
    }

    friend bool operator==(const QxConstRefPtr& a, const QxConstRefPtr& b) { return a.get() == b.get(); }
};

} // namespace QxEngine
