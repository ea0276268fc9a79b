/*
 * Checks when the renderer makes back-end objects for the resources it draws, when it drops them,
 * and how a texture without pixels gets through the pending set to a later frame. The null
 * renderer is inspected through a subclass that counts its registries; the other tests compare the
 * recording renderer's log lines with whole expected sequences. Image bytes are handed straight to
 * loadImage, so the file names only mark a texture as one that can be loaded again. Order matters
 * throughout: the log is cleared just before the step under test, and each renderer is declared
 * before the resources it realises.
 */
#include "support/ImageFiles.h"

#include "renderer/DrawTestSupport.h"

#include "camera/QxCamera2.h"
#include "renderer/QxNullRenderer.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureCube.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace DrawTestSupport;
using Log = QxRecordingRenderer::Log;

namespace {

// The length goes along with the pointer because PNG data contains zero bytes and cannot be
// measured as a C string. The string is local, so the returned buffer must not depend on it.
QxRefPtr<QxDataBuffer> pngBytes()
{
    ImageFiles::PngLayout layout;
    layout.rows = {{255, 0, 0, 0, 255, 0}, {0, 0, 255, 255, 255, 255}};
    const std::string png = ImageFiles::makePng(layout);
    QxRefPtr<QxDataBuffer> bytes(new QxDataBuffer());
    bytes->copyData(reinterpret_cast<const unsigned char*>(png.data()), unsigned(png.size()));
    return bytes;
}

// What the viewer does with the pending set after a frame: a texture that is neither loaded nor loading
// has its file read and decoded (here at once, as a load thread would); the load then ends.
void loadPending(QxRenderer& renderer)
{
    // The set is taken out of the renderer first, which leaves the renderer's own set empty, so a
    // texture asked for again in a later frame can be queued anew.
    QxRenderer::PendingTextures pending;
    renderer.takePendingTextures(pending);
    for (const QxRefPtr<QxGraphicsTexture>& texture : pending) {
        if (texture->isLoading() || texture->hasPixels())
            continue;
        // While this flag is set, drawing with the texture does not queue it a second time; the
        // last test relies on the same flag to hold a load open.
        texture->setLoading(true);
        texture->loadImage(pngBytes().get());
        texture->setLoading(false);
    }
}

} // namespace

TEST(NullRenderer, RealisesWhatItIsAskedToDrawAndDrawsNothing)
{
    // Derived only to reach the registries, which the base does not offer publicly. The object is
    // declared before the resources below and therefore destroyed after them, which matters
    // because a state set keeps its realised object until it dies.
    class Inspected : public QxNullRenderer
    {
    public:
        Inspected() : QxNullRenderer(nullptr) {}
        size_t batches() const { return mRenderBatches.size(); }
        size_t textures() const { return mTextures2D.size(); }
        size_t buffers() const { return mVertexBuffers.size() + mVertexFormats.size() + mIndexBuffers.size(); }
    } renderer;
    EXPECT_EQ(renderer.getType(), QxRenderer::eTypeNull);
    EXPECT_FALSE(renderer.supportsShaders());
    EXPECT_FALSE(renderer.supportsEnhancedShaders());
    // There is no record of bound texture units here, whereas the recording renderer installs one
    // of its own.
    EXPECT_EQ(renderer.getRenderState(), nullptr);

    QxRefPtr<QxRenderingTechnique> made = technique("t", {{}});
    QxRefPtr<QxRenderBatch> drawn = batch(triangle().get(), made.get());
    // The wish to use shaders is stored even though supportsShaders() is false; the check of
    // getUseShaders() below depends on that.
    renderer.setUseShaders(true);
    renderer.renderItem(drawn.get());
    // Its batch objects bind no buffers, so only the set and the batch are realised.
    EXPECT_NE(drawn->getTechnique()->getPassStateSet(0)->getRealised(), nullptr);
    EXPECT_NE(drawn->getRealised(), nullptr);
    EXPECT_EQ(renderer.batches(), 1u);
    EXPECT_EQ(renderer.buffers(), 0u);
    EXPECT_TRUE(renderer.getUseShaders());

    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, "file.png"));
    // Loaded by hand before enable: without pixels the texture would be queued as pending and get
    // no object to count.
    texture->loadImage(pngBytes().get());
    renderer.enable(texture.get(), 0);
    EXPECT_EQ(renderer.textures(), 1u);
    // Realising a texture that has a file name drops its pixels at once, not only on release.
    EXPECT_FALSE(texture->hasPixels());

    renderer.releaseRenderObjects(true);
    EXPECT_EQ(renderer.batches() + renderer.textures(), 0u);
    EXPECT_EQ(drawn->getRealised(), nullptr);
    EXPECT_EQ(texture->getRealisation(), nullptr);
    // State sets keep theirs until they die.
    EXPECT_NE(drawn->getTechnique()->getPassStateSet(0)->getRealised(), nullptr);
}

// Every texture that owns its pixels must be able to come back after a release (a lost graphics context):
// only a file texture may give its pixels up, since its file gives them back.
TEST(Realisation, TexturesKeepTheirPixelsUnlessTheirFileGivesThemBack)
{
    struct Case
    {
        const char* what;
        // Builds a fresh texture for each case, so no realisation or dropped pixels carry over
        // from one case to the next.
        std::function<QxRefPtr<QxGraphicsTexture>()> make;
        // Otherwise it is reset to be decoded again, and keeps its format.
        bool keepsPixels;
    };
    // What separates the cases is the file name, not the format or the class: the two textures
    // with a name give their pixels up, while the encoded ones without a name must keep theirs,
    // since nothing could supply them again.
    const Case cases[] = {
        {"a loaded file",
         [] {
             QxRefPtr<QxGraphicsTexture> t(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, "wall.png"));
             t->loadImage(pngBytes().get());
             return t;
         },
         false},
        {"a loaded cube file",
         [] {
             QxRefPtr<QxGraphicsTexture> t(new QxTextureCube(QxGraphicsTexture::eFormatEncoded, "sky.png"));
             t->loadImage(pngBytes().get());
             return t;
         },
         false},
        {"pixels drawn in code",
         [] { return QxRefPtr<QxGraphicsTexture>(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 4, 2, 1)); }, true},
        {"a colour", [] { return QxRefPtr<QxGraphicsTexture>(QxTexture2D::createColorTexture(1, 1, 0, 1).get()); },
         true},
        {"an image decoded in memory",
         [] {
             // Encoded like the file textures and loaded the same way, but with no name to load
             // from again, so its pixels have to stay.
             QxRefPtr<QxGraphicsTexture> t(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0));
             t->loadImage(pngBytes().get());
             return t;
         },
         true},
        {"encoded bytes left to the back end",
         [] {
             return QxRefPtr<QxGraphicsTexture>(new QxTextureCube(QxGraphicsTexture::eFormatEncoded, pngBytes()));
         },
         true},
    };
    // The renderer's enable is overloaded on the concrete texture class, so the base reference has
    // to be narrowed first; asTexture2D() gives null for a cube.
    auto enable = [](QxRenderer& renderer, QxGraphicsTexture& texture, int unit) {
        if (const QxTexture2D* plain = texture.asTexture2D())
            renderer.enable(plain, unit);
        else
            renderer.enable(texture.asTextureCube(), unit);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new recorder for each case starts with an empty log, empty registries and no names, so
        // the counts below are exactly 1 or 0.
        QxRecordingRenderer renderer;
        QxRefPtr<QxGraphicsTexture> texture = c.make();
        renderer.name(texture.get(), "t");
        const std::string kind = texture->asTexture2D() ? "Texture2D" : "TextureCube";

        // Unit 1 rather than 0 shows that the unit is passed through: the line ends in "t 1", and
        // later the null texture is bound to 1 as well.
        enable(renderer, *texture, 1);
        EXPECT_EQ(renderer.mLog, (Log{"create " + kind + " t", "enable " + kind + " t 1"}));
        EXPECT_EQ(renderer.registered(), 1u);
        EXPECT_EQ(texture->hasPixels(), c.keepsPixels);
        EXPECT_TRUE(renderer.getPendingTextures().empty());

        // Read before the release, because releasing sets a file texture back to the encoded
        // format.
        const int format = texture->getFormat();
        renderer.clear();
        // The argument true says the graphics context is gone, which the recorder shows as " lost"
        // at the end of the delete line.
        renderer.releaseRenderObjects(true);
        EXPECT_EQ(renderer.mLog, Log{"delete " + kind + " t lost"});
        EXPECT_EQ(texture->getRealisation(), nullptr);
        EXPECT_EQ(renderer.registered(), 0u);
        EXPECT_EQ(texture->getFormat(), c.keepsPixels ? format : int(QxGraphicsTexture::eFormatEncoded));

        // Back without a load when it kept its pixels; through the pending set and a load otherwise.
        renderer.clear();
        enable(renderer, *texture, 1);
        if (c.keepsPixels) {
            EXPECT_EQ(renderer.mLog, (Log{"create " + kind + " t", "enable " + kind + " t 1"}));
        } else {
            EXPECT_EQ(renderer.mLog, Log{"enableNullTexture 1"});
            EXPECT_EQ(renderer.getPendingTextures().count(texture), 1u);
            loadPending(renderer);
            // Drops the null texture line, so that the log holds only what the enable after the
            // load does.
            renderer.clear();
            enable(renderer, *texture, 1);
            EXPECT_EQ(renderer.mLog, (Log{"create " + kind + " t", "enable " + kind + " t 1"}));
        }
    }
}

// Follows one textured batch through four states: not loaded, loading, loaded, and released then
// loaded again. The room is drawn twice in each frame, so the first draw shows what is created and
// the second what is reused.
TEST(Realisation, AFileTextureDrawsInTheFrameAfterItsLoadAndReleasingEmptiesEveryRegistry)
{
    QxRecordingRenderer renderer;
    QxCamera2 camera(true);
    camera.setPerspective(60.0f, 1.5f, 0.5f, 2000.0f);
    QxRefPtr<QxRenderingTechnique> textured = technique("textured", {{1, true}});
    QxRefPtr<QxGeometry> floor = triangle();
    QxRefPtr<QxRenderBatch> drawn = batch(floor.get(), textured.get());
    QxRefPtr<QxTexture2D> tiles(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, "tiles.png"));
    textured->getPassStateSet(0)->getShaderParameters()->getSampler(0)->setTexture(tiles.get());
    QxRefPtr<QxVisual> room = visual("room", {drawn});
    renderer.name(floor.get(), "floor");
    renderer.name(tiles.get(), "tiles");
    renderer.name(drawn.get(), "batch");
    // Names are looked up by address, so the pass is named through the batch's own technique,
    // whose state set is the one the renderer realises.
    renderer.name(drawn->getTechnique()->getPassStateSet(0), "pass");
    renderer.name(textured->getPassStateSet(0)->getProgram(), "program");
    renderer.name(floor->getVertexBuffer(), "vertices");
    renderer.name(floor->getVertexBuffer()->getFormat(), "P3f");
    auto frame = [&] {
        renderer.clear();
        renderer.checkError();
        renderer.startFrame(&camera);
        renderer.clearBuffers(QxRenderer::eClearColor | QxRenderer::eClearDepth);
        renderer.renderList(room.get());
        renderer.renderList(room.get());
        renderer.endFrame();
        // The filter compares whole first words, so "enable" does not cover "enableNullTexture"
        // and both are listed. Lines such as "renderList" and "upload" are left out.
        return renderer.lines({"startFrame", "enableNullTexture", "create", "enable", "drawGeometry", "endFrame"});
    };
    // The state set comes first and pulls in its program and samplers, then the batch pulls in its
    // format and vertices. The second draw repeats the enables without the creates. There is no
    // "drawGeometry" as long as the texture has no pixels.
    const Log frameBeforeTheLoad = {"startFrame near 0.5 far 2000",
                                    "create StateSet pass",
                                    "enable StateSet pass",
                                    "create GraphicsProgram program",
                                    "enable GraphicsProgram program",
                                    "enableNullTexture 0",
                                    "create RenderBatch batch",
                                    "enable RenderBatch batch",
                                    "create VertexFormat P3f",
                                    "enable VertexFormat P3f",
                                    "create VertexBuffer vertices",
                                    "enable VertexBuffer vertices",
                                    "enable StateSet pass",
                                    "enable GraphicsProgram program",
                                    "enableNullTexture 0",
                                    "enable RenderBatch batch",
                                    "enable VertexFormat P3f",
                                    "enable VertexBuffer vertices",
                                    "endFrame"};
    EXPECT_EQ(frame(), frameBeforeTheLoad);
    // Asked for twice, queued once.
    EXPECT_EQ(renderer.getPendingTextures().size(), 1u);
    EXPECT_EQ(renderer.getPendingTextures().count(tiles), 1u);
    EXPECT_FALSE(renderer.isRegistered(tiles.get()));

    // The set goes to the caller, whatever the caller's set held before.
    QxRenderer::PendingTextures taken = {
        QxRefPtr<QxGraphicsTexture>(QxTexture2D::createColorTexture(0, 0, 0, 1).get())};
    renderer.takePendingTextures(taken);
    EXPECT_EQ(taken, QxRenderer::PendingTextures{tiles});
    EXPECT_TRUE(renderer.getPendingTextures().empty());

    // While the load runs, the null texture stays and nothing is queued again.
    Log realised;
    // Searching from position 0 backwards matches only at the start of the line. Of the 19 lines,
    // the 5 creates go and 14 remain: the same frame with everything but the texture already
    // realised.
    for (const std::string& line : frameBeforeTheLoad)
        if (line.rfind("create ", 0) != 0)
            realised.push_back(line);
    // The flag is set by hand because loadPending would finish the load at once. The pending set
    // was emptied above, so only this flag keeps the next frame from queueing the texture again.
    tiles->setLoading(true);
    EXPECT_EQ(frame(), realised);
    EXPECT_TRUE(renderer.getPendingTextures().empty());
    tiles->loadImage(pngBytes().get());
    tiles->setLoading(false);

    // The texture is created where the null texture was bound before, inside the first draw, so
    // both draws of this frame already reach "drawGeometry".
    EXPECT_EQ(frame(), (Log{"startFrame near 0.5 far 2000", "enable StateSet pass",
                            "enable GraphicsProgram program", "create Texture2D tiles", "enable Texture2D tiles 0",
                            "enable RenderBatch batch", "enable VertexFormat P3f", "enable VertexBuffer vertices",
                            "drawGeometry floor", "enable StateSet pass", "enable GraphicsProgram program",
                            "enable Texture2D tiles 0", "enable RenderBatch batch", "enable VertexFormat P3f",
                            "enable VertexBuffer vertices", "drawGeometry floor", "endFrame"}));
    EXPECT_TRUE(renderer.isRegistered(tiles.get()));
    EXPECT_FALSE(tiles->hasPixels());

    // Everything realised goes, in registry order; state sets keep their objects.
    renderer.clear();
    // With false the context still exists, so the delete lines carry no " lost".
    renderer.releaseRenderObjects(false);
    EXPECT_EQ(renderer.lines({"delete"}),
              (Log{"delete RenderBatch batch", "delete VertexBuffer vertices", "delete VertexFormat P3f",
                   "delete Texture2D tiles", "delete GraphicsProgram program"}));
    EXPECT_EQ(renderer.registered(), 0u);
    EXPECT_EQ(drawn->getRealised(), nullptr);
    EXPECT_EQ(floor->getVertexBuffer()->getRealised(), nullptr);
    EXPECT_EQ(tiles->getRealisation(), nullptr);
    EXPECT_NE(drawn->getTechnique()->getPassStateSet(0)->getRealised(), nullptr);

    // Realised again, the file read again, then the floor draws again.
    Log afterRelease = frameBeforeTheLoad;
    // Removes "create StateSet pass", the second line: the state set kept its object through the
    // release, while the program, batch, format and vertices are created again.
    afterRelease.erase(afterRelease.begin() + 1);
    EXPECT_EQ(frame(), afterRelease);
    EXPECT_EQ(renderer.getPendingTextures().count(tiles), 1u);
    loadPending(renderer);
    // Only the texture is still to be created, as the frame before the load has remade the rest.
    // The return value is ignored because the check below filters the same log by other words.
    frame();
    EXPECT_EQ(renderer.lines({"create", "drawGeometry"}),
              (Log{"create Texture2D tiles", "drawGeometry floor", "drawGeometry floor"}));
}
