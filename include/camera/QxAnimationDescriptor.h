#pragma once

#include "camera/QxFunctorDescriptorMap.h"
#include "foundation/QxReferenced.h"

namespace QxEngine {

class QxAnimation;
class QxIAnimationCallback;

// What the application fills to have an animation made (QxInstanceFactory::instantiate): for each
// (node name, target name) a functor descriptor, the length of one pass, the loop mode (a QxLoopModes
// value) and the callback told when a run ends. The animation made keeps nothing of the descriptor: later
// changes reach only animations instantiated afterwards. Main thread only.
class QxAnimationDescriptor : public QxReferenced
{
public:
    using Described = QxAnimation;

    static QxRefPtr<QxAnimationDescriptor> create();
    QxAnimationDescriptor();
    ~QxAnimationDescriptor() override;

    QxFunctorDescriptorMap mFunctors;
    // Seconds.
    float mDuration = 1.0f;
    int mLoopMode = 0;
    QxRefPtr<QxIAnimationCallback> mCallback;
};

} // namespace QxEngine
