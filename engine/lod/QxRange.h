#pragma once

#include "classes/QxObject.h"

// A level of detail's range of distances [minRange, maxRange) for one child. A registered class so that
// a range travels through archives as an object of its own ("minRange", "maxRange").
class QxRange : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxRange)

public:
    QxRange() = default;
    QxRange(float minRange, float maxRange) : mMinRange(minRange), mMaxRange(maxRange) {}

    float getMinRange() const { return mMinRange; }
    float getMaxRange() const { return mMaxRange; }
    void set(float minRange, float maxRange)
    {
        mMinRange = minRange;
        mMaxRange = maxRange;
    }
    bool contains(float distance) const { return mMinRange <= distance && distance < mMaxRange; }

private:
    float mMinRange = 0.0f;
    float mMaxRange = 0.0f;
};
