#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>

#include <vulkan/vulkan.h>

class QxGraphicsTexture;
class QxTextureSampler;

// The samplers that 2D textures are drawn with: one per combination of the engine sampler's filter and edge
// modes, chosen as the OpenGL ES 2 back end applies a sampler to its textures, so that both back ends draw a
// texture alike (nearest texels where the pass asks for them, edges clamped or repeated, mip levels sampled
// only where that back end would have them). Made on first use, shared by every state set of the renderer,
// destroyed by cleanup. Render thread only.
class QxVkSamplerCache
{
public:
    struct Settings
    {
        VkFilter mMagFilter = VK_FILTER_LINEAR;
        VkFilter mMinFilter = VK_FILTER_LINEAR;
        VkSamplerMipmapMode mMipmapMode = VK_SAMPLER_MIPMAP_MODE_NEAREST;
        // Whether levels past the first are sampled.
        bool mMipmaps = false;
        VkSamplerAddressMode mAddressU = VK_SAMPLER_ADDRESS_MODE_REPEAT;
        VkSamplerAddressMode mAddressV = VK_SAMPLER_ADDRESS_MODE_REPEAT;

        auto operator<=>(const Settings&) const = default;
    };

    QxVkSamplerCache() = default;
    QxVkSamplerCache(const QxVkSamplerCache&) = delete;
    QxVkSamplerCache& operator=(const QxVkSamplerCache&) = delete;

    // The settings of an engine sampler (null: nothing set, the other back end's defaults) for a texture
    // whose mip levels are sampled or not (samplesMipLevels).
    static Settings choose(const QxTextureSampler* sampler, bool mipmapped);
    // Whether a texture is drawn with its mip levels: the other back end has them when the texture brings
    // several levels or asks for them and has power-of-two sides; here the image must have them too.
    static bool samplesMipLevels(const QxGraphicsTexture& texture, uint32_t imageLevels);

    // The sampler of the settings, made on first use; null (reported once through checkVkResult) when it
    // cannot be made.
    VkSampler get(VkDevice device, const Settings& settings);
    // Destroys every sampler; the device must no longer use them.
    void cleanup(VkDevice device);
    size_t getCount() const { return mSamplers.size(); }

private:
    std::map<Settings, VkSampler> mSamplers;
};
