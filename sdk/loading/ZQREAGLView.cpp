#include "sdk/loading/ZQREAGLView.h"

#include "framework/ZQRMapView.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRSurfaceChangedSignal.h"

ZQREAGLView::ZQREAGLView(const platform::Rect& frame) : QxEAGLView(frame) {}

void ZQREAGLView::setMapView(ZQRMapView* mapView)
{
    setMMapView(mapView ? mapView->getWeakReference() : std::weak_ptr<ZQRMapView>());
}

void ZQREAGLView::layoutSubviews()
{
    QxEAGLView::layoutSubviews();

    const platform::Size size = getFrame().size;
    if (size.width == mSize.width && size.height == mSize.height)
        return;
    mSize = size;

    std::shared_ptr<ZQRMapView> mapView = mMapView.lock();
    if (!mapView)
        return;
    // The size the view is made with (and any size 1 point across) is not a surface to report.
    if (size.width == 1.0 || size.height == 1.0)
        return;
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRSurfaceChangedSignal>(size.width, size.height), mapView.get());
}
