#pragma once
#include "view/QxEAGLView.h"

#include <memory>

class ZQRMapView;

// The engine view of the layer: made 1 x 1 by the map loader, which owns it together with whoever holds
// ZQRMapLoadedSignal (the scene view puts it on screen), and drawn with the engine view's class-wide
// renderer choice (OpenGL ES 2 unless a host chose Vulkan before the loader made it).
//
// A layout pass that gives the surface a new real size posts ZQRSurfaceChangedSignal (points, width and
// height) asynchronously with the map view as sender. A size whose width or height is exactly 1 point is
// stored but never reported: it is the size the view is made with. Main thread only.
class ZQREAGLView : public QxEAGLView
{
public:
    explicit ZQREAGLView(const platform::Rect& frame);

    // Held weakly: the map view owns the component tree that owns this view.
    std::weak_ptr<ZQRMapView> getMMapView() const { return mMapView; }
    void setMMapView(std::weak_ptr<ZQRMapView> mapView) { mMapView = std::move(mapView); }
    void setMapView(ZQRMapView* mapView);

    // The last size seen by a layout pass, in points; 0 x 0 at construction.
    const platform::Size& getMSize() const { return mSize; }
    void setMSize(const platform::Size& size) { mSize = size; }

    void layoutSubviews() override;

private:
    std::weak_ptr<ZQRMapView> mMapView;
    platform::Size mSize{0.0, 0.0};
};
