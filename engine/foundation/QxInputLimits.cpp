/*
 * Holds the process-wide limits behind one mutex; reads and changes copy the whole struct under
 * it, so no reader gets a half-made change.
 */
#include "foundation/QxInputLimits.h"

#include "threads/QxMutex.h"
#include "threads/QxScopedLock.h"

namespace {

QxMutex& limitsMutex()
{
    static QxMutex mutex;
    return mutex;
}

QxInputLimits& current()
{
    static QxInputLimits limits;
    return limits;
}

} // namespace

QxInputLimits QxInputLimits::getCurrent()
{
    QxScopedLock lock(&limitsMutex());
    return current();
}

void QxInputLimits::setCurrent(const QxInputLimits& limits)
{
    QxScopedLock lock(&limitsMutex());
    current() = limits;
}
