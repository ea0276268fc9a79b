#pragma once

#include "animation/QxAnimationTarget.h"
#include "foundation/QxMatrix.h"

// A 3x3 matrix in storage order (kind eMat3).
class QxMat3AnimationTarget : public QxAnimationTarget
{
public:
    QxMat3AnimationTarget() = default;
    QxMat3AnimationTarget(const QxMat3AnimationTarget& other) = default;

    // Takes the nine words whatever the kind.
    void setValue(const QxAnimationValue& value) override
    {
        mValue = QxMatrix3f(value.mWords);
        markChanged();
    }
    QxAnimationValue getValue() const override
    {
        QxAnimationValue v;
        v.mKind = QxAnimationValue::eMat3;
        for (int i = 0; i < 9; ++i)
            v.mWords[i] = mValue[i];
        return v;
    }
    const QxMatrix3f& getMatrix() const { return mValue; }

private:
    QxMatrix3f mValue;
};
