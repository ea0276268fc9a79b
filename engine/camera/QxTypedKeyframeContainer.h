#pragma once

#include "camera/QxKeyframeContainer.h"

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
