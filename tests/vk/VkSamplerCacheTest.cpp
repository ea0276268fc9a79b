// 2D textures are sampled as the pass's sampler asks, as the other back end applies it: the filter and the
// edges, with mip levels only where that back end has them.

#include "VkRendererTestSupport.h"

#include "renderer/vkdevice/QxVkSamplerCache.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureSampler.h"

namespace {

using Settings = QxVkSamplerCache::Settings;

TEST(VkSamplerCache, FiltersAndEdgesFollowTheOtherBackEnd)
{
    constexpr VkFilter N = VK_FILTER_NEAREST, L = VK_FILTER_LINEAR;
    constexpr VkSamplerMipmapMode mN = VK_SAMPLER_MIPMAP_MODE_NEAREST, mL = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    struct Case
    {
        int filter;
        bool mipmapped;
        VkFilter mag, min;
        VkSamplerMipmapMode mode;
        bool mipmaps;
    };
    const Case cases[] = {
        // Without mip levels only the first is sampled; nearest filters take whole texels.
        {QxTextureSampler::eSF_None, false, L, L, mN, false},
        {QxTextureSampler::eSF_Nearest, false, N, N, mN, false},
        {QxTextureSampler::eSF_Nearest_Linear, false, N, N, mN, false},
        {QxTextureSampler::eSF_Linear_Linear, false, L, L, mN, false},
        // With them, the filter's own minification, magnification linear but for eSF_Nearest.
        {QxTextureSampler::eSF_None, true, L, L, mL, true},
        {QxTextureSampler::eSF_Nearest, true, N, N, mN, false},
        {QxTextureSampler::eSF_Linear, true, L, L, mN, false},
        {QxTextureSampler::eSF_Nearest_Nearest, true, L, N, mN, true},
        {QxTextureSampler::eSF_Nearest_Linear, true, L, N, mL, true},
        {QxTextureSampler::eSF_Linear_Nearest, true, L, L, mN, true},
        {QxTextureSampler::eSF_Linear_Linear, true, L, L, mL, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << (c.mipmapped ? ", mipmapped" : ""));
        QxRefPtr<QxTextureSampler> sampler(new QxTextureSampler());
        sampler->setFilter(c.filter);
        const Settings s = QxVkSamplerCache::choose(sampler.get(), c.mipmapped);
        EXPECT_EQ(s.mMagFilter, c.mag);
        EXPECT_EQ(s.mMinFilter, c.min);
        EXPECT_EQ(s.mMipmapMode, c.mode);
        EXPECT_EQ(s.mMipmaps, c.mipmaps);
    }

    QxRefPtr<QxTextureSampler> sampler(new QxTextureSampler());
    sampler->setClamp(0, QxTextureSampler::eSC_ClampEdge);
    sampler->setClamp(1, QxTextureSampler::eSC_Repeat);
    Settings s = QxVkSamplerCache::choose(sampler.get(), false);
    EXPECT_EQ(s.mAddressU, VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE);
    EXPECT_EQ(s.mAddressV, VK_SAMPLER_ADDRESS_MODE_REPEAT);
    // No sampler, or no edge mode: repeat, as a texture does until a sampler says otherwise.
    s = QxVkSamplerCache::choose(nullptr, false);
    EXPECT_EQ(s.mAddressU, VK_SAMPLER_ADDRESS_MODE_REPEAT);
    EXPECT_EQ(s.mMinFilter, VK_FILTER_LINEAR);
}

TEST(VkSamplerCache, MipLevelsAreSampledWhereTheOtherBackEndHasThem)
{
    struct Case
    {
        int width, height, levels;
        bool autoMipmap;
        uint32_t imageLevels;
        bool sampled;
    };
    const Case cases[] = {
        {256, 64, 1, true, 9, true},   // asks for them, power-of-two sides
        {100, 64, 1, true, 7, false},  // asks, but a side is not a power of two
        {256, 64, 1, false, 9, false}, // does not ask
        {256, 64, 3, false, 9, true},  // brings its own levels
        {256, 64, 1, true, 1, false},  // the image has none (a format that cannot be blitted)
    };
    for (const Case& c : cases) {
        QxRefPtr<QxTexture2D> texture(new QxTexture2D(QxGraphicsTexture::eRGBA8888, c.width, c.height, c.levels));
        texture->setAutoMipmap(c.autoMipmap);
        EXPECT_EQ(QxVkSamplerCache::samplesMipLevels(*texture, c.imageLevels), c.sampled)
            << c.width << " x " << c.height << ", " << c.levels << " levels";
    }
}

class VkSamplers : public VkRendererTest
{
};

// One sampler per combination, shared, and gone with the renderer's clean-up.
TEST_F(VkSamplers, OneSamplerPerSettingsSharedAndDestroyed)
{
    QxVkContext& context = mRenderer->getContext();
    QxVkSamplerCache& cache = mRenderer->getSamplers();
    Settings nearest;
    nearest.mMinFilter = nearest.mMagFilter = VK_FILTER_NEAREST;
    const VkSampler a = cache.get(context.getDevice(), nearest);
    const VkSampler b = cache.get(context.getDevice(), Settings());
    ASSERT_NE(a, VK_NULL_HANDLE);
    ASSERT_NE(b, VK_NULL_HANDLE);
    EXPECT_NE(a, b);
    EXPECT_EQ(cache.get(context.getDevice(), nearest), a);
    EXPECT_EQ(cache.getCount(), 2u);
    mRenderer->cleanup();
    EXPECT_EQ(cache.getCount(), 0u);
}

} // namespace
