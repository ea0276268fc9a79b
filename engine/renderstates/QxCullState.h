#pragma once

#include "foundation/QxRefCounted.h"

// Face culling: while enabled, back faces are dropped, front faces being those wound counter-clockwise
// (clockwise when that flag is off, which drops the counter-clockwise ones instead).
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

    friend bool operator==(const QxCullState& a, const QxCullState& b)
    {
        return a.mEnabled == b.mEnabled && a.mCounterClockwise == b.mCounterClockwise;
    }

private:
    bool mEnabled = true;
    bool mCounterClockwise = true;
};
