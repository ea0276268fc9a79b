#include "VkProgramTestSupport.h"
#include "support/TempDir.h"

#include "foundation/QxRefPtr.h"
#include "renderer/QxGraphicsProgram.h"
#include "renderer/vkshaders/QxVkHelpers.h"
#include "renderer/vulkan/QxVkGraphicsProgram.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

QxRefPtr<QxGraphicsProgram> makeProgram(const std::string& vertex, const std::string& fragment)
{
    QxRefPtr<QxGraphicsProgram> program = new QxGraphicsProgram();
    program->getVertexSource() = vertex;
    program->getFragmentSource() = fragment;
    return program;
}

// A renderer on lavapipe (offscreen, validation on); the test is skipped where no Vulkan device exists.
class VkGraphicsProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Asked before the renderer is made: without a device its context collects the loader's error, which the
        // tear-down would count against the test.
        if (!vktest::hasVulkanDevice())
            QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "the Vulkan loader lists none");
        mRenderer = std::make_unique<VkProgramTestRenderer>();
        if (!mRenderer->getContext().isValid())
            QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "none gives the test renderer a context");
        VK_REQUIRE_VALIDATION_LAYER(mRenderer->getContext());
    }
    void TearDown() override
    {
        if (!mRenderer)
            return;
        // Destroyed here so that messages of the tear-down count too.
        mRenderer->cleanup();
        EXPECT_TRUE(mRenderer->errors().empty()) << mRenderer->errors().front();
    }

    std::unique_ptr<VkProgramTestRenderer> mRenderer;
};

} // namespace

// Both built-in programs become complete programs, through the renderer's realisation as the techniques'
// passes use them, and go again with the renderer's release; no validation message on the way.
TEST_F(VkGraphicsProgram, BuiltInProgramsGiveBothModules)
{
    for (const char* stem : {"sceneTextured", "sky"}) {
        SCOPED_TRACE(stem);
        QxRefPtr<QxGraphicsProgram> program = makeProgram(readBuiltIn(std::string(stem) + ".vk.vert.spv"),
                                                          readBuiltIn(std::string(stem) + ".vk.frag.spv"));
        mRenderer->enable(program.get(), nullptr);
        auto* realised = dynamic_cast<QxVkGraphicsProgram*>(program->getRealised());
        ASSERT_NE(realised, nullptr);
        EXPECT_TRUE(realised->isComplete());
        EXPECT_EQ(realised->getProgram(), program.get());
        // A second clean-up (the renderer's release follows) destroys nothing twice.
        realised->cleanup();
        EXPECT_EQ(realised->getVertexModule(), VK_NULL_HANDLE);
        realised->cleanup();
    }
    mRenderer->releaseRenderObjects(false);
}

// Code that is not a SPIR-V module of its stage never reaches the driver: that module stays null, one line
// says why, the other module is still made, and the validation layer has nothing to report.
TEST_F(VkGraphicsProgram, RefusedCodeGivesNoModuleAndALoggedReason)
{
    const std::string vertex = readBuiltIn("sceneTextured.vk.vert.spv");
    const std::string fragment = readBuiltIn("sceneTextured.vk.frag.spv");
    std::string swapped = vertex;
    for (size_t i = 0; i + 4 <= swapped.size(); i += 4)
        std::swap(swapped[i], swapped[i + 3]), std::swap(swapped[i + 1], swapped[i + 2]);
    const struct
    {
        const char* mName;
        std::string mVertex;
        std::string mFragment;
        bool mVertexMade;
        bool mFragmentMade;
    } cases[] = {
        {"GLSL text as vertex code", "void main() { gl_Position = vec4(0.0); }", fragment, false, true},
        {"other byte order", swapped, fragment, false, true},
        {"stages swapped", fragment, vertex, false, false},
        {"fragment code cut short", vertex, fragment.substr(0, fragment.size() - 8), true, false},
        {"no code", "", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        QxRefPtr<QxGraphicsProgram> program = makeProgram(c.mVertex, c.mFragment);
        testing::internal::CaptureStderr();
        QxVkGraphicsProgram realised(mRenderer.get(), program.get());
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(realised.getVertexModule() != VK_NULL_HANDLE, c.mVertexMade);
        EXPECT_EQ(realised.getFragmentModule() != VK_NULL_HANDLE, c.mFragmentMade);
        EXPECT_FALSE(realised.isComplete());
        EXPECT_NE(log.find("refused the"), std::string::npos) << log;
    }
}

// The file helper: a module file of the build gives a module; a missing file, a folder, a file of other
// bytes and an oversized file give none.
TEST_F(VkGraphicsProgram, ShaderModuleHelperTakesOnlyValidModuleFiles)
{
    TempDir dir;
    VkDevice device = mRenderer->getContext().getDevice();
    const std::string sky = dir.write("sky.vert.spv", readBuiltIn("sky.vk.vert.spv"));
    VkShaderModule module = CreateShaderModuleHelper(device, sky.c_str());
    EXPECT_NE(module, VK_NULL_HANDLE);
    vkDestroyShaderModule(device, module, nullptr);
    module = CreateShaderModuleHelper(device, sky.c_str(), QxVkSpirvValidator::eVertex);
    EXPECT_NE(module, VK_NULL_HANDLE);
    vkDestroyShaderModule(device, module, nullptr);

    const std::string garbage = dir.write("garbage.spv", std::string(64, '\x5a'));
    const std::string huge = dir.write("huge.spv", std::string(QxVkSpirvValidator::mscMaxSize + 4, '\0'));
    for (const std::string& path : {sky, dir.file("missing.spv"), dir.file(""), garbage, huge}) {
        SCOPED_TRACE(path);
        const QxVkSpirvValidator::Stage stage =
            path == sky ? QxVkSpirvValidator::eFragment : QxVkSpirvValidator::eAnyStage;
        testing::internal::CaptureStderr();
        EXPECT_EQ(CreateShaderModuleHelper(device, path.c_str(), stage), VK_NULL_HANDLE);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("refused the shader file"), std::string::npos);
    }
}

// Without a device (a window surface asked for where no display is) a program makes no module and says so,
// instead of handing a null device to the driver.
TEST(VkGraphicsProgramWithoutDevice, GivesNoModules)
{
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        GTEST_SKIP() << "a display exists";
    testing::internal::CaptureStderr();
    VkProgramTestRenderer renderer(QxVkContextSettings::eSurfaceXcb);
    ASSERT_EQ(renderer.getContext().getDevice(), VK_NULL_HANDLE);
    QxRefPtr<QxGraphicsProgram> program =
        makeProgram(readBuiltIn("sky.vk.vert.spv"), readBuiltIn("sky.vk.frag.spv"));
    QxVkGraphicsProgram realised(&renderer, program.get());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(realised.getVertexModule(), VK_NULL_HANDLE);
    EXPECT_EQ(realised.getFragmentModule(), VK_NULL_HANDLE);
    EXPECT_NE(log.find("no device for the vertex module"), std::string::npos) << log;
    VkDevice device = VK_NULL_HANDLE;
    EXPECT_EQ(CreateShaderModuleHelper(device, "/nonexistent"), VK_NULL_HANDLE);
}
