#include "support/LayerTestHost.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "application/QxResourceRequestFactory.h"
#include "application/loading/QxLayerDescription.h"
#include "application/loading/QxLoadRequest.h"
#include "bounds/QxBoundingBox.h"
#include "buffers/QxDataBuffer.h"
#include "bytearrays/QxByteArray.h"
#include "layerdata/QxDataLayoutWriter.h"
#include "layerdata/QxLibraryLayout.h"
#include "layerdata/QxSpatialReferenceContext.h"
#include "layers/QxLayerContext.h"
#include "layers/QxLayerRegistry.h"
#include "layers/QxSimpleLayer.h"
#include "layers/QxSimpleLayerTextureRequest.h"
#include "platform/drawing/Image.h"
#include "renderer/QxNullRenderer.h"
#include "renderstates/QxAlphaState.h"
#include "scene/QxNode.h"
#include "scene/QxUpdateVisitor.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureDescriptor.h"
#include "tiles/QxPagedLOD.h"
#include "tiles/QxQuadtreeLayout.h"
#include "tiles/QxUnloadHandler.h"
#include "xml/QxXmlDocument.h"

#include <cstring>
#include <fstream>
#include <thread>

namespace {

constexpr uint32_t kTextureId = 7;

// The library's image: one row, an opaque red pixel and a half-transparent blue one.
const std::vector<uint8_t> kPixels = {255, 0, 0, 255, 0, 0, 255, 128};

// kPixels as a PNG file's bytes.
std::string pngFile(const TempDir& dir)
{
    platform::Image image(2, 1);
    image.mPixels = kPixels;
    EXPECT_TRUE(platform::writePng(image, dir.file("image.png")));
    return readFile(dir.file("image.png"));
}

QxVisual* texturedVisual(const std::vector<bool>& batchesWithTexture)
{
    QxVisual* visual = visualWithBatches(static_cast<int>(batchesWithTexture.size()));
    for (size_t i = 0; i < batchesWithTexture.size(); ++i) {
        if (!batchesWithTexture[i])
            continue;
        QxRefPtr<QxTextureDescriptor> descriptor(new QxTextureDescriptor());
        descriptor->setSaveMode(QxTextureDescriptor::eSaveLibrary);
        descriptor->setLibraryIndex(kTextureId);
        descriptor->setWrapS(2);
        descriptor->setWrapT(1);
        descriptor->setWrapR(2);
        descriptor->setFilter(6);
        visual->getModel()->getRenderBatches()[i]->setTextureDescriptor("sDiffuse", descriptor.get());
    }
    return visual;
}

// The layer archive (a quadtree of side 100 over levels 0 and 1; part 0 holds two drawables, the other
// parts were not written) and its texture library (entry 7: `image`, the bytes of an image file), written as
// the bundle builder does.
void writeBundle(const TempDir& dir, QxArchiveManager& manager, const std::string& image)
{
    QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 1));
    layout->setRootSize(100.0f);
    std::ofstream tiles(dir.file("ground.bin"), std::ios::binary);
    QxDataLayoutWriter tileWriter(layout.get(), &manager);
    ASSERT_TRUE(tileWriter.begin(tiles));
    QxRefPtr<QxNode> part(new QxNode());
    part->addChild(texturedVisual({true}));
    part->addChild(texturedVisual({true, false}));
    ASSERT_TRUE(tileWriter.writeObject(0, part.get()));
    ASSERT_TRUE(tileWriter.finish());

    QxRefPtr<QxLibraryLayout> library(new QxLibraryLayout(kTextureId + 1));
    std::ofstream textures(dir.file("ground_tex.bin"), std::ios::binary);
    QxDataLayoutWriter textureWriter(library.get(), &manager);
    ASSERT_TRUE(textureWriter.begin(textures));
    auto* bytes = new unsigned char[image.size()];
    std::memcpy(bytes, image.data(), image.size());
    QxRefPtr<QxByteArray> entry(new QxByteArray(int32_t(image.size()), 1, bytes, true));
    ASSERT_TRUE(textureWriter.writeObject(kTextureId, entry.get()));
    ASSERT_TRUE(textureWriter.finish());
}

// Runs a request's load-thread part on another thread, as a load thread would.
void runApart(QxLoadRequest& request)
{
    std::thread thread([&] { request.run(); });
    thread.join();
}

} // namespace

// A simple layer pages its archive: a part is read on a load thread without touching the scene, and
// attached, tagged, given its spatial references and its library texture in main-thread completions.
TEST(SimpleLayerPaging, PartsLoadApartAndAttachOnTheMainThread)
{
    TempDir dir;
    LayerTestHost host;
    QxArchiveManager& manager = host.manager();
    writeBundle(dir, manager, pngFile(dir));
    qxResolveResourcePath(host.mConfig, dir.file("qx_config.xml"));
    QxXmlDocument element(R"(<layer name="ground" type="QxSimpleLayer" archive="ground.bin"
                                    library="ground_tex.bin"/>)");
    QxRefPtr<QxSimpleLayer> layer(static_cast<QxSimpleLayer*>(
        manager.getLayerRegistry()->createLayer({"ground", "QxSimpleLayer", element}, &manager)));
    ASSERT_TRUE(layer);
    QxRefPtr<QxNode> scene(new QxNode());
    scene->addChild(layer->getNode());
    QxPagedLOD* root = layer->getNode()->getChild(0)->asPagedLOD();
    ASSERT_NE(root, nullptr);

    // The camera over the tile: part 0 has priority 1.
    host.mCamera.setPosition(QxVec3f(0, 0, 30));
    QxUpdateVisitor update(host.mTags, &host.mCamera);
    update.setCullingEnabled(false);
    update.beginFrame();
    scene->accept(update);
    QxRefPtr<QxLoadRequest> tileRequest = host.mQueue.takeNext({}, {});
    ASSERT_TRUE(tileRequest);
    EXPECT_EQ(host.mQueue.size(), 0u);

    runApart(*tileRequest);
    EXPECT_EQ(manager.getLoadedQueueSize(), 2u) << "the part and the tile";
    EXPECT_EQ(root->getChild(0), nullptr) << "nothing attached from the load thread";
    EXPECT_EQ(layer->getTextureEntries().size(), 0u);

    manager.processLoadedQueue(); // the part, into the tile's new group
    manager.processLoadedQueue(); // the tile, into the slot
    EXPECT_EQ(manager.getLoadedQueueSize(), 0u);
    QxNode* tile = root->getChild(0) ? root->getChild(0)->asNode() : nullptr;
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(tile->getNumChildren(), 1u);
    QxNode* content = tile->getChild(0)->asNode();
    ASSERT_TRUE(content && content->getNumChildren() == 2u);

    const QxSpatialTag& referenceTag = host.mTags.getOrCreateTag("spatialReference");
    struct Expected
    {
        uint32_t index;
        std::vector<std::string> techniques;
    };
    const Expected expected[] = {
        {0, {"sceneTexturedWithTransformWithLight"}},
        {1, {"sceneTexturedWithTransformWithLight", "sceneColoredWithTransform"}},
    };
    for (int v = 0; v < 2; ++v) {
        QxVisual* visual = content->getChild(v)->asVisual();
        ASSERT_NE(visual, nullptr);
        EXPECT_TRUE(visual->hasTag(host.mTags.getOrCreateTag("layer")));
        EXPECT_TRUE(visual->hasTag(layer->getLayerNameTag()));
        EXPECT_NE(visual->getContext(host.mTags.getOrCreateTag("layer")), nullptr);
        const QxSpatialContext* context = visual->getContext(referenceTag);
        const QxSpatialReferenceContext* reference = context ? context->asSpatialReferenceContext() : nullptr;
        ASSERT_NE(reference, nullptr) << v;
        EXPECT_EQ(reference->getLayerTag(), layer->getLayerNameTag().getValue());
        EXPECT_EQ(reference->getPartId(), 0u);
        EXPECT_EQ(reference->getIndex(), expected[v].index) << "batches of the drawables before it";
        EXPECT_EQ(reference->getExtra(), -1);
        const auto& batches = visual->getModel()->getRenderBatches();
        for (size_t b = 0; b < batches.size(); ++b)
            EXPECT_EQ(techniqueOf(*batches[b]), expected[v].techniques[b]) << v << " " << b;
    }
    // The untextured batch waits in neutral grey.
    const QxRenderBatch& grey = *content->getChild(1)->asVisual()->getModel()->getRenderBatches()[1];
    EXPECT_FLOAT_EQ(passValue(grey, "uCMatrix")->getFloats()[1], 0.3f);
    EXPECT_FLOAT_EQ(passValue(grey, "uCMatrix")->getFloats()[0], 0.4f);
    // Replacing a batch's technique must not drop the layer's alpha: fading the layer reaches the new one.
    const QxShaderValue* layerAlpha = layer->getShaderValues().at("uLayerAlpha").get();
    EXPECT_EQ(passValue(grey, "uLayerAlpha"), layerAlpha);

    // One texture for the entry, shared by both drawables; its bytes arrive through a texture request.
    ASSERT_EQ(layer->getTextureEntries().size(), 1u);
    QxSimpleLayer::TextureEntry& entry = layer->getTextureEntries().at(kTextureId);
    EXPECT_EQ(entry.mSpatials.size(), 2u);
    QxRefPtr<QxGraphicsTexture> texture = entry.mTexture;
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getFileName(), "textureArchive://ground/7");
    QxRefPtr<QxSimpleLayerTextureRequest> textureRequest(
        new QxSimpleLayerTextureRequest(layer.get(), kTextureId, texture.get()));
    // The image is decoded on the load thread, apart from the texture that frames draw; the texture takes
    // it and the drawables are bound on the main thread.
    const int changes = host.mChanges;
    texture->setLoading(true);
    runApart(*textureRequest);
    EXPECT_FALSE(texture->hasPixels()) << "the load thread leaves the drawn texture alone";
    EXPECT_EQ(texture->getFormat(), QxGraphicsTexture::eFormatEncoded);
    EXPECT_EQ(host.mChanges, changes) << "the scene changes on the main thread only";
    manager.processLoadedQueue();
    EXPECT_EQ(host.mChanges, changes + 2) << "the request's change mark and the loaded queue's";
    EXPECT_FALSE(texture->isLoading());
    EXPECT_EQ(texture->getFormat(), QxGraphicsTexture::eRGBA8888);
    EXPECT_EQ(texture->getLevelWidth(0), 2);
    EXPECT_EQ(texture->getLevelHeight(0), 1);
    ASSERT_NE(texture->getLevelData(0), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(texture->getLevelData(0), texture->getLevelData(0) + kPixels.size()), kPixels);
    const QxRenderBatch& textured = *content->getChild(0)->asVisual()->getModel()->getRenderBatches()[0];
    QxStateSet* pass = textured.getTechnique()->getPassStateSet(0);
    QxShaderParameters* parameters = pass->getShaderParameters();
    const QxTextureSampler* sampler = parameters->getSampler(parameters->getSamplerIndex("sDiffuse"));
    EXPECT_EQ(sampler->getTexture(), texture.get());
    EXPECT_EQ(sampler->getClamp(0), 2);
    EXPECT_EQ(sampler->getClamp(1), 1);
    EXPECT_EQ(sampler->getFilter(), 6);
    ASSERT_NE(pass->getAlphaState(), nullptr);
    EXPECT_TRUE(pass->getAlphaState()->isEnabled());
    EXPECT_EQ(pass->getAlphaState()->getCompareFunc(), QxAlphaState::eGREATER);
    EXPECT_EQ(pass->getAlphaState()->getReference(), 0.5f);
    EXPECT_EQ(passValue(textured, "uLayerAlpha"), layerAlpha);

    // Releasing the tile lets the entry drop its texture.
    root->getChildEntry(0).mUnloader->unload(*tile);
    EXPECT_TRUE(entry.mSpatials.empty());
    EXPECT_FALSE(entry.mTexture);
}

// A library entry that is not a readable image leaves the texture without pixels. Its load ends without a
// redraw and the texture is marked failed, so that frames do not read the entry again and again.
TEST(SimpleLayerPaging, ALibraryImageThatCannotBeDecodedLeavesTheTextureEmpty)
{
    TempDir dir;
    LayerTestHost host;
    QxArchiveManager& manager = host.manager();
    writeBundle(dir, manager, "\x89PNG not really an image");
    qxResolveResourcePath(host.mConfig, dir.file("qx_config.xml"));
    QxXmlDocument element(R"(<layer name="ground" type="QxSimpleLayer" archive="ground.bin"
                                    library="ground_tex.bin"/>)");
    QxRefPtr<QxLayer> layer(
        manager.getLayerRegistry()->createLayer({"ground", "QxSimpleLayer", element}, &manager));
    ASSERT_TRUE(layer);

    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, "textureArchive://ground/7"));
    QxRefPtr<QxSimpleLayerTextureRequest> request(
        new QxSimpleLayerTextureRequest(static_cast<QxSimpleLayer*>(layer.get()), kTextureId, texture.get()));
    texture->setLoadJob(request.get());
    texture->setLoading(true);
    runApart(*request);
    const int redraws = host.mRedraws;
    manager.processLoadedQueue();
    EXPECT_FALSE(texture->hasPixels());
    EXPECT_EQ(texture->getFormat(), QxGraphicsTexture::eFormatEncoded);
    EXPECT_EQ(texture->getLoadJob(), nullptr);
    EXPECT_FALSE(texture->isLoading());
    EXPECT_TRUE(texture->isLoadFailed());
    EXPECT_EQ(host.mRedraws, redraws);
    // A frame that draws it does not ask for it again.
    QxNullRenderer renderer(nullptr);
    renderer.enable(texture.get(), 0);
    QxRenderer::PendingTextures pending;
    renderer.takePendingTextures(pending);
    EXPECT_TRUE(pending.empty());
}

// A part that was not written leaves its tile with the layout's bound; priorities are the layout's
// fractions, 0 for a hidden layer.
TEST(SimpleLayerPaging, EmptyPartsAndPriorities)
{
    TempDir dir;
    LayerTestHost host;
    QxArchiveManager& manager = host.manager();
    writeBundle(dir, manager, pngFile(dir));
    qxResolveResourcePath(host.mConfig, dir.file("qx_config.xml"));
    QxXmlDocument element(R"(<layer name="ground" type="QxSimpleLayer" archive="ground.bin"/>)");
    QxRefPtr<QxLayer> layer(
        manager.getLayerRegistry()->createLayer({"ground", "QxSimpleLayer", element}, &manager));
    ASSERT_TRUE(layer);

    QxRefPtr<QxNode> tile(new QxNode());
    QxRefPtr<QxLoadRequest> empty = layer->createLoadRequest(tile.get(), 2);
    runApart(*empty);
    manager.processLoadedQueue();
    EXPECT_EQ(tile->getNumChildren(), 0u);
    const QxRefPtr<QxBoundingBox> expected(
        static_cast<QxSimpleLayer&>(*layer).getSpatialLayout()->computeTileBound(2));
    ASSERT_NE(tile->getLocalBound(), nullptr);
    ASSERT_NE(tile->getLocalBound()->asBoundingBox(), nullptr);
    EXPECT_EQ(tile->getLocalBound()->asBoundingBox()->getExtent(), expected->getExtent());
    // Nor was the last one, which the writer points at the end of the file: no failure either.
    QxRefPtr<QxLoadRequest> last = layer->createLoadRequest(tile.get(), 4);
    runApart(*last);
    manager.processLoadedQueue();
    EXPECT_EQ(tile->getNumChildren(), 0u);
    EXPECT_EQ(host.failures(), std::vector<std::string>{});

    // Tile 0 has a circle of radius 50 * sqrt(2): from 100 above its centre the priority is 1 - 5000/10000.
    QxRefPtr<QxLoadRequest> part = layer->createLoadRequest(tile.get(), 0);
    QxCamera2 camera(true);
    camera.setPosition(QxVec3f(0, 0, 100));
    part->updatePriority(&camera);
    EXPECT_NEAR(part->getPriority(), 0.5f, 1e-5f);
    part->updatePriority(nullptr);
    EXPECT_EQ(part->getPriority(), 0.0f);
    layer->setVisible(false);
    part->updatePriority(&camera);
    EXPECT_EQ(part->getPriority(), 0.0f);
}

// Texture URIs come from archives and bundles: only "<layer>/<decimal entry>" names an entry of a layer's
// texture library.
TEST(SimpleLayerPaging, OnlyAWholeEntryNumberNamesALibraryTexture)
{
    TempDir dir;
    LayerTestHost host;
    QxArchiveManager& manager = host.manager();
    writeBundle(dir, manager, pngFile(dir));
    qxResolveResourcePath(host.mConfig, dir.file("qx_config.xml"));
    QxXmlDocument element(R"(<layer name="ground" type="QxSimpleLayer" archive="ground.bin"
                                    library="ground_tex.bin"/>)");
    ASSERT_TRUE(manager.getLayerRegistry()->createLayer({"ground", "QxSimpleLayer", element}, &manager));
    QxResourceRequestFactory factory(nullptr, manager.getLayerRegistry(), nullptr);

    constexpr int64_t none = -1;
    const std::pair<const char*, int64_t> cases[] = {
        {"textureArchive://ground/7", 7},
        {"textureArchive://ground/0x7", 7},
        {"textureArchive://ground/7/../../secret.png", none},
        {"textureArchive://ground/7abc", none},
        {"textureArchive://ground/../7", none},
        {"textureArchive:///etc/7", none},
        {"textureArchive://ground/", none},
        {"textureArchive://ground/-7", none},
    };
    for (const auto& [uri, entry] : cases) {
        QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, uri));
        QxRefPtr<QxLoadRequest> request = factory.createRequest(uri, texture.get());
        ASSERT_EQ(request ? int64_t(static_cast<QxSimpleLayerTextureRequest*>(request.get())->getId()) : none,
                  entry)
            << uri;
        if (request) {
            EXPECT_EQ(request->getKind(), QxLoadRequest::eTextureArchive);
            request->cancel(true);
        }
    }
}
