/*
 * Builds a spline functor from a descriptor's control positions: they are converted to scene
 * points first, and the path check runs on the converted points, because those are what the spline
 * is built from. Points that make no path give a null functor.
 */
#include "camera/QxSplineVectorFunctorDescriptor.h"

#include "functors/QxFunctorMaker.h"
#include "functors/QxSplineVectorFunctor.h"
#include "keyframes/QxSpline.h"

namespace QxEngine {

namespace {

class Maker : public QxFunctorMaker
{
public:
    explicit Maker(const QxSplineVectorFunctorDescriptor& descriptor) : mDescriptor(descriptor) {}

    ::QxRefPtr<QxFunctor> make(QxIEngine* engine, const QxRefPtr<QxAnimation>& animation,
                               const MadeFunctors&) const override
    {
        std::vector<QxVec3f> points;
        points.reserve(mDescriptor.mPositions.size());
        for (const QxPosition& position : mDescriptor.mPositions)
            points.push_back(toScene(engine, position, true));
        // Without a direction on every segment the path has neither tangents nor lengths to follow.
        if (!QxSpline::isPath(points))
            return nullptr;
        ::QxRefPtr<QxSplineVectorFunctor> functor(
            new QxSplineVectorFunctor(points, mDescriptor.mCornerRadius, mDescriptor.mOffsetDistance));
        setSupport(*functor, mDescriptor, animation);
        return functor;
    }

private:
    // A plain reference to the descriptor that created the maker; it is read at each make, never
    // copied.
    const QxSplineVectorFunctorDescriptor& mDescriptor;
};

} // namespace

QxRefPtr<QxSplineVectorFunctorDescriptor> QxSplineVectorFunctorDescriptor::create()
{
    return QxRefPtr<QxSplineVectorFunctorDescriptor>(new QxSplineVectorFunctorDescriptor());
}

// Only the address of the descriptor is usable at this stage, as its members are constructed after
// the base.
QxSplineVectorFunctorDescriptor::QxSplineVectorFunctorDescriptor() : QxFunctorDescriptor(new Maker(*this)) {}

} // namespace QxEngine
