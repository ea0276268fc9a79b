/*
 * Passes each post-draw call on to the loader, holding a strong reference to it until the loader's
 * postDraw has returned.
 */
#include "sdk/loading/ZQRFrameDrawnCallback.h"

#include "sdk/loading/ZQRMapLoader.h"

ZQRFrameDrawnCallback::ZQRFrameDrawnCallback(std::weak_ptr<ZQRMapLoader> loader) : mMapLoader(std::move(loader)) {}

ZQRFrameDrawnCallback::~ZQRFrameDrawnCallback()
{
    mMapLoader.reset();
    setEngine(nullptr);
}

void ZQRFrameDrawnCallback::postDraw(QxEngine::QxIEngineContext*)
{
    if (std::shared_ptr<ZQRMapLoader> loader = mMapLoader.lock())
        loader->postDraw();
}
