#include "MapTestDatabase.h"

#include "support/LayerTestHost.h"

#include "application/QxApplicationImpl.h"
#include "application/QxViewer.h"
#include "archivemanager/QxArchiveManager.h"
#include "classes/QxClassType.h"
#include "layerdata/QxSpatialReferenceContext.h"
#include "layers/QxEmptyLayer.h"
#include "layers/QxLayerContext.h"
#include "map/QxMapDatabases.h"
#include "map/QxMapShapeRef.h"
#include "map/QxPlaceColorDescriptor.h"
#include "map/QxPlaceColorManager.h"
#include "renderer/QxGraphicsObject.h"
#include "renderer/QxRenderer.h"
#include "renderer/QxVertexCursor.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialTagMap.h"
#include "tiles/QxPagedLOD.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxTileContext.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Rgba = std::array<uint8_t, 4>;

const Rgba kRed{255, 0, 0, 255};
const Rgba kDarkRed{127, 0, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

QxMapModule::QxPlaceColorDescriptor colour(const Rgba& body, const Rgba& ground)
{
    QxMapModule::QxPlaceColorDescriptor descriptor;
    descriptor.mColor = {body[0] / 255.0f, body[1] / 255.0f, body[2] / 255.0f, 1.0f};
    descriptor.mGroundColor = {ground[0] / 255.0f, ground[1] / 255.0f, ground[2] / 255.0f, 1.0f};
    return descriptor;
}

// The map's own colour of vertex i of element e: what every reset must give back.
Rgba mapColour(int element, int vertex)
{
    return {uint8_t(10 + element), uint8_t(vertex), 200, 255};
}

const char* const sPois = "CREATE TABLE pois(poiID TEXT, floorID INTEGER, type INTEGER, name TEXT, url TEXT);"
                          "INSERT INTO pois VALUES('shop', 1, 2, 'Shop', '');";

// The layer "shops": unit 0 holds element 0, a raised room (vertices 0-3 at z 0, 4-7 at z 3: its walls),
// and element 1, a flat strip of eight vertices shared by three places; unit 1 holds element 0 again, a
// flat room of a place whose unit is not loaded at first.
const std::string sShapes = std::string(sPois) +
                            "CREATE TABLE mapShapes(id INTEGER PRIMARY KEY, poiid TEXT, spatialReference TEXT);"
                            "INSERT INTO mapShapes VALUES(1, 'room', 'shops/0/0');"
                            "INSERT INTO mapShapes VALUES(2, 'stalls', 'shops/0/1/0-1');"
                            "INSERT INTO mapShapes VALUES(3, 'stalls', 'shops/0/1/4-5');"
                            "INSERT INTO mapShapes VALUES(4, 'kiosk', 'shops/0/1/2-3');"
                            "INSERT INTO mapShapes VALUES(5, 'far', 'shops/1/0');";

// A map layer "shops" in the application's scene, built the way the layers build theirs: the layer node
// over quadtree tiles whose unit groups hold the drawables, each with its layer and reference contexts.
// Units are attached and replaced as the paging does it, and the archive manager tells its listeners.
class PlaceColoringTest : public ::testing::Test
{
protected:
    PlaceColoringTest() : PlaceColoringTest(sShapes) {}
    explicit PlaceColoringTest(const std::string& sql) : mDatabase(sql)
    {
        mApplication.reset(static_cast<QxApplication::QxApplicationImpl*>(
            QxApplication::QxIApplication::createApplicationNOHEAD()));
        mViewer = mApplication->getEngineContext()->getViewer();
        QxSpatialTagMap& tags = *mViewer->getTagMap();
        mLayout = QxQuadtreeLayout::create(0, 1);
        mLayout->setRootSize(100.0f);
        mLayout->initTags(tags);
        mLayer = new QxEmptyLayer("shops", "", tags);
        QxRefPtr<QxNode> layerNode(new QxNode());
        layerNode->setContext(tags.getOrCreateTag("layerRoot"), new QxLayerContext(mLayer.get()));
        layerNode->setTag(mLayer->getLayerNameTag(), true);
        QxRefPtr<QxNode> quarters(new QxNode());
        for (int k = 1; k <= 4; ++k)
            quarters->addChild(tile(k, nullptr).get());
        mTiles[0] = tile(0, quarters.get());
        mTiles[1] = static_cast<QxPagedLOD*>(quarters->getChild(0));
        layerNode->addChild(mTiles[0].get());
        mViewer->getSceneRoot()->addChild(layerNode.get());

        mMapDatabases = std::make_unique<QxMapDatabases>(mApplication.get());
        mMapDatabases->useDatabase(&mDatabase.database());
        manager().listenTo(mViewer->getArchiveManager());
    }

    ~PlaceColoringTest() override
    {
        mMapDatabases.reset();
        mApplication.reset();
    }

    QxPlaceColorManager& manager() { return *mMapDatabases->getPlaceColorManager(); }
    QxMapDatabases& mapDatabases() { return *mMapDatabases; }

    QxRefPtr<QxPagedLOD> tile(int index, QxSpatial* fine)
    {
        QxSpatialTagMap& tags = *mViewer->getTagMap();
        QxRefPtr<QxPagedLOD> paged(new QxPagedLOD(tags.getOrCreateTag("spatialLayout")));
        unsigned level = 0, x = 0, y = 0;
        QxQuadtreeLayout::decodeTile(unsigned(index), level, x, y);
        paged->setContext(tags.getOrCreateTag("spatialLayout"),
                          new QxTileContext(mLayout.get(), index, int(x), int(y), int(level)));
        paged->setContext(tags.getOrCreateTag("layer"), new QxLayerContext(mLayer.get()));
        paged->setTag(mLayer->getLayerNameTag(), true);
        paged->addChild(nullptr, 0, std::numeric_limits<float>::infinity());
        paged->addChild(fine, 0, 50);
        return paged;
    }

    // A unit as the layer archive holds it: a group of one drawable with the map's own colours, tagged with
    // the layer.
    QxRefPtr<QxNode> unitContent(unsigned unit)
    {
        QxRefPtr<QxModel> model(new QxModel());
        if (unit == 0) {
            model->addRenderBatch(batch(0, {0, 0, 0, 0, 3, 3, 3, 3}));
            model->addRenderBatch(batch(1, std::vector<float>(8, 0.0f)));
        } else {
            model->addRenderBatch(batch(0, std::vector<float>(4, 0.0f)));
        }
        QxRefPtr<QxVisual> visual(new QxVisual(model.get()));
        visual->setTag(mLayer->getLayerNameTag(), true);
        QxRefPtr<QxNode> content(new QxNode());
        content->setTag(mLayer->getLayerNameTag(), true);
        content->addChild(visual.get());
        return content;
    }

    // Attaches a unit's content in its tile's slot as a completed tile request does: its drawables get their
    // layer and reference contexts, the tile a new group holding it, and the archive manager tells its
    // listeners.
    void attachUnit(unsigned unit, QxNode& content)
    {
        QxSpatialTagMap& tags = *mViewer->getTagMap();
        for (const QxRefPtr<QxSpatial>& child : content.getChildren()) {
            child->setContext(tags.getOrCreateTag("layer"), new QxLayerContext(mLayer.get()));
            child->setContext(tags.getOrCreateTag("spatialReference"),
                              new QxSpatialReferenceContext(mLayer->getLayerNameTag().getValue(), unit, 0));
        }
        QxRefPtr<QxNode> group(new QxNode());
        group->addChild(&content);
        mTiles[unit]->replaceChildAt(0, group.get());
        mViewer->getArchiveManager()->notifyListeners(QxArchiveManager::eLoadedSpatialListeners, group.get(),
                                                      mLayer->getLayerNameTag(), unit);
    }

    // A fresh unit with the map's own colours.
    void loadUnit(unsigned unit) { attachUnit(unit, *unitContent(unit)); }

    void unloadUnit(unsigned unit) { mTiles[unit]->replaceChildAt(0, nullptr); }

    static QxRenderBatch* batch(int element, const std::vector<float>& heights)
    {
        QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString("P3fC4b"));
        QxRefPtr<QxVertexBuffer> vertices(
            new QxVertexBuffer(format.get(), int(heights.size()), QxGraphicsBuffer::eUsageStatic));
        QxVertexCursor cursor(vertices.get());
        for (size_t i = 0; i < heights.size(); ++i) {
            const float position[3] = {float(i), 1.0f, heights[i]};
            std::memcpy(cursor.mPosition + i * cursor.mStride, position, sizeof(position));
            std::memcpy(cursor.mColorPtr + i * cursor.mStride, mapColour(element, int(i)).data(), 4);
        }
        return new QxRenderBatch(new QxGeometry(QxGeometry::eTriangles, vertices.get(), nullptr));
    }

    // The vertex buffer of an element of a loaded unit, or null.
    QxVertexBuffer* vertexBuffer(unsigned unit, int element)
    {
        QxNode* group = mTiles[unit]->getChild(0) ? mTiles[unit]->getChild(0)->asNode() : nullptr;
        if (!group)
            return nullptr;
        QxVisual* visual = group->getChild(0)->asNode()->getChild(0)->asVisual();
        return visual->getModel()->getRenderBatches()[size_t(element)]->getGeometry()->getVertexBuffer();
    }

    // The vertex colours of an element of a loaded unit, as drawn now.
    std::vector<Rgba> colours(unsigned unit, int element)
    {
        QxVertexBuffer* buffer = vertexBuffer(unit, element);
        if (!buffer)
            return {};
        QxVertexCursor cursor(buffer);
        std::vector<Rgba> result(size_t(buffer->getNbVertices()));
        for (size_t i = 0; i < result.size(); ++i)
            std::memcpy(result[i].data(), cursor.mColorPtr + i * cursor.mStride, 4);
        return result;
    }

    // The map's own colours of an element, with the given vertices replaced.
    static std::vector<Rgba> mapColours(int element, int count, const std::map<int, Rgba>& replaced = {})
    {
        std::vector<Rgba> result;
        for (int i = 0; i < count; ++i)
            result.push_back(replaced.count(i) ? replaced.at(i) : mapColour(element, i));
        return result;
    }

    MapTestDatabase mDatabase;
    std::unique_ptr<QxApplication::QxApplicationImpl> mApplication;
    QxEngine::QxViewer* mViewer = nullptr;
    QxRefPtr<QxQuadtreeLayout> mLayout;
    QxRefPtr<QxLayer> mLayer;
    QxRefPtr<QxPagedLOD> mTiles[2];
    std::unique_ptr<QxMapDatabases> mMapDatabases;
};

// A back-end object of a vertex buffer that counts what the renderer asks of it.
class CountingBufferObject : public QxGraphicsObject
{
public:
    CountingBufferObject(QxRenderer* renderer, int& invalidations, int& uploads)
        : QxGraphicsObject(renderer), mInvalidations(invalidations), mUploads(uploads)
    {}
    void invalidate() override { ++mInvalidations; }
    void upload(QxRenderer*) override { ++mUploads; }

private:
    int& mInvalidations;
    int& mUploads;
};

const std::map<int, Rgba> kRaisedRoom = {{0, kDarkRed}, {1, kDarkRed}, {2, kDarkRed}, {3, kDarkRed},
                                         {4, kRed},     {5, kRed},     {6, kRed},     {7, kRed}};

} // namespace

// The text of `mapShapes.spatialReference` names the layer, unit and element of a batch, and optionally a
// vertex range; anything but two numbers joined by "-" in the fourth place means the whole geometry.
TEST(MapShapeRef, ParsesTheSpatialReferenceText)
{
    QxSpatialTagMap tags;
    const uint32_t none = 0xFFFFFFFFu;
    struct Case
    {
        const char* text;
        const char* layer;
        uint32_t part;
        uint32_t element;
        int32_t first;
        int32_t last;
    };
    const Case cases[] = {
        {"layer1/3/7/120-245", "layer::layer1", 3, 7, 120, 245},
        {"layer1/3/7", "layer::layer1", 3, 7, -1, -1},
        {"layer1/3/7/12", "layer::layer1", 3, 7, -1, -1},
        {"layer1/3/7/1-2-3", "layer::layer1", 3, 7, -1, -1},
        {"//walls//2/9/-4-8", "layer::walls", 2, 9, 4, 8},
        {"walls/2", "layer::walls", 2, none, -1, -1},
        {"walls/x/y/a-b", "layer::walls", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const QxMapShapeRef shape = QxMapShapeRef::parse(c.text, tags);
        EXPECT_EQ(shape.mLayerTag, tags.findTag(c.layer)) << c.text;
        EXPECT_EQ(shape.mPart, c.part) << c.text;
        EXPECT_EQ(shape.mElement, c.element) << c.text;
        EXPECT_EQ(shape.mExtra, none) << c.text;
        EXPECT_EQ(shape.mFirstVertex, c.first) << c.text;
        EXPECT_EQ(shape.mLastVertex, c.last) << c.text;
    }
}

// The shape table is read in pages of 1000 rows until a page comes back empty; rows without a place never
// enter the cache, also when they fill a whole page.
TEST(PlaceColorManager, ReadsTheShapeTableInPages)
{
    std::string sql =
        std::string(sPois) + "CREATE TABLE mapShapes(id INTEGER PRIMARY KEY, poiid TEXT, spatialReference TEXT);";
    for (int id = 1; id <= 2500; ++id) {
        const std::string place = id <= 1000 ? "" : "p" + std::to_string(id % 7);
        sql += "INSERT INTO mapShapes VALUES(" + std::to_string(id) + ", '" + place + "', 'floor/" +
               std::to_string(id % 4) + "/" + std::to_string(id) + "');";
    }
    MapTestDatabase database(sql);
    std::unique_ptr<QxApplication::QxApplicationImpl> application(
        static_cast<QxApplication::QxApplicationImpl*>(QxApplication::QxIApplication::createApplicationNOHEAD()));
    QxMapDatabases mapDatabases(application.get());
    mapDatabases.useDatabase(&database.database());
    QxPlaceColorManager* manager = mapDatabases.getPlaceColorManager();
    ASSERT_NE(manager, nullptr);

    EXPECT_EQ(manager->getPagesRead(), 4) << "1000 rows without place, 1000, 500, then an empty page";
    EXPECT_EQ(manager->findShapes(""), nullptr);
    size_t shapes = 0;
    for (int p = 0; p < 7; ++p) {
        const std::vector<QxMapShapeRef>* list = manager->findShapes("p" + std::to_string(p));
        ASSERT_NE(list, nullptr);
        shapes += list->size();
        // In the order read: by ID within the place.
        for (size_t i = 1; i < list->size(); ++i)
            EXPECT_LT((*list)[i - 1].mElement, (*list)[i].mElement);
    }
    EXPECT_EQ(shapes, 1500u);

    mapDatabases.unloadMapData();
    EXPECT_EQ(mapDatabases.getPlaceColorManager(), nullptr);
}

// A raised room takes the ground colour at its foot and the body colour on its walls; the places sharing
// one batch keep to their own vertex ranges; a reset gives back the map's colours of exactly that place.
TEST_F(PlaceColoringTest, PlacesTakeTheirColoursInTheirOwnVertices)
{
    loadUnit(0);
    mapDatabases().setPlaceColor("room", colour(kRed, kDarkRed));
    mapDatabases().setPlaceColor("stalls", colour(kBlue, kBlue));
    EXPECT_EQ(colours(0, 0), mapColours(0, 8, kRaisedRoom));
    EXPECT_EQ(colours(0, 1), mapColours(1, 8, {{0, kBlue}, {1, kBlue}, {4, kBlue}, {5, kBlue}}));

    mapDatabases().resetPlaceColor("stalls");
    EXPECT_EQ(colours(0, 1), mapColours(1, 8));
    EXPECT_EQ(colours(0, 0), mapColours(0, 8, kRaisedRoom)) << "the other place keeps its colour";
    mapDatabases().resetPlaceColor("room");
    EXPECT_EQ(colours(0, 0), mapColours(0, 8));
}

// A colour outlives its unit: coloured, unloaded and loaded again, the unit shows it, and the reset gives the
// reloaded geometry the map's colours. Colouring twice keeps the colours from before the first.
TEST_F(PlaceColoringTest, ColoursStayThroughAUnitReloadUntilReset)
{
    loadUnit(0);
    mapDatabases().setPlaceColor("room", colour(kBlue, kBlue));
    mapDatabases().setPlaceColor("room", colour(kRed, kDarkRed));
    EXPECT_EQ(colours(0, 0), mapColours(0, 8, kRaisedRoom));

    unloadUnit(0);
    loadUnit(0);
    EXPECT_EQ(colours(0, 0), mapColours(0, 8, kRaisedRoom));

    mapDatabases().resetPlaceColor(std::vector<std::string>{"room"});
    EXPECT_EQ(colours(0, 0), mapColours(0, 8));
    EXPECT_EQ(manager().findAppliedColor((*manager().findShapes("room"))[0]), nullptr);

    // Reset forgets the colour: a later reload shows the map's colours.
    unloadUnit(0);
    loadUnit(0);
    EXPECT_EQ(colours(0, 0), mapColours(0, 8));
}

// A place coloured while its unit is not loaded is coloured when the unit comes, and its reset then gives
// back the map's colours; units of other numbers are left alone.
TEST_F(PlaceColoringTest, PlacesOfUnitsNotLoadedAreColouredWhenTheyCome)
{
    mapDatabases().setPlaceColor(std::map<std::string, QxMapModule::QxPlaceColorDescriptor>{
        {"far", colour(kBlue, kBlue)}, {"kiosk", colour(kRed, kRed)}});
    const QxAppliedPlaceColor* far = manager().findAppliedColor((*manager().findShapes("far"))[0]);
    ASSERT_NE(far, nullptr);
    EXPECT_FALSE(far->hasSavedColors());

    loadUnit(0);
    EXPECT_EQ(colours(0, 1), mapColours(1, 8, {{2, kRed}, {3, kRed}}));
    EXPECT_EQ(colours(0, 0), mapColours(0, 8));
    loadUnit(1);
    EXPECT_EQ(colours(1, 0), std::vector<Rgba>(4, kBlue));

    mapDatabases().resetPlaceColor(std::vector<std::string>{"far", "kiosk"});
    EXPECT_EQ(colours(1, 0), mapColours(0, 4));
    EXPECT_EQ(colours(0, 1), mapColours(1, 8));
}

// The renderer takes the changed vertices of a realised buffer before the next frame, once per colouring
// however many of its shapes changed; a buffer drawn from memory or not realised yet needs nothing.
TEST_F(PlaceColoringTest, TheRendererTakesTheChangedVertices)
{
    loadUnit(0);
    QxRenderer& renderer = *mViewer->getRenderer();
    int invalidations = 0;
    int uploads = 0;
    renderer.attach(vertexBuffer(0, 1), new CountingBufferObject(&renderer, invalidations, uploads));
    mViewer->runPendingTasks();
    ASSERT_FALSE(mViewer->hasPendingWork());

    mapDatabases().setPlaceColor("stalls", colour(kBlue, kBlue));
    EXPECT_EQ(invalidations, 1);
    EXPECT_EQ(uploads, 0) << "uploaded with the pending tasks, not inside the call";
    EXPECT_TRUE(mViewer->isRedrawRequested());
    EXPECT_TRUE(mViewer->hasPendingWork());
    mViewer->runPendingTasks();
    EXPECT_EQ(uploads, 1) << "two shapes of one buffer, one upload";

    mapDatabases().resetPlaceColor("stalls");
    mViewer->runPendingTasks();
    EXPECT_EQ(invalidations, 2);
    EXPECT_EQ(uploads, 2);

    // The room's buffer is not realised: nothing to hand over.
    mapDatabases().setPlaceColor("room", colour(kRed, kDarkRed));
    EXPECT_FALSE(mViewer->hasPendingWork());
    EXPECT_EQ(colours(0, 0), mapColours(0, 8, kRaisedRoom));
}

// Places missing from the paged read are asked of the table by the list forms, with the IDs bound: an ID
// with quotes is found, and one written to widen the query finds only its own shape.
TEST_F(PlaceColoringTest, PlacesAddedLaterAreFoundByBoundIDs)
{
    loadUnit(0);
    std::unique_ptr<QxStatement> insert(
        mDatabase->prepare("INSERT INTO mapShapes(poiid, spatialReference) VALUES('O''Neil''s', 'shops/0/1/6-7'), "
                           "('x'') OR 1=1 OR (''', 'shops/0/1/3-3')"));
    ASSERT_TRUE(insert && insert->execute());

    mapDatabases().setPlaceColor(std::vector<std::string>{"O'Neil's"}, colour(kBlue, kBlue));
    EXPECT_EQ(colours(0, 1), mapColours(1, 8, {{6, kBlue}, {7, kBlue}}));
    ASSERT_NE(manager().findShapes("O'Neil's"), nullptr);

    mapDatabases().setPlaceColor(std::vector<std::string>{"x') OR 1=1 OR ('"}, colour(kRed, kRed));
    EXPECT_EQ(colours(0, 1), mapColours(1, 8, {{3, kRed}, {6, kBlue}, {7, kBlue}}));

    mapDatabases().resetPlaceColor(std::vector<std::string>{"O'Neil's", "x') OR 1=1 OR ('"});
    EXPECT_EQ(colours(0, 1), mapColours(1, 8));
}

// Colouring on the main thread while a load thread reads the same unit again and again, as paging does when
// the camera goes back and forth: the load thread resolves the tags of every subtree it reads through the
// viewer's tag map, through which the colouring resolves the layers of places it meets for the first time.
// Each unit read is attached on the main thread and takes the colours at once. (Run under ThreadSanitizer by
// `make tsan`.)
TEST_F(PlaceColoringTest, ColouringWhileALoadThreadPagesTheUnit)
{
    QxArchiveManager& archives = *mViewer->getArchiveManager();
    std::ostringstream written;
    ASSERT_TRUE(archives.serialize(unitContent(0).get(), written, "bin"));
    const std::string unitBytes = written.str();

    std::mutex mutex;
    std::vector<QxRefPtr<QxObject>> read;
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
    std::thread loadThread([&] {
        while (!stop.load()) {
            std::istringstream stream(unitBytes);
            QxRefPtr<QxObject> unit = archives.deserialize(stream, "bin");
            std::lock_guard<std::mutex> lock(mutex);
            read.push_back(unit);
            ++reads;
        }
    });

    const Rgba alternate[2] = {kRed, kBlue};
    int attached = 0;
    for (int round = 0; round < 200 && !HasFailure(); ++round) {
        // A place of a layer that no tag names yet.
        const std::string place = "level" + std::to_string(round);
        std::unique_ptr<QxStatement> insert(mDatabase->prepare("INSERT INTO mapShapes(poiid, spatialReference) "
                                                               "VALUES(?, ?)"));
        ASSERT_TRUE(insert && insert->bindText(1, place) && insert->bindText(2, place + "/0/0") &&
                    insert->execute());
        mapDatabases().setPlaceColor(std::vector<std::string>{place}, colour(kRed, kRed));

        mapDatabases().setPlaceColor("stalls", colour(alternate[round % 2], kRed));
        std::vector<QxRefPtr<QxObject>> units;
        {
            std::lock_guard<std::mutex> lock(mutex);
            units.swap(read);
        }
        if (!units.empty() && units.back()) {
            ASSERT_TRUE(units.back()->getType()->isKindOf("QxNode")) << "a unit was read";
            QxNode* content = static_cast<QxSpatial*>(units.back().get())->asNode();
            ASSERT_NE(content, nullptr);
            attachUnit(0, *content);
            ++attached;
            EXPECT_EQ(colours(0, 1), mapColours(1, 8,
                                                {{0, alternate[round % 2]},
                                                 {1, alternate[round % 2]},
                                                 {4, alternate[round % 2]},
                                                 {5, alternate[round % 2]}}));
        }
        std::this_thread::yield();
    }
    stop.store(true);
    loadThread.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_GT(attached, 0);
}
