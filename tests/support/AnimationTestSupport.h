#pragma once

#include "clock/QxClock.h"
#include "foundation/QxQuaternion.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

// The engine clock as a test sets it, in microseconds: install `read` as the clock's source
// (QxClock::setSource) and move `msNow`.
struct ManualClock
{
    static void advance(double seconds) { msNow += uint64_t(seconds * 1e6 + 0.5); }
    static QxClock::Time read() { return QxClock::Time{int64_t(msNow / 1000000), int64_t(msNow % 1000000)}; }

    static inline uint64_t msNow = 0;
};

// A keyframe container with one keyframe per (time, value), in the order given (unordered times too).
template <class Container, class Value> Container* keyframes(std::initializer_list<std::pair<float, Value>> points)
{
    auto* container = new Container;
    for (const auto& point : points) {
        auto* keyframe = new typename Container::KeyframeType;
        keyframe->setTime(point.first);
        keyframe->setValue(point.second);
        container->append(keyframe);
    }
    return container;
}

inline QxQuatf turnAboutZ(float radians)
{
    return QxQuatf(0.0f, 0.0f, std::sin(radians / 2), std::cos(radians / 2));
}
