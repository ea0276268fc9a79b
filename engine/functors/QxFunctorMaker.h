#pragma once

#include "foundation/QxQuaternion.h"
#include "foundation/QxRefPtr.h"
#include "foundation/QxReferenced.h"
#include "foundation/QxVector.h"

#include <map>

class QxFunctor;
class QxNormalizedSupportFunctor;

namespace QxEngine {
class QxAnimation;
class QxFunctorDescriptor;
class QxIEngine;
class QxPosition;
} // namespace QxEngine

// The engine side of a functor descriptor: each descriptor kind owns one maker of its own, which turns the
// descriptor's fields into a new functor when an animation is instantiated. Holds no reference to its
// descriptor (the descriptor owns it). Main thread only.
class QxFunctorMaker
{
public:
    // The functors made so far while one animation is instantiated, by descriptor (null for a descriptor
    // that made none); the animation descriptor's map keeps the descriptors alive meanwhile.
    using MadeFunctors = std::map<const QxEngine::QxFunctorDescriptor*, QxFunctor*>;

    QxFunctorMaker() = default;
    QxFunctorMaker(const QxFunctorMaker&) = delete;
    QxFunctorMaker& operator=(const QxFunctorMaker&) = delete;
    virtual ~QxFunctorMaker() = default;

    // A new functor, or null when the descriptor describes none. `animation` is the handle being
    // instantiated, already bound to its engine animation with the descriptor's duration; `engine` may be
    // null (positions are then taken as scene coordinates).
    virtual QxRefPtr<QxFunctor> make(QxEngine::QxIEngine* engine,
                                     const QxEngine::QxRefPtr<QxEngine::QxAnimation>& animation,
                                     const MadeFunctors& made) const = 0;

    // What the descriptor's own maker makes.
    static QxRefPtr<QxFunctor> make(const QxEngine::QxFunctorDescriptor& descriptor, QxEngine::QxIEngine* engine,
                                    const QxEngine::QxRefPtr<QxEngine::QxAnimation>& animation,
                                    const MadeFunctors& made);

    // Three angles in degrees, a0 about z, a1 about x, a2 about y, as the quaternion R_Y(a2) * R_X(-a1) *
    // R_Z(a0), or with `discrete` R_Y(a2) * R_X(a1) * R_Z(a0) (the discrete quaternion keys turn the other
    // way about x). R_axis(a) is (axis * sin(a / 2), cos(a / 2)).
    static QxQuatf fromEulerAngles(const QxVec3f& degrees, bool discrete);
    // Degrees to radians, in the precision the descriptors' angles are converted with.
    static constexpr float mscDegreesToRadians = 0.017453292f;

    // The position in scene coordinates: converted into the scene system (through the geo-referenced
    // system with `throughGeo`) by the engine's toolbox, taken as it is without one.
    static QxVec3f toScene(QxEngine::QxIEngine* engine, const QxEngine::QxPosition& position, bool throughGeo);
    // The descriptor's support: its start time, and its end time or, when that is negative, the
    // animation's duration.
    static void setSupport(QxNormalizedSupportFunctor& functor, const QxEngine::QxFunctorDescriptor& descriptor,
                           const QxEngine::QxRefPtr<QxEngine::QxAnimation>& animation);
    static float endTimeOf(const QxEngine::QxFunctorDescriptor& descriptor,
                           const QxEngine::QxRefPtr<QxEngine::QxAnimation>& animation);
};
