#pragma once

#include "foundation/QxVector.h"
#include "transforms/QxNodeTransformer.h"

// A transformer-stack step that bobs its node: a translation of amplitude x sin(2 pi x phase), the phase
// running through each period of the wall clock. Its bound step widens the node's bound by the amplitude on
// both sides, so that the bound holds the node wherever it is in its swing.
class QxOscillationTransformer : public QxNodeTransformer
{
public:
    // The period in seconds; a period of 0 keeps the node still at its rest position.
    QxOscillationTransformer(const QxVec3f& amplitude, float period);
    ~QxOscillationTransformer() override;

    bool updateBound(QxBound* bound) override;
    // Applies the offset first: transform = transform x translation. True when the offset moved.
    bool update(const QxTransform& world, QxTransform& transform, QxUpdateVisitor* visitor, bool force,
                bool transformChanged) override;

    // The translation for a phase in [0, 1).
    QxVec3f getOffset(float phase) const;
    const QxVec3f& getAmplitude() const { return mAmplitude; }
    float getPeriod() const { return mPeriod; }

private:
    QxVec3f mAmplitude;
    float mPeriod;
    QxVec3f mLastOffset;
    bool mHasOffset = false;
};
