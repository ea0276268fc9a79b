/*
 * Makes a functor that moves through positions given at key times. The positions are converted to
 * scene coordinates once, when make() runs, so evaluation blends plain vectors and needs no
 * engine. The blend is therefore straight in scene space, whatever system the positions were given
 * in.
 */
#include "camera/QxDiscreteVectorFunctorDescriptor.h"

#include "functors/QxDiscreteVectorFunctor.h"
#include "functors/QxFunctorMaker.h"

namespace QxEngine {

namespace {

class Maker : public QxFunctorMaker
{
public:
    explicit Maker(const QxDiscreteVectorFunctorDescriptor& descriptor) : mDescriptor(descriptor) {}

    ::QxRefPtr<QxFunctor> make(QxIEngine* engine, const QxRefPtr<QxAnimation>& animation,
                               const MadeFunctors&) const override
    {
        // Without samples there is no value to give at any time.
        if (mDescriptor.mKeys.empty())
            return nullptr;
        std::vector<std::pair<QxVec3f, double>> keys;
        keys.reserve(mDescriptor.mKeys.size());
        // Each position goes through toScene() on its own, so the keys may come in different
        // reference systems. Passing false converts directly, not through the geo-referenced
        // system; with a null engine the coordinates are taken as they are.
        for (const std::pair<QxPosition, double>& key : mDescriptor.mKeys)
            keys.emplace_back(toScene(engine, key.first, false), key.second);
        ::QxRefPtr<QxDiscreteVectorFunctor> functor(
            new QxDiscreteVectorFunctor(keys, mDescriptor.mStartKeyTime, mDescriptor.mEndKeyTime));
        setSupport(*functor, mDescriptor, animation);
        return functor;
    }

private:
    const QxDiscreteVectorFunctorDescriptor& mDescriptor;
};

} // namespace

QxRefPtr<QxDiscreteVectorFunctorDescriptor> QxDiscreteVectorFunctorDescriptor::create()
{
    return QxRefPtr<QxDiscreteVectorFunctorDescriptor>(new QxDiscreteVectorFunctorDescriptor());
}

QxDiscreteVectorFunctorDescriptor::QxDiscreteVectorFunctorDescriptor() : QxFunctorDescriptor(new Maker(*this)) {}

} // namespace QxEngine
