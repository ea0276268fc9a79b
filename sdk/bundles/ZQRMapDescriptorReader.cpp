/*
 * Converts one JSON element into a ZQRMapDescriptor without judging whether the map is usable.
 * Text fields go through ZQRAccessors, while the two numeric fields go through readInteger, whose
 * failures clear mWellFormed and so make isValid answer false later.
 */
#include "sdk/bundles/ZQRMapDescriptorReader.h"

#include "sdk/utilities/ZQRAccessors.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace {

// A number or a text; anything else under the key marks the element as malformed. Absent gives 0.
bool readInteger(const nlohmann::json& data, const char* key, int64_t& value)
{
    // Set before the checks, so the output is defined on every return, failure included.
    value = 0;
    const auto found = data.find(key);
    if (found == data.end())
        return true;
    if (!found->is_number() && !found->is_string())
        return false;
    value = ZQRAccessors::integerValue(*found, 0);
    return true;
}

} // namespace

ZQRMapDescriptor ZQRMapDescriptorReader::read(const nlohmann::json* data)
{
    ZQRMapDescriptor descriptor;
    if (!data)
        return descriptor;
    if (!data->is_object()) {
        descriptor.mWellFormed = false;
        return descriptor;
    }
    descriptor.mName = ZQRAccessors::stringForKey(*data, "name");
    descriptor.mID = descriptor.mName;
    // The ID is the name with each slash turned into a dot: "a/b/c" gives "a.b.c".
    std::replace(descriptor.mID.begin(), descriptor.mID.end(), '/', '.');
    descriptor.mSDKType = ZQRAccessors::stringForKey(*data, "sdk_type");
    descriptor.mSDKVersion = ZQRAccessors::stringForKey(*data, "sdk_version");
    // The test is for presence, not for a usable value: a "sdk_min_version" that is present but
    // not a string reads as "", and bundleMinVersionSupported then fails.
    descriptor.mSDKMinVersion = data->contains("sdk_min_version")
                                    ? ZQRAccessors::stringForKey(*data, "sdk_min_version")
                                    : descriptor.mSDKVersion;
    descriptor.mZipFile = ZQRAccessors::stringForKey(*data, "zip_file");
    descriptor.mPath = ZQRAccessors::stringForKey(*data, "path");
    descriptor.mTarget = ZQRAccessors::stringForKey(*data, "target");
    descriptor.mCustomDataHash = ZQRAccessors::stringForKey(*data, "customData_hash");
    int64_t secretCode = 0;
    // Both reads are stored before they are combined. Joined directly with &&, a bad timestamp
    // would skip reading the secret code.
    const bool timestampRead = readInteger(*data, "timestamp", descriptor.mTimestamp);
    const bool secretCodeRead = readInteger(*data, "secret_code", secretCode);
    descriptor.mWellFormed = timestampRead && secretCodeRead;
    // Clamped before the narrowing cast, which would otherwise change the value: 3000000000
    // becomes 2147483647.
    descriptor.mSecretCode = static_cast<int32_t>(
        std::clamp<int64_t>(secretCode, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    return descriptor;
}
