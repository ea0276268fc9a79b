#pragma once

#include "classes/QxObject.h"

// A point of a keyframe animation: a time in seconds of animation time, and (in the derived classes) a
// value.
class QxKeyframe : public QxObject
{
    QX_DECLARE_CLASS_TYPE(QxKeyframe)

public:
    QxKeyframe() = default;
    // Copies the time; the copy has a reference count of its own.
    QxKeyframe(const QxKeyframe& other) = default;

    float getTime() const { return mTime; }
    void setTime(float time) { mTime = time; }

private:
    float mTime = 0.0f;
};
