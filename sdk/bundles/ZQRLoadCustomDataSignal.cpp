/*
 * Stores the same three values as the ready signal plus the bundle's cache path, moving each
 * argument into its member and naming its class to ZQRSignal.
 */
#include "sdk/bundles/ZQRLoadCustomDataSignal.h"

ZQRLoadCustomDataSignal::ZQRLoadCustomDataSignal(std::shared_ptr<ZQRBundleManifest> bundleManifest,
                                                 std::shared_ptr<ZQRMapDescriptor> bundleDescriptor,
                                                 std::string bundleID, std::string bundleCachePath)
    : ZQRSignal(mscClassName), mBundleManifest(std::move(bundleManifest)),
      mMapDescriptor(std::move(bundleDescriptor)), mBundleID(std::move(bundleID)),
      mBundleCachePath(std::move(bundleCachePath))
{}
