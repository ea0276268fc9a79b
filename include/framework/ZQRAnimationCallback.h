#pragma once
#include <functional>

// What a host hears when an animated camera or scene move it asked for has ended. Slots as
// ZQRLifeCycleListener explains.
class ZQRAnimationCallback
{
public:
    std::function<void()> mDidFinish;
};
