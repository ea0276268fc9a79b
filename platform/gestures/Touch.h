#pragma once

#include "platform/layout/Geometry.h"

namespace platform {

class View;

// One finger as gesture recognisers and their delegates see it: the view it began in (the view hit when
// it went down, which keeps it until it lifts) and where it is now. A value, valid for the call it is
// handed to: the view is not held. Main thread only.
class Touch
{
public:
    // `windowLocation` in the bounds of the hit view's window (the root of its tree).
    Touch(View* view, const Point& windowLocation) : mView(view), mWindowLocation(windowLocation) {}

    // Null for a touch that hit no view.
    View* getView() const { return mView; }
    // In the bounds of `view`, through the tree of the hit view; null `view` gives the window's bounds.
    Point locationInView(const View* view) const;

private:
    View* mView;
    Point mWindowLocation;
};

} // namespace platform
