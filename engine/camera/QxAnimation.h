#pragma once

#include "foundation/QxReferenced.h"

class QxAnimationBinding;

namespace QxEngine {

// The public handle of an animation. It acts through its binding to the engine animation; a handle without
// binding (unbound) does nothing. Main thread only.
class QxAnimation : public QxReferenced
{
public:
    QxAnimation() = default;
    QxAnimation(const QxAnimation&) = delete;
    QxAnimation& operator=(const QxAnimation&) = delete;
    // Deletes the binding.
    ~QxAnimation() override;

    // Seconds; -1 for an unbound handle.
    float getDuration() const;

    QxAnimationBinding* getBinding() const { return mBinding; }
    // Takes ownership; a previous binding is deleted first.
    void setBinding(QxAnimationBinding* binding);

private:
    QxAnimationBinding* mBinding = nullptr;
};

} // namespace QxEngine
