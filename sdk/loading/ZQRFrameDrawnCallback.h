#pragma once
#include "application/QxIEnginePostDrawCallback.h"

#include <memory>

class ZQRMapLoader;

// After each drawn frame: has the loader report the camera (ZQRMapLoader::postDraw). Holds the loader
// weakly and does nothing once it is gone. Main thread.
class ZQRFrameDrawnCallback : public QxEngine::QxIEnginePostDrawCallback
{
public:
    explicit ZQRFrameDrawnCallback(std::weak_ptr<ZQRMapLoader> loader);
    ~ZQRFrameDrawnCallback() override;

    void postDraw(QxEngine::QxIEngineContext* context) override;

private:
    std::weak_ptr<ZQRMapLoader> mMapLoader;
};
