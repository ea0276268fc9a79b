/*
 * Translates a texture's filter and clamp settings into Vulkan sampler settings and keeps one
 * VkSampler for each distinct combination. choose does the translation without touching Vulkan,
 * and get looks its result up in mSamplers, creating the sampler on first use. The key holds the
 * settings but not the device, so a cache serves one device until cleanup empties it. The samplers
 * belong to the cache; callers must not destroy them.
 */
#include "renderer/vkdevice/QxVkSamplerCache.h"

#include "renderer/vkdevice/QxVkCheckResult.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTextureSampler.h"

namespace {

bool isPowerOfTwo(int side)
{
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64.
    // Zero would pass that test, hence the check before it.
    return side > 0 && (side & (side - 1)) == 0;
}

VkSamplerAddressMode addressMode(int clamp)
{
    // Anything but clamping repeats, as the other back end's textures do until a sampler says otherwise.
    return clamp == QxTextureSampler::eSC_ClampEdge ? VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE
                                                    : VK_SAMPLER_ADDRESS_MODE_REPEAT;
}

} // namespace

QxVkSamplerCache::Settings QxVkSamplerCache::choose(const QxTextureSampler* sampler, bool mipmapped)
{
    Settings settings;
    // A missing sampler is treated like one with no filter set.
    const int filter = sampler ? sampler->getFilter() : QxTextureSampler::eSF_None;
    const bool nearestTexels = filter == QxTextureSampler::eSF_Nearest ||
                               filter == QxTextureSampler::eSF_Nearest_Nearest ||
                               filter == QxTextureSampler::eSF_Nearest_Linear;
    if (!mipmapped) {
        // Without mip levels only the choice between texels counts, so eSF_Nearest_Linear gives
        // nearest for both filters.
        settings.mMinFilter = settings.mMagFilter = nearestTexels ? VK_FILTER_NEAREST : VK_FILTER_LINEAR;
    } else {
        switch (filter) {
        case QxTextureSampler::eSF_Nearest:
            settings.mMinFilter = settings.mMagFilter = VK_FILTER_NEAREST;
            break;
        // Plain linear keeps what Settings starts with; like plain nearest, it does not turn mip
        // levels on.
        case QxTextureSampler::eSF_Linear:
            break;
        case QxTextureSampler::eSF_Nearest_Nearest:
        case QxTextureSampler::eSF_Nearest_Linear:
        case QxTextureSampler::eSF_Linear_Nearest:
        case QxTextureSampler::eSF_Linear_Linear:
            // The first half of the name selects the filter within a level, the second the one
            // between levels: eSF_Linear_Nearest gives a linear mMinFilter and a nearest
            // mMipmapMode. mMagFilter is left as Settings starts it.
            settings.mMipmaps = true;
            settings.mMinFilter =
                filter == QxTextureSampler::eSF_Nearest_Nearest || filter == QxTextureSampler::eSF_Nearest_Linear
                    ? VK_FILTER_NEAREST
                    : VK_FILTER_LINEAR;
            settings.mMipmapMode =
                filter == QxTextureSampler::eSF_Nearest_Linear || filter == QxTextureSampler::eSF_Linear_Linear
                    ? VK_SAMPLER_MIPMAP_MODE_LINEAR
                    : VK_SAMPLER_MIPMAP_MODE_NEAREST;
            break;
        default:
            // No filter set: a mipmapped texture's first filter on the other back end, trilinear.
            settings.mMipmaps = true;
            settings.mMipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
            break;
        }
    }
    settings.mAddressU = addressMode(sampler ? sampler->getClamp(0) : QxTextureSampler::eSC_None);
    settings.mAddressV = addressMode(sampler ? sampler->getClamp(1) : QxTextureSampler::eSC_None);
    return settings;
}

bool QxVkSamplerCache::samplesMipLevels(const QxGraphicsTexture& texture, uint32_t imageLevels)
{
    if (imageLevels < 2)
        return false;
    // Levels count when the texture brings several itself, or when they are generated and both
    // sides are powers of two: 256 x 64 qualifies, 256 x 100 does not.
    return texture.getLevelCount() > 1 || (texture.isAutoMipmap() && isPowerOfTwo(texture.getLevelWidth(0)) &&
                                           isPowerOfTwo(texture.getLevelHeight(0)));
}

VkSampler QxVkSamplerCache::get(VkDevice device, const Settings& settings)
{
    if (device == VK_NULL_HANDLE)
        return VK_NULL_HANDLE;
    const auto found = mSamplers.find(settings);
    // The entry may be a null handle from an earlier failure, which is returned without another
    // attempt until cleanup.
    if (found != mSamplers.end())
        return found->second;
    VkSamplerCreateInfo lSamplerInfo{};
    lSamplerInfo.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    lSamplerInfo.magFilter = settings.mMagFilter;
    lSamplerInfo.minFilter = settings.mMinFilter;
    lSamplerInfo.mipmapMode = settings.mMipmapMode;
    lSamplerInfo.addressModeU = settings.mAddressU;
    lSamplerInfo.addressModeV = settings.mAddressV;
    lSamplerInfo.addressModeW = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    // Has no effect while compareEnable stays at the zero set by the initialiser.
    lSamplerInfo.compareOp = VK_COMPARE_OP_ALWAYS;
    lSamplerInfo.minLod = 0.0f;
    // Without mip levels the level of detail still goes a little above 0, so that minification takes the
    // minification filter (at 0 the magnification filter would serve both); the nearest level is still 0.
    lSamplerInfo.maxLod = settings.mMipmaps ? VK_LOD_CLAMP_NONE : 0.25f;
    lSamplerInfo.borderColor = VK_BORDER_COLOR_INT_OPAQUE_BLACK;
    VkSampler sampler = VK_NULL_HANDLE;
    if (checkVkResult(vkCreateSampler(device, &lSamplerInfo, nullptr, &sampler),
                      "engine/renderer/vkdevice/QxVkSamplerCache", __LINE__, "get",
                      "vkCreateSampler(device, &lSamplerInfo, nullptr, &lSampler)") != VK_SUCCESS)
        sampler = VK_NULL_HANDLE;
    // A failure is kept too, so that it is reported once.
    mSamplers.emplace(settings, sampler);
    return sampler;
}

void QxVkSamplerCache::cleanup(VkDevice device)
{
    // Null entries are failed creations with nothing to destroy. Work that uses the samplers must
    // have finished before this.
    for (const auto& [settings, sampler] : mSamplers)
        if (sampler != VK_NULL_HANDLE && device != VK_NULL_HANDLE)
            vkDestroySampler(device, sampler, nullptr);
    // Forgets failures as well, so get tries those settings again.
    mSamplers.clear();
}
