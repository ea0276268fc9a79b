/*
 * Reads a map bundle's description from JSON and judges whether this SDK can use it. The
 * constructor does not reject bad input itself: it records it in mWellFormed, which isValid
 * combines with the type and version checks. The two version checks look in opposite directions:
 * the bundle's minimum is held against the SDK's data version, the bundle's own version against
 * the oldest one the SDK accepts.
 */
#include "sdk/framework/ZQRMapDescriptor.h"

#include "framework/ZQRMapView.h"
#include "sdk/framework/ZQRAccessors.h"
#include "sdk/framework/ZQRVersionUtils.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace {

// A number or a text; anything else under the key marks the element as malformed. Absent gives 0.
bool readInteger(const nlohmann::json& data, const char* key, int64_t& value)
{
    // Reset first, so the value is 0 also when the read fails.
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

ZQRMapDescriptor::ZQRMapDescriptor(const nlohmann::json* data)
{
    // Null leaves the members at their defaults and, unlike a value that is not a map, does not
    // clear mWellFormed.
    if (!data)
        return;
    if (!data->is_object()) {
        mWellFormed = false;
        return;
    }
    mName = ZQRAccessors::stringForKey(*data, "name");
    mID = mName;
    // The name "city/mall" gives the ID "city.mall", while mName keeps the slash.
    std::replace(mID.begin(), mID.end(), '/', '.');
    mSDKType = ZQRAccessors::stringForKey(*data, "sdk_type");
    mSDKVersion = ZQRAccessors::stringForKey(*data, "sdk_version");
    // The fallback depends on the key being there, not on its value: an empty sdk_min_version
    // stays empty and fails bundleMinVersionSupported.
    mSDKMinVersion =
        data->contains("sdk_min_version") ? ZQRAccessors::stringForKey(*data, "sdk_min_version") : mSDKVersion;
    mZipFile = ZQRAccessors::stringForKey(*data, "zip_file");
    mPath = ZQRAccessors::stringForKey(*data, "path");
    mTarget = ZQRAccessors::stringForKey(*data, "target");
    mCustomDataHash = ZQRAccessors::stringForKey(*data, "customData_hash");
    int64_t secretCode = 0;
    // Each result gets its own variable, so a malformed timestamp does not keep secret_code from
    // being read, as a direct && would.
    const bool timestampRead = readInteger(*data, "timestamp", mTimestamp);
    const bool secretCodeRead = readInteger(*data, "secret_code", secretCode);
    mWellFormed = timestampRead && secretCodeRead;
    // Clamped before the cast: 3000000000 becomes 2147483647 instead of wrapping to a negative
    // number.
    mSecretCode = static_cast<int32_t>(
        std::clamp<int64_t>(secretCode, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool ZQRMapDescriptor::isValid() const
{
    return mWellFormed && bundleSDKTypeSupported() && bundleMinVersionSupported() && bundleVersionSupported();
}

bool ZQRMapDescriptor::bundleSDKTypeSupported() const
{
    return mSDKType == mscSDKType;
}

bool ZQRMapDescriptor::bundleMinVersionSupported() const
{
    return !mSDKMinVersion.empty() &&
           ZQRVersionUtils::compareVersions(mSDKMinVersion, ZQRMapView::getDataSDKVersion()) != 1;
}

bool ZQRMapDescriptor::bundleVersionSupported() const
{
    return !mSDKVersion.empty() &&
           ZQRVersionUtils::compareVersions(mSDKVersion, ZQRMapView::getMinDataSDKVersion()) != -1;
}

bool ZQRMapDescriptor::isEqualToMapDescriptor(const ZQRMapDescriptor& other) const
{
    if (this == &other)
        return true;
    // mPath and mCustomDataHash take no part, so descriptors that differ only there count as
    // equal.
    return mName == other.mName && mID == other.mID && mSDKType == other.mSDKType &&
           mSDKVersion == other.mSDKVersion && mSDKMinVersion == other.mSDKMinVersion &&
           mTimestamp == other.mTimestamp && mSecretCode == other.mSecretCode && mZipFile == other.mZipFile &&
           mTarget == other.mTarget;
}
