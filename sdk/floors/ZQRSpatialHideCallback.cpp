/*
 * Turns a spatial invisible at the end of an animation, whichever animation that is: the argument
 * of onFinish is never looked at.
 */
#include "sdk/floors/ZQRSpatialHideCallback.h"

#include "camera/QxAnimation.h"
#include "scene/QxEngineSpatial.h"

ZQRSpatialHideCallback::ZQRSpatialHideCallback(QxEngine::QxRefPtr<QxEngine::QxSpatial> spatial)
    : mSpatial(std::move(spatial))
{}

ZQRSpatialHideCallback::~ZQRSpatialHideCallback() = default;

void ZQRSpatialHideCallback::onFinish(QxEngine::QxRefPtr<QxEngine::QxAnimation>)
{
    if (mSpatial && mSpatial->isVisible())
        mSpatial->setVisible(false);
}
