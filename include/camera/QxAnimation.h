#pragma once

#include "foundation/QxReferenced.h"

class QxAnimationBinding;
class QxEngineAnimation;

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

    // What the engine animation's operations of the same names do (QxEngineAnimation), then a redraw is
    // asked of the engine's viewer so that a view drawing on demand draws the change. A negative argument
    // takes its default.
    void start(float delay, float startCursor, float endCursor, float playTime);
    void stop();
    void pause();
    void seek(float cursor);
    // Seconds; -1 for an unbound handle.
    float getCursor() const;
    // A run is under way and its start time has passed (false while it waits out its delay).
    bool isPlaying() const;
    // Seconds; -1 for an unbound handle.
    float getDuration() const;

    QxAnimationBinding* getBinding() const { return mBinding; }
    // Takes ownership; a previous binding is deleted first.
    void setBinding(QxAnimationBinding* binding);

private:
    // The bound engine animation, or null.
    QxEngineAnimation* engineAnimation() const;
    void requestRedraw() const;

    QxAnimationBinding* mBinding = nullptr;
};

} // namespace QxEngine
