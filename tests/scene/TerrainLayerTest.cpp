/*
 * Checks how terrain tiles get their meshes and images, from the matrix arithmetic of borrowed
 * images up to archives read back from disk. The loading tests write small archives into a
 * temporary directory, let the layer create a request for a tile node, run it on a second thread,
 * and then call processLoadedQueue on the test's own thread, where the result is attached. A mesh
 * that attaches puts the tile's image request into the host's queue, so mesh and image are taken
 * in that order. The last test goes on through a renderer that drops the pixels and a reload found
 * by the texture's name. Tile, layer and texture are shared between these steps, so the assertions
 * depend on their order.
 */
#include "support/LayerTestHost.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "application/QxResourceRequestFactory.h"
#include "application/loading/QxConfig.h"
#include "application/loading/QxLayerDescription.h"
#include "application/loading/QxLoadRequest.h"
#include "bytearrays/QxByteArray.h"
#include "layerdata/QxDataLayoutWriter.h"
#include "layerdata/QxRealArchive.h"
#include "layers/QxLayerRegistry.h"
#include "layers/QxTerrainLayer.h"
#include "layers/QxTerrainTileContext.h"
#include "lod/QxSwitch.h"
#include "platform/drawing/Image.h"
#include "renderer/QxNullRenderer.h"
#include "renderstates/QxCullState.h"
#include "scene/QxNode.h"
#include "textures/QxTexture2D.h"
#include "tiles/QxQuadtreeLayout.h"
#include "xml/QxXmlDocument.h"

#include <cstring>
#include <fstream>
#include <thread>

namespace {

// Builds the expected matrix by multiplying quarter matrices from left to right, so product({3,
// 1}) is quarter 3 times quarter 1. The list must not be empty, because its first element is read
// unconditionally; with one element the loop does not run and the plain quarter matrix is
// returned.
std::vector<float> product(std::initializer_list<int> quadrants)
{
    float matrix[16];
    float quarter[16];
    QxTerrainLayer::quarterMatrix(*quadrants.begin(), matrix);
    for (auto it = quadrants.begin() + 1; it != quadrants.end(); ++it) {
        QxTerrainLayer::quarterMatrix(*it, quarter);
        // The result goes back into the left operand, so multiply has to cope with an output that
        // is also an input.
        QxTerrainLayer::multiply(matrix, quarter, matrix);
    }
    // A vector lets EXPECT_EQ compare the sixteen values, where two plain arrays would be compared
    // by address.
    return std::vector<float>(matrix, matrix + 16);
}

} // namespace

// A tile without its own image borrows the nearest ancestor's, through one quarter matrix per generation
// climbed, the tile's own quarter first.
TEST(TerrainLayer, TilesBorrowTheNearestAncestorsImage)
{
    // No root.jpg exists for this test; the texture serves as an identity to compare pointers
    // against.
    QxRefPtr<QxGraphicsTexture> image(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, "root.jpg"));
    QxRefPtr<QxTerrainTileContext> root(new QxTerrainTileContext(nullptr, 0));
    QxRefPtr<QxTerrainTileContext> parent(new QxTerrainTileContext(root.get(), 1));
    // The chain is root, parent in quadrant 1, child in quadrant 3. Climbing from the child
    // therefore meets 3 first and 1 second, which is the order given to product below.
    QxRefPtr<QxTerrainTileContext> child(new QxTerrainTileContext(parent.get(), 3));

    float matrix[16];
    EXPECT_EQ(QxTerrainLayer::findBorrowedImage(*child, matrix), nullptr) << "no ancestor has an image";
    root->setTexture(image.get());
    // The root has an image by now, so a null result shows that the search starts at the parent
    // and does not return a tile's own image.
    EXPECT_EQ(QxTerrainLayer::findBorrowedImage(*root, matrix), nullptr) << "the root has no ancestor";
    EXPECT_EQ(QxTerrainLayer::findBorrowedImage(*child, matrix), image.get());
    // Exact float comparison is fine here, since both sides come from the same quarter matrices
    // multiplied in the same order.
    EXPECT_EQ(std::vector<float>(matrix, matrix + 16), product({3, 1}));
    // Quarter 3 then quarter 1: scale 1/4, offset 0.5 * 0.5 + 0 in s and 0 * 0.5 + 0.5 in t.
    EXPECT_FLOAT_EQ(matrix[0], 0.25f);
    EXPECT_FLOAT_EQ(matrix[12], 0.75f);
    EXPECT_FLOAT_EQ(matrix[13], 0.5f);
    // The parent gets the same texture as the root, so the returned pointer could not tell which
    // of them was found. The matrix can: product({3}) means the climb ended after one generation.
    parent->setTexture(image.get());
    QxTerrainLayer::findBorrowedImage(*child, matrix);
    EXPECT_EQ(std::vector<float>(matrix, matrix + 16), product({3}));
}

// The diffuse matrix leaves out the extra border pixel of images that carry one; it needs the image size
// for that, and is the identity otherwise.
TEST(TerrainLayer, DiffuseMatrixSkipsTheExtraPixel)
{
    LayerTestHost host;
    struct Case
    {
        bool extraPixel;
        int size;
        // False when the size is still missing: the matrix then reads as the identity, but the
        // layer must not count it as final, so that a later call with a real size can still fill
        // it in.
        bool computed;
        float scale;
        float translation;
    };
    // For 256 pixels the scale is 254 / 256 = 0.9921875, which leaves one pixel out on either
    // side. The translation is one pixel times that scale, 0.9921875 / 256 = 0.003875732421875.
    // Without an extra pixel a size of 0 is enough, because nothing has to be derived from it.
    const Case cases[] = {
        {false, 0, true, 1.0f, 0.0f},
        {true, 0, false, 1.0f, 0.0f},
        {true, 256, true, 0.9921875f, 0.003875732421875f},
    };
    for (const Case& c : cases) {
        // A new layer per case keeps the computed flag and the matrix of one case from leaking
        // into the next.
        QxRefPtr<QxTerrainLayer> layer(new QxTerrainLayer("t", "", &host.manager(), host.mTags, nullptr, nullptr,
                                                          0, false, c.extraPixel, 1.0f, 1.0f));
        layer->computeDiffuseMatrix(c.size);
        EXPECT_EQ(layer->isDiffuseMatrixComputed(), c.computed) << c.size;
        EXPECT_FLOAT_EQ(layer->getDiffuseMatrix()[0], c.scale) << c.size;
        EXPECT_FLOAT_EQ(layer->getDiffuseMatrix()[5], c.scale) << c.size;
        EXPECT_FLOAT_EQ(layer->getDiffuseMatrix()[12], c.translation) << c.size;
        EXPECT_FLOAT_EQ(layer->getDiffuseMatrix()[13], c.translation) << c.size;
        EXPECT_EQ(layer->getDiffuseMatrix()[10], 1.0f);
    }
}

// A mesh is read apart and, on the main thread, recorded in its tile, drawn with the borrowed image, and
// followed by the tile's own image request; a part that is not a switch leaves the tile empty.
TEST(TerrainLayer, MeshesAttachWithABorrowedImage)
{
    TempDir dir;
    LayerTestHost host;
    QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 1));
    layout->setRootSize(100.0f);
    {
        // The stream lives in its own block, so it is closed, and its data written out, before the
        // archive below opens the same path.
        std::ofstream file(dir.file("dem.bin"), std::ios::binary);
        QxDataLayoutWriter writer(layout.get(), &host.manager());
        ASSERT_TRUE(writer.begin(file));
        // Object 1 is readable but has a plain node at its top, which is the part the layer must
        // refuse; object 4 is the valid one with a switch.
        QxRefPtr<QxNode> notASwitch(new QxNode());
        notASwitch->addChild(visualWithBatches(1));
        ASSERT_TRUE(writer.writeObject(1, notASwitch.get()));
        QxRefPtr<QxSwitch> mesh(new QxSwitch());
        mesh->addChild(visualWithBatches(2), true);
        ASSERT_TRUE(writer.writeObject(4, mesh.get()));
        ASSERT_TRUE(writer.finish());
    }
    QxRefPtr<QxRealArchive> dem(new QxRealArchive(dir.file("dem.bin"), &host.manager()));
    ASSERT_TRUE(dem->load());
    QxRefPtr<QxTerrainLayer> layer(new QxTerrainLayer("terrain", "ground", &host.manager(), host.mTags, dem.get(),
                                                      nullptr, 0, false, false, 1.0f, 1.0f));
    ASSERT_NE(layer->editNode(), nullptr);
    // With no extra pixel this makes the layer's own matrix the identity, so the shader value
    // checked further down is the borrowed quarter matrix alone.
    layer->computeDiffuseMatrix(0);

    QxRefPtr<QxGraphicsTexture> rootImage(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, "root.jpg"));
    QxRefPtr<QxTerrainTileContext> rootTile(new QxTerrainTileContext(nullptr, 0));
    rootTile->setTexture(rootImage.get());
    // Makes a tile node whose context sits below the root tile in the given quadrant. The context
    // is stored under the layer's name tag, and its parent is what leads the tile to the root's
    // image.
    auto tileNode = [&](int quadrant) {
        QxRefPtr<QxNode> node(new QxNode());
        node->setContext(layer->getLayerNameTag(), layer->createLayerContext(rootTile.get(), quadrant));
        return node;
    };

    QxRefPtr<QxNode> empty = tileNode(0);
    QxRefPtr<QxLoadRequest> refused = layer->createLoadRequest(empty.get(), 1);
    // Joining at once makes the order certain: the request has finished reading before the main
    // thread looks at the queue.
    std::thread([&] { refused->run(); }).join();
    host.manager().processLoadedQueue();
    EXPECT_EQ(empty->getNumChildren(), 0u);
    // The id stays at -1 and no image request is queued, so a refused mesh leaves no trace in the
    // tile's context or in the load queue.
    EXPECT_EQ(layer->getTileContext(*empty)->getTileId(), -1);
    EXPECT_EQ(host.mQueue.size(), 0u);

    QxRefPtr<QxNode> tile = tileNode(3);
    QxRefPtr<QxLoadRequest> request = layer->createLoadRequest(tile.get(), 4);
    std::thread([&] { request->run(); }).join();
    EXPECT_EQ(tile->getNumChildren(), 0u) << "nothing attached from the load thread";
    host.manager().processLoadedQueue();
    ASSERT_EQ(tile->getNumChildren(), 1u);
    EXPECT_NE(tile->getChild(0)->asSwitch(), nullptr);
    EXPECT_EQ(layer->getTileContext(*tile)->getTileId(), 4);
    EXPECT_TRUE(tile->hasTag(layer->getLayerNameTag()));
    EXPECT_TRUE(tile->hasTag(layer->getSemanticTag()));

    QxVisual* visual = tile->getChild(0)->asNode()->getChild(0)->asVisual();
    ASSERT_NE(visual, nullptr);
    // The second of the two batches is inspected, which shows that the material setup goes beyond
    // the first one.
    const QxRenderBatch& batch = *visual->getModel()->getRenderBatches()[1];
    EXPECT_EQ(techniqueOf(batch), "sceneTexturedWithTransformWithLight");
    QxStateSet* pass = batch.getTechnique()->getPassStateSet(0);
    EXPECT_EQ(pass->getShaderParameters()->getSampler(0)->getTexture(), rootImage.get());
    EXPECT_EQ(std::vector<float>(passValue(batch, "uDiffuseMatrix")->getFloats(),
                                 passValue(batch, "uDiffuseMatrix")->getFloats() + 16),
              product({3}));
    // The state has to be present as well as disabled: a missing cull state would not say that
    // culling is off.
    ASSERT_NE(pass->getCullState(), nullptr);
    EXPECT_FALSE(pass->getCullState()->isEnabled());

    // The tile's own image is on its way, as the texture's load job.
    QxRefPtr<QxLoadRequest> image = host.mQueue.takeNext({}, {});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getKind(), QxLoadRequest::eTerrainTexture);
    EXPECT_STREQ(image->getTypeName(), "terrain_terrain_tex");
    // The request was taken just to look at it and is never run, so it is cancelled here.
    image->cancel(false);
}

// A tile's image is decoded off the main thread and drawn by the tile's drawables. When the renderer lets
// go of its pixels (a release, a lost context), the frame that draws it again has it reloaded by its name,
// into the same texture.
TEST(TerrainLayer, AReleasedTileImageReloadsByItsName)
{
    TempDir dir;
    LayerTestHost host;
    platform::Image png(2, 1);
    // Two RGBA pixels, an opaque red and a half transparent blue, which match the width of 2
    // checked after decoding.
    png.mPixels = {255, 0, 0, 255, 0, 0, 255, 128};
    ASSERT_TRUE(platform::writePng(png, dir.file("image.png")));
    const std::string encoded = readFile(dir.file("image.png"));
    // Both archives use object id 4, so one tile id finds the mesh in the first and the image in
    // the second. The PNG goes in still encoded, which leaves the decoding to the image request.
    for (const char* name : {"dem.bin", "carto.bin"}) {
        QxRefPtr<QxQuadtreeLayout> layout(QxQuadtreeLayout::create(0, 1));
        layout->setRootSize(100.0f);
        std::ofstream file(dir.file(name), std::ios::binary);
        QxDataLayoutWriter writer(layout.get(), &host.manager());
        ASSERT_TRUE(writer.begin(file));
        if (std::string(name) == "dem.bin") {
            QxRefPtr<QxSwitch> mesh(new QxSwitch());
            mesh->addChild(visualWithBatches(1), true);
            ASSERT_TRUE(writer.writeObject(4, mesh.get()));
        } else {
            auto* bytes = new unsigned char[encoded.size()];
            std::memcpy(bytes, encoded.data(), encoded.size());
            QxRefPtr<QxByteArray> image(new QxByteArray(int32_t(encoded.size()), 1, bytes, true));
            ASSERT_TRUE(writer.writeObject(4, image.get()));
        }
        ASSERT_TRUE(writer.finish());
    }
    // The XML names the archives by bare file names, so the configuration path is set to the
    // temporary directory before the layer is created.
    qxResolveResourcePath(host.mConfig, dir.file("qx_config.xml"));
    QxXmlDocument element(R"(<layer name="hills" type="QxTerrainLayer" demArchive="dem.bin"
                                    cartoArchive="carto.bin"/>)");
    QxLayerRegistry* registry = host.manager().getLayerRegistry();
    QxRefPtr<QxLayer> layer = registry->createLayer({"hills", "QxTerrainLayer", element}, &host.manager());
    ASSERT_TRUE(layer);
    // The cast relies on the type given in the layer description above.
    auto* terrain = static_cast<QxTerrainLayer*>(layer.get());
    ASSERT_NE(terrain->editNode(), nullptr);
    // The root has no image this time, so the texture found on the tile later can only be its own.
    QxRefPtr<QxTerrainTileContext> rootTile(new QxTerrainTileContext(nullptr, 0));
    QxRefPtr<QxNode> tile(new QxNode());
    tile->setContext(terrain->getLayerNameTag(), terrain->createLayerContext(rootTile.get(), 3));

    QxRefPtr<QxLoadRequest> mesh = terrain->createLoadRequest(tile.get(), 4);
    std::thread([&] { mesh->run(); }).join();
    host.manager().processLoadedQueue();
    // This request exists because processing the mesh queued it, so the mesh must be finished
    // first.
    QxRefPtr<QxLoadRequest> image = host.mQueue.takeNext({}, {});
    ASSERT_TRUE(image);
    std::thread([&] { image->run(); }).join();
    host.manager().processLoadedQueue();

    QxRefPtr<QxGraphicsTexture> texture = terrain->getTileContext(*tile)->getTexture();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->getFileName(), "terrainTextureArchive://hills/4");
    EXPECT_EQ(texture->getFormat(), QxGraphicsTexture::eRGBA8888) << "decoded, as the renderer takes it";
    EXPECT_EQ(texture->getLevelWidth(0), 2);
    EXPECT_EQ(texture->getLoadJob(), nullptr);
    const QxRenderBatch& batch =
        *tile->getChild(0)->asNode()->getChild(0)->asVisual()->getModel()->getRenderBatches()[0];
    const QxTextureSampler* sampler =
        batch.getTechnique()->getPassStateSet(0)->getShaderParameters()->getSampler(0);
    EXPECT_EQ(sampler->getTexture(), texture.get());

    QxNullRenderer renderer(nullptr);
    const QxTexture2D* drawn = texture->asTexture2D();
    ASSERT_NE(drawn, nullptr);
    renderer.enable(drawn, 0);
    EXPECT_NE(texture->getRealisation(), nullptr);
    EXPECT_FALSE(texture->hasPixels()) << "uploaded: the file texture's copy is dropped";
    // After the release there are neither render objects nor pixels to make new ones from. The
    // next enable therefore cannot realise the texture and reports it as pending instead.
    renderer.releaseRenderObjects(true);
    renderer.enable(drawn, 0);
    EXPECT_EQ(texture->getRealisation(), nullptr);
    QxRenderer::PendingTextures pending;
    renderer.takePendingTextures(pending);
    ASSERT_EQ(pending.count(texture), 1u);

    // What the viewer does at the end of the frame with a pending texture that has no load job.
    QxResourceRequestFactory factory(nullptr, registry, nullptr);
    // The name carries the layer and the object id, hills and 4, and the registry given to the
    // factory leads from that name back to the layer. Passing the texture makes the reload fill
    // this object, which the sampler still points to.
    QxRefPtr<QxLoadRequest> reload = factory.createRequest(texture->getFileName(), texture.get());
    ASSERT_TRUE(reload);
    // The job and the loading flag are set by hand here, and the checks after processLoadedQueue
    // expect both to be cleared again.
    texture->setLoadJob(reload.get());
    texture->setLoading(true);
    std::thread([&] { reload->run(); }).join();
    EXPECT_FALSE(texture->hasPixels()) << "the load thread leaves the drawn texture alone";
    host.manager().processLoadedQueue();
    EXPECT_EQ(texture->getFormat(), QxGraphicsTexture::eRGBA8888);
    EXPECT_EQ(texture->getLoadJob(), nullptr);
    EXPECT_FALSE(texture->isLoading());
    renderer.enable(drawn, 0);
    EXPECT_NE(texture->getRealisation(), nullptr);
    EXPECT_EQ(sampler->getTexture(), texture.get()) << "the tile draws the same texture";
    // Locals are destroyed in reverse order, so the renderer goes before the texture; its objects
    // are released while both still exist.
    renderer.releaseRenderObjects(false);
}
