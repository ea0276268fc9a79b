#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <vulkan/vulkan.h>

// The header a driver writes at the start of its pipeline cache data (version one: header size, version,
// vendor, device, the driver's cache UUID; little-endian on the platforms built for). A saved cache is given
// to a device only when the header names that device and driver: a driver must ignore data it does not
// recognise, but what a file holds is checked before any driver reads it.
class QxVkPipelineCacheHeader
{
public:
    static constexpr size_t mscSize = 32;

    // The header of `size` bytes of data; not valid when they are too few or say another header size or
    // version.
    static QxVkPipelineCacheHeader read(const unsigned char* data, size_t size);

    bool isValid() const { return mValid; }
    // Valid, and of the device's vendor, device and pipeline cache UUID.
    bool matches(const VkPhysicalDeviceProperties& properties) const;
    // Why the header does not match the device (empty when it does).
    std::string mismatch(const VkPhysicalDeviceProperties& properties) const;

private:
    bool mValid = false;
    uint32_t mHeaderSize = 0;
    uint32_t mVersion = 0;
    uint32_t mVendorID = 0;
    uint32_t mDeviceID = 0;
    std::array<uint8_t, VK_UUID_SIZE> mUUID{};
};
