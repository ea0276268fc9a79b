#pragma once

#include "classes/QxObject.h"

#include <cstdint>

// A timer entry of the animation manager: it fires once the engine clock has passed its time. The time must
// not change while the alarm is scheduled. Main thread only.
class QxAlarm : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxAlarm)

public:
    // Microseconds of the engine clock (Qx::getTimeMicroseconds).
    explicit QxAlarm(uint64_t time) : mTime(time) {}
    ~QxAlarm() override = default;

    uint64_t getTime() const { return mTime; }
    // Set and cleared by the manager that schedules it.
    bool isScheduled() const { return mScheduled; }
    void setScheduled(bool scheduled) { mScheduled = scheduled; }

    virtual void fire() = 0;

private:
    uint64_t mTime;
    bool mScheduled = false;
};
