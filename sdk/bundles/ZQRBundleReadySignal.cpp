/*
 * Stores the manifest, descriptor and bundle ID it is given by moving them into its members, and
 * hands its class name to ZQRSignal.
 */
#include "sdk/bundles/ZQRBundleReadySignal.h"

ZQRBundleReadySignal::ZQRBundleReadySignal(std::shared_ptr<ZQRBundleManifest> bundleManifest,
                                           std::shared_ptr<ZQRMapDescriptor> bundleDescriptor,
                                           std::string bundleID)
    : ZQRSignal(mscClassName), mBundleManifest(std::move(bundleManifest)),
      mMapDescriptor(std::move(bundleDescriptor)), mBundleID(std::move(bundleID))
{}
