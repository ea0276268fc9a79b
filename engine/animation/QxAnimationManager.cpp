/*
 * Keeps alarms in a set sorted by due time, while a flag on each alarm mirrors whether it is in
 * the set. Adding and removing test that flag before they touch the set, and update works from the
 * front until it meets an alarm that is not yet due.
 */
#include "animation/QxAnimationManager.h"

#include "animation/QxAlarm.h"
#include "clock/QxTimeHelpers.h"

#include <functional>

bool QxAnimationManager::Earlier::operator()(const QxRefPtr<QxAlarm>& a, const QxRefPtr<QxAlarm>& b) const
{
    if (a->getTime() != b->getTime())
        return a->getTime() < b->getTime();
    // std::less orders unrelated pointers consistently, which a plain < does not promise.
    return std::less<const QxAlarm*>()(a.get(), b.get());
}

QxAnimationManager::QxAnimationManager() = default;

QxAnimationManager::~QxAnimationManager()
{
    for (const QxRefPtr<QxAlarm>& alarm : mAlarms)
        alarm->setScheduled(false);
}

void QxAnimationManager::addRunning(const QxRefPtr<QxAlarm>& alarm)
{
    if (!alarm || alarm->isScheduled())
        return;
    mAlarms.insert(alarm);
    alarm->setScheduled(true);
}

void QxAnimationManager::removeRunning(const QxRefPtr<QxAlarm>& alarm)
{
    if (!alarm || !alarm->isScheduled())
        return;
    mAlarms.erase(alarm);
    alarm->setScheduled(false);
}

void QxAnimationManager::update()
{
    // Read once, so an alarm added during firing for this moment or later waits for another
    // update.
    const uint64_t now = Qx::getTimeMicroseconds();
    while (!mAlarms.empty()) {
        // A counted copy keeps the alarm alive through fire and the erase.
        QxRefPtr<QxAlarm> alarm = *mAlarms.begin();
        if (alarm->getTime() >= now)
            break;
        alarm->fire();
        // Firing may have removed it already.
        mAlarms.erase(alarm);
        alarm->setScheduled(false);
    }
}
