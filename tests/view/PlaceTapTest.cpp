#include "support/EglDevice.h"
#include "support/SampleVenueView.h"

#include "application/QxApplicationImpl.h"
#include "application/QxEngineContextImpl.h"
#include "application/QxEngineImpl.h"
#include "application/QxIEngine.h"
#include "application/QxViewer.h"
#include "camera/QxInputEvent.h"
#include "foundation/QxPositionToolbox.h"
#include "map/QxIDatabase.h"
#include "map/QxIPlaceListener.h"
#include "map/QxMapData.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapModuleImpl.h"
#include "map/QxPlaceCallback.h"
#include "objects/QxQueryContext.h"
#include "picking/QxPickHandler.h"
#include "picking/QxPickListener.h"
#include "picking/QxPickResult.h"
#include "scene/QxEngineLayer.h"
#include "scene/QxICamera.h"
#include "scene/QxLayerManager.h"
#include "scene/QxSpatial.h"
#include "scene/QxSpatialTagMap.h"
#include "view/QxEAGLView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Heard
{
    std::string mPlaceID;
    QxEngine::QxPosition mPosition;
};

class RecordingCallback : public QxMapModule::QxPlaceCallback
{
public:
    RecordingCallback() : QxPlaceCallback(nullptr) {}
    void onPlaceSelected(const std::string& placeID, const QxEngine::QxPosition& position) override
    {
        mHeard.push_back({placeID, position});
    }
    std::vector<Heard> mHeard;
};

// Keeps the node each tap hit.
class HitRecorder : public QxPickListener
{
public:
    void handlePick(const QxPickResult& hit) override { mNode = hit.mNode; }
    QxRefPtr<QxSpatial> mNode;
};

// The map databases listening to the viewer and the pick handler as the map module registers them, for as
// long as it lives, and a recorder of hit nodes after them.
class Listening
{
public:
    Listening(QxEngine::QxEngineContextImpl& context, QxMapDatabases& mapDatabases, QxPickListener& hits)
        : mContext(context), mMapDatabases(mapDatabases), mHits(hits)
    {
        for (unsigned code : mscCodes)
            mContext.getViewer()->addListener(code, &mMapDatabases, true);
        mContext.getPickHandler().addPickListener(&mMapDatabases);
        mContext.getPickHandler().addPickListener(&mHits);
    }
    ~Listening()
    {
        mContext.getPickHandler().removePickListener(&mHits);
        mContext.getPickHandler().removePickListener(&mMapDatabases);
        for (unsigned code : mscCodes)
            mContext.getViewer()->removeListener(code, &mMapDatabases);
    }

private:
    static constexpr unsigned mscCodes[] = {QxEngine::QxSceneHost::eConfigurationLoaded,
                                            QxEngine::QxSceneHost::eDatasetLoaded,
                                            QxEngine::QxSceneHost::eDatasetUnloading};
    QxEngine::QxEngineContextImpl& mContext;
    QxMapDatabases& mMapDatabases;
    QxPickListener& mHits;
};

// The place events the map module tells its listeners.
class RecordingPlaceListener : public QxMapModule::QxIPlaceListener
{
public:
    void notifyPlaceSelected(QxApplication::QxIApplication&, const std::string& placeID,
                             const QxEngine::QxPosition&) override
    {
        mSelected.push_back(placeID);
    }
    void notifyMapDatabaseLoaded(QxApplication::QxIApplication&) override { ++mLoaded; }

    std::vector<std::string> mSelected;
    int mLoaded = 0;
};

// A synthetic tap where `point` shows on the screen.
::testing::AssertionResult tapAt(QxEngine::QxIEngine& engine, const QxEngine::QxPosition& point, QxInputEvent& tap)
{
    double x = 0, y = 0, depth = 0;
    engine.getLayoutManager()->worldToScreen(point, &x, &y, &depth);
    if (!(x > 0 && x < 1 && y > 0 && y < 1))
        return ::testing::AssertionFailure() << "off the screen at " << x << "," << y;
    tap.addTouchPoint(static_cast<float>(x), static_cast<float>(1.0 - y));
    return ::testing::AssertionSuccess();
}

} // namespace

// The product's own path: the application makes the map module with the configuration; the module's map
// databases load the map and build its layers, and a tap on a shop reaches the module's place listeners,
// one added after the build included.
TEST(PlaceTap, TheApplicationsMapModuleTellsItsListenersOfTheMapAndOfTappedPlaces)
{
    REQUIRE_EGL_DEVICE();
    QxEAGLView view(platform::Rect{{0, 0}, {320, 240}});
    view.startAnimation();
    auto* application = static_cast<QxApplication::QxApplicationImpl*>(view.getApplication());
    ASSERT_NE(application, nullptr);
    QxEngine::QxIEngine* engine = application->getEngine();
    ASSERT_TRUE(loadSample(view, *engine));

    auto* module = dynamic_cast<QxMapModule::QxMapModuleImpl*>(application->getMapModule());
    ASSERT_NE(module, nullptr);
    ASSERT_TRUE(module->getMapDatabases().isMapLayersBuilt());
    QxEngine::QxRefPtr<RecordingPlaceListener> listener(new RecordingPlaceListener());
    module->addPlaceListener(listener);
    EXPECT_EQ(listener->mLoaded, 1);

    const QxMapData& data = module->getMapDatabases().getMapData();
    const std::string shop = placeNamed(data, "Pizzeria Napoli");
    ASSERT_FALSE(shop.empty());
    QxInputEvent tap(QxInputEvent::eSynthClick);
    ASSERT_TRUE(tapAt(*engine, data.mPoints.at(data.mPointsByPlace.at(shop).front()).mPosition, tap));
    application->getEngineContext()->getPickHandler().handleInputEvent(tap);
    EXPECT_EQ(listener->mSelected, std::vector<std::string>{shop});
    module->removePlaceListener(listener);
}

// The sample venue drawn on OpenGL ES 2 with the map databases listening as the map module registers them: a
// tap on a shop reports its place through the shape's spatial reference; an object carrying a place ID in
// its query attributes reports it only when tagged to notify.
TEST(PlaceTap, ATapOnAShopInADrawnFrameGivesItsPlace)
{
    REQUIRE_EGL_DEVICE();
    QxEAGLView view(platform::Rect{{0, 0}, {320, 240}});
    view.startAnimation();
    auto* application = static_cast<QxApplication::QxApplicationImpl*>(view.getApplication());
    ASSERT_NE(application, nullptr);
    QxEngine::QxEngineContextImpl& context = *application->getEngineContext();
    QxEngine::QxViewer& viewer = *context.getViewer();
    QxEngine::QxIEngine* engine = application->getEngine();

    RecordingCallback callback;
    HitRecorder hits;
    {
        QxMapDatabases mapDatabases(application);
        mapDatabases.setPlaceCallback(&callback);
        Listening listening(context, mapDatabases, hits);

        // The sample's dataset makes its drawables tappable (the pick tag "layer", which every layer gives them).
        ASSERT_TRUE(loadSample(view, *engine));

        // A shop of the top floor, which nothing hides, and where its point is on the screen.
        const QxMapData& data = mapDatabases.getMapData();
        const std::string shop = placeNamed(data, "Pizzeria Napoli");
        ASSERT_FALSE(shop.empty());
        ASSERT_EQ(data.mPointsByPlace.count(shop), 1u);
        const QxEngine::QxPosition point = data.mPoints.at(data.mPointsByPlace.at(shop).front()).mPosition;
        QxInputEvent tap(QxInputEvent::eSynthClick);
        ASSERT_TRUE(tapAt(*engine, point, tap));

        context.getPickHandler().handleInputEvent(tap);
        ASSERT_EQ(callback.mHeard.size(), 1u);
        EXPECT_EQ(callback.mHeard[0].mPlaceID, shop);
        // At the point, in the system of the shop's floor, which stands above the scene's origin.
        QxEngine::QxRefPtr<QxEngine::QxLayer> floor = engine->getLayerManager()->editLayer("main-2");
        ASSERT_TRUE(floor);
        QxEngine::QxPosition expected = point;
        engine->getPositionToolbox()->convert(expected, floor->getSRS());
        EXPECT_LT(expected.mZOrAltitude, point.mZOrAltitude - 1.0);
        const QxEngine::QxPosition& at = callback.mHeard[0].mPosition;
        EXPECT_EQ(at.mSRS.get(), floor->getSRS().get());
        EXPECT_NEAR(at.mXOrLongitude, expected.mXOrLongitude, 0.5);
        EXPECT_NEAR(at.mYOrLatitude, expected.mYOrLatitude, 0.5);
        EXPECT_NEAR(at.mZOrAltitude, expected.mZOrAltitude, 0.5);

        // The same drawable as an object of the scene that carries a place ID instead of a shape reference.
        ASSERT_TRUE(hits.mNode);
        QxSpatialTagMap& tags = *viewer.getTagMap();
        const QxSpatialTag query = tags.getOrCreateTag("query");
        const QxSpatialTag notify = tags.getOrCreateTag("notifypoiselectedonclick");
        hits.mNode->setContext(tags.getOrCreateTag("spatialReference"), nullptr);
        QxSpatial* parent = hits.mNode->getParent();
        ASSERT_NE(parent, nullptr);
        struct Case
        {
            const char* what;
            bool notifyTag;
            bool onParent; // the ID on the drawable's parent rather than on the drawable
            std::vector<std::string> heard;
        };
        const Case cases[] = {
            {"tagged to notify", true, false, {"P7"}},
            {"not tagged", false, false, {}},
            {"on the parent, tagged", true, true, {"P7"}},
        };
        for (const Case& c : cases) {
            QxSpatial* carrier = c.onParent ? parent : hits.mNode.get();
            carrier->setContext(query, new QxQueryContext({{"Qx3DModule::QxPoint", ""}, {"ID", "P7"}}));
            carrier->setTag(notify, c.notifyTag);
            callback.mHeard.clear();
            context.getPickHandler().handleInputEvent(tap);
            std::vector<std::string> heard;
            for (const Heard& h : callback.mHeard) {
                heard.push_back(h.mPlaceID);
                EXPECT_EQ(h.mPosition.mSRS.get(), floor->getSRS().get()) << c.what;
            }
            EXPECT_EQ(heard, c.heard) << c.what;
            carrier->setContext(query, nullptr);
            carrier->setTag(notify, false);
        }
    }
}
