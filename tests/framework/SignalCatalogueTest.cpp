// The signals of the catalogue: their short names and what they carry.
#include "camera/ZQRCameraContext.h"
#include "foundation/QxMetricSRS.h"
#include "sdk/framework/ZQRErrorSignal.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRPlaceConsumedMapRequestSignal.h"
#include "sdk/loading/ZQRCameraContextUpdateSignal.h"
#include "sdk/loading/ZQRDatasetSelectedSignal.h"
#include "sdk/loading/ZQRFrameDrawnSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRSurfaceChangedSignal.h"
#include "sdk/loading/ZQRSurfaceRenderRequestSignal.h"
#include "sdk/loading/ZQRSurfaceStableSignal.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/placedata/ZQRMapReadyForPlaceUpdateReplySignal.h"
#include "sdk/placedata/ZQRMapReadyForPlaceUpdateSignal.h"
#include "sdk/positions/ZQRPositionUtils.h"
#include "sdk/positions/ZQRPositionUtilsReadySignal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Pairs the name got from the type S alone with an instance built from the arguments. The instance
// is held as a pointer to the const base class, so the test below reaches it as a receiver would,
// without knowing S.
template <class S, class... Args> std::pair<std::string, std::shared_ptr<const ZQRSignal>> made(Args&&... args)
{
    return {ZQRSignal::getSignalName<S>(), std::make_shared<S>(std::forward<Args>(args)...)};
}

} // namespace

TEST(SignalCatalogue, EachSignalTravelsUnderItsShortName)
{
    struct Case
    {
        const char* shortName;
        std::pair<std::string, std::shared_ptr<const ZQRSignal>> signal;
    };
    // Constructor arguments appear just where a signal is made with them; an expired weak pointer
    // and a null map are enough here, since this test looks at names and identity and not at
    // content.
    const Case cases[] = {
        {"DatasetSelected", made<ZQRDatasetSelectedSignal>()},
        {"SurfaceStable", made<ZQRSurfaceStableSignal>()},
        {"ThemeUpdated", made<ZQRThemeUpdatedSignal>()},
        {"MapRequest", made<ZQRMapRequestSignal>()},
        {"PlaceConsumedMapRequest", made<ZQRPlaceConsumedMapRequestSignal>()},
        {"MapReadyForPlaceUpdate", made<ZQRMapReadyForPlaceUpdateSignal>()},
        {"MapReadyForPlaceUpdateReply", made<ZQRMapReadyForPlaceUpdateReplySignal>()},
        {"CameraContextUpdate", made<ZQRCameraContextUpdateSignal>()},
        {"Error", made<ZQRErrorSignal>("No map")},
        {"FrameDrawn", made<ZQRFrameDrawnSignal>()},
        {"SurfaceRenderRequest", made<ZQRSurfaceRenderRequestSignal>(true)},
        {"PositionUtilsReady", made<ZQRPositionUtilsReadySignal>(std::weak_ptr<ZQRPositionUtils>())},
        {"SurfaceChanged", made<ZQRSurfaceChangedSignal>(320.0, 480.0)},
        {"MapLoaded", made<ZQRMapLoadedSignal>(nullptr)},
    };
    for (const Case& c : cases) {
        // The first member is a std::string, so this compares characters, not the addresses of two
        // literals.
        EXPECT_EQ(c.signal.first, c.shortName);
        // The name is asked through the base pointer, so the instance must give the same name as
        // its type did in the line before.
        EXPECT_EQ(c.signal.second->getName(), c.shortName);
        // It comes back out of the notification's user information as itself.
        EXPECT_EQ(ZQRSignal::getSignal(c.signal.second->getDictionary()), c.signal.second) << c.shortName;
    }
}

TEST(SignalCatalogue, SignalsCarryTheirFields)
{
    EXPECT_EQ(ZQRErrorSignal("Keine Karte verfügbar").getMessage(), "Keine Karte verfügbar");
    EXPECT_TRUE(ZQRSurfaceRenderRequestSignal(true).getEnableRenderer());
    EXPECT_FALSE(ZQRSurfaceRenderRequestSignal(false).getEnableRenderer());

    // A frame signal made without arguments must still be readable: no camera, no reference system
    // and three zero coordinates.
    const ZQRFrameDrawnSignal empty;
    EXPECT_EQ(empty.getCameraContext(), nullptr);
    EXPECT_EQ(empty.getLatestFocusedPostion().mSRS.get(), nullptr);
    EXPECT_EQ(empty.getLatestFocusedPostion().mXOrLongitude, 0.0);
    EXPECT_EQ(empty.getLatestFocusedPostion().mYOrLatitude, 0.0);
    EXPECT_EQ(empty.getLatestFocusedPostion().mZOrAltitude, 0.0);

    // The focused position keeps its reference system alive by its own reference.
    QxEngine::QxRefPtr<QxEngine::QxSRS> system = new QxEngine::QxMetricSRS;
    // The camera is shared as const, and the frame is expected to hand back this same object: the
    // check on it below compares pointers, not camera values.
    const auto camera = std::make_shared<const ZQRCameraContext>(ZQRLatLng(48.0, 2.0), 100.0, 120.0, -50.0, 10.0);
    auto frame = std::make_shared<ZQRFrameDrawnSignal>(camera, QxEngine::QxPosition(2.0, 48.0, 3.0, system));
    // One reference is held by `system` and one by the position inside the frame. The temporary
    // position passed to the constructor has already released its own.
    EXPECT_EQ(system->getNbReferences(), 2);
    EXPECT_EQ(frame->getCameraContext(), camera);
    EXPECT_EQ(frame->getLatestFocusedPostion().mYOrLatitude, 48.0);
    // The new position names no reference system, so replacing the old one must release the
    // frame's reference: the count goes from 2 back to 1.
    frame->setLatestFocusedPostion(QxEngine::QxPosition(1.0, 2.0, 3.0));
    EXPECT_EQ(system->getNbReferences(), 1);
}
