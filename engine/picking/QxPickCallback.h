#pragma once

#include "foundation/QxRefCounted.h"

// Told when a tap picked the node whose pickable context lists it. Main thread only.
class QxPickCallback : public QxRefCounted
{
public:
    virtual void notifyPicked() = 0;
};
