// State sets of the Vulkan back end: the render state the renderer's setters fill, the state sets' texture
// enables and their descriptor sets per frame slot.

#include "VkProgramTestSupport.h"
#include "VkTestRenderer.h"
#include "VkTestSupport.h"

#include "camera/QxCamera2.h"
#include "platform/views/View.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/QxVertexFormat.h"
#include "renderer/vulkan/QxVkPipelineWrapper.h"
#include "renderer/vulkan/QxVkRenderState.h"
#include "renderer/vulkan/QxVkStateSet.h"
#include "renderer/vulkan/QxVkTexture2D.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderParameters.h"
#include "shadervalues/QxShaderValue.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureSampler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A renderer drawing offscreen frames of 32 x 32 pixels on lavapipe, validation on (any validation error
// fails the test); skipped where no Vulkan device exists.
class VkStateSets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps the driver loaded (see VkTestSupport.h).
        if (!vktest::hasVulkanDevice())
            QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
        mView = std::make_unique<platform::View>(platform::Rect{{0, 0}, {32, 32}});
        mView->setContentScaleFactor(1.0);
        mRenderer = std::make_unique<VkTestRenderer>(QxVkContextSettings::eSurfaceOffscreen, mView.get());
        if (!mRenderer->getContext().isValid())
            QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "none gives the test renderer a context");
        VK_REQUIRE_VALIDATION_LAYER(mRenderer->getContext());
        mProgram = new QxGraphicsProgram();
        mProgram->getVertexSource() = readBuiltIn("sceneTextured.vk.vert.spv");
        mProgram->getFragmentSource() = readBuiltIn("sceneTextured.vk.frag.spv");
        mRenderer->enable(mProgram.get(), nullptr);
        mFormat = QxVertexFormat::fromString("P3fT02f");
    }
    void TearDown() override
    {
        if (!mRenderer)
            return;
        mRenderer->cleanup();
        EXPECT_TRUE(mRenderer->errors().empty()) << mRenderer->firstError();
    }

    QxVkContext& context() { return mRenderer->getContext(); }

    // A pass of the scene program with `samplers` 2D samplers ("sDiffuse", ...) without textures.
    QxRefPtr<QxStateSet> pass(int samplers = 1)
    {
        QxRefPtr<QxStateSet> set = new QxStateSet();
        set->setProgram(mProgram.get());
        QxRefPtr<QxShaderParameters> parameters = new QxShaderParameters(samplers, 1);
        for (int unit = 0; unit < samplers; ++unit) {
            QxRefPtr<QxTextureSampler> sampler = new QxTextureSampler();
            sampler->setType(QxTextureSampler::eST_2D);
            parameters->setSampler(unit, "sDiffuse" + std::to_string(unit), sampler.get());
        }
        parameters->setValue(0, "uAlpha", new QxShaderValue(QxShaderValue::eCT_Float1));
        set->setShaderParameters(parameters.get());
        return set;
    }

    // Enables the state set as the rendering core does before a draw and prepares its descriptor set for
    // the frame being recorded.
    VkDescriptorSet prepare(const QxStateSet* stateSet)
    {
        mRenderer->enable(stateSet);
        QxVkPipelineWrapper* pipeline =
            context().findPipeline(static_cast<const QxVkRenderState*>(mRenderer->getRenderState()), mFormat.get(),
                                   QxGeometry::eTriangles);
        if (!pipeline)
            return VK_NULL_HANDLE;
        return backEnd(stateSet)->prepareDescriptorSet(context(), *pipeline);
    }

    QxVkStateSet* backEnd(const QxStateSet* stateSet)
    {
        return dynamic_cast<QxVkStateSet*>(stateSet->getRealised());
    }

    void startFrame() { mRenderer->startFrame(&mCamera); }
    void endFrame() { mRenderer->endFrame(); }
    uint32_t slot() { return context().getFrameData().mInFlightFrame; }

    std::unique_ptr<platform::View> mView;
    std::unique_ptr<VkTestRenderer> mRenderer;
    QxRefPtr<QxGraphicsProgram> mProgram;
    QxRefPtr<QxVertexFormat> mFormat;
    QxCamera2 mCamera{true};
};

} // namespace

// The renderer's setters record what they are given; the state set's enable records the set and its own
// parameters.
TEST_F(VkStateSets, SettersFillTheRenderState)
{
    const auto* state = static_cast<const QxVkRenderState*>(mRenderer->getRenderState());
    ASSERT_NE(state, nullptr);
    QxRefPtr<QxBlendState> blend = new QxBlendState();
    QxRefPtr<QxDepthState> depth = new QxDepthState();
    mRenderer->setBlendState(blend.get());
    mRenderer->setDepthState(depth.get());
    EXPECT_EQ(state->mBlendState, blend.get());
    EXPECT_EQ(state->mDepthState, depth.get());
    mRenderer->setBlendState(nullptr);
    EXPECT_EQ(state->mBlendState, nullptr);

    QxRefPtr<QxStateSet> set = pass();
    mRenderer->enable(set.get());
    ASSERT_NE(backEnd(set.get()), nullptr);
    EXPECT_EQ(state->mStateSet, set.get());
    EXPECT_EQ(state->mShaderParameters, set->getShaderParameters());
    EXPECT_EQ(mRenderer->getCurrentStateSet(), set.get());
    // No texture on its unit: nothing passes for bound.
    EXPECT_FALSE(state->isTextureUnitBound(0));
    EXPECT_FALSE(state->isTextureUnitBound(4));
}

// Per slot: the first frames each allocate and write the slot's set; once every slot has one, frames
// write nothing. An invalidate makes each slot write once more, at its next draw; a set already bound in the
// frame being recorded is not written but replaced by a fresh one.
TEST_F(VkStateSets, DescriptorSetsAreWrittenPerSlotAndAfterInvalidate)
{
    QxRefPtr<QxStateSet> set = pass();
    const uint32_t slots = context().getFrameSlotCount();
    ASSERT_GE(slots, 2u);
    std::vector<VkDescriptorSet> sets;
    for (uint32_t frame = 0; frame < slots; ++frame) {
        startFrame();
        const VkDescriptorSet prepared = prepare(set.get());
        ASSERT_NE(prepared, VK_NULL_HANDLE);
        EXPECT_EQ(backEnd(set.get())->getDescriptorSet(slot()), prepared);
        sets.push_back(prepared);
        endFrame();
    }
    QxVkStateSet* object = backEnd(set.get());
    EXPECT_EQ(object->getAllocationCount(), slots);
    EXPECT_EQ(object->getWriteCount(), slots);
    EXPECT_EQ(std::set<VkDescriptorSet>(sets.begin(), sets.end()).size(), slots);

    startFrame();
    EXPECT_EQ(prepare(set.get()), sets[slot()]);
    EXPECT_EQ(prepare(set.get()), sets[slot()]);
    endFrame();
    EXPECT_EQ(object->getWriteCount(), slots);

    // The engine state set changed: each slot writes its own set again, once.
    set->invalidate();
    for (uint32_t s = 0; s < slots; ++s)
        EXPECT_TRUE(object->isDirty(s));
    for (uint32_t frame = 0; frame < slots + 1; ++frame) {
        startFrame();
        EXPECT_EQ(prepare(set.get()), sets[slot()]);
        EXPECT_FALSE(object->isDirty(slot()));
        endFrame();
    }
    EXPECT_EQ(object->getWriteCount(), 2 * slots);
    EXPECT_EQ(object->getAllocationCount(), slots);

    // Invalidated between two draws of one frame: the second draw gets a new set, the first keeps its own.
    startFrame();
    const VkDescriptorSet before = prepare(set.get());
    set->invalidate();
    const VkDescriptorSet after = prepare(set.get());
    endFrame();
    EXPECT_NE(after, VK_NULL_HANDLE);
    EXPECT_NE(after, before);
    EXPECT_EQ(object->getAllocationCount(), slots + 1);
}

// Unit 0's texture reaches binding 2, also when the pass's parameters inherit the sampler from their parent;
// without a texture (or with a sampler of no type) the blank image does. A texture replaced behind the state set's
// back is noticed without an invalidate. Both textures of a two-sampler pass are enabled; only the first is bound.
TEST_F(VkStateSets, TheTextureOfUnitZeroOrTheBlankImage)
{
    QxRefPtr<QxStateSet> parent = pass(2);
    QxRefPtr<QxTexture2D> red = QxTexture2D::createColorTexture(1, 0, 0, 1);
    QxRefPtr<QxTexture2D> green = QxTexture2D::createColorTexture(0, 1, 0, 1);
    parent->getShaderParameters()->editSampler(0)->setTexture(red.get());
    parent->getShaderParameters()->editSampler(1)->setTexture(green.get());
    QxRefPtr<QxStateSet> child = new QxStateSet(*parent);
    ASSERT_NE(child->getShaderParameters(), nullptr);
    ASSERT_EQ(child->getShaderParameters()->getOwnSampler(0), nullptr);
    QxRefPtr<QxStateSet> bare = pass(1);

    startFrame();
    ASSERT_NE(prepare(child.get()), VK_NULL_HANDLE);
    const auto* state = static_cast<const QxVkRenderState*>(mRenderer->getRenderState());
    EXPECT_TRUE(state->isTextureUnitBound(0));
    EXPECT_TRUE(state->isTextureUnitBound(1));
    const auto* redTexture = dynamic_cast<QxVkTexture2D*>(red->getRealisation());
    ASSERT_NE(redTexture, nullptr);
    ASSERT_NE(dynamic_cast<QxVkTexture2D*>(green->getRealisation()), nullptr);
    const uint32_t childSlot = slot();
    EXPECT_EQ(backEnd(child.get())->getImageView(childSlot), redTexture->getImageView());

    ASSERT_NE(prepare(bare.get()), VK_NULL_HANDLE);
    EXPECT_FALSE(state->isTextureUnitBound(0));
    EXPECT_EQ(backEnd(bare.get())->getImageView(slot()), context().getBlankImageView());

    // A sampler of no type binds nothing, its texture notwithstanding.
    QxRefPtr<QxStateSet> untyped = pass(1);
    untyped->getShaderParameters()->editSampler(0)->setType(QxTextureSampler::eST_None);
    untyped->getShaderParameters()->editSampler(0)->setTexture(red.get());
    ASSERT_NE(prepare(untyped.get()), VK_NULL_HANDLE);
    EXPECT_FALSE(state->isTextureUnitBound(0));
    EXPECT_EQ(backEnd(untyped.get())->getImageView(slot()), context().getBlankImageView());
    endFrame();

    // The parent's sampler takes another texture; the child's set names it at its slot's next draw.
    parent->getShaderParameters()->editSampler(0)->setTexture(green.get());
    const uint64_t writes = backEnd(child.get())->getWriteCount();
    for (uint32_t frame = 0; frame < context().getFrameSlotCount(); ++frame) {
        startFrame();
        ASSERT_NE(prepare(child.get()), VK_NULL_HANDLE);
        if (slot() == childSlot) {
            const auto* greenTexture = dynamic_cast<QxVkTexture2D*>(green->getRealisation());
            EXPECT_EQ(backEnd(child.get())->getImageView(slot()), greenTexture->getImageView());
        }
        endFrame();
    }
    EXPECT_GT(backEnd(child.get())->getWriteCount(), writes);
}

// A cube sampler has no blank cube to fall back on: without a cube texture there is no set (one log line),
// rather than a 2D image where the program samples a cube.
TEST_F(VkStateSets, ACubeSamplerWithoutCubeTextureGivesNoSet)
{
    QxRefPtr<QxStateSet> set = pass(1);
    set->getShaderParameters()->editSampler(0)->setType(QxTextureSampler::eST_Cube);
    startFrame();
    testing::internal::CaptureStderr();
    EXPECT_EQ(prepare(set.get()), VK_NULL_HANDLE);
    EXPECT_EQ(prepare(set.get()), VK_NULL_HANDLE);
    const std::string log = testing::internal::GetCapturedStderr();
    endFrame();
    EXPECT_NE(log.find("cube sampler"), std::string::npos) << log;
    EXPECT_EQ(log.find("cube sampler"), log.rfind("cube sampler")) << log;
}
