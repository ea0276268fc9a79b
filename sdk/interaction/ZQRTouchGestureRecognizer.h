#pragma once
#include "platform/gestures/GestureRecognizer.h"

// The map interaction's recogniser: every touch that goes down begins a gesture at once, every move of it is
// a change (the platform's report of a moving touch), and lifting or cancelling it ends the gesture. It
// never fails and recognises nothing else.
class ZQRTouchGestureRecognizer : public platform::GestureRecognizer
{
public:
    void touchesBegan(const std::vector<platform::Touch>& touches) override;
    void touchesEnded(const std::vector<platform::Touch>& touches) override;
    void touchesCancelled(const std::vector<platform::Touch>& touches) override;
};
