#pragma once

#include "foundation/QxReferenced.h"

class QxFunctorMaker;

namespace QxEngine {

// How one animated value changes over time, independently of the engine: the application fills a
// descriptor of one of the derived kinds, puts it into the functor map of an animation descriptor under a
// (node name, target name) pair and instantiates the animation, which makes from it the functor that the
// animation's channel evaluates. Making a functor leaves the descriptor unchanged, so one descriptor may
// serve any number of animations. Main thread only.
class QxFunctorDescriptor : public QxReferenced
{
public:
    QxFunctorDescriptor(const QxFunctorDescriptor&) = delete;
    QxFunctorDescriptor& operator=(const QxFunctorDescriptor&) = delete;
    ~QxFunctorDescriptor() override;

    // Seconds of animation time over which the value changes. For most kinds a negative end time stands
    // for the animation's duration.
    float mStartTime = 0.0f;
    float mEndTime = -1.0f;

protected:
    // Takes ownership of the kind's maker.
    explicit QxFunctorDescriptor(QxFunctorMaker* maker);

private:
    friend class ::QxFunctorMaker;
    QxFunctorMaker* mMaker;
};

} // namespace QxEngine
