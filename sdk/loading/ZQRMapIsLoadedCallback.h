#pragma once
#include "application/QxIEnginePostDrawCallback.h"

#include <memory>

class ZQRMapLoader;

// After each drawn frame while the first dataset loads: asks the engine whether loading has finished and
// tells the loader (map loaded, or wait another 1.0 s). Holds the loader weakly and does nothing once it is
// gone or has no application. Main thread.
class ZQRMapIsLoadedCallback : public QxEngine::QxIEnginePostDrawCallback
{
public:
    explicit ZQRMapIsLoadedCallback(std::weak_ptr<ZQRMapLoader> loader);
    ~ZQRMapIsLoadedCallback() override;

    void postDraw(QxEngine::QxIEngineContext* context) override;

private:
    std::weak_ptr<ZQRMapLoader> mMapLoader;
};
