/*
 * Makes a functor that turns through orientations given as Euler angles at key times. The key time
 * range says which stretch of the samples is played, the support when it plays, so the two may use
 * different scales: key times 100 to 200 over a support of 0 to 10 reach key time 150 at 5.
 */
#include "camera/QxDiscreteQuaternionFunctorDescriptor.h"

#include "functors/QxDiscreteQuaternionFunctor.h"
#include "functors/QxFunctorMaker.h"

namespace QxEngine {

namespace {

class Maker : public QxFunctorMaker
{
public:
    explicit Maker(const QxDiscreteQuaternionFunctorDescriptor& descriptor) : mDescriptor(descriptor) {}

    ::QxRefPtr<QxFunctor> make(QxIEngine*, const QxRefPtr<QxAnimation>& animation,
                               const MadeFunctors&) const override
    {
        // Without samples there is no value to give at any time.
        if (mDescriptor.mKeys.empty())
            return nullptr;
        // Converted into a list of its own, so the functor does not depend on the descriptor's
        // keys afterwards. Passing true keeps the sign of the angle about x, which the false
        // variant negates.
        std::vector<std::pair<QxQuatf, double>> keys;
        keys.reserve(mDescriptor.mKeys.size());
        for (const std::pair<QxVec3f, double>& key : mDescriptor.mKeys)
            keys.emplace_back(fromEulerAngles(key.first, true), key.second);
        ::QxRefPtr<QxDiscreteQuaternionFunctor> functor(
            new QxDiscreteQuaternionFunctor(keys, mDescriptor.mStartKeyTime, mDescriptor.mEndKeyTime));
        setSupport(*functor, mDescriptor, animation);
        return functor;
    }

private:
    const QxDiscreteQuaternionFunctorDescriptor& mDescriptor;
};

} // namespace

QxRefPtr<QxDiscreteQuaternionFunctorDescriptor> QxDiscreteQuaternionFunctorDescriptor::create()
{
    return QxRefPtr<QxDiscreteQuaternionFunctorDescriptor>(new QxDiscreteQuaternionFunctorDescriptor());
}

QxDiscreteQuaternionFunctorDescriptor::QxDiscreteQuaternionFunctorDescriptor()
    : QxFunctorDescriptor(new Maker(*this))
{}

} // namespace QxEngine
