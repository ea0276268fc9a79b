#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>

class ZQRCameraManager;

// The first frame has been drawn: the camera manager reports camera contexts from now on. Posted once per
// loaded map.
class ZQRCameraReadySignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRCameraReadySignal";

    explicit ZQRCameraReadySignal(std::shared_ptr<ZQRCameraManager> cameraManager)
        : ZQRSignal(mscClassName), mCameraManager(std::move(cameraManager))
    {}

    const std::shared_ptr<ZQRCameraManager>& getMCameraManager() const { return mCameraManager; }

private:
    std::shared_ptr<ZQRCameraManager> mCameraManager;
};
