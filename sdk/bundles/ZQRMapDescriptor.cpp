/*
 * Decides whether this SDK can use the map a descriptor describes, and puts the reason into words
 * when it cannot. The verdict joins four tests: the well-formed flag, the SDK type, and two
 * version limits asked of ZQRMapView. isValid and whyInvalid run the same tests in the same order,
 * so a test added to one has to be added to the other.
 */
#include "framework/ZQRMapDescriptor.h"

#include "framework/ZQRMapView.h"
#include "sdk/utilities/ZQRVersionUtils.h"

bool ZQRMapDescriptor::isValid() const
{
    return mWellFormed && bundleSDKTypeSupported() && bundleMinVersionSupported() && bundleVersionSupported();
}

std::string ZQRMapDescriptor::whyInvalid() const
{
    // Stops at the first failing test, so a descriptor with several defects reports one of them.
    // The empty string at the end means valid.
    if (!mWellFormed)
        return "its map element is malformed (not an object, or a timestamp or code that is no number)";
    if (!bundleSDKTypeSupported())
        return "its map is of SDK type \"" + mSDKType + "\", not \"" + mscSDKType + "\"";
    if (!bundleMinVersionSupported())
        return mSDKMinVersion.empty() ? std::string("its map names no SDK version")
                                      : "its map needs data version " + mSDKMinVersion +
                                            ", newer than this SDK's " + ZQRMapView::getDataSDKVersion();
    if (!bundleVersionSupported())
        return mSDKVersion.empty() ? std::string("its map names no SDK version")
                                   : "its map is of data version " + mSDKVersion + ", older than the " +
                                         ZQRMapView::getMinDataSDKVersion() + " this SDK reads";
    return std::string();
}

bool ZQRMapDescriptor::bundleSDKTypeSupported() const
{
    return mSDKType == mscSDKType;
}

bool ZQRMapDescriptor::bundleMinVersionSupported() const
{
    // A result of 1 means the first version is the newer, so equal versions pass. An empty version
    // fails before any comparison.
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
    // mPath, mCustomDataHash and mWellFormed take no part: descriptors that differ only in these
    // are equal.
    return mName == other.mName && mID == other.mID && mSDKType == other.mSDKType &&
           mSDKVersion == other.mSDKVersion && mSDKMinVersion == other.mSDKMinVersion &&
           mTimestamp == other.mTimestamp && mSecretCode == other.mSecretCode && mZipFile == other.mZipFile &&
           mTarget == other.mTarget;
}
