#include "VkRendererTestSupport.h"
#include "renderer/vulkan/QxVkTexture2D.h"
#include "renderer/vulkan/QxVkTextureCube.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureCube.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

const VkFormatFeatureFlags gBlittable = VK_FORMAT_FEATURE_BLIT_SRC_BIT | VK_FORMAT_FEATURE_BLIT_DST_BIT |
                                        VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT;

// A 2D texture of one level whose texels are `texel(x, y)` (bytes of its format), rows from the buffer's start.
template <class Texel>
QxRefPtr<QxTexture2D> makeTexture(int format, int width, int height, size_t texelSize, Texel texel)
{
    QxRefPtr<QxTexture2D> texture(new QxTexture2D(format, width, height, 1));
    unsigned char* pixels = texture->getLevelData(0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::vector<unsigned char> bytes = texel(x, y);
            std::memcpy(pixels + (size_t(y) * width + x) * texelSize, bytes.data(), texelSize);
        }
    return texture;
}

} // namespace

// Mip chains: floor(log2(longest side)) + 1 levels where the format blits with a linear filter, one level
// where it does not (no blit is recorded that the device cannot do).
TEST(VkTextureChoice, MipLevelsFollowTheLongestSideAndTheBlitSupport)
{
    const struct
    {
        uint32_t mWidth;
        uint32_t mHeight;
        VkFormatFeatureFlags mFeatures;
        uint32_t mLevels;
    } cases[] = {
        {256, 64, gBlittable, 9},
        {1, 1, gBlittable, 1},
        {300, 100, gBlittable, 9},
        {64, 300, gBlittable, 9},
        {2, 1, gBlittable, 2},
        {256, 64, gBlittable & ~VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT, 1},
        {256, 64, gBlittable & ~VK_FORMAT_FEATURE_BLIT_DST_BIT, 1},
        {256, 64, 0, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QxVkTexture::chooseMipLevels(c.mWidth, c.mHeight, c.mFeatures), c.mLevels)
            << c.mWidth << " x " << c.mHeight << " features " << c.mFeatures;
}

// The format table, with three-byte texels widened to four where the device cannot sample R8G8B8 and the
// luminance formats read as grey.
TEST(VkTextureChoice, UploadFormatsFollowTheTableAndTheDevice)
{
    const VkComponentMapping identity{};
    const VkComponentMapping grey{VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_R,
                                  VK_COMPONENT_SWIZZLE_ONE};
    const VkComponentMapping greyAlpha{VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_R, VK_COMPONENT_SWIZZLE_R,
                                       VK_COMPONENT_SWIZZLE_G};
    const struct
    {
        int mFormat;
        bool mRgb8;
        VkFormat mVkFormat;
        uint32_t mSourceSize;
        uint32_t mSize;
        VkComponentMapping mComponents;
    } cases[] = {
        {1, true, VK_FORMAT_R8G8B8A8_UNORM, 4, 4, identity},
        {2, true, VK_FORMAT_R4G4B4A4_UNORM_PACK16, 2, 2, identity},
        {3, true, VK_FORMAT_R5G5B5A1_UNORM_PACK16, 2, 2, identity},
        {4, true, VK_FORMAT_R8G8B8_UNORM, 3, 3, identity},
        {4, false, VK_FORMAT_R8G8B8A8_UNORM, 3, 4, identity},
        {5, true, VK_FORMAT_R5G6B5_UNORM_PACK16, 2, 2, identity},
        {6, true, VK_FORMAT_R8_UNORM, 1, 1, grey},
        {7, true, VK_FORMAT_R8_UNORM, 1, 1, identity},
        {8, true, VK_FORMAT_R8G8_UNORM, 2, 2, greyAlpha},
        {0, true, VK_FORMAT_UNDEFINED, 0, 0, identity},
        {9, true, VK_FORMAT_UNDEFINED, 0, 0, identity},
    };
    auto same = [](const VkComponentMapping& a, const VkComponentMapping& b) {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.mFormat) + (c.mRgb8 ? "" : " without R8G8B8"));
        const QxVkTexture::Upload upload = QxVkTexture::chooseUpload(c.mFormat, c.mRgb8);
        EXPECT_EQ(upload.mFormat, c.mVkFormat);
        EXPECT_EQ(upload.mSourceTexelSize, c.mSourceSize);
        EXPECT_EQ(upload.mTexelSize, c.mSize);
        EXPECT_EQ(upload.mWiden, c.mSourceSize != c.mSize);
        EXPECT_TRUE(same(upload.mComponents, c.mComponents));
        EXPECT_EQ(getTexelSize(c.mFormat), c.mSourceSize);
    }
}

// Widening gives opaque alpha; texels the engine's bytes do not cover are zero, not whatever the staging
// memory held.
TEST(VkTextureChoice, CopiedTexelsAreWidenedAndShortDataIsZeroFilled)
{
    const unsigned char rgb[] = {1, 2, 3, 4, 5, 6, 7};
    std::array<unsigned char, 12> target;
    target.fill(0xcc);
    QxVkTexture::copyTexels(QxVkTexture::chooseUpload(4, false), rgb, sizeof(rgb), target.data(), 3);
    EXPECT_EQ(target, (std::array<unsigned char, 12>{1, 2, 3, 255, 4, 5, 6, 255, 0, 0, 0, 0}));
    target.fill(0xcc);
    QxVkTexture::copyTexels(QxVkTexture::chooseUpload(4, true), rgb, sizeof(rgb), target.data(), 3);
    EXPECT_EQ(target, (std::array<unsigned char, 12>{1, 2, 3, 4, 5, 6, 7, 0, 0, 0xcc, 0xcc, 0xcc}));
}

using VkTexture = VkRendererTest;

// A 4 x 4 texture of four single-coloured quadrants, realised in a frame: three levels; level 0 holds the
// pixels, level 1 the quadrants' colours, level 2 their mean (the blits averaged exactly).
TEST_F(VkTexture, UploadAndMipChainHoldThePixels)
{
    const std::array<std::array<unsigned char, 4>, 4> quadrants = {
        {{200, 0, 0, 255}, {0, 100, 0, 255}, {0, 0, 40, 255}, {40, 60, 80, 55}}};
    QxRefPtr<QxTexture2D> texture = makeTexture(1, 4, 4, 4, [&](int x, int y) {
        const auto& q = quadrants[(y / 2) * 2 + x / 2];
        return std::vector<unsigned char>(q.begin(), q.end());
    });
    frame([&] { mRenderer->enable(texture.get(), 0); });
    const std::shared_ptr<QxVkTexture2D> realised = mRenderer->findTexture2D(texture.get());
    ASSERT_NE(realised, nullptr);
    EXPECT_EQ(texture->getRealisation(), realised.get());
    EXPECT_TRUE(realised->isReady());
    EXPECT_EQ(realised->getMipLevels(), 3u);

    const std::vector<unsigned char> level0 = readImageLevel(realised->getImage(), 0, 4, 4, 4);
    ASSERT_EQ(level0.size(), 64u);
    EXPECT_EQ(0, std::memcmp(level0.data(), texture->getLevelData(0), 64));
    const std::vector<unsigned char> level1 = readImageLevel(realised->getImage(), 1, 2, 2, 4);
    ASSERT_EQ(level1.size(), 16u);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(level1[i * 4 + c], quadrants[i][c], 1) << "quadrant " << i << " channel " << c;
    const std::vector<unsigned char> level2 = readImageLevel(realised->getImage(), 2, 1, 1, 4);
    ASSERT_EQ(level2.size(), 4u);
    for (int c = 0; c < 4; ++c) {
        const int mean = (quadrants[0][c] + quadrants[1][c] + quadrants[2][c] + quadrants[3][c]) / 4;
        EXPECT_NEAR(level2[c], mean, 2) << "channel " << c;
    }
}

// A texture realised outside a frame records its upload at its first enable in one; its pixels arrive
// as in a frame, and three-byte texels read back as what was given (widened or not).
TEST_F(VkTexture, ATextureMadeOutsideAFrameUploadsAtItsFirstUse)
{
    QxRefPtr<QxTexture2D> texture = makeTexture(4, 3, 2, 3, [](int x, int y) {
        return std::vector<unsigned char>{static_cast<unsigned char>(10 * x), static_cast<unsigned char>(50 * y),
                                          77};
    });
    mRenderer->enable(texture.get(), 0);
    std::shared_ptr<QxVkTexture2D> realised = mRenderer->findTexture2D(texture.get());
    ASSERT_NE(realised, nullptr);
    EXPECT_FALSE(realised->isReady());
    frame([&] { mRenderer->enable(texture.get(), 0); });
    EXPECT_TRUE(realised->isReady());
    const uint32_t texelSize = realised->isWidened() ? 4 : 3;
    const std::vector<unsigned char> level0 = readImageLevel(realised->getImage(), 0, 3, 2, texelSize);
    ASSERT_EQ(level0.size(), 6u * texelSize);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const unsigned char* texel = &level0[(y * 3 + x) * texelSize];
            EXPECT_EQ(texel[0], 10 * x);
            EXPECT_EQ(texel[1], 50 * y);
            EXPECT_EQ(texel[2], 77);
            if (texelSize == 4) {
                EXPECT_EQ(texel[3], 255);
            }
        }
}

// Textures that cannot be made (a format without a Vulkan form, a size the device refuses) have no image
// and say why; the renderer and the layer stay quiet otherwise.
TEST_F(VkTexture, UnusableTexturesHaveNoImageAndALoggedReason)
{
    QxRefPtr<QxTexture2D> compressed(new QxTexture2D(QxGraphicsTexture::eCompressed4bppA, 8, 8, 1));
    QxRefPtr<QxTexture2D> huge =
        makeTexture(1, 1, 1, 4, [](int, int) { return std::vector<unsigned char>(4, 9); });
    huge->setLayout(1, huge->getSize(), 1 << 20, 1, 1);
    const struct
    {
        const char* mName;
        QxTexture2D* mTexture;
        const char* mLog;
    } cases[] = {
        {"compressed", compressed.get(), "has no Vulkan form"},
        {"wider than the device takes", huge.get(), "is not one the device takes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        testing::internal::CaptureStderr();
        frame([&] { mRenderer->enable(c.mTexture, 0); });
        const std::string log = testing::internal::GetCapturedStderr();
        const std::shared_ptr<QxVkTexture2D> realised = mRenderer->findTexture2D(c.mTexture);
        ASSERT_NE(realised, nullptr);
        EXPECT_EQ(realised->getImage(), VK_NULL_HANDLE);
        EXPECT_FALSE(realised->isReady());
        EXPECT_NE(log.find(c.mLog), std::string::npos) << log;
    }
}

// A cube of six 64 x 64 faces gets a six-layer image of 64 x 64 that can be sampled; a strip that is not six
// square faces gets nothing.
TEST_F(VkTexture, CubeTexturesNeedSixSquareFaces)
{
    auto makeCube = [](int width, int height) {
        const std::vector<unsigned char> pixels(size_t(width) * height * 4, 0x40);
        QxRefPtr<QxDataBuffer> data(new QxDataBuffer());
        data->copyData(pixels.data(), unsigned(pixels.size()));
        QxRefPtr<QxTextureCube> cube(new QxTextureCube(1, data));
        cube->setLayout(1, width * height * 4, width, height, 1);
        return cube;
    };
    QxRefPtr<QxTextureCube> good = makeCube(64, 384);
    QxRefPtr<QxTextureCube> bad = makeCube(64, 380);
    testing::internal::CaptureStderr();
    frame([&] {
        mRenderer->enable(good.get(), 0);
        mRenderer->enable(bad.get(), 1);
    });
    const std::string log = testing::internal::GetCapturedStderr();
    const std::shared_ptr<QxVkTextureCube> goodCube = mRenderer->findTextureCube(good.get());
    ASSERT_NE(goodCube, nullptr);
    EXPECT_TRUE(goodCube->isReady());
    EXPECT_EQ(goodCube->getWidth(), 64u);
    EXPECT_EQ(goodCube->getHeight(), 64u);
    const std::shared_ptr<QxVkTextureCube> badCube = mRenderer->findTextureCube(bad.get());
    ASSERT_NE(badCube, nullptr);
    EXPECT_FALSE(badCube->isReady());
    EXPECT_NE(log.find("not six square faces"), std::string::npos) << log;
    frame();
}
