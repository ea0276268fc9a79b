/*
 * Holds one animated 4x4 matrix and converts it to and from the sixteen words of an animation
 * value, marking itself changed on each write.
 */
#pragma once

#include "animation/QxAnimationTarget.h"
#include "foundation/QxMatrix.h"

// A 4x4 matrix in storage order (kind eMat4).
class QxMat4AnimationTarget : public QxAnimationTarget
{
public:
    QxMat4AnimationTarget() = default;
    QxMat4AnimationTarget(const QxMat4AnimationTarget& other) = default;

    // Takes the sixteen words whatever the kind.
    void setValue(const QxAnimationValue& value) override
    {
        mValue = QxMatrix4f(value.mWords);
        markChanged();
    }
    QxAnimationValue getValue() const override { return fromMatrix(mValue); }
    const QxMatrix4f& getMatrix() const { return mValue; }

    // Static, so a matrix can be packed without a target, as QxStackedMatrix does for its identity
    // base value. Word i is matrix element i.
    static QxAnimationValue fromMatrix(const QxMatrix4f& matrix)
    {
        QxAnimationValue v;
        v.mKind = QxAnimationValue::eMat4;
        for (int i = 0; i < 16; ++i)
            v.mWords[i] = matrix[i];
        return v;
    }

private:
    QxMatrix4f mValue;
};
