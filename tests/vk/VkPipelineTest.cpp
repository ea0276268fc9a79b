// Pipelines of the Vulkan back end on the device: every Vulkan technique with representative vertex formats,
// stand-in vertex inputs, the cache, refusals and growing descriptor pools. Validation is on: any validation
// error fails the test.

#include "VkPipelineTestSupport.h"
#include "VkProgramTestSupport.h"
#include "VkTestRenderer.h"
#include "VkTestSupport.h"

#include "renderer/QxRenderingTechnique.h"
#include "renderer/QxRenderingTechniqueLibrary.h"
#include "renderer/vulkan/QxVkPipelineWrapper.h"
#include "renderer/vulkan/QxVkRenderState.h"
#include "renderstates/QxAlphaState.h"
#include "renderstates/QxBlendState.h"
#include "renderstates/QxDepthState.h"
#include "renderstates/QxWireState.h"
#include "shadervalues/QxShaderConstantTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// A Vulkan renderer on lavapipe with validation on (any validation error fails the test); the tests are
// skipped where no Vulkan device exists.
class VkPipelines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keeps the driver loaded (see VkTestSupport.h).
        if (!vktest::hasVulkanDevice())
            QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
        mRenderer = std::make_unique<VkTestRenderer>();
        if (!mRenderer->getContext().isValid())
            QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "none gives the test renderer a context");
        VK_REQUIRE_VALIDATION_LAYER(mRenderer->getContext());
    }
    void TearDown() override
    {
        if (!mRenderer)
            return;
        mRenderer->cleanup();
        EXPECT_TRUE(mRenderer->errors().empty()) << mRenderer->firstError();
    }

    QxVkContext& context() { return mRenderer->getContext(); }
    const QxVkRenderState* state() const
    {
        return static_cast<const QxVkRenderState*>(mRenderer->getRenderState());
    }

    // The built-in program of a stem ("sceneTextured", "sky"), realised on the renderer.
    QxRefPtr<QxGraphicsProgram> program(const std::string& stem)
    {
        QxRefPtr<QxGraphicsProgram> p = new QxGraphicsProgram();
        p->getVertexSource() = readBuiltIn(stem + ".vk.vert.spv");
        p->getFragmentSource() = readBuiltIn(stem + ".vk.frag.spv");
        mRenderer->enable(p.get(), nullptr);
        return p;
    }

    // The pipeline of a draw with the state set, as the renderer's draw asks for it.
    QxVkPipelineWrapper* find(const QxStateSet* stateSet, const QxVertexFormat* format, int type)
    {
        mRenderer->setStateSet(stateSet);
        return context().findPipeline(state(), format, type);
    }

    std::unique_ptr<VkTestRenderer> mRenderer;
};

} // namespace

// Every technique of the Vulkan technique file gets a pipeline for the vertex formats and primitive types
// the engine draws with, without a validation message: inputs a format lacks read stand-ins, binding 2 is
// declared for passes without sampler, point lists get a point size.
TEST_F(VkPipelines, EveryVulkanTechniqueBuildsWithRepresentativeFormats)
{
    QxResourceAccessRegistry registry;
    QxResourceAccessHolder access;
    access.setRegistry(&registry);
    QxShaderConstantTable constants;
    constants.registerEngineConstants();
    QxRenderingTechniqueLibrary library;
    ASSERT_TRUE(library.loadFile("internal://techniques.vk.xml", &access, nullptr, &constants));
    ASSERT_GE(library.getNbTechniques(), 15);

    const char* const formats[] = {"P3f",           "P3fC4b",     "P3fT02f", "P3fN3fT02f",
                                   "P3fN3fT02fC4b", "P3fT02sC4b", "P2fT02f"};
    const int types[] = {QxGeometry::eTriangles, QxGeometry::eTriangleStrip, QxGeometry::eTriangleFan,
                         QxGeometry::eLines,     QxGeometry::eLineStrip,     QxGeometry::ePoints};
    std::set<QxVkPipelineWrapper*> pipelines;
    const auto build = [&](const QxStateSet* stateSet, const char* text, int type) {
        QxRefPtr<QxVertexFormat> format = QxVertexFormat::fromString(text);
        QxVkPipelineWrapper* pipeline = find(stateSet, format.get(), type);
        ASSERT_NE(pipeline, nullptr) << text << ", type " << type;
        EXPECT_TRUE(pipeline->isValid());
        pipelines.insert(pipeline);
    };
    for (int t = 0; t < library.getNbTechniques(); ++t) {
        const QxRenderingTechnique* technique = library.getTechnique(t);
        SCOPED_TRACE(technique->getName());
        const QxStateSet* stateSet = technique->getPassStateSet(0);
        ASSERT_NE(stateSet, nullptr);
        ASSERT_NE(stateSet->getProgram(), nullptr);
        mRenderer->enable(stateSet->getProgram(), stateSet->getShaderParameters());
        // Every format as triangles, every primitive type with one format.
        for (const char* text : formats)
            build(stateSet, text, QxGeometry::eTriangles);
        for (int type : types)
            build(stateSet, "P3fT02fC4b", type);
    }
    EXPECT_EQ(context().getPipelineCount(), pipelines.size());
    EXPECT_TRUE(mRenderer->errors().empty()) << mRenderer->firstError();
}

// Inputs the vertex stage declares and the format lacks read the stand-in binding; inputs the format has
// read binding 0, and attributes the stage does not declare are left out.
TEST_F(VkPipelines, StandInsForTheInputsAFormatLacks)
{
    QxRefPtr<QxGraphicsProgram> scene = program("sceneTextured");
    QxRefPtr<QxGraphicsProgram> sky = program("sky");
    const struct
    {
        QxGraphicsProgram* mProgram;
        const char* mFormat;
        uint32_t mStandIns;
    } cases[] = {
        {scene.get(), "P3f", 0x7eu},
        {scene.get(), "P3fC4b", 0x3eu},
        {scene.get(), "P3fN3fT02fC4b", 0x38u},
        {scene.get(), "P3fN3fT02fT12fT22fT32fC4b", 0u},
        {scene.get(), "N3f", 0x7du},
        {sky.get(), "P3f", 0u},
        {sky.get(), "P3fT02f", 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mFormat);
        QxRefPtr<QxStateSet> stateSet = new QxStateSet();
        stateSet->setProgram(c.mProgram);
        QxRefPtr<QxVertexFormat> format = QxVertexFormat::fromString(c.mFormat);
        QxVkPipelineWrapper* pipeline = find(stateSet.get(), format.get(), QxGeometry::eTriangles);
        ASSERT_NE(pipeline, nullptr);
        EXPECT_EQ(pipeline->getStandInLocations(), c.mStandIns);
    }
    EXPECT_NE(context().getStandInVertexBuffer(), VK_NULL_HANDLE);
}

// The cache: draws whose state sets differ only in values share a pipeline; another offset or another
// state makes another; a second look-up finds the first pipeline.
TEST_F(VkPipelines, TheCacheSharesAPipelineWhereTheKeysAgree)
{
    QxRefPtr<QxGraphicsProgram> scene = program("sceneTextured");
    PipelineDraw a;
    a.mProgram = scene.get();
    PipelineDraw b = a;
    b.mAlpha = 0.5f;
    PipelineDraw shifted = a;
    shifted.mShift = 4;
    shifted.mFormat = "P3fT02fC4bT12f";
    PipelineDraw unshifted = shifted;
    unshifted.mShift = 0;
    PipelineDraw blended = a;
    blended.mStates = [](QxStateSet& s) { s.editBlendState()->setEnabled(true); };

    QxRefPtr<QxStateSet> setA = a.stateSet();
    QxRefPtr<QxStateSet> setB = b.stateSet();
    QxRefPtr<QxVertexFormat> format = a.format();
    QxRefPtr<QxVertexFormat> sameFormat = a.format();
    QxVkPipelineWrapper* first = find(setA.get(), format.get(), a.mType);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(find(setB.get(), sameFormat.get(), b.mType), first);
    EXPECT_EQ(find(setA.get(), format.get(), a.mType), first);

    QxRefPtr<QxVertexFormat> shiftedFormat = shifted.format();
    QxRefPtr<QxVertexFormat> unshiftedFormat = unshifted.format();
    QxVkPipelineWrapper* withShift = find(setA.get(), shiftedFormat.get(), a.mType);
    QxVkPipelineWrapper* withoutShift = find(setA.get(), unshiftedFormat.get(), a.mType);
    ASSERT_NE(withShift, nullptr);
    ASSERT_NE(withoutShift, nullptr);
    EXPECT_NE(withShift, withoutShift);
    EXPECT_NE(withShift, first);

    QxRefPtr<QxStateSet> setBlended = blended.stateSet();
    QxVkPipelineWrapper* blending = find(setBlended.get(), format.get(), a.mType);
    ASSERT_NE(blending, nullptr);
    EXPECT_NE(blending, first);
    EXPECT_EQ(context().getPipelineCount(), 4u);
}

// Draws the back end cannot make a pipeline for get none, with one log line when the key is first met
// (and none at later draws); nothing reaches the driver that the validation layer would report.
TEST_F(VkPipelines, RefusedKeysGiveNoPipelineAndOneLogLine)
{
    QxRefPtr<QxGraphicsProgram> scene = program("sceneTextured");
    QxRefPtr<QxGraphicsProgram> broken = new QxGraphicsProgram();
    broken->getVertexSource() = "void main() {}";
    broken->getFragmentSource() = readBuiltIn("sceneTextured.vk.frag.spv");
    testing::internal::CaptureStderr();
    mRenderer->enable(broken.get(), nullptr);
    testing::internal::GetCapturedStderr();

    const struct
    {
        const char* mName;
        QxGraphicsProgram* mProgram;
        int mType;
        int mDepthFunction;
        const char* mLog;
    } cases[] = {
        {"type 0", scene.get(), 0, QxAlphaState::eLESS, "primitive type 0"},
        {"type 7", scene.get(), 7, QxAlphaState::eLESS, "primitive type 7"},
        {"depth function 8", scene.get(), QxGeometry::eTriangles, 8, "depth function 8"},
        {"no program", nullptr, QxGeometry::eTriangles, QxAlphaState::eLESS, "has no program"},
        {"a program without vertex module", broken.get(), QxGeometry::eTriangles, QxAlphaState::eLESS,
         "lacks a shader module"},
    };
    QxRefPtr<QxVertexFormat> format = QxVertexFormat::fromString("P3fC4b");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        QxRefPtr<QxStateSet> stateSet = new QxStateSet();
        stateSet->setProgram(c.mProgram);
        stateSet->editDepthState()->setFunction(c.mDepthFunction);
        testing::internal::CaptureStderr();
        EXPECT_EQ(find(stateSet.get(), format.get(), c.mType), nullptr);
        EXPECT_EQ(find(stateSet.get(), format.get(), c.mType), nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find(std::string("no pipeline: ") + ""), std::string::npos) << log;
        EXPECT_NE(log.find(c.mLog), std::string::npos) << log;
        EXPECT_EQ(log.find("no pipeline"), log.rfind("no pipeline")) << "logged twice: " << log;
    }

    // A program the renderer has not realised (yet) is asked about again at the next draw, not remembered.
    QxRefPtr<QxGraphicsProgram> unrealised = new QxGraphicsProgram();
    unrealised->getVertexSource() = readBuiltIn("sceneTextured.vk.vert.spv");
    unrealised->getFragmentSource() = readBuiltIn("sceneTextured.vk.frag.spv");
    QxRefPtr<QxStateSet> later = new QxStateSet();
    later->setProgram(unrealised.get());
    const size_t cached = context().getPipelineCount();
    EXPECT_EQ(find(later.get(), format.get(), QxGeometry::eTriangles), nullptr);
    EXPECT_EQ(context().getPipelineCount(), cached);
    mRenderer->enable(unrealised.get(), nullptr);
    EXPECT_NE(find(later.get(), format.get(), QxGeometry::eTriangles), nullptr);
    // Without a state set or a format there is nothing to look up.
    EXPECT_EQ(context().findPipeline(nullptr, format.get(), QxGeometry::eTriangles), nullptr);
    EXPECT_EQ(find(later.get(), nullptr, QxGeometry::eTriangles), nullptr);
}

// A wrapper's descriptor pools: the first holds 1024 sets, the 1025th set comes from a second pool of 1024
// and the 2049th from a third of 2048, each set distinct; the layer reports no pool over-allocated.
TEST_F(VkPipelines, DescriptorPoolsGrowPastTheirFirstPool)
{
    QxRefPtr<QxGraphicsProgram> scene = program("sceneTextured");
    QxRefPtr<QxStateSet> stateSet = new QxStateSet();
    stateSet->setProgram(scene.get());
    QxRefPtr<QxVertexFormat> format = QxVertexFormat::fromString("P3f");
    QxVkPipelineWrapper* pipeline = find(stateSet.get(), format.get(), QxGeometry::eTriangles);
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->getPoolCount(), 1u);
    EXPECT_EQ(pipeline->getPoolCapacity(), 1024u);

    std::set<VkDescriptorSet> sets;
    const auto allocate = [&](int count) {
        for (int i = 0; i < count; ++i) {
            VkDescriptorSet set = pipeline->allocateDescriptorSet();
            ASSERT_NE(set, VK_NULL_HANDLE);
            sets.insert(set);
        }
    };
    allocate(1024);
    EXPECT_EQ(pipeline->getPoolCount(), 1u);
    const VkDescriptorPool first = pipeline->getLastPool();
    allocate(1);
    EXPECT_EQ(pipeline->getPoolCount(), 2u);
    EXPECT_EQ(pipeline->getPoolCapacity(), 2048u);
    EXPECT_NE(pipeline->getLastPool(), first);
    allocate(1023);
    EXPECT_EQ(pipeline->getPoolCount(), 2u);
    allocate(1);
    EXPECT_EQ(pipeline->getPoolCount(), 3u);
    EXPECT_EQ(pipeline->getPoolCapacity(), 4096u);
    EXPECT_EQ(sets.size(), 2049u);
    EXPECT_EQ(pipeline->getAllocatedSets(), 2049u);
}

// Sample shading and wire frames need device features: the context enables each where the device has it,
// and pipelines use them only then (a wire pass on a device without line polygons draws filled, with a log
// line); either way the layer has nothing to report.
TEST_F(VkPipelines, SampleShadingAndWireFramesFollowTheDeviceFeatures)
{
    VkPhysicalDeviceFeatures available{};
    vkGetPhysicalDeviceFeatures(context().getPhysicalDevice(), &available);
    EXPECT_EQ(context().getEnabledFeatures().sampleRateShading, available.sampleRateShading);
    EXPECT_EQ(context().getEnabledFeatures().fillModeNonSolid, available.fillModeNonSolid);

    QxRefPtr<QxGraphicsProgram> scene = program("sceneTextured");
    PipelineDraw wire;
    wire.mProgram = scene.get();
    wire.mStates = [](QxStateSet& s) { s.editWireState()->setEnabled(true); };
    QxRefPtr<QxStateSet> stateSet = wire.stateSet();
    QxRefPtr<QxVertexFormat> format = wire.format();
    EXPECT_NE(find(stateSet.get(), format.get(), QxGeometry::eTriangles), nullptr);
}
