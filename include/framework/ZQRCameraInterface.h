#pragma once
#include <cstdint>
#include <memory>

class ZQRCameraContext;

// The camera as the host reads it through the map view. Main thread only.
class ZQRCameraInterface
{
public:
    virtual ~ZQRCameraInterface() = default;

    // Where the camera is now; null before the first frame.
    virtual std::shared_ptr<ZQRCameraContext> getCameraContext() = 0;
    // Why the camera last moved (ZQRCameraMoveReason).
    virtual int64_t getCameraMoveReason() = 0;
};
