/*
 * Decodes the fixed header at the start of saved pipeline cache data and compares it with a
 * device's properties. read leaves the header invalid unless the data passes its size and version
 * checks, and mismatch tests that validity before any identity field; matches is just an empty
 * mismatch.
 */
#include "renderer/vkdevice/QxVkPipelineCacheHeader.h"

#include <cstring>

namespace {

uint32_t readWord(const unsigned char* data)
{
    // Assembled byte by byte, so the data needs no alignment: 20 00 00 00 in hex reads as 32. The
    // casts keep the top byte's shift unsigned.
    return uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
}

} // namespace

QxVkPipelineCacheHeader QxVkPipelineCacheHeader::read(const unsigned char* data, size_t size)
{
    QxVkPipelineCacheHeader header;
    if (!data || size < mscSize)
        return header;
    header.mHeaderSize = readWord(data);
    header.mVersion = readWord(data + 4);
    header.mVendorID = readWord(data + 8);
    header.mDeviceID = readWord(data + 12);
    std::memcpy(header.mUUID.data(), data + 16, VK_UUID_SIZE);
    // The size the header claims must cover the fixed fields and lie within the data.
    header.mValid = header.mHeaderSize >= mscSize && header.mHeaderSize <= size &&
                    header.mVersion == VK_PIPELINE_CACHE_HEADER_VERSION_ONE;
    return header;
}

bool QxVkPipelineCacheHeader::matches(const VkPhysicalDeviceProperties& properties) const
{
    return mismatch(properties).empty();
}

std::string QxVkPipelineCacheHeader::mismatch(const VkPhysicalDeviceProperties& properties) const
{
    if (!mValid)
        return "it does not start with a pipeline cache header";
    if (mVendorID != properties.vendorID || mDeviceID != properties.deviceID)
        return "it was written for another device";
    if (std::memcmp(mUUID.data(), properties.pipelineCacheUUID, VK_UUID_SIZE) != 0)
        return "it was written by another driver or driver version";
    return {};
}
