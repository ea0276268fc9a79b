#pragma once

#include "keyframes/QxKeyframe.h"

// A keyframe holding a value of type T.
template <class T> class QxTypedKeyframe : public QxKeyframe
{
public:
    using ValueType = T;

    const T& getValue() const { return mValue; }
    void setValue(const T& value) { mValue = value; }

private:
    T mValue{};
};
