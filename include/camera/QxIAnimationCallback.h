#pragma once

#include "foundation/QxReferenced.h"

namespace QxEngine {

class QxAnimation;

// What the application hears when a run of one of its animations ends: onFinish comes after the frame in
// which the run ended has been drawn, outside the scene update, so it may start, stop or release animations
// (the finished one included). Main thread only.
class QxIAnimationCallback : public QxReferenced
{
public:
    ~QxIAnimationCallback() override = default;

    virtual void onFinish(QxRefPtr<QxAnimation> animation) = 0;
};

} // namespace QxEngine
