#pragma once

#include "foundation/QxRefCounted.h"

// Face culling: back faces are dropped while enabled, front faces being those wound counter-clockwise
// (or clockwise when that flag is off).
class QxCullState : public QxRefCounted
{
public:
    QxCullState() = default;
    // Copies the values; the copy has a count of its own.
    QxCullState(const QxCullState& other) = default;
    QxCullState& operator=(const QxCullState& other) = default;

    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }
    bool isCounterClockwise() const { return mCounterClockwise; }
    void setCounterClockwise(bool counterClockwise) { mCounterClockwise = counterClockwise; }

private:
    bool mEnabled = true;
    bool mCounterClockwise = true;
};
