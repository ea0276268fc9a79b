#pragma once
#include <functional>
#include <memory>

namespace platform {
class View;
}

// What every view component offers the user-interface choreographer, which alone places views over the map.
// Main thread only.
class ZQRViewInterface
{
public:
    // Activates the view's layout constraints once the view is in its parent.
    using Constraints = std::function<void()>;

    virtual ~ZQRViewInterface() = default;

    // When the component's view is not already inside the map view's tree, adds it as the map view's topmost
    // subview and then calls `constraints`; otherwise nothing (the callback is not called).
    virtual void addView(platform::View* mapView, const Constraints& constraints) = 0;
    // Takes the component's view out of its superview and stops what addView started.
    virtual void removeView(platform::View* mapView) = 0;
    // The component's top-level view; null while it has none.
    virtual std::shared_ptr<platform::View> getView() const = 0;
};
