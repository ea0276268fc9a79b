// The host's camera listener hears camera moves through the mediator, only while it is set and alive and
// only through the slot it fills.
#include "framework/ZQRCameraListener.h"
#include "framework/ZQRMapView.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "sdk/camera/ZQRCameraListenerSignal.h"
#include "sdk/cameracontrol/ZQRCameraListenerMediator.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRCameraContextUpdateSignal.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

// Runs five listener situations, each with a clock, view and mediator of its own. The listener is
// set, one move is posted, the case's step is applied and a second move follows, so the count
// tells which of the two moves got through. The run loop is drained after each setting, step and
// post, because the signals are posted asynchronously and a move must not be handled before the
// change it is meant to follow.
TEST(CameraListenerMediator, OnlyASetLivingListenerWithTheSlotHearsCameraMoves)
{
    const struct
    {
        const char* what;
        bool withSlot;
        // What happens to the listener after it was set and heard one move.
        std::function<void(ZQRMapView& view, std::shared_ptr<ZQRCameraListener>& listener)> then;
        // 2 counts both moves, 1 the move before the step alone, 0 neither. "replaced" stays at 1
        // because the new listener fills no slot and the counter belongs to the first one.
        int expected;
    } cases[] = {
        {"set", true, [](ZQRMapView&, std::shared_ptr<ZQRCameraListener>&) {}, 2},
        {"without the slot", false, [](ZQRMapView&, std::shared_ptr<ZQRCameraListener>&) {}, 0},
        {"set to none", true,
         [](ZQRMapView& view, std::shared_ptr<ZQRCameraListener>&) { view.setCameraListener(nullptr); }, 1},
        {"released by the host", true,
         [](ZQRMapView&, std::shared_ptr<ZQRCameraListener>& listener) { listener.reset(); }, 1},
        {"replaced", true,
         [](ZQRMapView& view, std::shared_ptr<ZQRCameraListener>&) {
             view.setCameraListener(std::make_shared<ZQRCameraListener>());
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::VirtualClock clock;
        ZQRMapView view(ZQRMapView::WithoutLoad{});
        const nlohmann::json element = {
            {"handles", {{{"signal", "CameraListener"}}, {{"signal", "CameraContextUpdate"}}}}};
        ZQRCameraListenerMediator mediator(&view, element);
        int heard = 0;
        auto listener = std::make_shared<ZQRCameraListener>();
        if (c.withSlot)
            listener->mMapCameraDidMove = [&](ZQRMapView& map) {
                EXPECT_EQ(&map, &view);
                ++heard;
            };
        const auto moved = [&] {
            ZQRNotificationCenter::postAsyncNotificationWithSignal(
                std::make_shared<ZQRCameraContextUpdateSignal>(), &view);
            platform::RunLoop::main().runUntilIdle();
        };
        view.setCameraListener(listener);
        platform::RunLoop::main().runUntilIdle();
        moved();
        // The listener goes in by reference so that a step can drop the test's own pointer. Were
        // it kept alive elsewhere, its slot would still count the second move.
        c.then(view, listener);
        platform::RunLoop::main().runUntilIdle();
        moved();
        EXPECT_EQ(heard, c.expected);
    }
}
