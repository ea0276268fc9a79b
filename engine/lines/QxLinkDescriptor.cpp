/*
 * Creates link descriptors, with defaults or with all their values given, and lets the instance
 * factory make a link from one.
 */
#include "objects/QxLinkDescriptor.h"

#include "archive/QxInstanceFactory.h"
#include "lines/QxLinkPrivate.h"
#include "objects/QxLink.h"

namespace Qx3DModule {

QxEngine::QxRefPtr<QxLinkDescriptor> QxLinkDescriptor::create()
{
    return QxEngine::QxRefPtr<QxLinkDescriptor>(new QxLinkDescriptor());
}

QxLinkDescriptor::QxLinkDescriptor() = default;

QxLinkDescriptor::QxLinkDescriptor(const QxLinkDescriptor& other) = default;

QxLinkDescriptor::QxLinkDescriptor(const QxEngine::QxPosition& startPosition, const QxEngine::QxColor& startColor,
                                   const QxEngine::QxPosition& endPosition, const QxEngine::QxColor& endColor,
                                   QxEngine::QxRefPtr<QxEngine::QxITexture> texture, float width,
                                   float textureRatio, float animationSpeed)
    : mStartPosition(startPosition), mStartColor(startColor), mEndPosition(endPosition), mEndColor(endColor),
      mTexture(texture), mWidth(width), mTextureRatio(textureRatio), mAnimationSpeed(animationSpeed)
{}

QxLinkDescriptor::~QxLinkDescriptor() = default;

} // namespace Qx3DModule

namespace QxEngine {

QxRefPtr<Qx3DModule::QxLink>
QxInstanceFactory::instantiate(const QxConstRefPtr<Qx3DModule::QxLinkDescriptor>& descriptor) const
{
    // The implementation reads the descriptor's texture while it initialises its members, so null
    // must stop here. The engine is not required: without one a link is still returned, but its
    // implementation builds no visual, so it draws nothing and setVisible() has no effect.
    if (!descriptor)
        return nullptr;
    return QxRefPtr<Qx3DModule::QxLink>(
        new Qx3DModule::QxLink(new Qx3DModule::QxLinkPrivate(descriptor, mEngine)));
}

} // namespace QxEngine
