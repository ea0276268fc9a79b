/*
 * Links the two pin animations: when the drop ends, the overlay is locked for the length of the
 * call and told to bounce.
 */
#include "sdk/selection/ZQRDropAnimationCallback.h"

#include "camera/QxAnimation.h"
#include "sdk/selection/ZQRMarkerOverlay.h"

ZQRDropAnimationCallback::ZQRDropAnimationCallback(std::weak_ptr<ZQRMarkerOverlay> overlay)
    : mMarkerOverlay(std::move(overlay))
{}

ZQRDropAnimationCallback::~ZQRDropAnimationCallback() = default;

void ZQRDropAnimationCallback::onFinish(QxEngine::QxRefPtr<QxEngine::QxAnimation>)
{
    if (const std::shared_ptr<ZQRMarkerOverlay> overlay = mMarkerOverlay.lock())
        overlay->bounce();
}
