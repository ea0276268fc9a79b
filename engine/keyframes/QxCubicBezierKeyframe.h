#pragma once

#include "keyframes/QxKeyframe.h"

// A keyframe whose value is a cubic-Bezier object of class `Bezier`. The object belongs to the keyframe:
// created with it, copied with it, never shared.
template <class Bezier> class QxCubicBezierKeyframe : public QxKeyframe
{
public:
    using BezierType = Bezier;

    QxCubicBezierKeyframe() : mBezier(new Bezier) {}
    QxCubicBezierKeyframe(const QxCubicBezierKeyframe& other)
        : QxKeyframe(other), mBezier(new Bezier(*other.mBezier))
    {}
    QxCubicBezierKeyframe& operator=(const QxCubicBezierKeyframe&) = delete;

    Bezier& getBezier() { return *mBezier; }
    const Bezier& getBezier() const { return *mBezier; }

private:
    QxRefPtr<Bezier> mBezier;
};
