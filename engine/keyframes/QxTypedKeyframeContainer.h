#pragma once

#include "keyframes/QxKeyframeContainer.h"
#include "keyframes/QxKeyframeInterpolation.h"

#include <list>

// The list of a keyframe container of one keyframe class. `Derived` is the registered container class
// that clone() makes.
template <class Derived, class Keyframe> class QxTypedKeyframeContainer : public QxKeyframeContainer
{
public:
    using KeyframeType = Keyframe;

    // Appends at the end, an empty reference included.
    void append(Keyframe* keyframe) { mKeyframes.emplace_back(keyframe); }
    const std::list<QxRefPtr<Keyframe>>& getKeyframes() const { return mKeyframes; }

    std::uint64_t getNbKeyframes() const override { return mKeyframes.size(); }

    // Before (or at) the first keyframe its value, from the last keyframe on the last's value, else the
    // interpolation over the segment that holds the time: the walk from the front passes every keyframe
    // not later than the time, so unordered times still end the walk and a segment never has zero length.
    // Empty references are skipped; a container without keyframes gives kind eNone.
    QxAnimationValue evaluate(float time) const override
    {
        const Keyframe* first = nullptr;
        const Keyframe* last = nullptr;
        for (const QxRefPtr<Keyframe>& keyframe : mKeyframes) {
            if (!keyframe)
                continue;
            if (!first)
                first = keyframe.get();
            last = keyframe.get();
        }
        if (!first)
            return QxAnimationValue();
        if (first->getTime() >= time)
            return QxKeyframeInterpolation::valueOf(*first);
        if (time >= last->getTime())
            return QxKeyframeInterpolation::valueOf(*last);
        const Keyframe* from = first;
        const Keyframe* to = last;
        bool passedFirst = false;
        for (const QxRefPtr<Keyframe>& keyframe : mKeyframes) {
            if (!keyframe)
                continue;
            if (!passedFirst) {
                passedFirst = keyframe.get() == first;
                continue;
            }
            if (time >= keyframe->getTime()) {
                from = keyframe.get();
            } else {
                to = keyframe.get();
                break;
            }
        }
        const float s = (time - from->getTime()) / (to->getTime() - from->getTime());
        return QxKeyframeInterpolation::between(*from, *to, s);
    }

    // Each keyframe's own value (a cubic Bezier keyframe's control values are not listed).
    std::list<QxAnimationValue> getValues() const override
    {
        std::list<QxAnimationValue> values;
        for (const QxRefPtr<Keyframe>& keyframe : mKeyframes)
            if (keyframe)
                values.push_back(QxKeyframeInterpolation::listed(*keyframe));
        return values;
    }

    QxKeyframeContainer* clone() const override
    {
        Derived* copy = new Derived;
        for (const QxRefPtr<Keyframe>& keyframe : mKeyframes)
            copy->append(keyframe ? new Keyframe(*keyframe) : nullptr);
        return copy;
    }

private:
    std::list<QxRefPtr<Keyframe>> mKeyframes;
};
