// The dataset's background and foreground images and its sky box, as the viewer makes, refreshes and
// releases them, and the viewer's lighting written out and read back.
#include "support/TestEngine.h"

#include "renderer/QxRecordingRenderer.h"

#include "application/QxRenderOptions.h"
#include "application/QxSkyBox.h"
#include "application/QxViewerOverlays.h"
#include "buffers/QxDataBuffer.h"
#include "camera/QxCamera2.h"
#include "foundation/QxMatrix.h"
#include "objects/QxVisual.h"
#include "overlays/QxOverlayImage.h"
#include "overlays/QxTextOverlay.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxNullRenderer.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxStateSet.h"
#include "scene/QxNode.h"
#include "scene/QxSpatialCallback.h"
#include "scene/QxUpdateVisitor.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTextureLibrary.h"
#include "textures/QxTextureSampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

using QxEngine::QxViewer;

namespace {

// One dataset of one empty layer with the given children.
std::string datasetWith(const std::string& children)
{
    // The children are written before the layer, but the scene's order does not follow the text:
    // the viewer adds the layer first, then the sky and the images, as the dataset scene test
    // checks.
    return "<dataset name='d'>" + children + "<layer name='a' type='QxEmptyLayer'/></dataset>";
}

// The configuration's textures (a sky cube and two sets of six faces, of which faces 0 and 5) and its own
// "sky" technique, with a program, declaring both samplers but no "uPVMatrix".
const std::string mscSkyTextures =
    "<texture id='eSkyBox' resource='sky.png' type='eTextureCube'/>"
    "<texture id='eSkyBox0' resource='f.png'/><texture id='eSkyBox5' resource='f.png'/>"
    "<texture id='clouds0' resource='c.png'/><texture id='clouds5' resource='c.png'/>";
// Kept apart from the textures so that one case can leave it out and get a sky technique without a
// program.
const std::string mscSkyTechnique = "<techniques><technique name='sky'><pass>"
                                    "<program vertex='internal://sky.vert' fragment='internal://sky.frag'/>"
                                    "<constant name='uPMatrix' type='eCT_Float4x4' value='identity'/>"
                                    "<constant name='uVMatrix' type='eCT_Float4x4' value='identity'/>"
                                    "<sampler name='sDiffuseCube' type='eST_Cube'/><sampler name='sDiffuse'/>"
                                    "</pass></technique></techniques>";
// Joins the two strings above, so it must stay below them: objects at namespace scope are
// initialised in the order of their definitions within a file.
const std::string mscSkyResources =
    "<resources><textures>" + mscSkyTextures + "</textures>" + mscSkyTechnique + "</resources>";

// A back end without graphics that answers the shader questions as told; it realises what it draws and
// records every clear.
class ShaderRenderer : public QxRecordingRenderer
{
public:
    // The two answers are independent: plain shader support goes to the base class, enhanced
    // support is answered by the override below. The sky box tests need them to differ.
    ShaderRenderer(bool enhanced, bool shaders) : mEnhanced(enhanced) { setSupportsShaders(shaders); }
    bool supportsEnhancedShaders() const override { return mEnhanced; }

    // Returns one mask for each recorded clear, in call order. The mask is the number after the
    // first space, so "clearBuffers 3" gives 3. A line without a space would make stoul throw,
    // because npos + 1 wraps to 0 and it would get the whole line.
    std::vector<unsigned> clears() const
    {
        std::vector<unsigned> masks;
        for (const std::string& line : lines({"clearBuffers"}))
            masks.push_back(unsigned(std::stoul(line.substr(line.find(' ') + 1))));
        return masks;
    }

private:
    bool mEnhanced;
};

// Loads the only dataset in a window of the size and runs the frame step that sets up its scene.
void loadScene(QxViewer& viewer, unsigned width, unsigned height)
{
    // The window size comes first because the overlays take it up while the scene is set up: the
    // coordinate test reads the quad straight after this helper, without an update.
    viewer.updateProjection(width, height);
    // A failed ASSERT leaves only this helper, not the test that called it. Callers therefore
    // check the object they came for before they use it.
    ASSERT_EQ(viewer.loadDataset(0), 0);
    viewer.runPendingTasks();
    viewer.endFrame();
}

using Uv = std::array<float, 2>;

// Texture coordinates of the quad's vertices: top-left, bottom-left, top-right, bottom-right.
std::array<Uv, 4> texCoords(const QxOverlayImage& image)
{
    // Vertices are interleaved, so the next pair of coordinates lies a whole stride further on,
    // not two floats. The copy avoids reading floats through a pointer of another type.
    QxVertexCursor cursor(image.getBatch()->getGeometry()->getVertexBuffer());
    std::array<Uv, 4> uv{};
    for (int i = 0; i < 4; ++i)
        std::memcpy(uv[size_t(i)].data(), cursor.mTexCoord[0] + i * cursor.mStride, sizeof(Uv));
    return uv;
}

// Vertex colours in the same vertex order as texCoords, channels red, green, blue, alpha. The
// bytes are widened to int so that they compare with the expected tables and print as numbers when
// a check fails.
std::array<std::array<int, 4>, 4> colours(const QxOverlayImage& image)
{
    QxVertexCursor cursor(image.getBatch()->getGeometry()->getVertexBuffer());
    std::array<std::array<int, 4>, 4> out{};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            out[size_t(i)][size_t(c)] = cursor.mColorPtr[i * cursor.mStride + c];
    return out;
}

// Looks at pass 0 alone, so the helpers built on it see nothing of later passes.
QxShaderParameters* passParameters(const QxRenderBatch* batch)
{
    return batch->getTechnique()->getPassStateSet(0)->getShaderParameters();
}

// Meant for names the pass declares. For others getValueIndex answers -1, so a test for absence
// asks for the index itself, as the sky cube case does with "uPVMatrix".
QxShaderValue* valueNamed(const QxRenderBatch* batch, const char* name)
{
    QxShaderParameters* parameters = passParameters(batch);
    return parameters->getValue(parameters->getValueIndex(name));
}

// Null stands for a missing sampler as well as for a sampler without a texture. Comparing the
// result with a null face texture therefore holds in both cases.
QxGraphicsTexture* samplerTexture(const QxRenderBatch* batch, const char* name)
{
    QxShaderParameters* parameters = passParameters(batch);
    const QxTextureSampler* sampler = parameters->getSampler(parameters->getSamplerIndex(name));
    return sampler ? sampler->getTexture() : nullptr;
}

// Tests hold the result across updates and compare it with a later one, so it has to be a matrix
// of its own and not a view of the value's floats.
QxMatrix4f matrixOf(const QxShaderValue* value)
{
    return QxMatrix4f(value->getFloats());
}

bool hasChild(const QxNode& parent, const QxSpatial* child)
{
    for (unsigned i = 0; i < parent.getNumChildren(); ++i)
        if (parent.getChild(i) == child)
            return true;
    return false;
}

} // namespace

// Each case loads a dataset with one background and compares the four corners of its quad with a
// table. The coordinates depend on the scale mode, the window size and, for the flips, on which
// corners are exchanged.
TEST(OverlayImage, TextureCoordinatesFollowTheScaleModeTheWindowAndTheFlips)
{
    // The size is the window's, in pixels, and the expected pairs follow the vertex order of
    // texCoords.
    struct Case
    {
        const char* what;
        std::string attributes;
        unsigned width, height;
        std::array<Uv, 4> expected;
    };
    // Tiles: a width of 1000 with tiles of 250 gives 1000 / 250 = 4 across and 500 / 250 = 2 down,
    // counted from 0 at the top to -2 at the bottom. Without a tile width one tile spans the
    // window, so the height takes 500 / 1000 = 0.5. Unscaled: the texture is 1024 wide and high by
    // default, so 512 x 256 pixels cover 0.5 and 0.25 of it; a height of 2048 makes that 256 /
    // 2048 = 0.125.
    const Case cases[] = {
        {"stretched", "scaleMode='eShowAll'", 800, 600, {{{0, 1}, {0, 0}, {1, 1}, {1, 0}}}},
        {"exact fit is stretched", "scaleMode='eExactFit'", 800, 600, {{{0, 1}, {0, 0}, {1, 1}, {1, 0}}}},
        {"flipped vertically: a half turn",
         "scaleMode='eShowAll' flipVertically='true'",
         800,
         600,
         {{{1, 0}, {1, 1}, {0, 0}, {0, 1}}}},
        {"flipped horizontally: upside down",
         "scaleMode='eShowAll' flipHorizontally='1'",
         800,
         600,
         {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}}},
        {"both flips: mirrored",
         "scaleMode='eShowAll' flipVertically='on' flipHorizontally='on'",
         800,
         600,
         {{{1, 1}, {1, 0}, {0, 1}, {0, 0}}}},
        {"250-pixel tiles: 4 across, 2 down",
         "scaleMode='eRepeat' widthInPixel='250'",
         1000,
         500,
         {{{0, 0}, {0, -2}, {4, 0}, {4, -2}}}},
        {"one tile across, square", "scaleMode='eRepeat'", 1000, 500, {{{0, 0}, {0, -0.5f}, {1, 0}, {1, -0.5f}}}},
        {"an unknown mode repeats",
         "scaleMode='eStretch' widthInPixel='500'",
         1000,
         500,
         {{{0, 0}, {0, -1}, {2, 0}, {2, -1}}}},
        {"one texel per pixel",
         "scaleMode='eNoScale'",
         512,
         256,
         {{{0, 0.25f}, {0, 0}, {0.5f, 0.25f}, {0.5f, 0}}}},
        {"one texel per pixel, flipped",
         "scaleMode='eNoScale' flipHorizontally='true' textureHeight='2048'",
         512,
         256,
         {{{0, 0}, {0, 0.125f}, {0.5f, 0}, {0.5f, 0.125f}}}},
        {"a flag that is not true",
         "scaleMode='eShowAll' flipVertically='yes'",
         800,
         600,
         {{{0, 1}, {0, 0}, {1, 1}, {1, 0}}}},
    };
    for (const Case& c : cases) {
        // A new engine for each case keeps the window and overlay of one case out of the next.
        TestEngine engine(datasetWith("<background " + c.attributes + "/>"));
        loadScene(engine.viewer(), c.width, c.height);
        const QxOverlayImage* background = engine.viewer().getBackground();
        // A failed ASSERT ends the whole test, so the later cases do not run; the EXPECT checks
        // below let them go on.
        ASSERT_NE(background, nullptr) << c.what;
        const std::array<Uv, 4> uv = texCoords(*background);
        for (size_t v = 0; v < 4; ++v)
            for (size_t k = 0; k < 2; ++k)
                EXPECT_NEAR(uv[v][k], c.expected[v][k], 1e-6f) << c.what << ": vertex " << v << " component " << k;
    }
}

TEST(OverlayImage, WithoutATextureTheQuadIsTheGradientAndATextureTintsIt)
{
    // The technique name tells whether the quad is drawn plain or textured; top and bottom are the
    // colours of its two edges.
    struct Case
    {
        const char* what;
        std::string attributes;
        const char* technique;
        bool ownTexture;
        std::array<int, 4> top, bottom;
    };
    // Colours are written 0xRRGGBBAA, so 0xff000080 is red 255, green 0, blue 0, alpha 128. A
    // colour that is not given keeps its default, and a resource the library cannot find leaves
    // the plain gradient in place, without a texture.
    const Case cases[] = {
        {"defaults: black at the top, white at the bottom",
         "",
         "guiColored",
         false,
         {0, 0, 0, 255},
         {255, 255, 255, 255}},
        {"own colours",
         "color1='0x11223344' color2='0xaabbccdd'",
         "guiColored",
         false,
         {0x11, 0x22, 0x33, 0x44},
         {0xaa, 0xbb, 0xcc, 0xdd}},
        {"a texture the library lacks",
         "resource='nowhere' color1='0xff000080'",
         "guiColored",
         false,
         {255, 0, 0, 128},
         {255, 255, 255, 255}},
        {"a blank texture of its own",
         "resource='qx:eTexture'",
         "guiTextured",
         true,
         {0, 0, 0, 255},
         {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        TestEngine engine(datasetWith("<foreground " + c.attributes + "/>"));
        loadScene(engine.viewer(), 640, 480);
        // A foreground element must not fill the background's slot as well.
        EXPECT_EQ(engine.viewer().getBackground(), nullptr) << c.what;
        QxOverlayImage* image = engine.viewer().getForeground();
        ASSERT_NE(image, nullptr) << c.what;
        const QxRenderBatch* batch = image->getBatch();
        EXPECT_EQ(batch->getTechnique()->getTechnique()->getName(), c.technique) << c.what;
        EXPECT_EQ(batch->getGeometry()->getPrimitiveType(), int(QxGeometry::eTriangleStrip)) << c.what;
        const auto rgba = colours(*image);
        // In the strip's order vertices 0 and 2 are the top edge, 1 and 3 the bottom edge.
        EXPECT_EQ(rgba[0], c.top) << c.what;
        EXPECT_EQ(rgba[2], c.top) << c.what;
        EXPECT_EQ(rgba[1], c.bottom) << c.what;
        EXPECT_EQ(rgba[3], c.bottom) << c.what;
        EXPECT_EQ(image->getOwnTexture() != nullptr, c.ownTexture) << c.what;
        if (c.ownTexture) {
            EXPECT_EQ(samplerTexture(batch, "sDiffuse"), image->getOwnTexture()) << c.what;
            int hasColor = 0;
            // The value gives out its data untyped, so the flag is copied into an int before it is
            // compared.
            std::memcpy(&hasColor, valueNamed(batch, "uHasColor")->getData(), sizeof hasColor);
            EXPECT_EQ(hasColor, 1) << c.what;
            EXPECT_FALSE(batch->getTechnique()->getPassStateSet(0)->getDepthState()->isEnabled()) << c.what;
        }
        // The node sits under the root, in the background bin, whatever its element's name.
        EXPECT_EQ(image->getNode()->getParent(), engine.viewer().getSceneRoot()) << c.what;
        EXPECT_EQ(image->getNode()->getName(), "Overlay: foreground") << c.what;

        // One colour replaces the gradient on all four vertices. Channels are cut off, not
        // rounded: 0.5 x 255 = 127.5 becomes 127 and 0.25 x 255 = 63.75 becomes 63.
        const float half[4] = {1.0f, 0.5f, 0.25f, 1.0f};
        image->setColor(half);
        for (const auto& vertex : colours(*image))
            EXPECT_EQ(vertex, (std::array<int, 4>{255, 127, 63, 255})) << c.what;
    }
}

// A resize only marks the image dirty; the next update does the work. While the window fits the
// texture, new coordinates are enough. Once it does not, texture, quad and batch are made anew.
TEST(OverlayImage, AWindowLargerThanTheTextureRebuildsTheQuadAndEveryResizeItsCoordinates)
{
    TestEngine engine(datasetWith("<background resource='qx:eTexture' scaleMode='eNoScale'/>"));
    QxViewer& viewer = engine.viewer();
    loadScene(viewer, 1000, 700);
    QxOverlayImage* image = viewer.getBackground();
    ASSERT_NE(image, nullptr);
    // Kept only to compare addresses. It must not be followed after the rebuild, which may have
    // released the batch.
    const QxRenderBatch* first = image->getBatch();
    EXPECT_EQ(image->getTextureWidth(), 1024);
    EXPECT_EQ(image->getOwnTexture()->getLevelWidth(0), 1024);
    // Vertex 3 is the bottom-right corner, so its first coordinate is the share of the texture's
    // width that the window covers: 1000 / 1024, about 0.977.
    EXPECT_NEAR(texCoords(*image)[3][0], 1000.0f / 1024.0f, 1e-6f);

    // Smaller: the same quad, new coordinates at the next update.
    viewer.updateProjection(512, 256);
    EXPECT_TRUE(image->isDirty());
    viewer.update();
    EXPECT_FALSE(image->isDirty());
    EXPECT_EQ(image->getBatch(), first);
    // 512 / 1024 = 0.5 across, and 256 / 1024 = 0.25 at the top-left corner. The texture kept its
    // size although the window shrank.
    EXPECT_NEAR(texCoords(*image)[3][0], 0.5f, 1e-6f);
    EXPECT_NEAR(texCoords(*image)[0][1], 0.25f, 1e-6f);

    // Wider than the texture: 2048 on both sides, a new blank texture and one batch in the model.
    viewer.updateProjection(1500, 700);
    viewer.update();
    EXPECT_EQ(image->getTextureWidth(), 2048);
    EXPECT_EQ(image->getTextureHeight(), 2048);
    EXPECT_NE(image->getBatch(), first);
    // The rebuild has to take the old batch out of the model; with both left in it the quad would
    // be drawn twice.
    ASSERT_EQ(image->getNode()->getModel()->getRenderBatches().size(), 1u);
    EXPECT_EQ(image->getNode()->getModel()->getRenderBatches()[0].get(), image->getBatch());
    // Fetched only now, because the rebuild replaced the texture that the image had before.
    const QxGraphicsTexture* blank = image->getOwnTexture();
    EXPECT_EQ(blank->getLevelWidth(0), 2048);
    EXPECT_EQ(blank->getLevelHeight(0), 2048);
    const unsigned char* bytes = blank->getLevelData(0);
    EXPECT_TRUE(std::all_of(bytes, bytes + blank->getLevelSize(0), [](unsigned char b) { return b == 0; }));
    // 1500 / 2048 is about 0.732: the coordinates were worked out against the new size, not the
    // old 1024.
    EXPECT_NEAR(texCoords(*image)[3][0], 1500.0f / 2048.0f, 1e-6f);
}

// The cube needs enhanced shader support and a technique with a program; lacking either, the sky
// falls back to six quads with a texture each. Each case sets these conditions and then checks the
// values, geometry and textures of the form it should get.
TEST(SkyBox, TheRendererAndTheTechniqueChooseTheCubeOrTheSixFaces)
{
    // The first three flags are the conditions, the next two the expected form and whether a
    // projection value exists. The face base is the name to which the face number is added, null
    // for the cube.
    struct Case
    {
        const char* what;
        bool enhanced, shaders;
        bool programmed;
        std::string dataset;
        bool cube;
        bool projectionValues;
        const char* faceBase;
    };
    // The projection value is missing only for a cube without plain shaders. The six faces have it
    // even when the renderer supports neither kind, as the last case shows.
    const Case cases[] = {
        {"full shaders and a program: the cube", true, true, true, "<sky/>", true, true, nullptr},
        {"enhanced without plain shaders: the cube, its view value alone", true, false, true, "<sky/>", true,
         false, nullptr},
        {"no enhanced shaders: six faces", false, true, true, "<sky/>", false, true, "eSkyBox"},
        {"a technique without program: six faces", true, true, false, "<sky/>", false, true, "eSkyBox"},
        {"six faces of a base name", false, false, true, "<sky/><skyBox resourceBaseName='clouds'/>", false, true,
         "clouds"},
    };
    for (const Case& c : cases) {
        // Put together here and not taken from mscSkyResources, so that the technique can be left
        // out.
        TestEngine engine(datasetWith(c.dataset), "<resources><textures>" + mscSkyTextures + "</textures>" +
                                                      (c.programmed ? mscSkyTechnique : "") + "</resources>");
        QxViewer& viewer = engine.viewer();
        // The renderer has to be in place before the scene loads, since the sky picks its form
        // from the renderer's answers while it is set up.
        viewer.setRenderer(std::make_unique<ShaderRenderer>(c.enhanced, c.shaders));
        loadScene(viewer, 640, 480);
        QxSkyBox* sky = viewer.getSkyBox();
        ASSERT_NE(sky, nullptr) << c.what;
        ASSERT_NE(sky->getNode(), nullptr) << c.what;
        EXPECT_EQ(sky->getNode()->getName(), "sky") << c.what;
        EXPECT_EQ(sky->getNode()->getParent(), viewer.getSceneRoot()) << c.what;
        EXPECT_EQ(sky->isCubeForm(), c.cube) << c.what;
        EXPECT_NE(sky->getViewValue(), nullptr) << c.what;
        EXPECT_EQ(sky->getProjectionValue() != nullptr, c.projectionValues) << c.what;
        const auto& batches = sky->getModel()->getRenderBatches();
        if (c.cube) {
            ASSERT_EQ(batches.size(), 1u) << c.what;
            const QxGeometry* geometry = batches[0]->getGeometry();
            // Six sides of two triangles with three indices each: 6 x 2 x 3 = 36.
            EXPECT_EQ(geometry->getIndexBuffer()->getNbElements(), 36) << c.what;
            // Positions are enough here, because a cube texture is sampled by direction. The quads
            // of the other form carry texture coordinates too.
            EXPECT_EQ(geometry->getVertexBuffer()->getFormat()->toString(), "P3f") << c.what;
            EXPECT_NE(sky->getCubeTexture(), nullptr) << c.what;
            EXPECT_EQ(samplerTexture(batches[0].get(), "sDiffuseCube"), sky->getCubeTexture()) << c.what;
            // Only the names the pass declares take the sky's values, and only with plain shaders.
            EXPECT_EQ(valueNamed(batches[0].get(), "uPMatrix") == sky->getProjectionValue(), c.shaders) << c.what;
            // Without plain shaders both comparisons must come out false. The projection value is
            // null then, so the one above needs the pass to have kept a value of its own.
            EXPECT_EQ(valueNamed(batches[0].get(), "uVMatrix") == sky->getViewValue(), c.shaders) << c.what;
            EXPECT_EQ(passParameters(batches[0].get())->getValueIndex("uPVMatrix"), -1) << c.what;
            // The library does hold faces 0 and 5, so null here shows that the cube form does not
            // take them up.
            for (int face = 0; face < 6; ++face)
                EXPECT_EQ(sky->getFaceTexture(face), nullptr) << c.what;
        } else {
            ASSERT_EQ(batches.size(), 6u) << c.what;
            EXPECT_EQ(sky->getCubeTexture(), nullptr) << c.what;
            EXPECT_EQ(batches[0]->getGeometry()->getVertexBuffer()->getFormat()->toString(), "P3fT02f") << c.what;
            for (int face = 0; face < 6; ++face) {
                const QxRenderBatch* batch = batches[size_t(face)].get();
                EXPECT_EQ(batch->getGeometry()->getIndexBuffer()->getNbElements(), 6) << c.what;
                // The faces share one vertex buffer and differ in their indices, six for each
                // quad.
                EXPECT_EQ(batch->getGeometry()->getVertexBuffer(), batches[0]->getGeometry()->getVertexBuffer())
                    << c.what;
                // Unlike the cube, the faces take the sky's values in every case here, with or
                // without plain shaders.
                EXPECT_EQ(valueNamed(batch, "uVMatrix"), sky->getViewValue()) << c.what;
                EXPECT_EQ(valueNamed(batch, "uPMatrix"), sky->getProjectionValue()) << c.what;
                // Checked only with the configuration's technique, which declares this sampler.
                // For faces 1 to 4 both sides are null.
                if (c.programmed) {
                    EXPECT_EQ(samplerTexture(batch, "sDiffuse"), sky->getFaceTexture(face)) << c.what << face;
                }
            }
            // The library registered faces 0 and 5 of each set.
            EXPECT_NE(sky->getFaceTexture(0), nullptr) << c.what;
            EXPECT_EQ(sky->getFaceTexture(1), nullptr) << c.what;
            EXPECT_NE(sky->getFaceTexture(5), nullptr) << c.what;
            EXPECT_EQ(sky->getFaceTexture(0),
                      viewer.getTextureLibrary()->getTexture(std::string(c.faceBase) + "0"))
                << c.what;
        }
    }
}

// The sky must seem endlessly far away: turning the camera changes its view, moving the camera
// does not. The versions show when the values were written, the matrices what was written.
TEST(SkyBox, ValuesTurnWithTheCameraAndIgnoreWhereItStands)
{
    TestEngine engine(datasetWith("<sky/>"), mscSkyResources);
    QxViewer& viewer = engine.viewer();
    viewer.setRenderer(std::make_unique<ShaderRenderer>(true, true));
    loadScene(viewer, 640, 480);
    QxSkyBox* sky = viewer.getSkyBox();
    ASSERT_NE(sky, nullptr);
    QxCamera2& camera = *viewer.getCamera();
    viewer.update();
    // These references stay in use over the updates below, so the sky must write into the same
    // value objects and not replace them.
    const QxShaderValue& view = *sky->getViewValue();
    const QxShaderValue& projection = *sky->getProjectionValue();
    const QxShaderValue& projectionView = *sky->getProjectionViewValue();
    const QxMatrix4f before = matrixOf(&view);
    EXPECT_GT(view.getVersion(), 0);

    // The view is the camera's rotation alone.
    QxMatrix4f rotation = camera.getViewMatrix();
    // Column 3 of the view matrix holds the translation; clearing it leaves the rotation.
    rotation(0, 3) = rotation(1, 3) = rotation(2, 3) = 0.0f;
    EXPECT_EQ(before, rotation);
    // Depths 0.1 and 1 in front of the eye map to the ends of the depth range.
    for (const auto& [depth, ndc] : {std::pair{0.1f, -1.0f}, std::pair{1.0f, 1.0f}}) {
        // The eye looks along -z, so a point at depth d has z = -d. With the usual perspective
        // matrix for 0.1 to 1, depth 0.1 gives z = 0.1222 - 0.2222 = -0.1 and w = 0.1, hence -1;
        // depth 1 gives z = 1 and w = 1, hence 1.
        const QxMatrix4f p = matrixOf(&projection);
        const float z = p(2, 2) * -depth + p(2, 3);
        const float w = p(3, 2) * -depth + p(3, 3);
        EXPECT_NEAR(z / w, ndc, 1e-4f) << depth;
    }
    // P x V with the zero-to-one projection of the clip planes the camera has now.
    sky->updateValues(&camera);
    // The rotation from above still holds, because the camera has not turned since.
    const QxMatrix4f expected = camera.getZeroToOneProjectionMatrix() * rotation;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(projectionView.getFloats()[i], expected.data()[i], 1e-6f) << i;

    // Nothing moved: nothing recomputed.
    const int versions[2] = {view.getVersion(), projection.getVersion()};
    viewer.update();
    EXPECT_EQ(view.getVersion(), versions[0]);
    EXPECT_EQ(projection.getVersion(), versions[1]);

    // A step sideways is recomputed and gives the same view.
    camera.setPosition(camera.getPosition() + QxVec3f(30.0f, -4.0f, 12.0f));
    viewer.update();
    // Versions count writes, not changes: the matrix is the same as before, yet its version moves
    // on. One recomputation writes the view once and the projection twice, hence the steps of 1
    // and 2.
    EXPECT_EQ(view.getVersion(), versions[0] + 1);
    EXPECT_EQ(projection.getVersion(), versions[1] + 2);
    EXPECT_EQ(matrixOf(&view), before);

    // A turn changes it.
    camera.setOrientation(QxVec3f(1, 0, 0), QxVec3f(0, 0, 1), QxVec3f(0, -1, 0));
    viewer.update();
    EXPECT_NE(matrixOf(&view), before);
}

// In the six-face form the view is the camera's rotation applied after a half turn about x, which
// takes (x, y, z) to (x, -y, -z).
TEST(SkyBox, TheSixFacesAreHalfTurnedAboutX)
{
    TestEngine engine(datasetWith("<sky/>"), mscSkyResources);
    QxViewer& viewer = engine.viewer();
    viewer.setRenderer(std::make_unique<ShaderRenderer>(false, true));
    loadScene(viewer, 640, 480);
    viewer.update();
    QxCamera2& camera = *viewer.getCamera();
    const QxMatrix4f view = matrixOf(viewer.getSkyBox()->getViewValue());
    const QxMatrix4f& rotation = camera.getViewRotationMatrix();
    // Up (+z) goes where the camera sees down; +x stays.
    const QxVec4f up = view * QxVec4f(0, 0, 1, 0), down = rotation * QxVec4f(0, 0, -1, 0);
    // The fourth component is 0, which makes these directions that no translation can shift. With
    // x kept and z reversed, a rotation must reverse y too, so two vectors are enough.
    const QxVec4f x = view * QxVec4f(1, 0, 0, 0), sameX = rotation * QxVec4f(1, 0, 0, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(up[i], down[i], 1e-6f) << i;
        EXPECT_NEAR(x[i], sameX[i], 1e-6f) << i;
    }
}

// Once the sky cube covers the whole picture, clearing the colour is wasted work, so the mask
// drops from 3 to 2, losing the colour bit. Until its pixels are there, the colour must still be
// cleared.
TEST(SkyBox, TheFrameClearsColourUntilTheSkyCubeHasItsPixels)
{
    // The list holds the expected mask of each of the three frames.
    struct Case
    {
        const char* what;
        std::string dataset;
        bool enhanced;
        std::vector<unsigned> clears;
    };
    // Frames: before the cube's pixels came, with them, and after the renderer took them over.
    const Case cases[] = {
        {"no sky", "", true, {3, 3, 3}},
        {"a cube that loads", "<sky/>", true, {3, 2, 2}},
        {"six faces never cover", "<sky/>", false, {3, 3, 3}},
    };
    for (const Case& c : cases) {
        TestEngine engine(datasetWith(c.dataset), mscSkyResources);
        QxViewer& viewer = engine.viewer();
        auto owned = std::make_unique<ShaderRenderer>(c.enhanced, true);
        // Taken before ownership moves to the viewer, so that the record can still be read at the
        // end; it holds as long as the viewer keeps this renderer.
        ShaderRenderer& renderer = *owned;
        viewer.setRenderer(std::move(owned));
        loadScene(viewer, 640, 480);
        QxGraphicsTexture* cube = viewer.getTextureLibrary()->getTexture("eSkyBox");
        // The configuration registers this texture whether or not the dataset has a sky, so the
        // check holds for the case without one too.
        ASSERT_NE(cube, nullptr) << c.what;
        for (int frame = 0; frame < 3; ++frame) {
            if (frame == 1) {
                // What the load of the cube's file hands over: six 1 x 1 faces.
                QxRefPtr<QxDataBuffer> pixels(new QxDataBuffer());
                // Six faces of one pixel with four bytes each: 6 x 1 x 1 x 4 = 24.
                const unsigned char bytes[24] = {};
                pixels->copyData(bytes, sizeof bytes);
                cube->setData(pixels);
                cube->setFormat(QxGraphicsTexture::eRGBA8888);
                cube->setLayout(QxGraphicsTexture::eRGBA8888, 24, 1, 6, 1);
            }
            viewer.update();
            viewer.draw();
            viewer.endFrame();
        }
        // The lists match only if each frame clears once and loading the scene clears nothing.
        EXPECT_EQ(renderer.clears(), c.clears) << c.what;
        // The drawn cube went to the renderer and gave up its own copy of the pixels.
        if (c.clears[1] == 2) {
            // The third frame still expects 2 although the pixels are gone by then, so having
            // pixels cannot be the only sign that the cube is ready.
            EXPECT_FALSE(cube->hasPixels()) << c.what;
        }
    }
}

TEST(SkyBox, EachDatasetSceneReplacesTheSkyAndUnloadingTakesSkyAndImagesAway)
{
    TestEngine engine(datasetWith("<sky/><background/><foreground/>"), mscSkyResources);
    QxViewer& viewer = engine.viewer();
    viewer.setRenderer(std::make_unique<ShaderRenderer>(true, true));
    loadScene(viewer, 640, 480);
    QxNode* root = viewer.getSceneRoot();
    // The references keep these nodes alive after the scene lets go of them, so their parents can
    // still be asked for. They also keep the old sky's address taken, so the new node cannot turn
    // up at the same one.
    QxRefPtr<QxNode> firstSky = viewer.getSkyBox()->getNode();
    QxRefPtr<QxVisual> background = viewer.getBackground()->getNode();
    QxRefPtr<QxVisual> foreground = viewer.getForeground()->getNode();
    // The viewer's text overlay and the layer, then the sky, the background, the foreground, in that order:
    // the sky is drawn first.
    ASSERT_EQ(root->getNumChildren(), 5u);
    EXPECT_EQ(root->getChild(2), firstSky.get());
    EXPECT_EQ(root->getChild(3), background.get());
    EXPECT_EQ(root->getChild(4), foreground.get());

    // Loading the dataset again: a new sky; the old one and the images left with the old dataset.
    loadScene(viewer, 640, 480);
    ASSERT_NE(viewer.getSkyBox(), nullptr);
    // The second load came without an unload in between, so replacing the old scene is the
    // loader's own work.
    EXPECT_NE(viewer.getSkyBox()->getNode(), firstSky.get());
    EXPECT_EQ(firstSky->getParent(), nullptr);
    EXPECT_EQ(root->getNumChildren(), 5u);

    viewer.unloadDataset();
    EXPECT_EQ(viewer.getSkyBox(), nullptr);
    EXPECT_EQ(viewer.getBackground(), nullptr);
    EXPECT_EQ(viewer.getForeground(), nullptr);
    // Only the text overlay, the configuration's, stays.
    ASSERT_EQ(root->getNumChildren(), 1u);
    // The cast gives both sides the type QxSpatial*, which is what the root's children are
    // compared as.
    EXPECT_EQ(root->getChild(0), static_cast<QxSpatial*>(viewer.getOverlays()->getTextOverlay()));
    EXPECT_FALSE(hasChild(*root, background.get()));
    EXPECT_EQ(foreground->getParent(), nullptr);
    // A frame without a dataset has to run through with the sky and both images gone.
    viewer.update();
    viewer.draw();
    viewer.endFrame();
    // The old sky's node outlived its sky box here: its callback, run by a traversal with a moved camera,
    // must not reach the deleted sky box.
    viewer.getCamera()->setChanged(true);
    // The old node is no longer under the root, so the viewer's own update would not reach it and
    // the callbacks are run by hand. The camera is marked as changed first, because an unmoved
    // camera gives the sky nothing to recompute. No check follows: the test passes if the calls
    // return.
    QxRefPtr<QxUpdateVisitor> visitor(new QxUpdateVisitor(*viewer.getTagMap(), viewer.getCamera()));
    for (const QxRefPtr<QxSpatialCallback>& callback : firstSky->getUpdateCallbacks())
        callback->notifyUpdate(QxSpatial::eUpdateCallback, firstSky.get(), visitor.get());
}

// Saves a lighting state, alters the live one and loads the file back, then tries files that must
// be refused and a path that cannot be written.
TEST(ViewerLighting, SavedLightingLoadsBackWithItsLights)
{
    TestEngine engine(datasetWith(""));
    QxViewer& viewer = engine.viewer();
    TempDir dir;
    QxLightingState& lighting = *viewer.getLightingState();
    lighting.setEnabled(true);
    QxRefPtr<QxLightState> light(new QxLightState());
    light->setDiffuse(QxVec4f(0.9f, 0.8f, 0.7f, 1.0f));
    // Slot 0 is left unset on purpose of the count: a light in slot 1 makes it 2, and that has to
    // survive the file.
    lighting.setLight(1, light.get());
    const std::string path = dir.file("lighting.xml");
    ASSERT_TRUE(viewer.saveLightingState(path));

    // Both the switch and the colour are changed, so the checks below can pass only if loading
    // restores them.
    lighting.setEnabled(false);
    light->setDiffuse(QxVec4f(0, 0, 0, 1));
    ASSERT_TRUE(viewer.loadLightingState(path));
    EXPECT_TRUE(lighting.isEnabled());
    ASSERT_EQ(lighting.getNumLights(), 2);
    // Asked for again and not read through the local reference, since loading may put another
    // light object into the slot.
    ASSERT_NE(lighting.getLight(1), nullptr);
    EXPECT_EQ(lighting.getLight(1)->getDiffuse(), QxVec4f(0.9f, 0.8f, 0.7f, 1.0f));
    // Every light has its node in the scene.
    EXPECT_EQ(viewer.getRenderOptions()->getLightNodes().size(), 2u);

    // Anything but a lighting state changes nothing.
    const std::string other = dir.write("other.xml", "<not-an-archive/>");
    for (const std::string& file : {other, dir.file("missing.xml")}) {
        // The first file exists but has the wrong content, the second was never written. Both must
        // be refused with the switch and the lights left as they were.
        EXPECT_FALSE(viewer.loadLightingState(file)) << file;
        EXPECT_TRUE(lighting.isEnabled()) << file;
        EXPECT_EQ(lighting.getNumLights(), 2) << file;
    }
    // The folders do not exist; saving reports failure and does not create them.
    EXPECT_FALSE(viewer.saveLightingState(dir.file("no/such/folder/lighting.xml")));
}
