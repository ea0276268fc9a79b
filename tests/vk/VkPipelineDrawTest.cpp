// Pipelines and state sets at draw time: draws recorded by hand with the pieces the renderer's draw uses
// (the pipeline with its stand-in binding, the slot's model block by dynamic offset, the state set's
// descriptor set, the vertex buffer), read back from the offscreen image. Validation is on: any validation
// error fails the test.

#include "VkProgramTestSupport.h"
#include "VkTestRenderer.h"
#include "VkTestSupport.h"

#include "buffers/QxDataBuffer.h"
#include "camera/QxCamera2.h"
#include "platform/views/View.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexFormat.h"
#include "renderer/vulkan/QxVkModelBlockRing.h"
#include "renderer/vulkan/QxVkPipelineWrapper.h"
#include "renderer/vulkan/QxVkRenderState.h"
#include "renderer/vulkan/QxVkStateSet.h"
#include "renderer/vulkan/QxVkVertexBuffer.h"
#include "renderstates/QxCullState.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureSampler.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Color = std::array<float, 4>;
using Pixel = std::array<int, 4>;

const uint32_t gSize = 32;

// Triangles in the GUI camera's space (x right, y up, -1 to 1), counter-clockwise as seen; the left one
// covers the bottom-left corner, the right one the bottom-right corner.
const std::vector<float> gLeft = {-1, -1, 0, -0.1f, -1, 0, -1, 1, 0};
const std::vector<float> gRight = {0.1f, -1, 0, 1, -1, 0, 1, 1, 0};

std::vector<float> reversed(const std::vector<float>& triangle)
{
    return {triangle[6], triangle[7], triangle[8], triangle[3], triangle[4],
            triangle[5], triangle[0], triangle[1], triangle[2]};
}

class VkPipelineDraws : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!vktest::hasVulkanDevice())
            QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
        mView = std::make_unique<platform::View>(platform::Rect{{0, 0}, {double(gSize), double(gSize)}});
        mView->setContentScaleFactor(1.0);
        mRenderer = std::make_unique<VkTestRenderer>(QxVkContextSettings::eSurfaceOffscreen, mView.get());
        ASSERT_TRUE(mRenderer->getContext().isValid());
        VK_REQUIRE_VALIDATION_LAYER(mRenderer->getContext());
        const float clear[4] = {0, 0, 0, 1};
        mRenderer->setClearColor(clear);
        mProgram = new QxGraphicsProgram();
        mProgram->getVertexSource() = readBuiltIn("sceneTextured.vk.vert.spv");
        mProgram->getFragmentSource() = readBuiltIn("sceneTextured.vk.frag.spv");
        mRenderer->enable(mProgram.get(), nullptr);
        mFormat = QxVertexFormat::fromString("P3f");
    }
    void TearDown() override
    {
        if (!mRenderer)
            return;
        mBuffers.clear();
        mRenderer->cleanup();
        EXPECT_TRUE(mRenderer->errors().empty()) << mRenderer->firstError();
    }

    QxVkContext& context() { return mRenderer->getContext(); }

    // A screen-space pass ("cGUI") of the scene program with a uniform colour, its states set by `states`.
    // With `texture`, the pass samples it on unit 0 ("sDiffuse"), and `alphaTexture` is its "uAlphaTexture".
    QxRefPtr<QxStateSet> pass(const std::function<void(QxStateSet&)>& states = nullptr,
                              QxTexture2D* texture = nullptr, int alphaTexture = 0)
    {
        QxRefPtr<QxStateSet> set = new QxStateSet();
        set->setProgram(mProgram.get());
        QxRefPtr<QxShaderParameters> parameters = new QxShaderParameters(texture ? 1 : 0, 3);
        parameters->setValue(0, "cGUI", new QxShaderValue(QxShaderValue::eCT_Int1));
        parameters->setValue(1, "uUniformColor", new QxShaderValue(QxShaderValue::eCT_Float4));
        auto* alpha = new QxShaderValue(QxShaderValue::eCT_Int1);
        std::memcpy(alpha->getData(), &alphaTexture, sizeof alphaTexture);
        parameters->setValue(2, "uAlphaTexture", alpha);
        if (texture) {
            QxRefPtr<QxTextureSampler> sampler = new QxTextureSampler();
            sampler->setType(QxTextureSampler::eST_2D);
            sampler->setTexture(texture);
            parameters->setSampler(0, "sDiffuse", sampler.get());
        }
        set->setShaderParameters(parameters.get());
        if (states)
            states(*set);
        return set;
    }

    // Records a draw of one triangle (three vertices of `format`, as floats) with the state set, its model
    // block holding `color` as the uniform colour and identity matrices.
    void draw(const QxStateSet* stateSet, const std::vector<float>& triangle, const Color& color,
              const QxVertexFormat* format = nullptr)
    {
        format = format ? format : mFormat.get();
        ASSERT_EQ(triangle.size() * sizeof(float), size_t(3 * format->getStride()));
        QxRefPtr<QxVertexBuffer> vertices = new QxVertexBuffer(format, 3, QxGraphicsBuffer::eUsageStatic);
        std::memcpy(vertices->getData()->getData(), triangle.data(), triangle.size() * sizeof(float));
        mBuffers.push_back(vertices);
        mRenderer->enable(stateSet);
        mRenderer->enable(vertices.get());
        const std::shared_ptr<QxVkVertexBuffer> buffer = mRenderer->findVertexBuffer(vertices.get());
        ASSERT_NE(buffer, nullptr);
        mRenderer->keepForFrame(buffer);
        QxVkPipelineWrapper* pipeline = context().findPipeline(
            static_cast<const QxVkRenderState*>(mRenderer->getRenderState()), format, QxGeometry::eTriangles);
        ASSERT_NE(pipeline, nullptr);
        const VkCommandBuffer commands = context().getFrameData().mDrawCommandBuffer;
        pipeline->bind(commands);

        uint32_t offset = 0;
        void* mapped = nullptr;
        ASSERT_TRUE(mRenderer->getModelBlocks().allocate(context(), context().getFrameData().mInFlightFrame,
                                                         offset, mapped));
        float block[QxVkModelBlockRing::mscBlockSize / sizeof(float)] = {};
        for (int m : {0, 16, 36})
            for (int i = 0; i < 4; ++i)
                block[m + i * 5] = 1.0f;
        std::memcpy(block + 32, color.data(), sizeof(float) * 4);
        block[52] = 1.0f;
        block[53] = 1.0f;
        auto* object = dynamic_cast<QxVkStateSet*>(stateSet->getRealised());
        ASSERT_NE(object, nullptr);
        // P x V x W for a pipeline without eye space: W is the identity.
        const double* product = object->getCameraProduct(context());
        for (int i = 0; i < 16; ++i)
            block[QxVkModelBlockRing::mscPVWMatrixOffset / sizeof(float) + i] = float(product[i]);
        std::memcpy(mapped, block, sizeof block);
        const VkDescriptorSet set = object->prepareDescriptorSet(context(), *pipeline);
        ASSERT_NE(set, VK_NULL_HANDLE);
        vkCmdBindDescriptorSets(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->mPipelineLayout, 0, 1, &set,
                                1, &offset);
        ASSERT_TRUE(buffer->bind(commands));
        vkCmdDraw(commands, 3, 1, 0, 0);
    }

    // Draws a frame with `record` and reads it back.
    void frame(const std::function<void()>& record)
    {
        mRenderer->startFrame(&mCamera);
        ASSERT_TRUE(mRenderer->isRecording());
        record();
        mRenderer->endFrame();
        uint32_t width = 0;
        uint32_t height = 0;
        ASSERT_TRUE(context().readLastFrame(mPixels, width, height));
        ASSERT_EQ(width, gSize);
        ASSERT_EQ(height, gSize);
    }

    // The pixel at (x, y), the top row being y = 0.
    Pixel pixel(uint32_t x, uint32_t y) const
    {
        const size_t at = (size_t(y) * gSize + x) * 4;
        return {mPixels[at], mPixels[at + 1], mPixels[at + 2], mPixels[at + 3]};
    }
    Pixel bottomLeft() const { return pixel(3, gSize - 4); }
    Pixel bottomRight() const { return pixel(gSize - 4, gSize - 4); }
    Pixel topLeft() const { return pixel(3, 3); }

    std::unique_ptr<platform::View> mView;
    std::unique_ptr<VkTestRenderer> mRenderer;
    QxRefPtr<QxGraphicsProgram> mProgram;
    QxRefPtr<QxVertexFormat> mFormat;
    std::vector<QxRefPtr<QxVertexBuffer>> mBuffers;
    QxCamera2 mCamera{true};
    std::vector<unsigned char> mPixels;
};

const Pixel gBlack = {0, 0, 0, 255};
const Pixel gRed = {255, 0, 0, 255};
const Pixel gGreen = {0, 255, 0, 255};

} // namespace

// Two draws of one state set in one frame, each with its own model block: each triangle has its own colour
// (a block per state set and slot would give both the later one). The format has positions only: every other
// input reads the stand-in binding.
TEST_F(VkPipelineDraws, TwoDrawsOfOneStateSetKeepTheirOwnValues)
{
    QxRefPtr<QxStateSet> set = pass();
    frame([&] {
        draw(set.get(), gLeft, {1, 0, 0, 1});
        draw(set.get(), gRight, {0, 1, 0, 1});
    });
    EXPECT_EQ(bottomLeft(), gRed);
    EXPECT_EQ(bottomRight(), gGreen);
    EXPECT_EQ(topLeft(), gBlack);
}

// Culling: without a cull state back faces go, counter-clockwise faces being the front, as in the other back
// end; a cull state with clockwise front faces keeps the other ones; a disabled one keeps both.
TEST_F(VkPipelineDraws, CullingFollowsTheStateSetsWinding)
{
    const struct
    {
        const char* mName;
        std::function<void(QxStateSet&)> mStates;
        bool mCounterClockwiseShown;
        bool mClockwiseShown;
    } cases[] = {
        {"no cull state", nullptr, true, false},
        {"clockwise front faces", [](QxStateSet& s) { s.editCullState()->setCounterClockwise(false); }, false,
         true},
        {"culling off", [](QxStateSet& s) { s.editCullState()->setEnabled(false); }, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        QxRefPtr<QxStateSet> set = pass(c.mStates);
        frame([&] {
            draw(set.get(), gLeft, {1, 0, 0, 1});
            draw(set.get(), reversed(gRight), {0, 1, 0, 1});
        });
        EXPECT_EQ(bottomLeft(), c.mCounterClockwiseShown ? gRed : gBlack);
        EXPECT_EQ(bottomRight(), c.mClockwiseShown ? gGreen : gBlack);
    }
}

// Unit 0's texture reaches the fragment stage: a textured pass shows the texture's colour times the uniform
// colour; with "uAlphaTexture" set only the texture's red channel reaches the alpha, the colour staying the
// uniform colour's.
TEST_F(VkPipelineDraws, TheTextureOfUnitZeroIsSampled)
{
    QxRefPtr<QxTexture2D> blue = QxTexture2D::createColorTexture(0, 0, 1, 1);
    QxRefPtr<QxVertexFormat> textured = QxVertexFormat::fromString("P3fT02f");
    const std::vector<float> triangle = {-1, -1, 0, 0.5f, 0.5f, -0.1f, -1, 0, 0.5f, 0.5f, -1, 1, 0, 0.5f, 0.5f};
    const struct
    {
        const char* mName;
        int mAlphaTexture;
        Color mColor;
        Pixel mExpected;
    } cases[] = {
        {"texture", 0, {1, 1, 1, 1}, {0, 0, 255, 255}},
        {"alpha texture", 1, {1, 0, 0, 1}, {255, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        QxRefPtr<QxStateSet> set = pass(nullptr, blue.get(), c.mAlphaTexture);
        frame([&] { draw(set.get(), triangle, c.mColor, textured.get()); });
        EXPECT_EQ(bottomLeft(), c.mExpected);
        EXPECT_EQ(topLeft(), gBlack);
    }
}
