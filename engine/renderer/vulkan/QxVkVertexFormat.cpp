/*
 * Translates an engine vertex format into the binding and attribute descriptions of a Vulkan
 * pipeline. describe starts from a filler attribute at each shader location, then replaces it for
 * each engine attribute that passes the checks and marks the location in mClaimed. Attributes it
 * rejects with a reason are collected as texts, which the constructor passes to the renderer as
 * warnings.
 */
#include "renderer/vulkan/QxVkVertexFormat.h"

#include "renderer/QxVertexFormat.h"
#include "renderer/vulkan/QxVkRenderer.h"

#include <sstream>

VkFormat QxVkVertexFormat::toVkFormat(int typeCode)
{
    // Indexed by the engine's type code, so the order of entries is the mapping. Codes 1 to 3 are
    // scaled and code 4 is normalised: a byte of 255 reads as 255.0 with the former and as 1.0
    // with the latter.
    static const VkFormat sFormats[] = {
        VK_FORMAT_UNDEFINED,           VK_FORMAT_R8_USCALED,        VK_FORMAT_R8G8_USCALED,
        VK_FORMAT_R8G8B8_USCALED,      VK_FORMAT_R8G8B8A8_UNORM,    VK_FORMAT_R16_SSCALED,
        VK_FORMAT_R16G16_SSCALED,      VK_FORMAT_R16G16B16_SSCALED, VK_FORMAT_R16G16B16A16_SSCALED,
        VK_FORMAT_R32_SFLOAT,          VK_FORMAT_R32G32_SFLOAT,     VK_FORMAT_R32G32B32_SFLOAT,
        VK_FORMAT_R32G32B32A32_SFLOAT,
    };
    if (typeCode < 0 || typeCode >= static_cast<int>(sizeof(sFormats) / sizeof(sFormats[0])))
        return VK_FORMAT_UNDEFINED;
    return sFormats[typeCode];
}

QxVkVertexFormat::Layout QxVkVertexFormat::describe(const QxVertexFormat& format, VkPhysicalDevice physicalDevice,
                                                    std::vector<std::string>* problems)
{
    Layout layout;
    layout.mBinding.binding = 0;
    layout.mBinding.stride = static_cast<uint32_t>(format.getStride() > 0 ? format.getStride() : 0);
    layout.mBinding.inputRate = VK_VERTEX_INPUT_RATE_VERTEX;
    // Gives each location a valid description even if the format has nothing for it. Such a
    // location reads the first four bytes of the vertex, so only those set in mClaimed carry
    // meaningful values.
    for (uint32_t location = 0; location < QxVkRenderer::mscAttributeLocations; ++location)
        layout.mAttributes[location] = {location, 0, VK_FORMAT_R8G8B8A8_UNORM, 0};

    // Only reports; the caller still has to skip the attribute itself.
    auto leaveOut = [&](const QxVertexFormat::Attribute& attribute, const char* reason) {
        if (!problems)
            return;
        std::ostringstream text;
        text << "vertex format '" << format.toString() << "': the attribute of semantic " << attribute.mSemantic
             << " at offset " << attribute.mOffset << " is left out (" << reason << ")";
        problems->push_back(text.str());
    };
    for (int i = 0; i < format.getAttributeCount(); ++i) {
        const QxVertexFormat::Attribute& attribute = format.getAttribute(i);
        // Back ends bind only the attributes of secondary index 0.
        if (attribute.mIndex != 0 || attribute.mSemantic == QxVertexFormat::eNone)
            continue;
        // The range tests must come before the table lookup, which would otherwise be indexed out
        // of bounds.
        if (attribute.mSemantic < 0 || attribute.mSemantic > QxVertexFormat::eBitangent ||
            QxVkRenderer::ATTRIBUTE_LOCATION[attribute.mSemantic] < 0) {
            leaveOut(attribute, "no shader location");
            continue;
        }
        const uint32_t location = static_cast<uint32_t>(QxVkRenderer::ATTRIBUTE_LOCATION[attribute.mSemantic]);
        // The first usable attribute wins a location, and later ones are dropped without a report.
        if (layout.mClaimed & (1u << location))
            continue;
        const VkFormat vkFormat = toVkFormat(attribute.mType);
        const int size = QxVertexFormat::getTypeSize(attribute.mType);
        if (vkFormat == VK_FORMAT_UNDEFINED) {
            leaveOut(attribute, "unknown component type");
            continue;
        }
        // With a stride of 24, a 12-byte attribute fits at offset 12 (ending at 24) but not at 16
        // (ending at 28).
        if (attribute.mOffset < 0 || attribute.mOffset + size > format.getStride()) {
            leaveOut(attribute, "it does not fit a vertex");
            continue;
        }
        // Vertex fetch support is optional for some formats, three-component 8 and 16 bit ones
        // among them. With no device given the check is skipped.
        if (physicalDevice != VK_NULL_HANDLE) {
            VkFormatProperties properties{};
            vkGetPhysicalDeviceFormatProperties(physicalDevice, vkFormat, &properties);
            if (!(properties.bufferFeatures & VK_FORMAT_FEATURE_VERTEX_BUFFER_BIT)) {
                leaveOut(attribute, "the device cannot read its format from a vertex buffer");
                continue;
            }
        }
        layout.mAttributes[location] = {location, 0, vkFormat, static_cast<uint32_t>(attribute.mOffset)};
        // Claimed only after all checks, so a rejected attribute leaves its location free for a
        // later one.
        layout.mClaimed |= 1u << location;
    }
    return layout;
}

QxVkVertexFormat::QxVkVertexFormat(QxVkRenderer* renderer, const QxVertexFormat* format)
    : QxVkObject(renderer), mFormat(format)
{
    if (!format)
        return;
    std::vector<std::string> problems;
    // describe needs no renderer; without one the layout is still worked out, only the device
    // check and the warnings fall away.
    mLayout = describe(*format, renderer ? renderer->getContext().getPhysicalDevice() : VK_NULL_HANDLE, &problems);
    for (const std::string& problem : problems) {
        if (renderer)
            renderer->warnOnce(problem, problem);
    }
}

void QxVkVertexFormat::release()
{
    mVkRenderer->releaseObject(mFormat, this);
}
