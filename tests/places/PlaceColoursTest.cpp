// Place colours on the sample venue through the public map view, on the real engine: which places are
// coloured as shapes and which through their icons, the colours the map module is given, and what the frame
// shows of a shop when calls follow one another in the same turn.
#include "support/EglDevice.h"
#include "support/RecordingMapModule.h"
#include "support/SampleVenueMap.h"

#include "application/QxIApplication.h"
#include "application/QxIEngine.h"
#include "camera/ZQRSceneUpdate.h"
#include "framework/ZQRPosition.h"
#include "objects/QxIconMarker.h"
#include "objects/QxMarker.h"
#include "objects/QxPoint.h"
#include "platform/drawing/Color.h"
#include "platform/drawing/Snapshot.h"
#include "scene/QxEngineSpatial.h"
#include "scene/QxICamera.h"
#include "scene/QxQuery.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRMapLoader.h"
#include "sdk/placedata/ZQRPlaceDataSource.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using QxEngine::QxRefPtr;
using Strings = std::vector<std::string>;

// Shops of the ground floor, rooms with an outline.
constexpr const char* scColourShop = "main-0.6";
// The second room lets a test colour one shop through the single call and another through the
// batch, so neither result can come from the other call.
constexpr const char* scColourOtherShop = "main-0.5";
// A run-time place of the test's own, on the shop.
constexpr const char* scColourProbe = "colour-probe";

::testing::AssertionResult isSameEngineColor(const QxEngine::QxColor& actual, const QxEngine::QxColor& expected)
{
    // The difference is taken component by component, with room for rounding between double and
    // float: 0.2 * 0.6 need not be exactly 0.12f. A component that is not a number fails the
    // comparison, so it is reported as a mismatch.
    const float e = 1e-4f;
    if (std::abs(actual.mRed - expected.mRed) < e && std::abs(actual.mGreen - expected.mGreen) < e &&
        std::abs(actual.mBlue - expected.mBlue) < e && std::abs(actual.mAlpha - expected.mAlpha) < e)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << actual.mRed << ", " << actual.mGreen << ", " << actual.mBlue << ", " << actual.mAlpha
           << ") is not (" << expected.mRed << ", " << expected.mGreen << ", " << expected.mBlue << ", "
           << expected.mAlpha << ")";
}

} // namespace

// The loaded sample venue on its ground floor, with the place data source talking to the map through a
// recording map module, and a run-time place on the shop.
class PlaceColours : public ::testing::Test
{
protected:
    // A fatal assertion in here leaves SetUp and keeps the test body from running, but TearDown
    // still runs. That is why TearDown checks the source and the application before it uses them.
    void SetUp() override
    {
        REQUIRE_EGL_DEVICE();
        ASSERT_TRUE(mMap.load());
        mMap.view().updateScene(ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode::eFloor, "main-0"));
        mMap.advance(2);
        mSource = mMap.component<ZQRPlaceDataSource>();
        const auto loader = mMap.component<ZQRMapLoader>();
        ASSERT_TRUE(mSource && loader && loader->getMQxApplication());
        mApplication = loader->getMQxApplication();
        mEngine = mApplication->getEngine();
        // The recorder is built around the application's real map module. The pixel test needs
        // that: it reads colours from the frame while the source is talking to the recorder.
        mRecorder = std::make_unique<RecordingMapModule>(*mApplication->getMapModule());
        // A second loaded signal, given straight to the source, swaps the module it talks to. The
        // other components are not told and stay with the application's own.
        ZQRMapLoadedSignal loaded(nullptr);
        loaded.setMQxApplication(mApplication);
        loaded.setMQxMapModule(mRecorder.get());
        mSource->handleMapLoaded(loaded);

        // A run-time place of the host's on the shop.
        const std::shared_ptr<ZQRPosition> shop = mMap.view().getPlacePosition(scColourShop);
        ASSERT_TRUE(shop);
        ASSERT_TRUE(mMap.view().addPlaceID(scColourProbe, "", R"({"name": "Probe"})", *shop));
        QxEngine::QxQuery query;
        // The engine's own point is looked up by the place's id, so that the tint can be read from
        // what the engine holds and not from what the data source reports. Exactly one match is
        // required, since a second point under the same id would make the reading ambiguous.
        query.where("ID", QxEngine::QxQuery::eEqual, scColourProbe);
        const auto found = mEngine->query(query);
        ASSERT_EQ(found.size(), 1u);
        mProbe = found.front()->asPoint();
        ASSERT_TRUE(mProbe);
    }
    void TearDown() override
    {
        // The fixture's reference is dropped before the place is removed, so the point is not held
        // beyond its place. The answer of the removal is not checked, because one test has already
        // removed the probe itself.
        mProbe = nullptr;
        if (mSource)
            mMap.view().removePlaceID(scColourProbe);
        // The source goes with the map; it must not keep the recorder, which goes first.
        if (mSource && mApplication) {
            ZQRMapLoadedSignal loaded(nullptr);
            loaded.setMQxApplication(mApplication);
            loaded.setMQxMapModule(mApplication->getMapModule());
            mSource->handleMapLoaded(loaded);
        }
    }

    // Reads the tint of the probe's first marker as the engine has it now. Without a marker, or
    // with one that is not an icon, the answer is a default-made colour.
    QxEngine::QxColor probeColor() const
    {
        const QxRefPtr<Qx3DModule::QxMarker> marker = mProbe->editMarker(0);
        return marker && marker->asIconMarker() ? marker->asIconMarker()->getColor() : QxEngine::QxColor{};
    }
    // The calls since the last look, and none kept.
    std::vector<RecordingMapModule::Call> takeCalls()
    {
        std::vector<RecordingMapModule::Call> calls;
        calls.swap(mRecorder->mCalls);
        return calls;
    }

    // Members are destroyed in reverse order: the probe, then the recorder, then the source, and
    // the map last. The raw application and engine pointers are taken from the map's loader and
    // are of use only while the map lives.
    SampleVenueMap mMap;
    std::shared_ptr<ZQRPlaceDataSource> mSource;
    QxApplication::QxIApplication* mApplication = nullptr;
    QxEngine::QxIEngine* mEngine = nullptr;
    std::unique_ptr<RecordingMapModule> mRecorder;
    QxRefPtr<Qx3DModule::QxPoint> mProbe;
};

// Each row sends one place through the batch, the single set, the single reset and the batch
// reset, and compares the recorded calls with the probe's tint after the batch and after the
// resets.
TEST_F(PlaceColours, ShopsAreColouredAsShapesAndOtherPlacesThroughTheirIcons)
{
    const platform::Color red{1, 0, 0, 1};
    const struct
    {
        const char* mPlaceID;
        bool mKnown;
        // Coloured as a shape (in the batch's map module call) rather than through its icon.
        bool mShape;
    } cases[] = {
        {scColourShop, true, true},
        // A floor has its building's outline.
        {"main-0", true, true},
        {"main", true, true},
        {scColourProbe, true, false},
        {"no-such-place", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mPlaceID);
        takeCalls();
        // The probe's icon is put back to white first, so a tint seen below can come only from
        // this row's batch. The calls taken just after it throw away what this reset recorded.
        mSource->resetPlaceIDColor(scColourProbe);
        takeCalls();
        EXPECT_EQ(mMap.view().setPlaceColor({{c.mPlaceID, red}}), c.mKnown);
        const std::vector<RecordingMapModule::Call> calls = takeCalls();
        // The batch reaches the map module once whatever it holds. For the probe and for the
        // unknown place that one call has an empty list of ids.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].mOperation, "setPlaceColors");
        EXPECT_EQ(calls[0].mPlaceIDs, c.mShape ? Strings{c.mPlaceID} : Strings{});
        const bool tinted = std::string(c.mPlaceID) == scColourProbe;
        EXPECT_TRUE(isSameEngineColor(probeColor(),
                                      tinted ? QxEngine::QxColor{1, 0, 0, 1} : QxEngine::QxColor{1, 1, 1, 1}));

        // The single operation asks the map module for the shape's colour in every case, and only for a known
        // place.
        EXPECT_EQ(mMap.view().setPlaceID(c.mPlaceID, red), c.mKnown);
        const std::vector<RecordingMapModule::Call> single = takeCalls();
        ASSERT_EQ(single.size(), c.mKnown ? 1u : 0u);
        if (c.mKnown) {
            EXPECT_EQ(single[0].mOperation, "setPlaceColor");
            EXPECT_EQ(single[0].mPlaceIDs, Strings{c.mPlaceID});
        }
        EXPECT_EQ(mMap.view().resetPlaceIDColor(c.mPlaceID), c.mKnown);
        EXPECT_EQ(mMap.view().resetPlaceColor({c.mPlaceID}), c.mKnown);
        const std::vector<RecordingMapModule::Call> resets = takeCalls();
        // A known place gives two records, the single reset and then the batch reset. An unknown
        // one gives just the batch's, with no ids in it. The last record is therefore the batch's
        // in both cases.
        ASSERT_EQ(resets.size(), c.mKnown ? 2u : 1u);
        EXPECT_EQ(resets.back().mOperation, "resetPlaceColors");
        EXPECT_EQ(resets.back().mPlaceIDs, c.mShape ? Strings{c.mPlaceID} : Strings{});
        EXPECT_TRUE(isSameEngineColor(probeColor(), QxEngine::QxColor{1, 1, 1, 1}));
    }
}

// The shape drops the given alpha and gets a ground colour of 0.6 times each component: 0.2, 0.4,
// 0.8 gives 0.12, 0.24, 0.48. The icon takes the colour with its alpha, so half-transparent red
// stays at 0.5 there.
TEST_F(PlaceColours, AShapeIsOpaqueOverItsDarkerShadeAndAnIconKeepsItsAlpha)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* mName;
        platform::Color mGiven;
        QxEngine::QxColor mShape;
        QxEngine::QxColor mFoot;
        // The probe's icon afterwards (it starts white).
        QxEngine::QxColor mIcon;
    } cases[] = {
        {"half-transparent red", {1, 0, 0, 0.5}, {1, 0, 0, 1}, {0.6f, 0, 0, 1}, {1, 0, 0, 0.5f}},
        {"blue-grey", {0.2, 0.4, 0.8, 1}, {0.2f, 0.4f, 0.8f, 1}, {0.12f, 0.24f, 0.48f, 1}, {0.2f, 0.4f, 0.8f, 1}},
        {"white", {1, 1, 1, 0.25}, {1, 1, 1, 1}, {0.6f, 0.6f, 0.6f, 1}, {1, 1, 1, 0.25f}},
        // No components to colour with: opaque black shapes, the icon left as it was.
        {"not a number", {nan, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // Resetting the probe matters most for the last row, which expects a white icon because
        // the colour is not applied to it. Without the reset it would still show the row before,
        // white with an alpha of 0.25.
        ASSERT_TRUE(mMap.view().resetPlaceColor({scColourShop, scColourProbe}));
        takeCalls();
        // One shop goes through the single call and the other through the batch, so calls[0] and
        // calls[1] show that both ways work out the same two colours.
        ASSERT_TRUE(mMap.view().setPlaceID(scColourShop, c.mGiven));
        ASSERT_TRUE(mMap.view().setPlaceColor({{scColourOtherShop, c.mGiven}, {scColourProbe, c.mGiven}}));
        const std::vector<RecordingMapModule::Call> calls = takeCalls();
        ASSERT_EQ(calls.size(), 2u);
        ASSERT_EQ(calls[0].mColors.size(), 1u);
        ASSERT_EQ(calls[1].mPlaceIDs, Strings{scColourOtherShop});
        for (const auto& color : {calls[0].mColors[0], calls[1].mColors[0]}) {
            EXPECT_TRUE(isSameEngineColor(color.mColor, c.mShape));
            EXPECT_TRUE(isSameEngineColor(color.mGroundColor, c.mFoot));
        }
        EXPECT_TRUE(isSameEngineColor(probeColor(), c.mIcon));
    }
    ASSERT_TRUE(mMap.view().resetPlaceColor({scColourShop, scColourOtherShop}));
}

TEST_F(PlaceColours, ABatchWithAPlaceWithoutPoiColoursTheOthersAndAnswersFalse)
{
    // The unknown place stands between two known ones, so the probe's green shows that the batch
    // goes on after it. The answer is false although both known places were coloured.
    EXPECT_FALSE(mMap.view().setPlaceColor(
        {{scColourShop, {0, 0, 1, 1}}, {"no-such-place", {0, 0, 1, 1}}, {scColourProbe, {0, 1, 0, 1}}}));
    std::vector<RecordingMapModule::Call> calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mPlaceIDs, Strings{scColourShop});
    EXPECT_TRUE(isSameEngineColor(probeColor(), {0, 1, 0, 1}));

    // Here the unknown id comes first, and the shop and the probe after it are still reset.
    EXPECT_FALSE(mMap.view().resetPlaceColor({"no-such-place", scColourShop, scColourProbe}));
    calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].mOperation, "resetPlaceColors");
    EXPECT_EQ(calls[0].mPlaceIDs, Strings{scColourShop});
    EXPECT_TRUE(isSameEngineColor(probeColor(), {1, 1, 1, 1}));

    // Empty batches are fine, and still reach the map module once.
    EXPECT_TRUE(mMap.view().setPlaceColor({}));
    EXPECT_TRUE(mMap.view().resetPlaceColor({}));
    calls = takeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0].mPlaceIDs.empty());
    EXPECT_TRUE(calls[1].mPlaceIDs.empty());
}

// What the frame shows around the shop's centre: the share of reddish and of bluish pixels.
struct ColouredShopPixels
{
    // Both are counts while the pixels are read, and shares from 0 to 1 once they have been
    // divided by the number of pixels.
    double mRed = 0.0;
    double mBlue = 0.0;
};

TEST_F(PlaceColours, TheLastCallOfATurnIsWhatTheShopShows)
{
    const std::shared_ptr<ZQRPoi> shop = mSource->getMPoiDao()->get(scColourShop);
    ASSERT_TRUE(shop);
    // The probe stands at the shop's position, where its icon could cover the pixels that are read
    // below.
    ASSERT_TRUE(mMap.view().removePlaceID(scColourProbe));
    const auto look = [&] {
        // Time has to pass before the picture is taken, so that the calls made in the turn have
        // reached the frame.
        mMap.advance(0.5);
        mMap.window().layoutIfNeeded();
        const platform::Image picture = platform::Snapshot::capture(mMap.window());
        double x = 0, y = 0, depth = 0;
        // The screen position comes as fractions of the picture with y counted from the bottom,
        // while pixel rows count from the top. With y at 0.25 in a picture 480 pixels high, the
        // row is 0.75 * 480 = 360.
        mEngine->getLayoutManager()->worldToScreen(shop->getCenter(), &x, &y, &depth);
        // The margin of a tenth keeps the square of 6 pixels to each side inside any picture of at
        // least 60 pixels a side. The check is not a fatal one because the lambda returns a value.
        EXPECT_TRUE(x > 0.1 && x < 0.9 && y > 0.1 && y < 0.9) << "the shop is off the picture: " << x << ", " << y;
        const int px = int(x * picture.mWidth), py = int((1.0 - y) * picture.mHeight);
        ColouredShopPixels pixels;
        int count = 0;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx, ++count) {
                const std::uint8_t* p = picture.pixel(px + dx, py + dy);
                // A pixel counts only if its colour is strong and the other two are weak: (200,
                // 40, 40) is red, while a light grey of (200, 200, 200) is neither red nor blue.
                pixels.mRed += (p[0] > 150 && p[1] < 80 && p[2] < 80) ? 1 : 0;
                pixels.mBlue += (p[2] > 150 && p[0] < 80 && p[1] < 80) ? 1 : 0;
            }
        // The square has 13 * 13 = 169 pixels, so a share below 0.1 allows at most 16 of them and
        // a share above 0.5 needs at least 85.
        pixels.mRed /= count;
        pixels.mBlue /= count;
        return pixels;
    };
    const platform::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    const ColouredShopPixels plain = look();
    EXPECT_LT(plain.mRed, 0.1);
    EXPECT_LT(plain.mBlue, 0.1);

    const struct
    {
        const char* mName;
        std::function<void()> mCalls;
        bool mRed;
        bool mBlue;
    } cases[] = {
        {"set", [&] { mMap.view().setPlaceID(scColourShop, red); }, true, false},
        {"set then reset",
         [&] {
             mMap.view().setPlaceID(scColourShop, red);
             mMap.view().resetPlaceIDColor(scColourShop);
         },
         false, false},
        {"set then a batch",
         [&] {
             mMap.view().setPlaceID(scColourShop, red);
             mMap.view().setPlaceColor({{scColourShop, blue}});
         },
         false, true},
        {"batch then set",
         [&] {
             mMap.view().setPlaceColor({{scColourShop, blue}});
             mMap.view().setPlaceID(scColourShop, red);
         },
         true, false},
        {"set then a batch reset",
         [&] {
             mMap.view().setPlaceID(scColourShop, blue);
             mMap.view().resetPlaceColor({scColourShop});
         },
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        // The calls of a row run with no time passing between them, so they fall into the same
        // turn and only their joint result reaches the picture.
        c.mCalls();
        const ColouredShopPixels shown = look();
        EXPECT_EQ(shown.mRed > 0.5, c.mRed) << shown.mRed;
        EXPECT_EQ(shown.mBlue > 0.5, c.mBlue) << shown.mBlue;
        // This gives the next row a plain shop to start from. It also checks that a reset in a
        // later turn clears whatever the row left, and does no harm where the row had already
        // reset the shop.
        mMap.view().resetPlaceIDColor(scColourShop);
        const ColouredShopPixels reset = look();
        EXPECT_LT(reset.mRed, 0.1);
        EXPECT_LT(reset.mBlue, 0.1);
    }
}
