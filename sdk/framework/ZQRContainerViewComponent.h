#pragma once
#include "sdk/framework/ZQRComponent.h"
#include "sdk/framework/ZQRViewInterface.h"

#include <memory>

namespace platform {
class View;
}

// A view component whose top-level view is one container, made with the component and placed by
// constraints only. addView puts the container on top of the map view's subviews when it is not already
// somewhere inside the map view, lets the component constrain what it owns (layoutContent), calls the
// choreographer's callback and then didAddView; a second addView while the container is inside does
// nothing at all. removeView tells the component (willRemoveView) and takes the container out of whatever
// view holds it. Main thread only.
class ZQRContainerViewComponent : public ZQRComponent, public ZQRViewInterface
{
public:
    ZQRContainerViewComponent(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRContainerViewComponent() override;

    void addView(platform::View* mapView, const Constraints& constraints) override;
    void removeView(platform::View* mapView) override;
    std::shared_ptr<platform::View> getView() const override { return mContainerView; }

    // Whether `view` lies somewhere below `ancestor` (not `ancestor` itself).
    static bool isInside(const platform::View& view, const platform::View* ancestor);

protected:
    // Replaces the container (an interface file's root); it is switched to constraint-based layout.
    void setContainerView(std::shared_ptr<platform::View> view);
    // After the container went into `mapView`, before the callback: the component's own constraints.
    virtual void layoutContent(platform::View& mapView);
    // After the callback: decoration that runs while the view is shown.
    virtual void didAddView(platform::View& mapView);
    // Before the container leaves its superview.
    virtual void willRemoveView();

private:
    std::shared_ptr<platform::View> mContainerView;
};
