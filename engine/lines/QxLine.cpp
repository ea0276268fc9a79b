/*
 * Forwards a line's getters and setters to the implementation held by its geometry base, fetched
 * again on each call; without one, getters return null, 0 or a default position and setters change
 * nothing.
 */
#include "objects/QxLine.h"

#include "lines/QxLinePrivate.h"
#include "objects/QxLineDescriptor.h"
#include "renderer/QxITexture.h"

namespace Qx3DModule {

QxLine::~QxLine() = default;

// The cast is unchecked, but null stays null through it, which the callers' tests rely on.
QxLinePrivate* QxLine::getLinePrivate() const
{
    // Lines are given line implementations only.
    return static_cast<QxLinePrivate*>(getGeometryPrivate());
}

QxEngine::QxConstRefPtr<QxLineDescriptor> QxLine::getDescriptor() const
{
    QxLinePrivate* line = getLinePrivate();
    return line ? line->getDescriptor() : nullptr;
}

const QxEngine::QxRefPtr<QxEngine::QxITexture>& QxLine::getTexture() const
{
    // The result is a reference, so the null case needs an object that outlives the call.
    static const QxEngine::QxRefPtr<QxEngine::QxITexture> none;
    QxLinePrivate* line = getLinePrivate();
    return line ? line->getTexture() : none;
}

bool QxLine::setTexture(const QxEngine::QxRefPtr<QxEngine::QxITexture>& texture)
{
    QxLinePrivate* line = getLinePrivate();
    return line && line->setTexture(texture);
}

float QxLine::getTextureAnimationSpeed() const
{
    QxLinePrivate* line = getLinePrivate();
    return line ? line->getTextureAnimationSpeed() : 0.0f;
}

void QxLine::setTextureAnimationSpeed(float speed)
{
    if (QxLinePrivate* line = getLinePrivate())
        line->setTextureAnimationSpeed(speed);
}

QxEngine::QxPosition QxLine::getInterpolatedPosition(float t) const
{
    QxLinePrivate* line = getLinePrivate();
    return line ? line->getInterpolatedPosition(t) : QxEngine::QxPosition();
}

} // namespace Qx3DModule
