#pragma once

#include "foundation/QxRefCounted.h"

// While enabled the renderer draws geometry with line primitives instead of its own primitive type.
class QxWireState : public QxRefCounted
{
public:
    QxWireState() = default;
    QxWireState(const QxWireState& other) = default;
    QxWireState& operator=(const QxWireState& other) = default;

    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool enabled) { mEnabled = enabled; }

private:
    bool mEnabled = false;
};
