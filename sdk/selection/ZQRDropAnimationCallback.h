#pragma once
#include "camera/QxIAnimationCallback.h"

#include <memory>

class ZQRMarkerOverlay;

// The end of the focused-place pin's drop: the pin bounces as it lands. Holds the overlay weakly and does
// nothing once it is gone. Main thread, after the frame in which the drop ended.
class ZQRDropAnimationCallback : public QxEngine::QxIAnimationCallback
{
public:
    explicit ZQRDropAnimationCallback(std::weak_ptr<ZQRMarkerOverlay> overlay);
    ~ZQRDropAnimationCallback() override;

    void onFinish(QxEngine::QxRefPtr<QxEngine::QxAnimation> animation) override;

private:
    std::weak_ptr<ZQRMarkerOverlay> mMarkerOverlay;
};
