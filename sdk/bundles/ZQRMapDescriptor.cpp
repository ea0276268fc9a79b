#include "framework/ZQRMapDescriptor.h"

#include "framework/ZQRMapView.h"
#include "sdk/utilities/ZQRVersionUtils.h"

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
    return mName == other.mName && mID == other.mID && mSDKType == other.mSDKType &&
           mSDKVersion == other.mSDKVersion && mSDKMinVersion == other.mSDKMinVersion &&
           mTimestamp == other.mTimestamp && mSecretCode == other.mSecretCode && mZipFile == other.mZipFile &&
           mTarget == other.mTarget;
}
