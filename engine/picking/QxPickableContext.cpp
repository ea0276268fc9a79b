/*
 * Holds counted references to the callbacks of one node and finds them again by address, not by
 * content.
 */
#include "picking/QxPickableContext.h"

#include "picking/QxPickCallback.h"

#include <algorithm>

QxPickableContext::QxPickableContext() = default;

QxPickableContext::~QxPickableContext() = default;

void QxPickableContext::addCallback(QxPickCallback* callback)
{
    // A null is dropped here, so whoever walks the list can call each entry without testing it.
    if (callback)
        mCallbacks.emplace_back(callback);
}

void QxPickableContext::removeCallback(QxPickCallback* callback)
{
    auto found =
        std::find_if(mCallbacks.begin(), mCallbacks.end(),
                     [callback](const QxRefPtr<QxPickCallback>& entry) { return entry.get() == callback; });
    // After adding A, B, A, removing A leaves B, A.
    if (found != mCallbacks.end())
        mCallbacks.erase(found);
}

bool QxPickableContext::hasCallback(const QxPickCallback* callback) const
{
    return std::any_of(mCallbacks.begin(), mCallbacks.end(),
                       [callback](const QxRefPtr<QxPickCallback>& entry) { return entry.get() == callback; });
}
