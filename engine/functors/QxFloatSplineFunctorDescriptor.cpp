#include "camera/QxFloatSplineFunctorDescriptor.h"

#include "functors/QxFunctorMaker.h"
#include "keyframes/QxFloatCubicBezierKeyframeContainer.h"

namespace QxEngine {

namespace {

class Maker : public QxFunctorMaker
{
public:
    explicit Maker(const QxFloatSplineFunctorDescriptor& descriptor) : mDescriptor(descriptor) {}

    // Each kept key's control values lie on the line from the previous kept key to the next key, split at
    // the key's share of that time, so the curve passes every kept key smoothly; the first key leaves
    // towards the second, the last arrives from the previous kept key.
    ::QxRefPtr<QxFunctor> make(QxIEngine*, const QxRefPtr<QxAnimation>&, const MadeFunctors&) const override
    {
        const std::vector<std::pair<float, float>>& keys = mDescriptor.mKeys;
        if (keys.size() < 2)
            return nullptr;
        ::QxRefPtr<QxFloatCubicBezierKeyframeContainer> container(new QxFloatCubicBezierKeyframeContainer());
        std::size_t previous = 0;
        const std::size_t last = keys.size() - 1;
        for (std::size_t i = 0; i <= last; ++i) {
            const float value = keys[i].first;
            float in;
            float out;
            if (i == 0) {
                in = value;
                out = keys[1].first;
            } else if (i == last) {
                in = keys[previous].first;
                out = value;
            } else {
                const double span = static_cast<double>(keys[i + 1].second) - keys[previous].second;
                if (span < 0.001)
                    continue;
                const float dv = keys[i + 1].first - keys[previous].first;
                const float u = static_cast<float>((keys[i + 1].second - keys[i].second) / span);
                in = value - u * dv;
                out = value + (1.0f - u) * dv;
            }
            QxFloatCubicBezierKeyframe* keyframe = new QxFloatCubicBezierKeyframe();
            keyframe->setTime(keys[i].second);
            keyframe->getBezier().setValue(value);
            keyframe->getBezier().setIn(in);
            keyframe->getBezier().setOut(out);
            container->append(keyframe);
            previous = i;
        }
        return container;
    }

private:
    const QxFloatSplineFunctorDescriptor& mDescriptor;
};

} // namespace

QxRefPtr<QxFloatSplineFunctorDescriptor> QxFloatSplineFunctorDescriptor::create()
{
    return QxRefPtr<QxFloatSplineFunctorDescriptor>(new QxFloatSplineFunctorDescriptor());
}

QxFloatSplineFunctorDescriptor::QxFloatSplineFunctorDescriptor() : QxFunctorDescriptor(new Maker(*this)) {}

} // namespace QxEngine
