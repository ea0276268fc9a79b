#pragma once

#include "animation/QxAnimationValue.h"
#include "classes/QxObject.h"

#include <list>

// Maps an animation cursor (seconds of animation time) to a value. Animation channels hold one each.
class QxFunctor : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxFunctor)

public:
    ~QxFunctor() override = 0;

    // The value at the cursor; kind eNone when the functor has nothing to give.
    virtual QxAnimationValue evaluate(float time) const = 0;
    // The values the functor can take (a target driven by it bounds its node with them); a new list each
    // call.
    virtual std::list<QxAnimationValue> getValues() const = 0;

protected:
    QxFunctor() = default;
    QxFunctor(const QxFunctor& other) = default;
};

inline QxFunctor::~QxFunctor() = default;
