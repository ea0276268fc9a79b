#pragma once

#include "cameramodifiers/QxCameraModifier.h"
#include "foundation/QxVector.h"

// Moves the camera by an offset in world axes. It always reports a change, also for a zero offset, so that
// the owner's position is written.
class QxTranslationModifier : public QxCameraModifier
{
public:
    QxTranslationModifier() = default;
    explicit QxTranslationModifier(const QxVec3f& offset) : mOffset(offset) {}

    void set(const QxVec3f& offset) { mOffset = offset; }
    const QxVec3f& getOffset() const { return mOffset; }

    bool apply(QxCameraState& state) override;

private:
    QxVec3f mOffset;
};
