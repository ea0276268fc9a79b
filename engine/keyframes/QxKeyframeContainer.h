#pragma once

#include "functors/QxFunctor.h"

#include <cstdint>

// A functor over a list of keyframes of one value type, kept in insertion order (nothing sorts it).
class QxKeyframeContainer : public QxFunctor
{
    QX_DECLARE_CLASS_TYPE(QxKeyframeContainer)

public:
    virtual std::uint64_t getNbKeyframes() const = 0;
    // A container of the same class holding copies of the keyframes (none shared with this one).
    virtual QxKeyframeContainer* clone() const = 0;

protected:
    QxKeyframeContainer() = default;
    QxKeyframeContainer(const QxKeyframeContainer& other) = default;
};
