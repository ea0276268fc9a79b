#pragma once
#include <memory>

class ZQRCameraViewpoint;

// The camera manager's configuration: one viewpoint. Not copied: shared as it is.
class ZQRCameraConfig
{
public:
    explicit ZQRCameraConfig(std::shared_ptr<const ZQRCameraViewpoint> cameraViewpoint)
        : mCameraViewpoint(std::move(cameraViewpoint))
    {}

    const std::shared_ptr<const ZQRCameraViewpoint>& getMCameraViewpoint() const { return mCameraViewpoint; }

private:
    std::shared_ptr<const ZQRCameraViewpoint> mCameraViewpoint;
};
