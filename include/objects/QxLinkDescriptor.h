#pragma once

#include "foundation/QxColor.h"
#include "foundation/QxPosition.h"
#include "foundation/QxReferenced.h"
#include "renderer/QxITexture.h"

namespace Qx3DModule {

// What the application fills to have a link drawn between two positions (two floors, two buildings) and
// hands to the instance factory, which makes a QxLink of it. Unlike a line's, this descriptor is not copied:
// the link keeps referencing it and reads the ends, the width, the texture ratio and the speed again each
// time it rebuilds its band, so moving an end here moves the link. The colours, the texture and whether the
// band is textured at all are taken once, when the link is made. Main thread only.
class QxLinkDescriptor : public QxEngine::QxReferenced
{
public:
    // White ends at the origin of no system, width 1, one repeat per width of length, no texture, still.
    static QxEngine::QxRefPtr<QxLinkDescriptor> create();

    QxLinkDescriptor();
    // Every field copied (the systems and the texture shared); the copy starts unreferenced.
    QxLinkDescriptor(const QxLinkDescriptor& other);
    QxLinkDescriptor(const QxEngine::QxPosition& startPosition, const QxEngine::QxColor& startColor,
                     const QxEngine::QxPosition& endPosition, const QxEngine::QxColor& endColor,
                     QxEngine::QxRefPtr<QxEngine::QxITexture> texture, float width, float textureRatio,
                     float animationSpeed);
    QxLinkDescriptor& operator=(const QxLinkDescriptor&) = default;
    ~QxLinkDescriptor() override;

    QxEngine::QxPosition mStartPosition;
    QxEngine::QxColor mStartColor{1.0f, 1.0f, 1.0f, 1.0f};
    QxEngine::QxPosition mEndPosition;
    QxEngine::QxColor mEndColor{1.0f, 1.0f, 1.0f, 1.0f};
    // Drawn along the band, repeating in both directions.
    QxEngine::QxRefPtr<QxEngine::QxITexture> mTexture;
    // Across the band, in scene units. A band of width 0 is drawn as nothing; its texture does not repeat
    // along it.
    float mWidth = 1.0f;
    // Repeats of the texture per width of length: the band shows length / mWidth x mTextureRatio of them.
    float mTextureRatio = 1.0f;
    // Scrolls the texture along the band by one repeat every mWidth x mTextureRatio / mAnimationSpeed
    // seconds (backwards when negative). 0, or no texture, leaves the band still.
    float mAnimationSpeed = 0.0f;
};

} // namespace Qx3DModule
