#include "platform/gestures/Touch.h"

#include "platform/views/View.h"

namespace platform {

Point Touch::locationInView(const View* view) const
{
    if (!view)
        return mWindowLocation;
    // Converted from the root of the view's own tree: the hit view's window while both are in it.
    return view->convertPointFromView(mWindowLocation, nullptr);
}

} // namespace platform
