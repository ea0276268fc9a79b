// Draws through the engine's renderer interface (renderList and renderItem over the built-in Vulkan
// techniques), read back from the offscreen image. Validation is on: any validation error fails the test.
#include "VkRendererTestSupport.h"
#include "application/loading/QxResourceAccessHolder.h"
#include "application/loading/QxResourceAccessRegistry.h"
#include "objects/QxVisual.h"
#include "platform/storage/FileManager.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderer/vkdevice/QxVkPipelineCacheHeader.h"
#include "renderer/vulkan/QxVkModelBlockRing.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxFogState.h"
#include "renderstates/QxLightState.h"
#include "renderstates/QxLightingState.h"
#include "renderstates/QxMaterialState.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderConstantTable.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "support/TempDir.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureSampler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Rgba = std::array<int, 4>;

// A vertex of the GUI camera's space (x right, y up, -1 to 1) with a colour and texture coordinates.
struct Corner
{
    float mX;
    float mY;
    float mU = 0;
    float mV = 0;
};

// Geometry of format "P3fC4b" (colour `rgba`) or "P3fT02f", triangles over the corners; with `indices`, an
// index buffer of `indexSize` bytes per index.
QxRefPtr<QxGeometry> shape(const std::string& formatText, const std::vector<Corner>& corners, Rgba rgba = {},
                           int type = QxGeometry::eTriangles, const std::vector<unsigned>& indices = {},
                           int indexSize = 2)
{
    QxRefPtr<QxVertexFormat> format(QxVertexFormat::fromString(formatText));
    QxRefPtr<QxVertexBuffer> vertices(
        new QxVertexBuffer(format.get(), int(corners.size()), QxGraphicsBuffer::eUsageStatic));
    unsigned char* out = vertices->getData()->getData();
    for (size_t i = 0; i < corners.size(); ++i) {
        unsigned char* vertex = out + i * size_t(format->getStride());
        const float position[3] = {corners[i].mX, corners[i].mY, 0.0f};
        std::memcpy(vertex, position, sizeof position);
        if (formatText == "P3fC4b") {
            for (int c = 0; c < 4; ++c)
                vertex[12 + c] = static_cast<unsigned char>(rgba[c]);
        } else {
            const float uv[2] = {corners[i].mU, corners[i].mV};
            std::memcpy(vertex + 12, uv, sizeof uv);
        }
    }
    QxRefPtr<QxIndexBuffer> indexBuffer;
    if (!indices.empty()) {
        indexBuffer = new QxIndexBuffer(int(indices.size()), indexSize, QxGraphicsBuffer::eUsageStatic);
        for (size_t i = 0; i < indices.size(); ++i)
            std::memcpy(indexBuffer->getData()->getData() + i * indexSize, &indices[i], size_t(indexSize));
    }
    return QxRefPtr<QxGeometry>(new QxGeometry(type, vertices.get(), indexBuffer.get()));
}

// Two triangles over [x0, x1] x [y0, y1] with texture coordinates 0 to 1 from the bottom-left corner.
QxRefPtr<QxGeometry> quad(float x0, float y0, float x1, float y1)
{
    return shape("P3fT02f",
                 {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y0, 0, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}});
}

class VkRendererDraw : public VkRendererTest
{
protected:
    void SetUp() override
    {
        VkRendererTest::SetUp();
        // Skipped, or failed under QX_REQUIRE_DEVICES=1: there is no renderer to set up.
        if (IsSkipped() || HasFatalFailure())
            return;
        const float clear[4] = {0.0f, 64 / 255.0f, 128 / 255.0f, 1.0f};
        mRenderer->setClearColor(clear);
        mRenderer->setCamera(mCamera.get());
        mAccess.setRegistry(&mRegistry);
        mConstants.registerEngineConstants();
        ASSERT_TRUE(mLibrary.loadFile("internal://techniques.vk.xml", &mAccess, nullptr, &mConstants));
    }

    void TearDown() override
    {
        mVisuals.clear();
        mBatches.clear();
        VkRendererTest::TearDown();
    }

    QxRefPtr<QxRenderingTechniqueInstance> technique(const std::string& name)
    {
        QxRefPtr<QxRenderingTechniqueInstance> instance(mLibrary.createInstance(name));
        EXPECT_NE(instance.get(), nullptr) << name;
        return instance;
    }

    // A batch of the geometry with the technique instance; with `texture`, on its sampler 0.
    QxRenderBatch* batch(QxGeometry* geometry, QxRenderingTechniqueInstance* instance,
                         QxTexture2D* texture = nullptr)
    {
        if (texture)
            instance->getPassStateSet(0)->getShaderParameters()->editSampler(0)->setTexture(texture);
        mBatches.push_back(new QxRenderBatch(geometry, instance));
        return mBatches.back().get();
    }

    void add(QxRenderBatch* batch)
    {
        QxRefPtr<QxModel> model(new QxModel());
        model->addRenderBatch(batch);
        mVisuals.push_back(new QxVisual(model.get()));
    }

    // A renderer of `base`'s settings (validated) in place of the fixture's, with the fixture's clear colour
    // and camera; the visuals and batches of the old one are dropped.
    void remakeRenderer(const QxVkContextSettings& base)
    {
        mVisuals.clear();
        mBatches.clear();
        mRenderer->cleanup();
        ASSERT_TRUE(mRenderer->errors().empty()) << mRenderer->firstError();
        mRenderer = std::make_unique<VkTestRenderer>(mView.get(), base);
        ASSERT_TRUE(mRenderer->getContext().isValid());
        const float clear[4] = {0.0f, 64 / 255.0f, 128 / 255.0f, 1.0f};
        mRenderer->setClearColor(clear);
        mRenderer->setCamera(mCamera.get());
    }

    // The size of the renderer's pipeline cache data.
    size_t pipelineCacheSize() const
    {
        size_t size = 0;
        const QxVkContext& context = mRenderer->getContext();
        vkGetPipelineCacheData(context.getDevice(), context.getPipelineCache(), &size, nullptr);
        return size;
    }

    // One frame of every visual, read back (top row first).
    void draw()
    {
        frame([&] {
            for (const QxRefPtr<QxVisual>& visual : mVisuals)
                mRenderer->renderList(visual.get());
        });
        uint32_t width = 0;
        uint32_t height = 0;
        ASSERT_TRUE(mRenderer->getContext().readLastFrame(mPixels, width, height));
        ASSERT_EQ(width, uint32_t(mscWidth));
        ASSERT_EQ(height, uint32_t(mscHeight));
    }

    // The pixel at GUI coordinates (x, y).
    Rgba at(float x, float y) const
    {
        const int column = std::min(mscWidth - 1, int((x + 1) / 2 * mscWidth));
        const int row = std::min(mscHeight - 1, int((1 - y) / 2 * mscHeight));
        const unsigned char* p = &mPixels[(size_t(row) * mscWidth + column) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    // Within `tolerance` in every channel.
    static ::testing::AssertionResult near(const Rgba& actual, const Rgba& expected, int tolerance = 2)
    {
        for (int c = 0; c < 4; ++c)
            if (std::abs(actual[c] - expected[c]) > tolerance)
                return ::testing::AssertionFailure()
                       << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3]
                       << ") is not (" << expected[0] << ", " << expected[1] << ", " << expected[2] << ", "
                       << expected[3] << ")";
        return ::testing::AssertionSuccess();
    }

    static constexpr Rgba msBackground = {0, 64, 128, 255};

    QxResourceAccessRegistry mRegistry;
    QxResourceAccessHolder mAccess;
    QxShaderConstantTable mConstants;
    QxRenderingTechniqueLibrary mLibrary;
    std::vector<QxRefPtr<QxRenderBatch>> mBatches;
    std::vector<QxRefPtr<QxVisual>> mVisuals;
    std::vector<unsigned char> mPixels;
};

} // namespace

// A vertex-coloured triangle of the "guiColored" technique and a textured quad of "guiTextured" appear where
// they were drawn, the texture's four texels in their quadrants; the rest is the clear colour. A second frame
// draws the same picture from the realised objects.
TEST_F(VkRendererDraw, ATriangleAndATexturedQuadAppear)
{
    QxRefPtr<QxGeometry> triangle = shape("P3fC4b", {{-1, -1}, {-0.2f, -1}, {-1, 0.8f}}, {255, 0, 0, 255});
    add(batch(triangle.get(), technique("guiColored").get()));
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 2, 2, 1));
    // Rows bottom first: red, green; blue, white.
    const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::memcpy(texture->getLevelData(0), texels, sizeof texels);
    QxRefPtr<QxGeometry> square = quad(0.0f, -1.0f, 1.0f, 1.0f);
    add(batch(square.get(), technique("guiTextured").get(), texture.get()));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first frame" : "second frame");
        draw();
        EXPECT_TRUE(near(at(-0.9f, -0.9f), {255, 0, 0, 255}));
        EXPECT_TRUE(near(at(-0.1f, 0.9f), msBackground));
        EXPECT_TRUE(near(at(-0.5f, 0.6f), msBackground));
        // Pixel centres lie a little off the texel centres: the linear filter mixes in a few per cent.
        EXPECT_TRUE(near(at(0.25f, -0.5f), {255, 0, 0, 255}, 24));
        EXPECT_TRUE(near(at(0.75f, -0.5f), {0, 255, 0, 255}, 24));
        EXPECT_TRUE(near(at(0.25f, 0.5f), {0, 0, 255, 255}, 24));
        EXPECT_TRUE(near(at(0.75f, 0.5f), {255, 255, 255, 255}, 24));
    }
}

// Two draws of one state set in one frame, each with its own uniform colour: each reads its own model block,
// not the values the later draw wrote.
TEST_F(VkRendererDraw, TwoDrawsOfOneStateSetKeepTheirOwnValues)
{
    QxRefPtr<QxTexture2D> white = QxTexture2D::createColorTexture(1, 1, 1, 1);
    QxRefPtr<QxRenderingTechniqueInstance> shared = technique("guiTextured");
    QxRefPtr<QxGeometry> left = quad(-1.0f, -1.0f, -0.1f, 1.0f);
    QxRefPtr<QxGeometry> right = quad(0.1f, -1.0f, 1.0f, 1.0f);
    add(batch(left.get(), shared.get(), white.get()));
    add(batch(right.get(), shared.get()));
    QxShaderParameters* parameters = shared->getPassStateSet(0)->getShaderParameters();
    QxShaderValue* colour = parameters->editValue(parameters->getValueIndex("uUniformColor"));
    ASSERT_NE(colour, nullptr);
    frame([&] {
        const float red[4] = {1, 0, 0, 1};
        colour->setFloats(red, 4);
        mRenderer->renderList(mVisuals[0].get());
        const float blue[4] = {0, 0, 1, 1};
        colour->setFloats(blue, 4);
        mRenderer->renderList(mVisuals[1].get());
    });
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(mRenderer->getContext().readLastFrame(mPixels, width, height));
    EXPECT_TRUE(near(at(-0.5f, 0.0f), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(0.5f, 0.0f), {0, 0, 255, 255}));
    EXPECT_TRUE(near(at(0.0f, 0.0f), msBackground));
}

// The scene programs light (per vertex, with the material), fog (linear in eye depth) and alpha-test as the
// OpenGL ES 2 ones do, from the pass's states; each case is one frame of a white quad filling the picture's
// centre at eye depth 2, looked at straight on, and the expected colour is the other back end's formula.
TEST_F(VkRendererDraw, TheScenePassesLightFogAndAlphaTestFromTheirStates)
{
    mCamera->setPerspective(90.0f, float(mscWidth) / float(mscHeight), 1.0f, 100.0f);
    mCamera->setPosition(QxVec3f(0, 0, 2));
    mCamera->setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
    struct Case
    {
        const char* mName;
        const char* mTechnique;
        int mAlpha;
        void (*mSetUp)(QxStateSet&);
        Rgba mExpected;
    };
    const Case cases[] = {
        {"unlit, no fog", "sceneColored", 255, [](QxStateSet&) {}, {255, 255, 255, 255}},
        // Fog from depth 0 to 4, full density: half the fog colour at depth 2.
        {"fog",
         "sceneColored",
         255,
         [](QxStateSet& pass) {
             QxFogState* fog = pass.editFogState();
             fog->setEnabled(true);
             fog->setStart(0.0f);
             fog->setEnd(4.0f);
             fog->setDensity(1.0f);
             fog->setColor(QxVec4f(0, 1, 0, 1));
         },
         {128, 255, 128, 255}},
        // A fog state that is off draws nothing of it.
        {"fog off",
         "sceneColored",
         255,
         [](QxStateSet& pass) {
             pass.editFogState()->setDensity(1.0f);
             pass.editFogState()->setEnabled(false);
         },
         {255, 255, 255, 255}},
        // Alpha 100 / 255 is not above 0.5: the fragments go, and the background shows.
        {"alpha test", "sceneColored", 100,
         [](QxStateSet& pass) {
             pass.editAlphaState()->setEnabled(true);
             pass.editAlphaState()->setReference(0.5f);
         },
         msBackground},
        {"alpha test passed",
         "sceneColored",
         200,
         [](QxStateSet& pass) {
             pass.editAlphaState()->setEnabled(true);
             pass.editAlphaState()->setReference(0.5f);
         },
         {255, 255, 255, 200}},
        // A directional light towards the eye; without normals the quad faces it: emission + light ambient x
        // material ambient + light diffuse x material diffuse = (0.1 + 1, 0.1 + 0.5, 0.1 + 0.25).
        {"lit",
         "sceneColoredWithTransformWithLight",
         255,
         [](QxStateSet& pass) {
             QxRefPtr<QxLightState> light(new QxLightState());
             light->setPosition(QxVec4f(0, 0, 1, 0));
             light->setAmbient(QxVec4f(0.2f, 0.2f, 0.2f, 1));
             pass.editLightingState()->setLight(0, light.get());
             QxMaterialState* material = pass.editMaterialState();
             material->setAmbient(QxVec4f(0.5f, 0.5f, 0.5f, 1));
             material->setDiffuse(QxVec4f(1, 0.5f, 0.25f, 1));
         },
         {255, 153, 89, 255}},
        // The same technique without lights draws unlit.
        {"lighting state without lights",
         "sceneColoredWithTransformWithLight",
         255,
         [](QxStateSet& pass) { pass.editLightingState(); },
         {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        mVisuals.clear();
        mBatches.clear();
        QxRefPtr<QxRenderingTechniqueInstance> instance = technique(c.mTechnique);
        ASSERT_NE(instance.get(), nullptr);
        c.mSetUp(*instance->getPassStateSet(0));
        // Both windings: whichever the pass culls, the other is drawn.
        const Rgba white = {255, 255, 255, c.mAlpha};
        QxRefPtr<QxGeometry> front =
            shape("P3fC4b", {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}}, white);
        QxRefPtr<QxGeometry> back = shape("P3fC4b", {{-1, -1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}}, white);
        add(batch(front.get(), instance.get()));
        add(batch(back.get(), instance.get()));
        draw();
        // The target is opaque: only the colours are compared.
        Rgba centre = at(0.0f, 0.0f);
        Rgba expected = c.mExpected;
        centre[3] = expected[3] = 0;
        EXPECT_TRUE(near(centre, expected));
        EXPECT_TRUE(near(at(-0.9f, 0.9f), msBackground));
    }
}

namespace {

// The values a pipeline-variant case writes into its pass; empty ones are left as the technique declares them.
struct VariantValues
{
    std::vector<float> mColorMatrix;
    std::vector<float> mUniformColor;
    float mLayerAlpha = -1.0f;
    float mAlpha = -1.0f;
};

void writeValues(QxStateSet& pass, const VariantValues& values)
{
    QxShaderParameters* parameters = pass.getShaderParameters();
    const auto write = [parameters](const char* name, const float* floats, int count) {
        const int index = parameters->getValueIndex(name);
        ASSERT_GE(index, 0) << name;
        parameters->editValue(index)->setFloats(floats, count);
    };
    if (!values.mColorMatrix.empty())
        write("uCMatrix", values.mColorMatrix.data(), 16);
    if (!values.mUniformColor.empty())
        write("uUniformColor", values.mUniformColor.data(), 4);
    if (values.mLayerAlpha >= 0.0f)
        write("uLayerAlpha", &values.mLayerAlpha, 1);
    if (values.mAlpha >= 0.0f)
        write("uAlpha", &values.mAlpha, 1);
}

const std::vector<float> scIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Column-major: red and green swapped, blue halved, alpha kept.
const std::vector<float> scTint = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1};

// A 2 x 2 RGBA8888 texture of four colours of one alpha.
QxRefPtr<QxTexture2D> fourColours(int alpha)
{
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eRGBA8888, 2, 2, 1));
    const unsigned char texels[16] = {250, 20, 20, 0, 20, 250, 20, 0, 20, 20, 250, 0, 200, 200, 60, 0};
    unsigned char* out = texture->getLevelData(0);
    std::memcpy(out, texels, sizeof texels);
    for (int i = 3; i < 16; i += 4)
        out[i] = static_cast<unsigned char>(alpha);
    return texture;
}

// The pipelines made so far: the ones that place vertices by P x V x W (made with the variants on) and the
// others.
struct MadePipelines
{
    std::vector<QxVkPipelineKey> mVariants;
    std::vector<QxVkPipelineKey> mFull;
};

MadePipelines madePipelines(const QxVkContext& context)
{
    MadePipelines made;
    for (const QxVkPipelineKey& key : context.getPipelineKeys())
        (key.mPVWMatrix ? made.mVariants : made.mFull).push_back(key);
    return made;
}

} // namespace

// Pipelines that place vertices by the renderer's P x V x W instead of three products (passes declaring
// cPVWMatrix), leave out the colour matrix while it is the identity, the uniform colour while it is white, and
// blending where every fragment is opaque draw what the full pipelines draw (within 1 of 255): each case is
// one quad drawn with the variants on and then off, on a renderer of its own. A case makes a second pipeline
// for the full one where its pass takes the product or has a variant; beyond the product, the two keys differ
// where the case has a variant.
TEST_F(VkRendererDraw, PipelineVariantsDrawWhatTheFullPipelinesDraw)
{
    enum Texture
    {
        eNoTexture,
        eOpaqueTexture,
        eTranslucentTexture
    };
    struct Case
    {
        const char* mName;
        const char* mTechnique;
        Rgba mVertexColour;
        VariantValues mValues;
        bool mVariant;
        Texture mTexture = eNoTexture;
    };
    const Case cases[] = {
        {"opaque vertices, white", "guiColored", {200, 40, 90, 255}, {}, true},
        {"translucent vertices", "guiColored", {200, 40, 90, 128}, {}, true},
        {"translucent uniform colour",
         "guiColored",
         {200, 40, 90, 255},
         {{}, {1, 0.5f, 1, 0.5f}, -1.0f, -1.0f},
         false},
        {"opaque uniform colour", "guiColored", {200, 40, 90, 255}, {{}, {1, 0.5f, 0.25f, 1}, -1.0f, -1.0f}, true},
        {"half alpha", "guiColored", {200, 40, 90, 255}, {{}, {}, -1.0f, 0.5f}, true},
        {"identity colour matrix", "sceneColored", {30, 140, 250, 255}, {scIdentity, {}, -1.0f, -1.0f}, true},
        {"tint", "sceneColored", {30, 140, 250, 255}, {scTint, {}, -1.0f, -1.0f}, false},
        {"blended, all idle", "track", {30, 140, 250, 255}, {scIdentity, {1, 1, 1, 1}, -1.0f, -1.0f}, true},
        {"blended, half layer alpha", "track", {30, 140, 250, 255}, {scIdentity, {}, 0.5f, -1.0f}, true},
        {"blended, translucent tint",
         "track",
         {30, 140, 250, 100},
         {scTint, {0.5f, 1, 1, 1}, -1.0f, -1.0f},
         false},
        {"opaque texture", "sceneTexturedWithTransform", {}, {scIdentity, {}, 1, 1}, true, eOpaqueTexture},
        {"translucent texture, tinted",
         "sceneTexturedWithTransform",
         {},
         {scTint, {0.5f, 1, 1, 1}, -1.0f, -1.0f},
         false,
         eTranslucentTexture},
        {"opaque texture, tinted",
         "sceneTexturedWithTransform",
         {},
         {scTint, {0.5f, 1, 1, 1}, -1.0f, -1.0f},
         false,
         eOpaqueTexture},
    };
    QxVkContextSettings settings;
    settings.mSurface = QxVkContextSettings::eSurfaceOffscreen;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        remakeRenderer(settings);
        mCamera->setPerspective(90.0f, float(mscWidth) / float(mscHeight), 1.0f, 100.0f);
        mCamera->setPosition(QxVec3f(0, 0, 2));
        mCamera->setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
        QxRefPtr<QxRenderingTechniqueInstance> instance = technique(c.mTechnique);
        ASSERT_NE(instance.get(), nullptr);
        writeValues(*instance->getPassStateSet(0), c.mValues);
        // Both windings, away from the picture's edges: whichever the pass culls, the other is drawn.
        const std::string format = c.mTexture == eNoTexture ? "P3fC4b" : "P3fT02f";
        QxRefPtr<QxGeometry> front =
            shape(format, {{-0.5f, -0.5f, 0, 0}, {1, -0.5f, 1, 0}, {1, 1, 1, 1}}, c.mVertexColour);
        QxRefPtr<QxGeometry> back =
            shape(format, {{-0.5f, -0.5f, 0, 0}, {1, 1, 1, 1}, {1, -0.5f, 1, 0}}, c.mVertexColour);
        QxRefPtr<QxTexture2D> texture;
        if (c.mTexture != eNoTexture)
            texture = fourColours(c.mTexture == eOpaqueTexture ? 255 : 160);
        add(batch(front.get(), instance.get(), texture.get()));
        add(batch(back.get(), instance.get()));

        draw();
        const std::vector<unsigned char> variant = mPixels;
        const size_t pipelines = mRenderer->getContext().getPipelineCount();
        mRenderer->getContext().setPipelineVariants(false);
        draw();
        const std::string name = c.mTechnique;
        const bool product = name == "track" || name == "sceneTexturedWithTransform";
        EXPECT_EQ(mRenderer->getContext().getPipelineCount() - pipelines, product || c.mVariant ? 1u : 0u);
        if (product) {
            MadePipelines made = madePipelines(mRenderer->getContext());
            ASSERT_EQ(made.mFull.size(), 1u);
            ASSERT_EQ(made.mVariants.size(), 1u);
            QxVkPipelineKey variantKey = made.mVariants[0];
            const QxVkPipelineKey& fullKey = made.mFull[0];
            variantKey.mPVWMatrix = false;
            EXPECT_EQ(variantKey < fullKey || fullKey < variantKey, c.mVariant);
        }
        ASSERT_EQ(variant.size(), mPixels.size());
        int largest = 0;
        for (size_t i = 0; i < variant.size(); ++i)
            largest = std::max(largest, std::abs(int(variant[i]) - int(mPixels[i])));
        EXPECT_LE(largest, 1);
        // The quad is drawn, and differs from the background.
        EXPECT_FALSE(near(at(0.25f, 0.0f), msBackground));
    }
}

// A state set whose values leave a step idle and then give it work keeps the step from then on: a fade (the
// object's alpha leaving 1) or a tint coming and going switches to the full pipeline once, and the pictures
// stay those of the full pipeline all along.
TEST_F(VkRendererDraw, AStepOnceNeededStaysInThePipeline)
{
    mCamera->setPerspective(90.0f, float(mscWidth) / float(mscHeight), 1.0f, 100.0f);
    mCamera->setPosition(QxVec3f(0, 0, 2));
    mCamera->setOrientation(QxVec3f(0, 0, -1), QxVec3f(0, 1, 0), QxVec3f(1, 0, 0));
    QxRefPtr<QxRenderingTechniqueInstance> instance = technique("track");
    ASSERT_NE(instance.get(), nullptr);
    QxStateSet& pass = *instance->getPassStateSet(0);
    QxRefPtr<QxGeometry> front =
        shape("P3fC4b", {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}}, {250, 120, 10, 255});
    QxRefPtr<QxGeometry> back =
        shape("P3fC4b", {{-1, -1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {1, 1}}, {250, 120, 10, 255});
    add(batch(front.get(), instance.get()));
    add(batch(back.get(), instance.get()));
    struct Step
    {
        VariantValues mValues;
        // Pipelines made by the step's frame.
        size_t mMade;
    };
    const Step steps[] = {
        {{scIdentity, {1, 1, 1, 1}, 1.0f, 1.0f}, 1}, // nothing to do: colour matrix, colour, blending left out
        {{scIdentity, {1, 1, 1, 1}, 1.0f, 0.5f}, 1}, // the fade: blending joins
        {{scIdentity, {1, 1, 1, 1}, 1.0f, 1.0f}, 0}, // and stays
        {{scTint, {1, 1, 1, 1}, 1.0f, 1.0f}, 1},     // the tint: the colour matrix joins
        {{scIdentity, {1, 1, 1, 1}, 1.0f, 0.8f}, 0}, // and stays
    };
    std::vector<unsigned char> previous;
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        writeValues(pass, steps[i].mValues);
        const size_t pipelines = mRenderer->getContext().getPipelineCount();
        mRenderer->getContext().setPipelineVariants(true);
        draw();
        EXPECT_EQ(mRenderer->getContext().getPipelineCount() - pipelines, steps[i].mMade);
        const std::vector<unsigned char> variant = mPixels;
        mRenderer->getContext().setPipelineVariants(false);
        draw();
        int largest = 0;
        for (size_t p = 0; p < variant.size(); ++p)
            largest = std::max(largest, std::abs(int(variant[p]) - int(mPixels[p])));
        EXPECT_LE(largest, 1);
        // Every step changes the picture: the values reach the pipeline.
        if (i > 0) {
            EXPECT_NE(variant, previous);
        }
        previous = variant;
    }
}

// A textured pass blends only where its texture has translucent texels: a quad of an opaque texture draws
// without blending, one of a translucent texture with it (the background shows through), and an alpha texture
// (text) with it whatever its pixels. The opaque texture given translucent pixels, realised again as a texture
// whose pixels change is, blends again.
TEST_F(VkRendererDraw, TexturesWithTranslucentTexelsAreBlended)
{
    QxRefPtr<QxTexture2D> opaque = fourColours(255);
    QxRefPtr<QxTexture2D> translucent = fourColours(128);
    QxVkContextSettings settings;
    settings.mSurface = QxVkContextSettings::eSurfaceOffscreen;
    // Over the background where blended; with an alpha texture the colour is the uniform colour's (white)
    // and the alpha the red channel's.
    const Rgba texel = {250, 20, 20, 255};
    const Rgba halfOver = {125, 42, 74, 255};
    const Rgba alphaOver = {250, 254, 254, 255};
    struct Step
    {
        const char* mName;
        QxTexture2D* mTexture;
        bool mAlphaTexture;
        bool mBlends;
        Rgba mShown;
    };
    const Step steps[] = {
        {"opaque", opaque.get(), false, false, texel},
        {"translucent", translucent.get(), false, true, halfOver},
        {"opaque as an alpha texture", opaque.get(), true, true, alphaOver},
    };
    const auto drawQuad = [&](QxTexture2D* texture, bool alphaTextured) {
        mVisuals.clear();
        mBatches.clear();
        QxRefPtr<QxRenderingTechniqueInstance> instance = technique("guiTextured");
        ASSERT_NE(instance.get(), nullptr);
        QxShaderParameters* parameters = instance->getPassStateSet(0)->getShaderParameters();
        const int32_t alphaTexture = alphaTextured ? 1 : 0;
        std::memcpy(parameters->editValue(parameters->getValueIndex("uAlphaTexture"))->getData(), &alphaTexture,
                    sizeof alphaTexture);
        QxRefPtr<QxGeometry> square = quad(-1.0f, -1.0f, 1.0f, 1.0f);
        add(batch(square.get(), instance.get(), texture));
        draw();
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.mName);
        remakeRenderer(settings);
        drawQuad(step.mTexture, step.mAlphaTexture);
        const std::vector<QxVkPipelineKey> keys = mRenderer->getContext().getPipelineKeys();
        ASSERT_EQ(keys.size(), 1u);
        EXPECT_EQ(keys[0].mBlend, step.mBlends);
        // The bottom-left texel.
        EXPECT_TRUE(near(at(-0.5f, -0.5f), step.mShown, 24));
    }

    SCOPED_TRACE("opaque made translucent");
    remakeRenderer(settings);
    drawQuad(opaque.get(), false);
    ASSERT_EQ(mRenderer->getContext().getPipelineCount(), 1u);
    unsigned char* texels = opaque->getLevelData(0);
    for (int i = 3; i < 16; i += 4)
        texels[i] = 128;
    mRenderer->unbind(opaque.get());
    drawQuad(opaque.get(), false);
    const std::vector<QxVkPipelineKey> keys = mRenderer->getContext().getPipelineKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_NE(keys[0].mBlend, keys[1].mBlend);
    EXPECT_TRUE(near(at(-0.5f, -0.5f), halfOver, 24));
}

// A frame of more draws than a frame slot's model-block ring holds at first, drawn once (as a view that
// draws only on demand does): the picture holds every draw, not only the first ring's worth. Each draw fills
// one pixel of the left part of the picture with red, and has a uniform colour of its own (its green, which
// the red vertices cancel, differs), so that no two draws share a block.
TEST_F(VkRendererDraw, AFrameOfMoreDrawsThanTheRingHoldsDrawsThemAll)
{
    const int columns = int(QxVkModelBlockRing::mscInitialBlocks) / mscHeight + 4;
    ASSERT_LT(columns, mscWidth);
    ASSERT_GT(uint32_t(columns * mscHeight), mRenderer->getModelBlocks().getCapacity(0));
    const Rgba red = {255, 0, 0, 255};
    QxRefPtr<QxRenderingTechniqueInstance> shared = technique("guiColored");
    std::vector<QxRefPtr<QxGeometry>> cells;
    for (int row = 0; row < mscHeight; ++row)
        for (int column = 0; column < columns; ++column) {
            const float x0 = -1.0f + 2.0f * float(column) / mscWidth;
            const float y1 = 1.0f - 2.0f * float(row) / mscHeight;
            const float x1 = x0 + 2.0f / mscWidth;
            const float y0 = y1 - 2.0f / mscHeight;
            cells.push_back(shape("P3fC4b", {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}}, red));
            add(batch(cells.back().get(), shared.get()));
        }
    QxShaderParameters* parameters = shared->getPassStateSet(0)->getShaderParameters();
    QxShaderValue* colour = parameters->editValue(parameters->getValueIndex("uUniformColor"));
    ASSERT_NE(colour, nullptr);
    frame([&] {
        for (size_t i = 0; i < mVisuals.size(); ++i) {
            const float own[4] = {1, float(i + 1) / float(mVisuals.size()), 0, 1};
            colour->setFloats(own, 4);
            mRenderer->renderList(mVisuals[i].get());
        }
    });
    uint32_t width = 0;
    uint32_t height = 0;
    ASSERT_TRUE(mRenderer->getContext().readLastFrame(mPixels, width, height));
    EXPECT_GT(mRenderer->getModelBlocks().getCapacity(slot()), QxVkModelBlockRing::mscInitialBlocks);
    int missing = 0;
    for (int row = 0; row < mscHeight; ++row)
        for (int column = 0; column < mscWidth; ++column) {
            const unsigned char* p = &mPixels[(size_t(row) * mscWidth + column) * 4];
            const Rgba expected = column < columns ? red : msBackground;
            missing += near({p[0], p[1], p[2], p[3]}, expected) ? 0 : 1;
        }
    EXPECT_EQ(missing, 0) << "pixels of " << columns * mscHeight << " draws in one frame";
}

// Draws in a row whose model blocks would hold the same bytes share one block (and one bind); any draw of
// other values between them takes its own. Each case is two frames of quads side by side, one of the
// technique's uniform colours per quad, the second frame with every colour changed: each frame shows its own
// colours, the earlier frame's blocks never standing in for the later one's.
TEST_F(VkRendererDraw, DrawsOfTheSameValuesInARowShareOneBlock)
{
    const Rgba red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, white = {255, 255, 255, 255};
    struct Case
    {
        const char* mName;
        std::vector<Rgba> mColours;
        uint32_t mBlocks;
    };
    const Case cases[] = {
        {"one colour", {red, red, red, red}, 1},
        {"alternating", {red, green, red, green}, 4},
        {"two runs", {red, red, green, green}, 2},
        {"a run broken once", {white, white, red, white}, 3},
    };
    QxRefPtr<QxRenderingTechniqueInstance> shared = technique("guiTextured");
    QxRefPtr<QxTexture2D> blank = QxTexture2D::createColorTexture(1, 1, 1, 1);
    std::vector<QxRefPtr<QxGeometry>> quads;
    for (int i = 0; i < 4; ++i) {
        quads.push_back(quad(-1.0f + 0.5f * float(i), -1.0f, -0.6f + 0.5f * float(i), 1.0f));
        add(batch(quads.back().get(), shared.get(), i == 0 ? blank.get() : nullptr));
    }
    QxShaderParameters* parameters = shared->getPassStateSet(0)->getShaderParameters();
    QxShaderValue* colour = parameters->editValue(parameters->getValueIndex("uUniformColor"));
    ASSERT_NE(colour, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "first frame" : "second frame, every colour changed");
            // The second frame's colours: each channel inverted.
            const auto shown = [&](size_t i) {
                Rgba rgba = c.mColours[i];
                for (int channel = 0; round == 1 && channel < 3; ++channel)
                    rgba[channel] = 255 - rgba[channel];
                return rgba;
            };
            frame([&] {
                for (size_t i = 0; i < mVisuals.size(); ++i) {
                    const Rgba rgba = shown(i);
                    const float values[4] = {rgba[0] / 255.0f, rgba[1] / 255.0f, rgba[2] / 255.0f, 1.0f};
                    colour->setFloats(values, 4);
                    mRenderer->renderList(mVisuals[i].get());
                }
            });
            EXPECT_EQ(mRenderer->getModelBlocks().getUsed(slot()), c.mBlocks);
            uint32_t width = 0;
            uint32_t height = 0;
            ASSERT_TRUE(mRenderer->getContext().readLastFrame(mPixels, width, height));
            for (size_t i = 0; i < mVisuals.size(); ++i)
                EXPECT_TRUE(near(at(-0.8f + 0.5f * float(i), 0.0f), shown(i))) << "quad " << i;
        }
    }
}

// The device's pipeline cache is saved to the settings' file when the renderer goes and given to the next
// renderer's device: the file starts with the header of this device and driver, the next renderer loads it
// without a word and draws the same picture, and its cache holds at least what the file held. A file that is
// not a cache of this device, or is larger than the limit, is refused with a line naming the file and why,
// and the renderer draws all the same.
TEST_F(VkRendererDraw, APipelineCacheIsSavedAndLoadedAgainOrRefusedWithAReason)
{
    TempDir folder;
    QxVkContextSettings settings;
    settings.mSurface = QxVkContextSettings::eSurfaceOffscreen;
    settings.mPipelineCacheFile = folder.file("pipelines.cache");
    const Rgba red = {255, 0, 0, 255};
    const auto drawTriangle = [&] {
        QxRefPtr<QxGeometry> triangle = shape("P3fC4b", {{-1, -1}, {1, -1}, {-1, 1}}, red);
        add(batch(triangle.get(), technique("guiColored").get()));
        draw();
        mVisuals.clear();
        EXPECT_TRUE(near(at(-0.9f, -0.9f), red));
        EXPECT_TRUE(near(at(0.9f, 0.9f), msBackground));
    };

    remakeRenderer(settings);
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(mRenderer->getContext().getPhysicalDevice(), &properties);
    drawTriangle();
    const size_t written = pipelineCacheSize();
    remakeRenderer(settings);
    platform::Bytes saved;
    ASSERT_TRUE(platform::readFile(settings.mPipelineCacheFile, saved));
    EXPECT_EQ(saved.size(), written);
    EXPECT_TRUE(QxVkPipelineCacheHeader::read(saved.data(), saved.size()).matches(properties));

    testing::internal::CaptureStderr();
    remakeRenderer(settings);
    EXPECT_GE(pipelineCacheSize(), saved.size());
    drawTriangle();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    platform::Bytes otherDevice = saved;
    otherDevice[12] ^= 0xff;
    const struct
    {
        const char* mName;
        platform::Bytes mBytes;
        size_t mLimit;
        const char* mReason;
    } refused[] = {
        {"not a cache", platform::Bytes(40, 'x'), settings.mMaxPipelineCacheBytes, "pipeline cache header"},
        {"another device", otherDevice, settings.mMaxPipelineCacheBytes, "another device"},
        {"over the limit", saved, saved.size() - 1, "more than the limit"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.mName);
        QxVkContextSettings limited = settings;
        limited.mMaxPipelineCacheBytes = c.mLimit;
        // The renderer that goes saves its cache: the file is written after.
        mRenderer->cleanup();
        ASSERT_TRUE(platform::writeFileAtomically(limited.mPipelineCacheFile, c.mBytes.data(), c.mBytes.size()));
        testing::internal::CaptureStderr();
        remakeRenderer(limited);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(limited.mPipelineCacheFile), std::string::npos) << log;
        EXPECT_NE(log.find(c.mReason), std::string::npos) << log;
        drawTriangle();
    }
    // While the folder exists.
    mRenderer->cleanup();
}

// Draws the device cannot make safely are refused with one log line each and draw nothing: indices of one
// byte (Vulkan 1.0 reads 16 and 32 bits), an index past the vertices, primitive type 0; the frame goes on and
// the validation layer has nothing to report.
TEST_F(VkRendererDraw, UnsafeDrawsAreRefusedWithALogLine)
{
    const std::vector<Corner> corners = {{-1, -1}, {1, -1}, {1, 1}};
    const Rgba red = {255, 0, 0, 255};
    const struct
    {
        const char* mName;
        QxRefPtr<QxGeometry> mGeometry;
        const char* mLog;
    } cases[] = {
        {"one-byte indices", shape("P3fC4b", corners, red, QxGeometry::eTriangles, {0, 1, 2}, 1),
         "indices of 1 bytes cannot be bound"},
        {"index past the vertices", shape("P3fC4b", corners, red, QxGeometry::eTriangles, {0, 1, 3}),
         "points past its 3 vertices"},
        {"primitive type 0", shape("P3fC4b", corners, red, QxGeometry::eNone), "primitive type 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        mVisuals.clear();
        add(batch(c.mGeometry.get(), technique("guiColored").get()));
        testing::internal::CaptureStderr();
        draw();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(c.mLog), std::string::npos) << log;
        EXPECT_TRUE(near(at(0.9f, -0.9f), msBackground));
    }
    // A correct draw still draws.
    mVisuals.clear();
    QxRefPtr<QxGeometry> good = shape("P3fC4b", corners, red, QxGeometry::eTriangles, {0, 1, 2});
    add(batch(good.get(), technique("guiColored").get()));
    draw();
    EXPECT_TRUE(near(at(0.9f, -0.9f), red));
}
