#pragma once

#include "cameramodifiers/QxCameraModifier.h"

// Runs one modifier as a condition, then one of two others: on true the first (whose answer is ignored:
// the result is true), on false the second (whose answer is the result). The condition's own changes to
// the state stay whatever follows. The three are borrowed; any may be null (no condition: false; no modifier
// for the branch taken: false).
class QxConditionalModifier : public QxCameraModifier
{
public:
    QxConditionalModifier() = default;

    void set(QxCameraModifier* condition, QxCameraModifier* whenTrue, QxCameraModifier* whenFalse)
    {
        mCondition = condition;
        mWhenTrue = whenTrue;
        mWhenFalse = whenFalse;
    }

    bool apply(QxCameraState& state) override;

private:
    QxCameraModifier* mWhenTrue = nullptr;
    QxCameraModifier* mWhenFalse = nullptr;
    QxCameraModifier* mCondition = nullptr;
};
