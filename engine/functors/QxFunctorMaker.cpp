/*
 * Holds what the makers share: the step from a descriptor to its own maker, and the conversion of
 * angles, positions and time ranges into the form functors take. The helpers keep no state.
 */
#include "functors/QxFunctorMaker.h"

#include "application/QxIEngine.h"
#include "camera/QxAnimation.h"
#include "camera/QxFunctorDescriptor.h"
#include "foundation/QxPosition.h"
#include "foundation/QxPositionToolbox.h"
#include "functors/QxFunctor.h"
#include "functors/QxNormalizedSupportFunctor.h"

#include <cmath>

namespace {

// Expects an axis of unit length. A quaternion holds half the angle: 90 degrees about z gives
// about (0, 0, 0.7071, 0.7071). The final division removes the rounding error in the length.
QxQuatf axisRotation(float x, float y, float z, float degrees)
{
    const float half = degrees * QxFunctorMaker::mscDegreesToRadians / 2.0f;
    const float s = std::sin(half);
    QxQuatf q(x * s, y * s, z * s, std::cos(half));
    const float length = q.length();
    return QxQuatf(q.x() / length, q.y() / length, q.z() / length, q.w() / length);
}

} // namespace

QxRefPtr<QxFunctor> QxFunctorMaker::make(const QxEngine::QxFunctorDescriptor& descriptor,
                                         QxEngine::QxIEngine* engine,
                                         const QxEngine::QxRefPtr<QxEngine::QxAnimation>& animation,
                                         const MadeFunctors& made)
{
    // A descriptor without a maker gives a null functor, just like one whose maker refuses its
    // fields.
    return descriptor.mMaker ? descriptor.mMaker->make(engine, animation, made) : QxRefPtr<QxFunctor>();
}

// The angles are indexed z, x, y, while the product runs y, x, z. For (0, 30, 0) the result is a
// turn of -30 degrees about x, or +30 with discrete.
QxQuatf QxFunctorMaker::fromEulerAngles(const QxVec3f& degrees, bool discrete)
{
    return axisRotation(0, 1, 0, degrees[2]) * axisRotation(1, 0, 0, discrete ? degrees[1] : -degrees[1]) *
           axisRotation(0, 0, 1, degrees[0]);
}

QxVec3f QxFunctorMaker::toScene(QxEngine::QxIEngine* engine, const QxEngine::QxPosition& position, bool throughGeo)
{
    // The toolbox converts in place, so it works on a copy and the descriptor's position stays as
    // given.
    QxEngine::QxPosition converted = position;
    if (QxEngine::QxPositionToolbox* toolbox = engine ? engine->getPositionToolbox() : nullptr) {
        if (throughGeo)
            toolbox->geoConvert(converted, toolbox->getSceneSRS());
        else
            toolbox->convert(converted, toolbox->getSceneSRS());
    }
    // Narrowed to float only after the conversion: near 6,000,000 neighbouring floats lie 0.5
    // apart, which would coarsen large source coordinates.
    return QxVec3f(static_cast<float>(converted.mXOrLongitude), static_cast<float>(converted.mYOrLatitude),
                   static_cast<float>(converted.mZOrAltitude));
}

float QxFunctorMaker::endTimeOf(const QxEngine::QxFunctorDescriptor& descriptor,
                                const QxEngine::QxRefPtr<QxEngine::QxAnimation>& animation)
{
    // Zero counts as a given end time. A negative one without an animation comes back unchanged.
    if (descriptor.mEndTime >= 0.0f)
        return descriptor.mEndTime;
    return animation ? animation->getDuration() : descriptor.mEndTime;
}

void QxFunctorMaker::setSupport(QxNormalizedSupportFunctor& functor,
                                const QxEngine::QxFunctorDescriptor& descriptor,
                                const QxEngine::QxRefPtr<QxEngine::QxAnimation>& animation)
{
    functor.setSupport(descriptor.mStartTime, endTimeOf(descriptor, animation));
}
