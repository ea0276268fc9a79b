/*
 * Sets the gesture state straight from the touch callbacks, without looking at the touches; a
 * cancelled touch ends as eEnded, like a lifted one.
 */
#include "sdk/interaction/ZQRTouchGestureRecognizer.h"

void ZQRTouchGestureRecognizer::touchesBegan(const std::vector<platform::Touch>&)
{
    setState(State::eBegan);
}

void ZQRTouchGestureRecognizer::touchesEnded(const std::vector<platform::Touch>&)
{
    setState(State::eEnded);
}

void ZQRTouchGestureRecognizer::touchesCancelled(const std::vector<platform::Touch>&)
{
    setState(State::eEnded);
}
