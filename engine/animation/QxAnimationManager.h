#pragma once

#include "foundation/QxRefPtr.h"

#include <cstddef>
#include <set>

class QxAlarm;

// The viewer's schedule of alarms (such as the ends of animation runs that no consumer ends itself), kept
// in time order; the viewer fires the due ones once per frame and keeps asking for frames while any is
// scheduled. Each scheduled alarm is held counted until it fires or is removed. Main thread only.
class QxAnimationManager
{
public:
    QxAnimationManager();
    QxAnimationManager(const QxAnimationManager&) = delete;
    QxAnimationManager& operator=(const QxAnimationManager&) = delete;
    // Scheduled alarms are let go unfired.
    ~QxAnimationManager();

    // Nothing for null or an alarm already scheduled.
    void addRunning(const QxRefPtr<QxAlarm>& alarm);
    // Nothing for null or an alarm that is not scheduled.
    void removeRunning(const QxRefPtr<QxAlarm>& alarm);
    // Fires, earliest first, every alarm whose time is before now (an alarm due exactly now waits for the
    // next update); an alarm that firing schedules with a time already past fires in the same update.
    void update();

    std::size_t size() const { return mAlarms.size(); }
    bool empty() const { return mAlarms.empty(); }

private:
    // By time, then by address, so that alarms of equal time are distinct entries.
    struct Earlier
    {
        bool operator()(const QxRefPtr<QxAlarm>& a, const QxRefPtr<QxAlarm>& b) const;
    };
    std::set<QxRefPtr<QxAlarm>, Earlier> mAlarms;
};
