// The layer's engine view: which layout passes report a new surface size, and the map-loaded signal's
// engine objects taken from the view.
#include "support/EglDevice.h"

#include "application/QxIApplication.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "sdk/loading/ZQREAGLView.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRSurfaceChangedSignal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::RunLoop;

namespace {

// The surface sizes reported by the view's SurfaceChanged signals sent by `view`, as "w x h".
class SurfaceLog
{
public:
    explicit SurfaceLog(ZQRMapView& view)
    {
        platform::NotificationCenter::defaultCenter().addObserver(
            this, "SurfaceChanged", &view, [this](const platform::Notification& notification) {
                auto signal = std::dynamic_pointer_cast<const ZQRSurfaceChangedSignal>(
                    ZQRSignal::getSignal(notification.mUserInfo));
                ASSERT_TRUE(signal);
                mSizes.push_back(std::to_string(int(signal->getMWidth())) + " x " +
                                 std::to_string(int(signal->getMHeight())));
            });
    }
    ~SurfaceLog() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

    std::vector<std::string> mSizes;
};

} // namespace

TEST(EngineView, OnlyARealNewSizeOfAViewWithAMapViewIsReported)
{
    platform::VirtualClock clock;
    ZQRMapView mapView{ZQRMapView::WithoutLoad{}};
    SurfaceLog log(mapView);
    ZQREAGLView view({{0, 0}, {1, 1}});
    EXPECT_EQ(view.getMSize(), (platform::Size{0, 0}));

    struct Step
    {
        platform::Size mSize;
        bool mWithMapView;
        std::vector<std::string> mReported;
    };
    const Step steps[] = {
        {{1, 1}, true, {}},                // the size it is made with
        {{1, 500}, true, {}},              // stored, but one point across
        {{320, 500}, true, {"320 x 500"}}, // the first real size
        {{320, 500}, true, {}},            // a layout pass without a change
        {{320, 1}, true, {}},
        {{320, 500}, true, {"320 x 500"}}, // back from a size that was not reported
        {{640, 480}, false, {}},           // the map view is gone: stored only
        {{640, 480}, true, {}},            // already stored
    };
    for (const Step& step : steps) {
        view.setMapView(step.mWithMapView ? &mapView : nullptr);
        view.setFrame({{0, 0}, step.mSize});
        view.layoutSubviews();
        EXPECT_EQ(view.getMSize(), step.mSize);
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(log.mSizes, step.mReported) << step.mSize.width << " x " << step.mSize.height;
        log.mSizes.clear();
    }
}

TEST(EngineView, TheMapLoadedSignalTakesWhatTheViewHas)
{
    const ZQRMapLoadedSignal empty(nullptr);
    EXPECT_EQ(empty.getName(), "MapLoaded");
    EXPECT_EQ(empty.getMQxEAGLView(), nullptr);
    EXPECT_EQ(empty.getMQxApplication(), nullptr);
    EXPECT_EQ(empty.getMQxMapModule(), nullptr);

    auto view = std::make_shared<ZQREAGLView>(platform::Rect{{0, 0}, {1, 1}});
    const ZQRMapLoadedSignal notStarted(view);
    EXPECT_EQ(notStarted.getMQxEAGLView(), view);
    EXPECT_EQ(notStarted.getMQxApplication(), nullptr);

    REQUIRE_EGL_DEVICE();
    view->startAnimation();
    ASSERT_NE(view->getApplication(), nullptr);
    const ZQRMapLoadedSignal started(view);
    EXPECT_EQ(started.getMQxApplication(), view->getApplication());
    // No configuration is loaded, so the application has made no module yet.
    EXPECT_EQ(started.getMQxMapModule(), nullptr);
    EXPECT_EQ(started.getMQxRoutingModule(), nullptr);
    EXPECT_EQ(started.getMQx3dModule(), nullptr);
    EXPECT_EQ(started.getMQxNavigationModule(), nullptr);
}
