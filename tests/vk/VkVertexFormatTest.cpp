#include "VkTestRenderer.h"
#include "foundation/QxRefPtr.h"
#include "renderer/QxVertexFormat.h"
#include "renderer/vulkan/QxVkIndexBuffer.h"
#include "renderer/vulkan/QxVkRenderer.h"
#include "renderer/vulkan/QxVkVertexFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QxRefPtr<QxVertexFormat> format(const std::string& text)
{
    QxRefPtr<QxVertexFormat> result(QxVertexFormat::fromString(text));
    EXPECT_NE(result.get(), nullptr) << text;
    return result;
}

} // namespace

// Every component type feeds a float shader input as the OpenGL ES 2 back end feeds it: bytes as integers
// converted to float (four bytes normalised), shorts as signed integers converted to float, floats as
// floats. No integer format (which a float input cannot read) appears.
TEST(VkVertexFormat, ComponentTypesGiveFloatReadableFormats)
{
    const struct
    {
        int mType;
        VkFormat mFormat;
    } cases[] = {
        {0, VK_FORMAT_UNDEFINED},
        {1, VK_FORMAT_R8_USCALED},
        {2, VK_FORMAT_R8G8_USCALED},
        {3, VK_FORMAT_R8G8B8_USCALED},
        {4, VK_FORMAT_R8G8B8A8_UNORM},
        {5, VK_FORMAT_R16_SSCALED},
        {6, VK_FORMAT_R16G16_SSCALED},
        {7, VK_FORMAT_R16G16B16_SSCALED},
        {8, VK_FORMAT_R16G16B16A16_SSCALED},
        {9, VK_FORMAT_R32_SFLOAT},
        {10, VK_FORMAT_R32G32_SFLOAT},
        {11, VK_FORMAT_R32G32B32_SFLOAT},
        {12, VK_FORMAT_R32G32B32A32_SFLOAT},
        {13, VK_FORMAT_UNDEFINED},
        {-1, VK_FORMAT_UNDEFINED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QxVkVertexFormat::toVkFormat(c.mType), c.mFormat) << "type " << c.mType;
}

// Attributes land at the location of their semantic with their offset; unclaimed locations keep the
// default and are marked so; the binding has the format's stride.
TEST(VkVertexFormat, AttributesTakeTheLocationsOfTheirSemantics)
{
    struct Expected
    {
        uint32_t mLocation;
        VkFormat mFormat;
        uint32_t mOffset;
    };
    const struct
    {
        const char* mText;
        uint32_t mStride;
        std::vector<Expected> mClaimed;
    } cases[] = {
        {"P3fC4b", 16, {{0, VK_FORMAT_R32G32B32_SFLOAT, 0}, {6, VK_FORMAT_R8G8B8A8_UNORM, 12}}},
        {"P3fT02fC4b",
         24,
         {{0, VK_FORMAT_R32G32B32_SFLOAT, 0},
          {2, VK_FORMAT_R32G32_SFLOAT, 12},
          {6, VK_FORMAT_R8G8B8A8_UNORM, 20}}},
        {"P3fN3fT02f",
         32,
         {{0, VK_FORMAT_R32G32B32_SFLOAT, 0},
          {1, VK_FORMAT_R32G32B32_SFLOAT, 12},
          {2, VK_FORMAT_R32G32_SFLOAT, 24}}},
        {"P2sC3b", 7, {{0, VK_FORMAT_R16G16_SSCALED, 0}, {6, VK_FORMAT_R8G8B8_USCALED, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mText);
        const QxRefPtr<QxVertexFormat> engineFormat = format(c.mText);
        ASSERT_NE(engineFormat.get(), nullptr);
        const QxVkVertexFormat::Layout layout = QxVkVertexFormat::describe(*engineFormat);
        EXPECT_EQ(layout.mBinding.binding, 0u);
        EXPECT_EQ(layout.mBinding.stride, c.mStride);
        EXPECT_EQ(layout.mBinding.inputRate, VK_VERTEX_INPUT_RATE_VERTEX);
        uint32_t claimed = 0;
        for (const Expected& e : c.mClaimed) {
            const VkVertexInputAttributeDescription& a = layout.mAttributes[e.mLocation];
            EXPECT_EQ(a.location, e.mLocation);
            EXPECT_EQ(a.binding, 0u);
            EXPECT_EQ(a.format, e.mFormat) << "location " << e.mLocation;
            EXPECT_EQ(a.offset, e.mOffset) << "location " << e.mLocation;
            claimed |= 1u << e.mLocation;
        }
        EXPECT_EQ(layout.mClaimed, claimed);
        for (uint32_t location = 0; location < QxVkRenderer::mscAttributeLocations; ++location) {
            if (claimed & (1u << location))
                continue;
            EXPECT_EQ(layout.mAttributes[location].location, location);
            EXPECT_EQ(layout.mAttributes[location].format, VK_FORMAT_R8G8B8A8_UNORM);
            EXPECT_EQ(layout.mAttributes[location].offset, 0u);
        }
    }
}

// An attribute that would read past its vertex is left out and said so, instead of reading beyond the
// vertex buffer's end at the last vertex.
TEST(VkVertexFormat, AnAttributeOutsideTheVertexIsLeftOut)
{
    QxRefPtr<QxVertexFormat> engineFormat(new QxVertexFormat(2));
    engineFormat->setAttribute(0, 0, QxVertexFormat::ePosition, 11, 0);
    engineFormat->setAttribute(1, 10, QxVertexFormat::eColor, 4, 0);
    ASSERT_EQ(engineFormat->getStride(), 0);
    std::vector<std::string> problems;
    const QxVkVertexFormat::Layout layout = QxVkVertexFormat::describe(*engineFormat, VK_NULL_HANDLE, &problems);
    EXPECT_EQ(layout.mClaimed, 0u);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("does not fit a vertex"), std::string::npos) << problems[0];
}

// lavapipe fetches every format of the table from vertex buffers, so no attribute of the engine's formats is
// left out there; the location table is the one the scene program declares.
TEST(VkVertexFormat, TheDeviceFetchesEveryFormatOfTheTable)
{
    VkTestRenderer renderer;
    if (!renderer.getContext().isValid())
        QX_SKIP_OR_FAIL_WITHOUT("Vulkan device", "none gives the test renderer a context");
    for (int type = 1; type <= 12; ++type) {
        VkFormatProperties properties{};
        vkGetPhysicalDeviceFormatProperties(renderer.getContext().getPhysicalDevice(),
                                            QxVkVertexFormat::toVkFormat(type), &properties);
        EXPECT_TRUE(properties.bufferFeatures & VK_FORMAT_FEATURE_VERTEX_BUFFER_BIT) << "type " << type;
    }
    const int expected[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    for (int semantic = 0; semantic < 10; ++semantic)
        EXPECT_EQ(QxVkRenderer::ATTRIBUTE_LOCATION[semantic], expected[semantic]) << "semantic " << semantic;
    const QxRefPtr<QxVertexFormat> engineFormat = format("P3fN3fT02fC4b");
    std::vector<std::string> problems;
    const QxVkVertexFormat::Layout layout =
        QxVkVertexFormat::describe(*engineFormat, renderer.getContext().getPhysicalDevice(), &problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(layout.mClaimed, 0b1000111u);
    renderer.cleanup();
    EXPECT_TRUE(renderer.errors().empty()) << renderer.firstError();
}
