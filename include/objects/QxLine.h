#pragma once

#include "objects/QxIGeometry.h"

namespace QxEngine {
class QxITexture;
}

namespace Qx3DModule {

class QxLineDescriptor;
class QxLinePrivate;

// The application's handle on a line built by the instance factory (QxLineBuilder): a geometry that can
// also change the texture drawn along a ribbon, scroll it, and give the point at a fraction of its length.
// Its implementation is a QxLinePrivate, to which every operation forwards; a handle without one ignores
// setters and gives empty values. Main thread only.
class QxLine : public QxIGeometry
{
public:
    QxLine() = default;
    ~QxLine() override;

    QxLine* asLine() override { return this; }
    int getType() const override { return 2; }

    // The line's own copy of the descriptor it was built from: later texture and speed changes leave it as
    // it was.
    virtual QxEngine::QxConstRefPtr<QxLineDescriptor> getDescriptor() const;

    const QxEngine::QxRefPtr<QxEngine::QxITexture>& getTexture() const;
    // Draws the texture along the line instead; false, and nothing changed, for a line drawn without a
    // texture (a line strip, a ribbon built without one) or a texture without image.
    bool setTexture(const QxEngine::QxRefPtr<QxEngine::QxITexture>& texture);
    float getTextureAnimationSpeed() const;
    // Repeats of the texture per texture length and second; below 0.001 in size it counts as 0 (still).
    void setTextureAnimationSpeed(float speed);
    // The point at the fraction t of a ribbon's length, in the scene system (t outside 0..1 counts as 0);
    // an empty position (no system, the origin) for a line strip.
    QxEngine::QxPosition getInterpolatedPosition(float t) const;

    QxLinePrivate* getLinePrivate() const;
};

} // namespace Qx3DModule
