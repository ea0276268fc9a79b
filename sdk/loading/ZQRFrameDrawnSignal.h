#pragma once
#include "foundation/QxPosition.h"
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRCameraContext;

// A frame was drawn: the camera as it was for it, and the position it was focused on in engine form (which
// keeps its reference system by a counted reference). Posted coalesced, so between two idle moments of the
// main loop only the newest arrives.
class ZQRFrameDrawnSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRFrameDrawnSignal";

    // No camera context; a position without reference system at 0, 0, 0.
    ZQRFrameDrawnSignal();
    ZQRFrameDrawnSignal(std::shared_ptr<const ZQRCameraContext> cameraContext,
                        const QxEngine::QxPosition& focusedPosition);
    ~ZQRFrameDrawnSignal() override;

    const std::shared_ptr<const ZQRCameraContext>& getCameraContext() const { return mCameraContext; }
    void setCameraContext(std::shared_ptr<const ZQRCameraContext> cameraContext);
    const QxEngine::QxPosition& getLatestFocusedPostion() const { return mLatestFocusedPostion; }
    void setLatestFocusedPostion(const QxEngine::QxPosition& position);

private:
    std::shared_ptr<const ZQRCameraContext> mCameraContext;
    QxEngine::QxPosition mLatestFocusedPostion;
};
