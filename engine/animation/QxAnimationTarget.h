#pragma once

#include "animation/QxAnimationValue.h"
#include "foundation/QxRefCounted.h"

#include <list>

class QxFunctor;

// One named, animatable value of a scene node. Animations write it; its owner (a stacked element, a
// material) takes changed values on once per frame and clears the flag. The value list holds the values
// the target can take (the driving functor's, or the last base value) so that owners can bound them.
// Main thread only.
class QxAnimationTarget : public QxRefCounted
{
public:
    QxAnimationTarget() = default;
    // Copies the flags and the value list; the copy has a count of its own.
    QxAnimationTarget(const QxAnimationTarget& other) = default;
    ~QxAnimationTarget() override;

    // Stores the payload as the target's kind and sets the changed flag.
    virtual void setValue(const QxAnimationValue& value) = 0;
    virtual QxAnimationValue getValue() const = 0;

    // The update pass takes the value on: it is woken.
    void markChanged();
    bool isChanged() const { return mChanged; }
    void clearChanged() { mChanged = false; }

    // A value given outside animation: refused (false, nothing changes) while a channel drives the
    // target; otherwise stored, and the value list becomes that one value.
    bool setBaseValue(const QxAnimationValue& value);

    // The values the functor can take become the target's value list (none for a null functor): what a
    // channel binding does when it starts driving the target.
    void bindFunctor(const QxFunctor* functor);

    const std::list<QxAnimationValue>& getValues() const { return mValues; }
    void setValues(const std::list<QxAnimationValue>& values) { mValues = values; }
    bool isDriven() const { return mDriven; }
    void setDriven(bool driven) { mDriven = driven; }

private:
    bool mChanged = false;
    std::list<QxAnimationValue> mValues;
    bool mDriven = false;
};
