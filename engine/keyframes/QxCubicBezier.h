#pragma once

#include "classes/QxObject.h"

// The value of a cubic-Bezier keyframe with its two control values: in is the control point next to the
// start of the segment that begins at this keyframe, out the one next to its end.
template <class T> class QxCubicBezier : public QxObject
{
public:
    using ValueType = T;

    const T& getValue() const { return mValue; }
    void setValue(const T& value) { mValue = value; }
    const T& getIn() const { return mIn; }
    void setIn(const T& value) { mIn = value; }
    const T& getOut() const { return mOut; }
    void setOut(const T& value) { mOut = value; }

private:
    T mValue{};
    T mIn{};
    T mOut{};
};
