/*
 * Creates and frees the optional mutex: a copy allocates its own, so no two objects delete the
 * same one.
 */
#include "foundation/QxRefCounted.h"

#include "threads/QxMutex.h"

QxRefCounted::QxRefCounted(bool threadSafe) : mMutex(threadSafe ? new QxMutex : nullptr) {}

QxRefCounted::QxRefCounted(const QxRefCounted& other) : mMutex(other.mMutex ? new QxMutex : nullptr) {}

QxRefCounted::~QxRefCounted()
{
    delete mMutex;
    mMutex = nullptr;
}
