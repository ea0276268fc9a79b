/*
 * Carries the camera context and the focused position from the loader's postDraw to whoever
 * handles the signal. The context is shared and read-only, while the position is stored as the
 * signal's own copy.
 */
#include "sdk/loading/ZQRFrameDrawnSignal.h"

#include "camera/ZQRCameraContext.h"

// Leaves the context null, so a reader has to test it.
ZQRFrameDrawnSignal::ZQRFrameDrawnSignal() : ZQRSignal(mscClassName) {}

ZQRFrameDrawnSignal::ZQRFrameDrawnSignal(std::shared_ptr<const ZQRCameraContext> cameraContext,
                                         const QxEngine::QxPosition& focusedPosition)
    : ZQRSignal(mscClassName), mCameraContext(std::move(cameraContext)), mLatestFocusedPostion(focusedPosition)
{}

ZQRFrameDrawnSignal::~ZQRFrameDrawnSignal() = default;

void ZQRFrameDrawnSignal::setCameraContext(std::shared_ptr<const ZQRCameraContext> cameraContext)
{
    mCameraContext = std::move(cameraContext);
}

void ZQRFrameDrawnSignal::setLatestFocusedPostion(const QxEngine::QxPosition& position)
{
    mLatestFocusedPostion = position;
}
