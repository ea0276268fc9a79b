/*
 * Checks what the marker builders leave in the visuals and geometries they return, without drawing
 * anything: vertex bytes, indices, technique, shader values, blend and depth states, and render
 * bin. A test loads a built-in technique file, hands the library or an instance of one of its
 * techniques to a builder, and reads the result back through the helpers in the anonymous
 * namespace. Those helpers walk from visual to model to its single batch, and from there either to
 * the geometry or to pass 0 of the technique instance. They return borrowed pointers, so a test
 * keeps the visual in a QxRefPtr while it inspects it. Tests with several variants run a table of
 * cases whose description is appended to each failure message.
 */
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "buffers/QxDataBuffer.h"
#include "foundation/QxMatrix.h"
#include "objects/QxMarkerPrograms.h"
#include "objects/QxTextureMatrixAnimation.h"
#include "objects/QxVisual.h"
#include "renderbins/QxRenderBinRegistry.h"
#include "renderbins/QxRenderContext.h"
#include "renderbins/QxUnsortedRenderBin.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsBuffer.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderConstantTable.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureSampler.h"
#include "transforms/QxTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// A built-in technique file read as the viewer reads it: "internal://", the engine's constants.
class BuiltInTechniques
{
public:
    // The registry is set and the engine constants are registered before loadFile, which takes
    // both as arguments. A failed load is recorded with EXPECT, since an ASSERT contains a return
    // and cannot be used in a constructor.
    explicit BuiltInTechniques(const std::string& file)
    {
        mAccess.setRegistry(&mRegistry);
        mConstants.registerEngineConstants();
        EXPECT_TRUE(mLibrary.loadFile("internal://" + file, &mAccess, nullptr, &mConstants)) << file;
    }

    QxRenderingTechniqueLibrary* get() { return &mLibrary; }
    // Each call asks the library for a new instance, so two quads with the same technique can hold
    // different shader values.
    QxRefPtr<QxRenderingTechniqueInstance> instance(const std::string& name)
    {
        return QxRefPtr<QxRenderingTechniqueInstance>(mLibrary.createInstance(name));
    }

private:
    // Members are destroyed in reverse order: the library goes first and the registry last, so
    // what was given a pointer dies before what it points to. Keep this order when adding members.
    QxResourceAccessRegistry mRegistry;
    QxResourceAccessHolder mAccess;
    QxShaderConstantTable mConstants;
    QxRenderingTechniqueLibrary mLibrary;
};

// The viewer's bins "scene" and "transparent", or only "scene".
struct Bins
{
    // Passing false leaves out "transparent", which lets the ribbon test ask for a bin that the
    // registry does not have.
    explicit Bins(bool withTransparent = true)
    {
        registry.addBin("scene", new QxUnsortedRenderBin());
        if (withTransparent)
            registry.addBin("transparent", new QxUnsortedRenderBin());
    }
    QxRenderBinRegistry registry;
};

// The visual must have a model with at least one batch: EXPECT only records a wrong count, and
// element 0 is read either way. The result is borrowed from the visual.
QxRenderBatch* batchOf(const QxVisual& visual)
{
    EXPECT_EQ(visual.getModel()->getRenderBatches().size(), 1u);
    return visual.getModel()->getRenderBatches()[0].get();
}

// Looks only at pass 0, so states and values of further passes would go unchecked.
QxStateSet* passOf(const QxVisual& visual)
{
    return batchOf(visual)->getTechnique()->getPassStateSet(0);
}

QxShaderParameters* parametersOf(const QxVisual& visual)
{
    return passOf(visual)->getShaderParameters();
}

// Looks the name up in two steps, name to index and index to value. The index is -1 for a name the
// technique does not declare, as the last test shows for "uHasColor".
const QxShaderValue* valueOf(const QxVisual& visual, const char* name)
{
    const QxShaderParameters* parameters = parametersOf(visual);
    return parameters->getValue(parameters->getValueIndex(name));
}

// A null value becomes an empty vector, so a comparison with the expected floats fails with a
// readable message instead of dereferencing null.
std::vector<float> floatsOf(const QxShaderValue* value)
{
    return value ? std::vector<float>(value->getFloats(), value->getFloats() + value->getComponentCount())
                 : std::vector<float>();
}

// The first getTechnique() gives the batch's instance, the second the technique it was made from,
// which carries the name.
std::string techniqueOf(const QxVisual& visual)
{
    return batchOf(visual)->getTechnique()->getTechnique()->getName();
}

// The string names each attribute with its component count and type: "P3fT02f" is a position of
// three floats and texture coordinate set 0 of two floats, and "C4b" is a colour of four bytes.
std::string formatOf(const QxGeometry* geometry)
{
    return geometry->getVertexBuffer()->getFormat()->toString();
}

// Attributes are interleaved, so vertex n starts n strides into the buffer. The vertex number is
// not checked against the vertex count.
const unsigned char* vertexBytes(const QxGeometry* geometry, int vertex)
{
    const QxVertexBuffer* buffer = geometry->getVertexBuffer();
    return buffer->getData()->getData() + vertex * buffer->getFormat()->getStride();
}

// Copies count floats from the attribute's offset within the vertex. The caller must not ask for
// more components than the attribute has, because count is not compared with the format. memcpy
// avoids any assumption about the alignment of the bytes.
std::vector<float> floatsAt(const QxGeometry* geometry, int vertex, int semantic, int count)
{
    const QxVertexFormat::Attribute* attribute = geometry->getVertexBuffer()->getFormat()->findAttribute(semantic);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one. A missing attribute therefore yields zeros, and the test goes on.
    EXPECT_NE(attribute, nullptr);
    std::vector<float> values(static_cast<size_t>(count));
    if (attribute)
        std::memcpy(values.data(), vertexBytes(geometry, vertex) + attribute->mOffset, sizeof(float) * count);
    return values;
}

// Returns the four stored bytes as ints, so that failures print numbers rather than characters.
// Without a colour attribute the result is empty and matches no expected colour.
std::vector<int> colourAt(const QxGeometry* geometry, int vertex)
{
    const QxVertexFormat::Attribute* attribute =
        geometry->getVertexBuffer()->getFormat()->findAttribute(QxVertexFormat::eColor);
    EXPECT_NE(attribute, nullptr);
    if (!attribute)
        return {};
    const unsigned char* bytes = vertexBytes(geometry, vertex) + attribute->mOffset;
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

// Widens the indices to int so that buffers of either element size compare with the same kind of
// list. The geometry must have an index buffer; its pointer is used unchecked.
std::vector<int> indicesOf(const QxGeometry* geometry)
{
    const QxIndexBuffer* indices = geometry->getIndexBuffer();
    std::vector<int> out;
    for (int i = 0; i < indices->getNbIndices(); ++i) {
        const unsigned char* at = indices->getData()->getData() + i * indices->getElementSize();
        // Elements are one byte wide or are read as 16 bits; a wider index type would need a
        // branch of its own here.
        if (indices->getElementSize() == 1) {
            out.push_back(at[0]);
        } else {
            uint16_t index = 0;
            std::memcpy(&index, at, sizeof index);
            out.push_back(index);
        }
    }
    return out;
}

// No pixels are supplied: the tests compare the texture's address and use its size to turn texels
// into fractions.
QxRefPtr<QxTexture2D> texture(int width, int height)
{
    return QxRefPtr<QxTexture2D>(new QxTexture2D(QxGraphicsTexture::eRGBA8888, width, height, 1));
}

// Where the texture matrix of the quad's first pass carries a texture coordinate.
std::pair<float, float> textureCoordinate(const QxVisual& quad, float s, float t)
{
    // The fourth component is 1, so the matrix's translation takes part and the offset of a
    // texture rectangle shows up in the result, not just its scale.
    const QxMatrix4f m(valueOf(quad, "uDiffuseMatrix")->getFloats());
    const QxVec4f mapped = m * QxVec4f(s, t, 0, 1);
    return {mapped[0], mapped[1]};
}

} // namespace

// Two quads built from one holder must share geometry yet differ in size, colour and texture
// rectangle. That works only if the size goes into the visual's transform and the rest into the
// technique instance, and this test pins down both.
TEST(MarkerPrograms, TexturedQuadsShareOneUnitQuadAndCarryTheirSettingsInTheirInstance)
{
    BuiltInTechniques techniques("techniques.ogles2.xml");
    QxRefPtr<QxTexture2D> icon = texture(64, 32);
    // One instance per quad: the settings are written into the instance passed in, so a second
    // quad on the same instance would overwrite the first one's colour and matrix.
    QxRefPtr<QxRenderingTechniqueInstance> first = techniques.instance("sceneTexturedWithTransform");
    QxRefPtr<QxRenderingTechniqueInstance> second = techniques.instance("sceneTexturedWithTransform");
    QxRefPtr<QxVisual> a, b;
    QxRefPtr<QxGeometry> quad;
    {
        // The holder lives only inside this block. The reference-counted pointers declared outside
        // must keep the visuals and the shared quad alive once it is destroyed.
        QxMarkerPrograms programs;
        const float size[2] = {3.0f, 2.0f};
        a = programs.createTexturedBatch(size, icon.get(), first.get());
        // The rectangle is x, y, width, height in fractions of the texture. It starts at (0.25,
        // 0.5) and ends at (0.25 + 0.5, 0.5 + 0.25) = (0.75, 0.75), the corners expected in the
        // table below.
        const float rect[4] = {0.25f, 0.5f, 0.5f, 0.25f};
        const float colour[4] = {0.5f, 0.25f, 1.0f, 0.75f};
        b = programs.createTexturedQuad(size, icon.get(), rect, colour, second.get());
        quad = programs.getQuadGeometry();
    }
    // The holder is gone; both visuals still draw its quad.
    ASSERT_TRUE(a && b && quad);
    EXPECT_EQ(batchOf(*a)->getGeometry(), quad.get());
    EXPECT_EQ(batchOf(*b)->getGeometry(), quad.get());
    // The batch uses the very instance it was given, not a copy, so the caller can still change
    // the marker through it.
    EXPECT_EQ(batchOf(*a)->getTechnique(), first.get());

    EXPECT_EQ(formatOf(quad.get()), "P3fT02f");
    EXPECT_EQ(quad->getVertexBuffer()->getNbVertices(), 4);
    EXPECT_EQ(quad->getVertexBuffer()->getUsage(), QxGraphicsBuffer::eUsageStatic);
    EXPECT_EQ(quad->getPrimitiveType(), QxGeometry::eTriangleStrip);
    EXPECT_EQ(quad->getIndexBuffer(), nullptr);
    // Each row holds x, y, z, s, t. The order zigzags, lower left, lower right, upper left, upper
    // right, so four vertices form a triangle strip without an index buffer. Each texture
    // coordinate is the position plus 0.5.
    const float corners[4][5] = {
        {-0.5f, -0.5f, 0, 0, 0}, {0.5f, -0.5f, 0, 1, 0}, {-0.5f, 0.5f, 0, 0, 1}, {0.5f, 0.5f, 0, 1, 1}};
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(floatsAt(quad.get(), v, QxVertexFormat::ePosition, 3),
                  std::vector<float>(corners[v], corners[v] + 3))
            << v;
        EXPECT_EQ(floatsAt(quad.get(), v, QxVertexFormat::eTexCoord0, 2),
                  std::vector<float>(corners[v] + 3, corners[v] + 5))
            << v;
    }

    struct Expected
    {
        const char* what;
        const QxVisual* quad;
        std::vector<float> colour;
        // Where (0, 0) and (1, 1) of the quad land in the texture.
        std::pair<float, float> low, high;
    };
    const Expected cases[] = {
        {"whole texture in white", a.get(), {1, 1, 1, 1}, {0, 0}, {1, 1}},
        {"a rectangle in a colour", b.get(), {0.5f, 0.25f, 1.0f, 0.75f}, {0.25f, 0.5f}, {0.75f, 0.75f}},
    };
    for (const Expected& c : cases) {
        EXPECT_EQ(floatsOf(valueOf(*c.quad, "uUniformColor")), c.colour) << c.what;
        // A version above 0 matters for the upload; the track line test gives the reason.
        EXPECT_GT(valueOf(*c.quad, "uUniformColor")->getVersion(), 0) << c.what;
        EXPECT_GT(valueOf(*c.quad, "uDiffuseMatrix")->getVersion(), 0) << c.what;
        // Exact comparison holds here because the rectangle's values are binary fractions, which
        // floats store without rounding.
        EXPECT_EQ(textureCoordinate(*c.quad, 0, 0), c.low) << c.what;
        EXPECT_EQ(textureCoordinate(*c.quad, 1, 1), c.high) << c.what;
        const QxShaderParameters* parameters = parametersOf(*c.quad);
        EXPECT_EQ(parameters->getSampler(parameters->getSamplerIndex("sDiffuse"))->getTexture(), icon.get())
            << c.what;
        // Depth tested, never written: markers do not hide one another.
        ASSERT_TRUE(passOf(*c.quad)->hasOwnDepthState()) << c.what;
        EXPECT_TRUE(passOf(*c.quad)->getDepthState()->isEnabled()) << c.what;
        EXPECT_FALSE(passOf(*c.quad)->getDepthState()->isWritable()) << c.what;
        // The shared quad has sides of length 1, so the scale is the marker's size itself: 3 by 2,
        // with z left at 1.
        EXPECT_EQ(c.quad->getLocalTransform().getScale(), QxVec3f(3, 2, 1)) << c.what;
        // With no render context of its own, the quad stays in whatever bin its parents choose.
        EXPECT_EQ(c.quad->getRenderContext(), nullptr) << c.what;
    }
}

// The integer overload takes the rectangle in texels and must divide by the texture's size, which
// is not known until the image is there.
TEST(MarkerPrograms, TexelRectanglesAreFractionsOfTheTexturesFirstLevel)
{
    BuiltInTechniques techniques("techniques.ogles2.xml");
    QxMarkerPrograms programs;
    const float size[2] = {1, 1};
    const std::int32_t texels[4] = {16, 8, 32, 16};
    struct Case
    {
        const char* what;
        QxRefPtr<QxTexture2D> texture;
        std::pair<float, float> high;
    };
    // With 64 x 32 texels the rectangle 16, 8, 32, 16 ends at (16 + 32) / 64 = 0.75 and (8 + 16) /
    // 32 = 0.75. A texture known only by its file name has no size to divide by, so the matrix
    // must leave (1, 1) where it is.
    const Case cases[] = {
        {"64 x 32", texture(64, 32), {0.75f, 0.75f}},
        {"not loaded yet: the whole texture", QxRefPtr<QxTexture2D>(new QxTexture2D(1, "later.png")), {1, 1}},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxRenderingTechniqueInstance> instance = techniques.instance("sceneTexturedWithTransform");
        QxRefPtr<QxVisual> quad(programs.createTexturedQuad(size, c.texture.get(), texels, instance.get()));
        EXPECT_EQ(textureCoordinate(*quad, 1, 1), c.high) << c.what;
        // This overload takes no colour, and white leaves the texture's own colours unchanged when
        // multiplied.
        EXPECT_EQ(floatsOf(valueOf(*quad, "uUniformColor")), std::vector<float>({1, 1, 1, 1})) << c.what;
    }
}

// Here the colour sits in the vertices, so the geometry cannot be shared between quads as the
// plain textured one is.
TEST(MarkerPrograms, AColouredQuadHasAQuadOfItsOwnWithTheColourInItsVertices)
{
    BuiltInTechniques techniques("techniques.ogles2.xml");
    QxMarkerPrograms programs;
    QxRefPtr<QxTexture2D> icon = texture(8, 8);
    const float size[2] = {1, 1};
    const float colour[4] = {0.5f, 0.25f, 1.0f, 0.999f};
    QxRefPtr<QxRenderingTechniqueInstance> instance = techniques.instance("sceneTexturedWithTransform");
    QxRefPtr<QxVisual> quad(programs.createColoredQuad(size, icon.get(), colour, instance.get()));
    const QxGeometry* geometry = batchOf(*quad)->getGeometry();
    // The shared quad is made on demand: a holder that has built only coloured quads still has
    // none.
    EXPECT_EQ(programs.getQuadGeometry(), nullptr);
    EXPECT_EQ(formatOf(geometry), "P3fT02fC4b");
    // Components are scaled by 255 and truncated, not rounded: 0.5 gives 127.5 and is stored as
    // 127, 0.25 gives 63.75 and 63, and 0.999 gives 254.7 and 254.
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(colourAt(geometry, v), std::vector<int>({127, 63, 255, 254})) << v;
    // The colour is in the vertices, not in the uniform.
    EXPECT_FALSE(parametersOf(*quad)->ownsValue(parametersOf(*quad)->getValueIndex("uUniformColor")));
    // The depth rule of the shared quad holds here too: this pass does not write depth either.
    EXPECT_FALSE(passOf(*quad)->getDepthState()->isWritable());

    // Out-of-range colours stop at the ends of a byte.
    const float loud[4] = {2.0f, -1.0f, NAN, 1.0f};
    // 2.0 ends at 255 and -1.0 at 0. NaN must become 0 before the conversion, because converting
    // NaN to an integer is undefined in C++. Reusing the instance does no harm, since the colour
    // is read from the new geometry.
    QxRefPtr<QxVisual> clamped(programs.createColoredQuad(size, icon.get(), loud, instance.get()));
    EXPECT_EQ(colourAt(batchOf(*clamped)->getGeometry(), 0), std::vector<int>({255, 0, 0, 255}));
}

// Width and colour travel as shader values rather than as vertex data, so the format is position
// only and the points are stored as given.
TEST(MarkerPrograms, ATrackLineIsALineStripWhoseWidthAndColourReachTheBackEnd)
{
    BuiltInTechniques techniques("techniques.ogles2.xml");
    QxMarkerPrograms programs;
    const float points[3][3] = {{0, 0, 0}, {1, 2, 3}, {4, 5, 6}};
    const float colour[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    QxRefPtr<QxVisual> line(programs.createTrackLine(techniques.get(), 3, points, colour, 5.0f));
    ASSERT_TRUE(line);
    const QxGeometry* geometry = batchOf(*line)->getGeometry();
    EXPECT_EQ(techniqueOf(*line), "track");
    EXPECT_EQ(formatOf(geometry), "P3f");
    EXPECT_EQ(geometry->getVertexBuffer()->getNbVertices(), 3);
    EXPECT_EQ(geometry->getVertexBuffer()->getUsage(), QxGraphicsBuffer::eUsageStatic);
    EXPECT_EQ(geometry->getPrimitiveType(), QxGeometry::eLineStrip);
    EXPECT_EQ(geometry->getIndexBuffer(), nullptr);
    EXPECT_EQ(floatsAt(geometry, 2, QxVertexFormat::ePosition, 3), std::vector<float>({4, 5, 6}));
    EXPECT_EQ(line->getRenderContext(), nullptr);

    EXPECT_EQ(floatsOf(valueOf(*line, "uLineWidth")), std::vector<float>({5.0f}));
    EXPECT_EQ(floatsOf(valueOf(*line, "uUniformColor")), std::vector<float>(colour, colour + 4));
    // The pass's copies start at version 0 like any copied value; a back end that uploaded version 0 of a
    // value takes an unchanged version for nothing to upload.
    EXPECT_GT(valueOf(*line, "uLineWidth")->getVersion(), 0);
    EXPECT_GT(valueOf(*line, "uUniformColor")->getVersion(), 0);

    // Zero points with a null pointer is valid input: the caller gets a visual with an empty
    // vertex buffer, not null, and the point array must not be read.
    QxRefPtr<QxVisual> empty(programs.createTrackLine(techniques.get(), 0, nullptr, colour, 1.0f));
    ASSERT_TRUE(empty);
    EXPECT_EQ(batchOf(*empty)->getGeometry()->getVertexBuffer()->getNbVertices(), 0);
    EXPECT_EQ(batchOf(*empty)->getGeometry()->getPrimitiveType(), QxGeometry::eLineStrip);
}

// Two independent choices are covered. Opacity decides the bin, blending and depth writing, while
// the draw-on-top flag decides only the depth test. An opaque ribbon on top therefore still writes
// depth.
TEST(MarkerPrograms, ARibbonIsTranslucentUnlessEveryColourIsOpaque)
{
    BuiltInTechniques techniques("techniques.ogles2.xml");
    QxMarkerPrograms programs;
    Bins bins;
    const float positions[4][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    // Only the third vertex takes the alpha under test; the others are opaque. One translucent
    // vertex must be enough to make the whole ribbon translucent.
    auto colours = [](float alpha) {
        return std::vector<float>{0.5f, 1.0f, 0.2f, 1.0f, 0, 0, 0, 1, 0, 0, 0, alpha, 0, 0, 0, 1};
    };
    struct Case
    {
        const char* what;
        std::vector<float> colours;
        bool drawOnTop;
        const char* format;
        const char* bin;
        bool blended;
        bool depthTested;
        bool depthWritten;
    };
    // The limit for opaque lies between 0.998 and 0.9995. Scaled by 255 and truncated, both would
    // be the byte 254, so the decision has to be made on the float colours before they are
    // converted.
    const Case cases[] = {
        {"no colours count as transparent", {}, false, "P3fN3f", "transparent", true, true, false},
        {"opaque", colours(1.0f), false, "P3fN3fC4b", "scene", false, true, true},
        {"alpha 0.9995 is still opaque", colours(0.9995f), false, "P3fN3fC4b", "scene", false, true, true},
        {"alpha 0.998", colours(0.998f), false, "P3fN3fC4b", "transparent", true, true, false},
        {"opaque on top", colours(1.0f), true, "P3fN3fC4b", "scene", false, false, true},
        {"translucent on top", colours(0.5f), true, "P3fN3fC4b", "transparent", true, false, false},
    };
    for (const Case& c : cases) {
        // The builder takes rows of four floats, so the flat vector is viewed that way. An empty
        // list is passed as null, which means no colours and also drops "C4b" from the format.
        const auto* rgba = c.colours.empty() ? nullptr : reinterpret_cast<const float(*)[4]>(c.colours.data());
        QxRefPtr<QxVisual> ribbon(
            programs.createColoredRibbon(techniques.get(), c.drawOnTop, &bins.registry, 4, positions, rgba));
        ASSERT_TRUE(ribbon) << c.what;
        const QxGeometry* geometry = batchOf(*ribbon)->getGeometry();
        EXPECT_EQ(techniqueOf(*ribbon), "sceneColoredWithTransform") << c.what;
        EXPECT_EQ(formatOf(geometry), c.format) << c.what;
        // Ribbons use memory usage, unlike the quads and track lines, which are static.
        EXPECT_EQ(geometry->getVertexBuffer()->getUsage(), QxGraphicsBuffer::eUsageMemory) << c.what;
        EXPECT_EQ(geometry->getPrimitiveType(), QxGeometry::eTriangleStrip) << c.what;
        EXPECT_EQ(floatsAt(geometry, 3, QxVertexFormat::ePosition, 3), std::vector<float>({1, 1, 0})) << c.what;
        // The four points lie in the xy plane, so the expected normal is the z axis.
        EXPECT_EQ(floatsAt(geometry, 3, QxVertexFormat::eNormal, 3), std::vector<float>({0, 0, 1})) << c.what;
        if (rgba) {
            // 0.5 is truncated from 127.5 to 127, and 0.2 becomes 51.
            EXPECT_EQ(colourAt(geometry, 0), std::vector<int>({127, 255, 51, 255})) << c.what;
        }

        // ASSERT, because the next line dereferences the context.
        ASSERT_NE(ribbon->getRenderContext(), nullptr) << c.what;
        EXPECT_EQ(ribbon->getRenderContext()->getRenderBin(), bins.registry.getBin(c.bin)) << c.what;
        const QxStateSet* pass = passOf(*ribbon);
        ASSERT_TRUE(pass->hasOwnBlendState() && pass->hasOwnDepthState()) << c.what;
        EXPECT_EQ(pass->getBlendState()->isEnabled(), c.blended) << c.what;
        if (c.blended) {
            EXPECT_EQ(pass->getBlendState()->getSrcBlend(), QxBlendState::eSRC_SRC_ALPHA) << c.what;
            EXPECT_EQ(pass->getBlendState()->getDstBlend(), QxBlendState::eDST_ONE_MINUS_SRC_ALPHA) << c.what;
        }
        EXPECT_EQ(pass->getDepthState()->isEnabled(), c.depthTested) << c.what;
        EXPECT_EQ(pass->getDepthState()->isWritable(), c.depthWritten) << c.what;
    }

    // A registry without the bin leaves the ribbon to the bin of its parents.
    Bins sceneOnly(false);
    // Without colours the ribbon counts as translucent and asks for "transparent", which this
    // registry lacks.
    QxRefPtr<QxVisual> orphan(
        programs.createColoredRibbon(techniques.get(), false, &sceneOnly.registry, 4, positions, nullptr));
    EXPECT_EQ(orphan->getRenderContext(), nullptr);
}

// The textured technique needs both a texture and coordinates; with either one missing the ribbon
// falls back to the coloured technique. The bin depends on the texture alone.
TEST(MarkerPrograms, ATexturedRibbonRepeatsItsTextureAndScrollsItWhenAsked)
{
    BuiltInTechniques techniques("techniques.ogles2.xml");
    QxMarkerPrograms programs;
    Bins bins;
    QxRefPtr<QxTexture2D> arrows = texture(16, 16);
    const float positions[2][3] = {{0, 0, 0}, {0, 1, 0}};
    // The vertex colours are opaque, so a case that lands in "transparent" does so because of its
    // texture and not because of alpha.
    const float opaque[2][4] = {{1, 1, 1, 1}, {1, 1, 1, 1}};
    const float coordinates[2][2] = {{0, 0.5f}, {1, 3.5f}};
    struct Case
    {
        const char* what;
        bool withTexture;
        bool withCoordinates;
        float speed;
        const char* technique;
        const char* format;
        const char* bin;
        // 0: no animation.
        double period;
    };
    // The period is the length argument divided by the speed: 10 / 2 = 5 and 10 / -4 = -2.5, where
    // the sign carries the direction. Speed 0 has no period and must give no animation. The two
    // fallback cases have speed 2 but nothing to scroll, so they get none either.
    const Case cases[] = {
        {"textured and scrolling", true, true, 2.0f, "sceneTexturedWithTransform", "P3fN3fC4bT02f", "transparent",
         5.0},
        {"scrolling backwards", true, true, -4.0f, "sceneTexturedWithTransform", "P3fN3fC4bT02f", "transparent",
         -2.5},
        {"still", true, true, 0.0f, "sceneTexturedWithTransform", "P3fN3fC4bT02f", "transparent", 0},
        {"a texture without coordinates is still translucent", true, false, 2.0f, "sceneColoredWithTransform",
         "P3fN3fC4b", "transparent", 0},
        {"coordinates without a texture", false, true, 2.0f, "sceneColoredWithTransform", "P3fN3fC4b", "scene", 0},
    };
    for (const Case& c : cases) {
        QxRefPtr<QxVisual> ribbon(programs.createTexturedRibbon(
            techniques.get(), false, &bins.registry, 2, positions, 10.0f, c.speed, opaque,
            c.withCoordinates ? coordinates : nullptr, c.withTexture ? arrows.get() : nullptr));
        ASSERT_TRUE(ribbon) << c.what;
        const QxGeometry* geometry = batchOf(*ribbon)->getGeometry();
        EXPECT_EQ(techniqueOf(*ribbon), c.technique) << c.what;
        EXPECT_EQ(formatOf(geometry), c.format) << c.what;
        EXPECT_EQ(geometry->getVertexBuffer()->getUsage(), QxGraphicsBuffer::eUsageMemory) << c.what;
        EXPECT_EQ(geometry->getPrimitiveType(), QxGeometry::eTriangleStrip) << c.what;
        EXPECT_EQ(ribbon->getRenderContext()->getRenderBin(), bins.registry.getBin(c.bin)) << c.what;
        EXPECT_TRUE(ribbon->isWorldTransformDirty()) << c.what;

        if (c.period != 0) {
            ASSERT_EQ(ribbon->getUpdateCallbacks().size(), 1u) << c.what;
            // The callback list holds base pointers. The cast gives null for any other kind of
            // callback, which the next check catches before the mode and period are read.
            const auto* animation =
                dynamic_cast<const QxTextureMatrixAnimation*>(ribbon->getUpdateCallbacks()[0].get());
            ASSERT_NE(animation, nullptr) << c.what;
            EXPECT_EQ(animation->getMode(), QxTextureMatrixAnimation::eTimeTranslate) << c.what;
            EXPECT_EQ(animation->getPeriod(), c.period) << c.what;
        } else {
            EXPECT_TRUE(ribbon->getUpdateCallbacks().empty()) << c.what;
        }

        // The remaining checks concern texture coordinates, sampler and colour flag, which the
        // fallback cases do not set up.
        if (std::string(c.technique) != "sceneTexturedWithTransform")
            continue;
        EXPECT_EQ(floatsAt(geometry, 1, QxVertexFormat::eTexCoord0, 2), std::vector<float>({1, 3.5f})) << c.what;
        const QxTextureSampler* sampler = parametersOf(*ribbon)->getOwnSampler(0);
        ASSERT_NE(sampler, nullptr) << c.what;
        EXPECT_EQ(sampler->getTexture(), arrows.get()) << c.what;
        EXPECT_EQ(sampler->getMode(), QxTextureSampler::eSM_Combine) << c.what;
        EXPECT_EQ(sampler->getFilter(), QxTextureSampler::eSF_Linear_Linear) << c.what;
        // The second coordinate runs from 0.5 to 3.5, beyond the 0 to 1 range of one image.
        // Clamping to the edge would smear the last texels where the pattern should repeat.
        EXPECT_EQ(sampler->getClamp(0), QxTextureSampler::eSC_Repeat) << c.what;
        EXPECT_EQ(sampler->getClamp(1), QxTextureSampler::eSC_Repeat) << c.what;
        const QxShaderValue* hasColor = valueOf(*ribbon, "uHasColor");
        ASSERT_NE(hasColor, nullptr) << c.what;
        // The flag is stored as an integer, so its bytes are copied into an int instead of being
        // read through getFloats().
        int flag = 0;
        std::memcpy(&flag, hasColor->getData(), sizeof flag);
        EXPECT_EQ(flag, 1) << c.what;
        EXPECT_GT(hasColor->getVersion(), 0) << c.what;
    }
}

// Both spheres draw the same points and differ only in their indices. The test checks the shape by
// geometry, then derives the edges from the faces and compares them with the wire sphere's list.
TEST(MarkerPrograms, TheSpheresAreOneIcosahedronSolidOrAsEdges)
{
    BuiltInTechniques techniques("techniques.ogles2.xml");
    QxMarkerPrograms programs;
    QxRefPtr<QxVisual> solid(programs.createSphere(techniques.get()));
    QxRefPtr<QxVisual> wire(programs.createWireSphere(techniques.get()));
    ASSERT_TRUE(solid && wire);
    const QxGeometry* faces = batchOf(*solid)->getGeometry();
    const QxGeometry* edges = batchOf(*wire)->getGeometry();
    EXPECT_EQ(techniqueOf(*solid), "sceneUniformColorWithTransform");
    EXPECT_EQ(techniqueOf(*wire), "sceneUniformColorWithTransform");
    // Comparing the pointers shows that one vertex buffer serves both geometries.
    EXPECT_EQ(faces->getVertexBuffer(), edges->getVertexBuffer());
    EXPECT_EQ(formatOf(faces), "P3fN3f");
    EXPECT_EQ(faces->getVertexBuffer()->getUsage(), QxGraphicsBuffer::eUsageStatic);
    EXPECT_EQ(faces->getPrimitiveType(), QxGeometry::eTriangles);
    EXPECT_EQ(edges->getPrimitiveType(), QxGeometry::eLines);

    std::vector<QxVec3f> points;
    for (int v = 0; v < faces->getVertexBuffer()->getNbVertices(); ++v) {
        const std::vector<float> p = floatsAt(faces, v, QxVertexFormat::ePosition, 3);
        // On a unit sphere around the origin the outward normal at a point equals its position, so
        // both attributes must hold the same three floats.
        EXPECT_EQ(floatsAt(faces, v, QxVertexFormat::eNormal, 3), p) << v;
        points.emplace_back(p[0], p[1], p[2]);
        EXPECT_NEAR(points.back().length(), 1.0f, 1e-6f) << v;
    }
    ASSERT_EQ(points.size(), 12u);
    EXPECT_EQ(points[0], QxVec3f(0, 0, 1));
    EXPECT_EQ(points[11], QxVec3f(0, 0, -1));
    // Between the two poles lie two rings at heights 1 / sqrt(5) = 0.447214 and its negative, each
    // with radius 2 / sqrt(5) = 0.894427. Point 1 is on the upper ring and point 6 on the lower.
    EXPECT_NEAR(points[1][0], 0.894427f, 1e-6f);
    EXPECT_NEAR(points[6][2], -0.447214f, 1e-6f);

    // Every edge of a regular icosahedron in the unit sphere is 4 / sqrt(10 + 2 sqrt(5)) long.
    const float edge = 4.0f / std::sqrt(10.0f + 2.0f * std::sqrt(5.0f));
    const std::vector<int> triangles = indicesOf(faces);
    // 20 faces with 3 corners each.
    ASSERT_EQ(triangles.size(), 60u);
    std::set<std::pair<int, int>> fromFaces;
    for (size_t t = 0; t < 60; t += 3)
        for (int e = 0; e < 3; ++e) {
            // The modulo closes the triangle: for e = 2 the edge runs from the third corner back
            // to the first.
            const int a = triangles[t + e], b = triangles[t + (e + 1) % 3];
            // The edge length is about 1.0515. A wrong index would join points that are not
            // neighbours and give a longer or zero length, so this catches faults that the count
            // alone would miss.
            EXPECT_NEAR((points[a] - points[b]).length(), edge, 1e-5f) << "face " << t / 3;
            // Neighbouring faces run along their common edge in opposite directions. Putting the
            // smaller index first makes both the same pair, so 60 insertions leave 30 edges in the
            // set.
            fromFaces.insert({std::min(a, b), std::max(a, b)});
        }
    const std::vector<int> lines = indicesOf(edges);
    // 30 edges with 2 ends each, which happens to equal the number of face indices.
    ASSERT_EQ(lines.size(), 60u);
    std::vector<std::pair<int, int>> listed;
    for (size_t l = 0; l < 60; l += 2) {
        EXPECT_LT(lines[l], lines[l + 1]);
        listed.emplace_back(lines[l], lines[l + 1]);
    }
    // The set iterates in ascending order without duplicates, so the comparison also requires the
    // wire sphere to list each edge once and in that order.
    const std::vector<std::pair<int, int>> sorted(fromFaces.begin(), fromFaces.end());
    EXPECT_EQ(listed, sorted);
}

// These free functions take four corners in strip order and colours from 0 to 255, unlike
// createColoredQuad(), which takes colours from 0 to 1.
TEST(MarkerPrograms, TheQuadHelpersKeepTheirCornersInTheGivenOrder)
{
    const float positions[4][3] = {{0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}};
    const float coordinates[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const float colours[4][4] = {{255, 128, 0, 255}, {300, -5, 127.9f, 1}, {0, 0, 0, 0}, {1, 2, 3, 4}};

    QxRefPtr<QxGeometry> textured(createTexturedQuadGeometry(positions, coordinates));
    QxRefPtr<QxGeometry> coloured(createColoredQuadGeometry(positions, colours));
    QxRefPtr<QxGeometry> outline(createColoredQuadOutline(positions, colours));
    EXPECT_EQ(formatOf(textured.get()), "P3fT02f");
    EXPECT_EQ(formatOf(coloured.get()), "P3fC4b");
    for (const QxGeometry* geometry : {textured.get(), coloured.get(), outline.get()}) {
        EXPECT_EQ(geometry->getVertexBuffer()->getNbVertices(), 4);
        EXPECT_EQ(geometry->getVertexBuffer()->getUsage(), QxGraphicsBuffer::eUsageStatic);
        EXPECT_EQ(floatsAt(geometry, 1, QxVertexFormat::ePosition, 3), std::vector<float>({2, 0, 0}));
    }
    EXPECT_EQ(floatsAt(textured.get(), 2, QxVertexFormat::eTexCoord0, 2), std::vector<float>({0, 1}));
    EXPECT_EQ(textured->getPrimitiveType(), QxGeometry::eTriangleStrip);
    EXPECT_EQ(coloured->getPrimitiveType(), QxGeometry::eTriangleStrip);
    EXPECT_EQ(coloured->getIndexBuffer(), nullptr);
    // Components are bytes already: stored as given, truncated, kept inside the byte.
    EXPECT_EQ(colourAt(coloured.get(), 0), std::vector<int>({255, 128, 0, 255}));
    // 300 stops at 255, -5 at 0, and 127.9 loses its fraction.
    EXPECT_EQ(colourAt(coloured.get(), 1), std::vector<int>({255, 0, 127, 1}));

    EXPECT_EQ(outline->getPrimitiveType(), QxGeometry::eLineStrip);
    ASSERT_NE(outline->getIndexBuffer(), nullptr);
    EXPECT_EQ(outline->getIndexBuffer()->getElementSize(), 1);
    // The corners zigzag for the triangle strip, so joining 1 to 2 would draw a diagonal. Visiting
    // 3 before 2 keeps the line on the border.
    EXPECT_EQ(indicesOf(outline.get()), std::vector<int>({0, 1, 3, 2}));
}

// The cube is reached through free functions rather than a holder, so create and release must be
// paired, and the test leaves none behind.
TEST(MarkerPrograms, TheDebugWireCubeLivesFromItsCreationToItsRelease)
{
    BuiltInTechniques techniques("techniques.ogles2.xml");
    createDebugWireCube(techniques.get());
    // This reference keeps the batch alive on its own, whatever the release below does with the
    // shared one.
    QxRefPtr<QxRenderBatch> cube(getDebugWireCube());
    ASSERT_TRUE(cube);
    const QxGeometry* geometry = cube->getGeometry();
    EXPECT_EQ(cube->getTechnique()->getTechnique()->getName(), "sceneUniformColorWithTransform");
    EXPECT_EQ(formatOf(geometry), "P3f");
    EXPECT_EQ(geometry->getVertexBuffer()->getNbVertices(), 8);
    EXPECT_EQ(geometry->getPrimitiveType(), QxGeometry::eLines);
    EXPECT_EQ(floatsAt(geometry, 6, QxVertexFormat::ePosition, 3), std::vector<float>({1, 1, 1}));
    // Twelve edges in pairs: the ring 0 to 3, the ring 4 to 7, then the four edges joining corner
    // n to corner n + 4.
    EXPECT_EQ(indicesOf(geometry),
              std::vector<int>({0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7}));

    releaseDebugWireCube();
    EXPECT_EQ(getDebugWireCube(), nullptr);
    // Creating without a library must leave no cube rather than fail.
    createDebugWireCube(nullptr);
    EXPECT_EQ(getDebugWireCube(), nullptr);
}

// Covers two levels of missing support: techniques that lack some parameters must still give
// visuals, while a missing technique, library or instance must give null, which callers have to
// check for.
TEST(MarkerPrograms, WithTheNullRenderersTechniquesOrNoneTheBuildersStillAnswer)
{
    BuiltInTechniques null("techniques.null.xml");
    QxMarkerPrograms programs;
    Bins bins;
    QxRefPtr<QxTexture2D> image = texture(4, 4);
    const float size[2] = {1, 1};
    const float points[2][3] = {{0, 0, 0}, {1, 0, 0}};
    const float colour[4] = {1, 0, 0, 1};
    const float colours[2][4] = {{1, 0, 0, 1}, {1, 0, 0, 1}};
    const float coordinates[2][2] = {{0, 0}, {1, 1}};

    QxRefPtr<QxRenderingTechniqueInstance> instance = null.instance("sceneTexturedWithTransform");
    QxRefPtr<QxVisual> built[] = {
        programs.createTexturedBatch(size, image.get(), instance.get()),
        programs.createTrackLine(null.get(), 2, points, colour, 2.0f),
        programs.createColoredRibbon(null.get(), false, &bins.registry, 2, points, colours),
        // The null file's textured technique declares no "uHasColor": it is skipped.
        programs.createTexturedRibbon(null.get(), false, &bins.registry, 2, points, 1.0f, 1.0f, colours,
                                      coordinates, image.get()),
        programs.createSphere(null.get()),
    };
    for (const QxRefPtr<QxVisual>& visual : built)
        EXPECT_TRUE(visual);
    // Element 3 is the textured ribbon. Its technique has no such parameter, so the builder has to
    // test the index before setting the flag, yet the texture must still be bound.
    EXPECT_EQ(parametersOf(*built[3])->getValueIndex("uHasColor"), -1);
    EXPECT_EQ(parametersOf(*built[3])->getOwnSampler(0)->getTexture(), image.get());

    // Nothing to draw with: no visual.
    QxRenderingTechniqueLibrary empty;
    // A library with no techniques loaded and a null library count the same: neither can supply a
    // technique, so the builders return null.
    EXPECT_EQ(programs.createTrackLine(&empty, 2, points, colour, 1.0f), nullptr);
    EXPECT_EQ(programs.createColoredRibbon(nullptr, false, &bins.registry, 2, points, colours), nullptr);
    EXPECT_EQ(programs.createWireSphere(&empty), nullptr);
    EXPECT_EQ(programs.createTexturedBatch(size, image.get(), nullptr), nullptr);
}
