#pragma once

#include "renderer/vulkan/QxVkObject.h"

#include <cstdint>
#include <string>
#include <vector>

#include <vulkan/vulkan.h>

class QxVertexFormat;

// The Vulkan form of a vertex format: one interleaved binding (binding 0, the format's stride, per vertex)
// and an attribute description for each shader input location 0 to 10. A location that an attribute of the
// format claims reads that attribute; the others keep a default (R8G8B8A8_UNORM at offset 0) and are marked
// unclaimed, so that pipelines can give the inputs the shader reads but the format lacks a stand-in.
//
// Formats follow what the OpenGL ES 2 back end feeds its float shader inputs: one to three bytes are
// unsigned integers converted to float unnormalised (USCALED), four bytes are normalised (UNORM), shorts are
// signed integers converted unnormalised (SSCALED), floats are floats. Attributes are taken by semantic, the
// first of each semantic with secondary index 0; one that does not fit the stride, has no location, or
// whose format the device cannot fetch is left out with a log line. Render thread only.
class QxVkVertexFormat : public QxVkObject
{
public:
    struct Layout
    {
        VkVertexInputBindingDescription mBinding{};
        VkVertexInputAttributeDescription mAttributes[11]{};
        // Bit L set: location L reads an attribute of the format.
        uint32_t mClaimed = 0;
    };

    // The Vulkan format of an engine component type code (1 to 12); UNDEFINED for any other code.
    static VkFormat toVkFormat(int typeCode);
    // The layout of a format. With a physical device, attributes whose format it cannot fetch from a vertex
    // buffer are left out; `problems` (when given) receives one text per attribute left out.
    static Layout describe(const QxVertexFormat& format, VkPhysicalDevice physicalDevice = VK_NULL_HANDLE,
                           std::vector<std::string>* problems = nullptr);

    QxVkVertexFormat(QxVkRenderer* renderer, const QxVertexFormat* format);

    void release() override;

    const QxVertexFormat* getFormat() const { return mFormat; }
    const Layout& getLayout() const { return mLayout; }

private:
    const QxVertexFormat* mFormat;
    Layout mLayout;
};
