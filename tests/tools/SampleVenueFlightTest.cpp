// The sample bundle paged end to end: the layers its configuration lists, created through the layer
// registry, page their tiles in on real load threads while a camera flies down over the venue and out
// again. Frames are driven by hand, as the viewer will: transform pass, update pass, then one completion
// from the archive manager's loaded queue. While the camera flies the load threads run freely beside the
// frames; at each stop the frames go in lockstep (each waits, with a timeout, until the load threads have
// run what its update pass queued) until nothing is left to complete, so that what is checked there, and
// the order in which the requests of a stop complete, never depend on timing.

#include "QxVenueDescription.h"
#include "QxVenueTileBuilder.h"
#include "TileRooms.h"
#include "support/LayerTestHost.h"
#include "support/TestFiles.h"

#include "application/loading/QxLayerDescription.h"
#include "application/loading/QxLoadThread.h"
#include "application/loading/QxLoadWorker.h"
#include "bounds/QxBoundingBox.h"
#include "buffers/QxDataBuffer.h"
#include "layerdata/QxSpatialReferenceContext.h"
#include "layers/QxLayerContext.h"
#include "layers/QxLayerRegistry.h"
#include "layers/QxSimpleLayer.h"
#include "layers/QxSimpleLayerTextureRequest.h"
#include "platform/drawing/Image.h"
#include "scene/QxNode.h"
#include "scene/QxTransformUpdateVisitor.h"
#include "scene/QxUpdateVisitor.h"
#include "textures/QxGraphicsTexture.h"
#include "threads/QxScopedLock.h"
#include "tiles/QxPagedLOD.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxTileContext.h"
#include "tiles/QxTileSourceRequest.h"
#include "transforms/QxTransform.h"
#include "xml/QxXmlDocument.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

namespace {

const std::string kBundle = QX_OFFICE_BUNDLE_DIR;
constexpr int kLoadThreads = 3;
// Library entry of the carpet, drawn only by the deepest tiles of the conference room (one per side of x 0).
constexpr uint32_t kCarpet = 1;

unsigned tileIndex(unsigned level, unsigned x, unsigned y)
{
    return QxQuadtreeLayout::encodeTile(level, x, y, QxQuadtreeLayout::getFirstTileIndex(level));
}

// The viewer's part: the load threads serving the host's load queue. requestRedraw comes from load threads
// too (the first request entering the loaded queue), hence the atomic counts.
class FlightHost : public LayerTestHost
{
public:
    void requestRedraw(bool redraw) override { ++(redraw ? mRedrawRequests : mSceneChanges); }

    std::atomic<int> mRedrawRequests{0};
    // One per completed request, and one more per completed texture request.
    std::atomic<int> mSceneChanges{0};
};

// The paged tiles of a layer's tree, by tile number.
void collectTiles(QxSpatial* spatial, std::map<int, QxPagedLOD*>& tiles)
{
    QxNode* node = spatial ? spatial->asNode() : nullptr;
    if (!node)
        return;
    if (QxPagedLOD* paged = node->asPagedLOD())
        if (const QxTileContext* tile = paged->getTileContext())
            tiles[tile->getIndex()] = paged;
    for (const QxRefPtr<QxSpatial>& child : node->getChildren())
        collectTiles(child.get(), tiles);
}

// A tile's loaded content: slot 0 holds the group its tile sources filled, whose children are the parts.
QxNode* loadedGroup(QxPagedLOD& tile)
{
    QxSpatial* group = tile.getNumChildren() > 0 ? tile.getChild(0) : nullptr;
    return group ? group->asNode() : nullptr;
}

class SampleVenueFlight : public ::testing::Test
{
protected:
    SampleVenueFlight()
    {
        std::string error;
        EXPECT_TRUE(mVenue.load(QX_OFFICE_VENUE, error)) << error;

        QxCamera2& camera = mHost.mCamera;
        camera.setPerspective(90.0f, 1.0f, 0.5f, 10000.0f);
        // Looking straight down, north up.
        camera.setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
        mUpdatePass.setCullingEnabled(true);

        QxArchiveManager& manager = mHost.manager();
        for (int i = 0; i < kLoadThreads; ++i) {
            mThreads.push_back(std::make_unique<QxLoadThread>(
                &mHost.mQueue,
                std::make_unique<QxLoadWorker>(&mHost.mQueue, std::vector<int>{}, std::vector<int>{})));
            // Its own accessors, before it runs: the parts are byte ranges read through them.
            manager.prepareThreadResources(mThreads.back().get());
            EXPECT_EQ(mThreads.back()->start(), 0);
        }
    }

    ~SampleVenueFlight() override
    {
        for (auto& thread : mThreads)
            thread->setStopRequested(true);
        mHost.mQueue.wake();
        for (auto& thread : mThreads)
            thread->join();
        mHost.mQueue.clear();
        mHost.manager().clearLoadedQueue();
        mLayers.clear();
        mHost.manager().getLayerRegistry()->clear();
        mScene = nullptr;
    }

    // The layers of the bundle's dataset, in the configuration's order, as dataset loading creates them.
    void loadDataset()
    {
        const std::string configPath = kBundle + "/qx_config.xml";
        qxResolveResourcePath(mHost.mConfig, configPath);
        mConfig = std::make_unique<QxXmlDocument>(readFile(configPath));
        ASSERT_TRUE(mConfig->isValid());
        QxXmlNode elements = mConfig->select("/qxconfig/datasets/dataset[@name='Sample Venue']/layer");
        while (elements.hasNext()) {
            elements.next();
            QxXmlNode element = elements.select(".");
            element.next();
            QxLayerDescription description{"", "", element};
            element.getString("@name", description.mName, "");
            element.getString("@type", description.mType, "");
            auto* layer = static_cast<QxSimpleLayer*>(
                mHost.manager().getLayerRegistry()->createLayer(description, &mHost.manager()));
            ASSERT_NE(layer, nullptr) << description.mName;
            ASSERT_EQ(layer->getType()->mName, std::string("QxSimpleLayer"));
            mLayers[description.mName] = layer;
            mScene->addChild(layer->getNode());
        }
        ASSERT_EQ(mLayers.size(), 3u);
    }

    // Until the load threads have run everything queued; false after the timeout. Nothing but this (main)
    // thread queues requests, so an empty queue seen before idle workers stays empty.
    bool drain()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            bool idle = mHost.mQueue.size() == 0;
            for (auto& thread : mThreads)
                idle = idle && !thread->getWorker()->isBusy();
            if (idle)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // One frame; answers how many finished requests were waiting for completion. In lockstep the frame
    // first waits for the load threads to run what its update pass queued; otherwise they run on while
    // the main thread completes and traverses, as under the viewer.
    unsigned frame(bool lockstep = true)
    {
        QxTransformUpdateVisitor transformPass(mHost.mTags, false);
        mScene->accept(transformPass);
        mUpdatePass.beginFrame();
        mScene->accept(mUpdatePass);
        if (lockstep) {
            EXPECT_TRUE(drain()) << "the load threads did not finish within the timeout";
        }
        const unsigned waiting = mHost.manager().getLoadedQueueSize();
        const int changes = mHost.mSceneChanges.load();
        mHost.manager().processLoadedQueue();
        // A texture completion marks the scene changed itself, besides the loaded queue's mark.
        const int completed = mHost.mSceneChanges.load() - changes - finishedTextureLoads();
        if (lockstep) {
            EXPECT_EQ(completed, waiting > 0 ? 1 : 0) << "one completion per frame";
        } else {
            EXPECT_LE(completed, 1) << "one completion per frame";
        }
        return waiting;
    }

    // Flies the camera in a straight line at `step` metres a frame, the load threads running freely, and
    // loads the textures that the arriving tiles use as it goes.
    void flyTo(const QxVec3f& target, float step)
    {
        QxVec3f position = mHost.mCamera.getPosition();
        for (;;) {
            const QxVec3f way = target - position;
            const float length = way.length();
            position = length <= step ? target : position + way * (step / length);
            moveCamera(position);
            frame(false);
            requestTextures();
            if (length <= step)
                return;
        }
    }

    // What drawing the tiles will ask of the texture-archive resource accessor: a texture request for each
    // library texture of main-0 that has no image and no load under way.
    void requestTextures()
    {
        QxSimpleLayer& layer = *mLayers.at("main-0");
        std::vector<QxRefPtr<QxLoadRequest>> requests;
        {
            QxScopedLock lock(&layer.getTextureMutex());
            for (auto& [id, entry] : layer.getTextureEntries()) {
                QxGraphicsTexture* texture = entry.mTexture.get();
                if (!texture || texture->getData() || texture->getLoadJob())
                    continue;
                requests.emplace_back(new QxSimpleLayerTextureRequest(&layer, id, texture));
                texture->setLoadJob(requests.back().get());
                mTextureLoads.emplace_back(texture);
            }
        }
        for (const QxRefPtr<QxLoadRequest>& request : requests)
            EXPECT_TRUE(mHost.manager().addToLoadQueue(request));
    }

    // Texture loads that completed since the last call.
    int finishedTextureLoads()
    {
        const auto done = [](const QxRefPtr<QxGraphicsTexture>& texture) { return !texture->getLoadJob(); };
        const int finished = static_cast<int>(std::count_if(mTextureLoads.begin(), mTextureLoads.end(), done));
        mTextureLoads.erase(std::remove_if(mTextureLoads.begin(), mTextureLoads.end(), done), mTextureLoads.end());
        return finished;
    }

    // Frames until one finds nothing to complete: every slot in range is loaded and nothing is pending.
    // `check` runs after every frame.
    void settle(const std::function<void()>& check = {})
    {
        for (int frames = 0; frames < 5000; ++frames) {
            const unsigned waiting = frame();
            if (check)
                check();
            if (waiting == 0)
                return;
        }
        ADD_FAILURE() << "paging did not settle";
    }

    void moveCamera(const QxVec3f& position)
    {
        mHost.mCamera.setPosition(position);
        mHost.mCamera.setChanged(true);
    }

    std::map<int, QxPagedLOD*> tilesOf(const std::string& layer)
    {
        std::map<int, QxPagedLOD*> tiles;
        collectTiles(mLayers.at(layer)->getNode(), tiles);
        return tiles;
    }

    // Tiles whose content has arrived, by number.
    std::map<int, QxNode*> loadedTilesOf(const std::string& layer)
    {
        std::map<int, QxNode*> loaded;
        for (const auto& [index, tile] : tilesOf(layer))
            if (QxNode* group = loadedGroup(*tile))
                loaded[index] = group;
        return loaded;
    }

    const QxVenueDescription::Floor& floor(const std::string& id) const
    {
        for (const QxVenueDescription::Floor* floor : mVenue.getFloors())
            if (floor->mId == id)
                return *floor;
        throw std::out_of_range(id);
    }

    // Every loaded tile of every layer holds what the builder wrote for it (or nothing, where the floor does
    // not reach), marked as the layer's: the content and its visuals carry the layer's tags, the visuals a
    // layer context and the spatial reference of their part and batch.
    void expectLoadedTilesAreTheLayersParts()
    {
        const QxVenueTileBuilder builder(mVenue);
        const QxSpatialTag& layerTag = mHost.mTags.getOrCreateTag("layer");
        const QxSpatialTag& referenceTag = mHost.mTags.getOrCreateTag("spatialReference");
        for (const auto& [name, layer] : mLayers) {
            for (const auto& [index, group] : loadedTilesOf(name)) {
                const std::string what = name + " tile " + std::to_string(index);
                QxRefPtr<QxNode> expected = builder.build(floor(name), static_cast<unsigned>(index));
                if (!expected) {
                    EXPECT_EQ(group->getNumChildren(), 0u) << what;
                    continue;
                }
                ASSERT_EQ(group->getNumChildren(), 1u) << what;
                QxNode* content = group->getChild(0)->asNode();
                ASSERT_NE(content, nullptr) << what;
                EXPECT_EQ(content->getName(), what);
                EXPECT_TRUE(content->hasTag(layer->getLayerNameTag())) << what;
                ASSERT_EQ(content->getNumChildren(), expected->getNumChildren()) << what;
                for (unsigned i = 0; i < content->getNumChildren(); ++i) {
                    QxVisual* visual = content->getChild(i)->asVisual();
                    ASSERT_NE(visual, nullptr) << what;
                    EXPECT_EQ(visual->getName(), expected->getChild(i)->getName()) << what;
                    EXPECT_TRUE(visual->hasTag(layerTag) && visual->hasTag(layer->getLayerNameTag())) << what;
                    auto* context = dynamic_cast<QxLayerContext*>(visual->getContext(layerTag));
                    EXPECT_TRUE(context && context->getLayer() == layer.get()) << what;
                    const QxSpatialContext* found = visual->getContext(referenceTag);
                    const QxSpatialReferenceContext* reference =
                        found ? found->asSpatialReferenceContext() : nullptr;
                    ASSERT_NE(reference, nullptr) << what << " " << visual->getName();
                    EXPECT_EQ(reference->getLayerTag(), layer->getLayerNameTag().getValue());
                    EXPECT_EQ(reference->getPartId(), uint32_t(index)) << what;
                    // One batch per visual.
                    EXPECT_EQ(reference->getIndex(), i) << what;
                    EXPECT_EQ(reference->getExtra(), -1);
                }
            }
        }
    }

    // The rooms of a loaded tile, each its run of triangles in the tile's mesh.
    std::vector<TileRoom> roomsOf(const std::string& layer, unsigned index)
    {
        const QxVenueTileBuilder builder(mVenue);
        QxNode* content = loadedTilesOf(layer).at(int(index))->getChild(0)->asNode();
        return tileRoomsOf(mVenue, builder, floor(layer), index, *content);
    }

    // The world-space centre of the box round a room's piece in a tile.
    QxVec3f centreOf(const std::string& layer, unsigned index, const std::string& roomName)
    {
        for (const TileRoom& room : roomsOf(layer, index)) {
            if (room.mName != roomName)
                continue;
            QxVec3f low(1e9f, 1e9f, 1e9f), high(-1e9f, -1e9f, -1e9f);
            for (const std::array<float, 3>& p : room.mPositions)
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], p[k]);
                    high[k] = std::max(high[k], p[k]);
                }
            return QxTransform::transformPoint(room.mVisual->getWorldTransform().getMatrix(), (low + high) * 0.5f);
        }
        ADD_FAILURE() << roomName << " is not in " << layer << " tile " << index;
        return QxVec3f();
    }

    // The spatials using a library entry of main-0, and the entry's texture.
    std::pair<size_t, QxRefPtr<QxGraphicsTexture>> textureUse(uint32_t entry)
    {
        QxSimpleLayer& layer = *mLayers.at("main-0");
        QxScopedLock lock(&layer.getTextureMutex());
        auto found = layer.getTextureEntries().find(entry);
        if (found == layer.getTextureEntries().end())
            return {0, nullptr};
        return {found->second.mSpatials.size(), found->second.mTexture};
    }

    // The camera height above (x, y) at which the tile's distance, as its paging measures it, is `target`.
    float heightForPagingDistance(QxPagedLOD& tile, float x, float y, float target)
    {
        float low = 0.0f, high = 10000.0f;
        for (int i = 0; i < 100; ++i) {
            const float z = 0.5f * (low + high);
            const float distance =
                tile.getWorldBound()->getPointDistance(QxVec3f(x, y, z)) / tile.getEffectiveLoadFactor();
            (distance < target ? low : high) = z;
        }
        return 0.5f * (low + high);
    }

    FlightHost mHost;
    QxVenueDescription mVenue;
    std::vector<std::unique_ptr<QxLoadThread>> mThreads;
    std::unique_ptr<QxXmlDocument> mConfig;
    QxRefPtr<QxNode> mScene{new QxNode()};
    // Textures whose load was requested and has not completed.
    std::vector<QxRefPtr<QxGraphicsTexture>> mTextureLoads;
    std::map<std::string, QxRefPtr<QxSimpleLayer>> mLayers;
    QxUpdateVisitor mUpdatePass{mHost.mTags, &mHost.mCamera};
};

} // namespace

TEST_F(SampleVenueFlight, TilesPageInAndOutAcrossLoadThreads)
{
    ASSERT_NO_FATAL_FAILURE(loadDataset());
    for (const auto& [name, layer] : mLayers)
        EXPECT_EQ(layer->getLibrary() != nullptr, name == "main-0") << name;
    EXPECT_EQ(mLayers.at("main-1")->getNode()->getLocalTransform().getTranslation(), QxVec3f(0, 0, 4.5f));

    // High above: each floor's whole-venue tile, and nothing finer.
    moveCamera(QxVec3f(0, 8, 400));
    settle();
    for (const auto& [name, layer] : mLayers) {
        const auto loaded = loadedTilesOf(name);
        EXPECT_EQ(loaded.size(), 1u) << name;
        EXPECT_EQ(loaded.count(0), 1u) << name;
    }
    ASSERT_NO_FATAL_FAILURE(expectLoadedTilesAreTheLayersParts());

    // Down to 100 m with the first floor hidden: the four quarters load in every layer, the hidden layer's
    // last. Its requests have priority 0, below every visible tile this close.
    mLayers.at("main-1")->setVisible(false);
    moveCamera(QxVec3f(0, 8, 100));
    auto loadedQuarters = [&](const std::string& layer) {
        int count = 0;
        for (const auto& [index, group] : loadedTilesOf(layer))
            count += index >= 1 && index <= 4;
        return count;
    };
    int hiddenQuarters = 0;
    settle([&] {
        for (const auto& [index, tile] : tilesOf("main-1")) {
            auto* pending = tile->getNumEntries() > 0
                                ? dynamic_cast<QxTileSourceRequest*>(tile->getChildEntry(0).mRequest.get())
                                : nullptr;
            if (pending && pending->getSubJobCount() > 0) {
                EXPECT_EQ(pending->getPriority(), 0.0f) << "main-1 tile " << index;
            }
        }
        const int quarters = loadedQuarters("main-1");
        if (quarters > hiddenQuarters) {
            EXPECT_EQ(loadedQuarters("main-0"), 4) << "a hidden tile completed before a visible one";
            EXPECT_EQ(loadedQuarters("main-2"), 4) << "a hidden tile completed before a visible one";
        }
        hiddenQuarters = quarters;
    });
    mLayers.at("main-1")->setVisible(true);
    for (const auto& [name, layer] : mLayers)
        EXPECT_EQ(loadedQuarters(name), 4) << name;
    ASSERT_NO_FATAL_FAILURE(expectLoadedTilesAreTheLayersParts());

    // Flying down to 20 m over the conference room, two metres a frame: tiles load while the camera moves,
    // and once it stops, the deepest tiles around it are there, in place.
    flyTo(QxVec3f(0, 8, 20), 2.0f);
    settle();
    // The textures of the tiles that arrived after the camera stopped.
    requestTextures();
    settle();
    EXPECT_TRUE(mTextureLoads.empty());
    {
        QxSimpleLayer& layer = *mLayers.at("main-0");
        QxScopedLock lock(&layer.getTextureMutex());
        EXPECT_GT(layer.getTextureEntries().size(), 2u) << "patterns and swatches";
        for (const auto& [id, entry] : layer.getTextureEntries())
            EXPECT_TRUE(entry.mTexture && entry.mTexture->getData()) << "library entry " << id;
    }
    ASSERT_NO_FATAL_FAILURE(expectLoadedTilesAreTheLayersParts());
    const unsigned westRoom = tileIndex(3, 3, 4), eastRoom = tileIndex(3, 4, 4);
    for (const char* layer : {"main-0", "main-1", "main-2"}) {
        EXPECT_EQ(loadedTilesOf(layer).count(int(westRoom)), 1u) << layer;
        EXPECT_EQ(loadedTilesOf(layer).count(int(eastRoom)), 1u) << layer;
    }
    // Tile (3, 3, 4) spans x [-16, 0], y [0, 16]: its piece of the room (x [-6, 6], y [2, 12]) is x [-6, 0].
    const QxVec3f west = centreOf("main-0", westRoom, "Conference Room");
    EXPECT_NEAR(west[0], -3.0f, 1e-4f);
    EXPECT_NEAR(west[1], 7.0f, 1e-4f);
    EXPECT_NEAR(west[2], QxVenueTileBuilder::mscRoomHeight, 1e-4f);
    // The first floor's library room (x [0, 25], y [5, 25]) in tile (3, 4, 4), x [0, 16], y [0, 16], 4.5 up.
    const QxVec3f library = centreOf("main-1", eastRoom, "Library");
    EXPECT_NEAR(library[0], 8.0f, 1e-4f);
    EXPECT_NEAR(library[1], 10.5f, 1e-4f);
    EXPECT_NEAR(library[2], 4.5f + QxVenueTileBuilder::mscRoomHeight, 1e-4f);

    // The two halves of the carpeted room share one texture of the library entry, bound to both.
    auto [carpetUsers, carpet] = textureUse(kCarpet);
    EXPECT_EQ(carpetUsers, 2u);
    ASSERT_TRUE(carpet);
    EXPECT_EQ(carpet->getFileName(), "textureArchive://main-0/1");
    for (unsigned index : {westRoom, eastRoom}) {
        size_t found = 0;
        for (const TileRoom& room : roomsOf("main-0", index)) {
            if (room.mName != "Conference Room")
                continue;
            ++found;
            const QxRenderBatch& batch = *room.mVisual->getModel()->getRenderBatches().at(0);
            EXPECT_EQ(techniqueOf(batch), "sceneTexturedWithTransformWithLight");
            QxShaderParameters* parameters = batch.getTechnique()->getPassStateSet(0)->getShaderParameters();
            EXPECT_EQ(parameters->getSampler(parameters->getSamplerIndex("sDiffuse"))->getTexture(), carpet.get())
                << "tile " << index;
        }
        EXPECT_EQ(found, 1u) << "tile " << index;
    }

    // Its image is the library's entry, read and decoded on a load thread: the sample's picture, whose rows
    // the texture keeps bottom row first.
    platform::Image expected;
    ASSERT_TRUE(platform::readPng(
        (std::filesystem::path(QX_OFFICE_VENUE).parent_path() / "textures" / "carpet.png").string(), expected));
    ASSERT_EQ(carpet->getFormat(), QxGraphicsTexture::eRGBA8888);
    ASSERT_EQ(carpet->getLevelWidth(0), expected.mWidth);
    ASSERT_EQ(carpet->getLevelHeight(0), expected.mHeight);
    const size_t rowBytes = size_t(expected.mWidth) * 4;
    for (int y = 0; y < expected.mHeight; ++y) {
        const uint8_t* row = carpet->getLevelData(0) + size_t(expected.mHeight - 1 - y) * rowBytes;
        EXPECT_TRUE(std::equal(row, row + rowBytes, expected.pixel(0, y))) << "row " << y;
    }

    // Up over the west half of the venue. The north-west quarter's finer tiles (holding the west half of
    // the room) are kept while the quarter is just inside its unload margin; the north-east quarter, 32 m
    // farther off, lets its own go, and with them the east half of the room: the texture stays for the
    // west half.
    QxPagedLOD* northWest = tilesOf("main-0").at(int(tileIndex(1, 0, 1)));
    QxPagedLOD* northEast = tilesOf("main-0").at(int(tileIndex(1, 1, 1)));
    const QxPagedLOD::ChildEntry& finer = northWest->getChildEntry(1);
    const float releaseDistance = finer.mMaxLoad + finer.mUnloadMargin;
    moveCamera(QxVec3f(-32, 32, heightForPagingDistance(*northWest, -32, 32, releaseDistance - 0.25f)));
    settle();
    EXPECT_NE(northWest->getChild(1), nullptr) << "released inside its unload margin";
    EXPECT_EQ(northEast->getChild(1), nullptr);
    EXPECT_EQ(loadedTilesOf("main-0").count(int(eastRoom)), 0u);
    EXPECT_EQ(loadedTilesOf("main-0").count(int(westRoom)), 1u);
    EXPECT_EQ(textureUse(kCarpet), std::make_pair(size_t(1), carpet));

    // Just beyond the margin the north-west quarter lets go too, and the texture goes with its last user.
    moveCamera(QxVec3f(-32, 32, heightForPagingDistance(*northWest, -32, 32, releaseDistance + 0.25f)));
    settle();
    EXPECT_EQ(northWest->getChild(1), nullptr) << "kept beyond its unload margin";
    EXPECT_EQ(loadedTilesOf("main-0").count(int(westRoom)), 0u);
    EXPECT_EQ(textureUse(kCarpet), std::make_pair(size_t(0), QxRefPtr<QxGraphicsTexture>()));
    EXPECT_EQ(carpet->getRefCount(), 1) << "only this test holds the released texture";
    // The coarse tiles stay, with the swatches they draw.
    EXPECT_EQ(loadedTilesOf("main-0").count(0), 1u);
    ASSERT_NO_FATAL_FAILURE(expectLoadedTilesAreTheLayersParts());
    EXPECT_GT(mHost.mRedrawRequests.load(), 0);
}

TEST_F(SampleVenueFlight, APartCompletedIntoATileGroupThatNeverArrivesLeavesNoTextureUsersBehind)
{
    ASSERT_NO_FATAL_FAILURE(loadDataset());
    QxSimpleLayer& layer = *mLayers.at("main-0");
    // The whole-venue tile's part draws library swatches. It completes into its group, as parts do before the
    // tile request that would put the group in place; then that request is cancelled (its tile was
    // released), and the part with it.
    QxRefPtr<QxNode> group(new QxNode());
    QxRefPtr<QxLoadRequest> part = layer.createLoadRequest(group.get(), 0);
    part->run();
    ASSERT_EQ(mHost.manager().getLoadedQueueSize(), 1u);
    mHost.manager().processLoadedQueue();
    ASSERT_EQ(group->getNumChildren(), 1u);
    size_t users = 0;
    for (uint32_t entry = 0; entry < 16; ++entry)
        users += textureUse(entry).first;
    ASSERT_GT(users, 0u) << "the part draws no library texture";

    part->cancel(false);
    for (uint32_t entry = 0; entry < 16; ++entry)
        EXPECT_EQ(textureUse(entry), std::make_pair(size_t(0), QxRefPtr<QxGraphicsTexture>())) << entry;
}
