#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>
#include <string>

class ZQRBundleManifest;
class ZQRMapDescriptor;

// The chosen copy of the map carries custom data (its descriptor's custom-data hash is not empty): the
// custom-data manager fetches it into the bundle's cache folder, then announces the bundle itself. Posted by
// the bundle selector in place of ZQRBundleReadySignal.
class ZQRLoadCustomDataSignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRLoadCustomDataSignal";

    ZQRLoadCustomDataSignal(std::shared_ptr<ZQRBundleManifest> bundleManifest,
                            std::shared_ptr<ZQRMapDescriptor> bundleDescriptor, std::string bundleID,
                            std::string bundleCachePath);

    const std::shared_ptr<ZQRBundleManifest>& getMBundleManifest() const { return mBundleManifest; }
    void setMBundleManifest(std::shared_ptr<ZQRBundleManifest> manifest) { mBundleManifest = std::move(manifest); }
    const std::shared_ptr<ZQRMapDescriptor>& getMMapDescriptor() const { return mMapDescriptor; }
    void setMMapDescriptor(std::shared_ptr<ZQRMapDescriptor> descriptor)
    {
        mMapDescriptor = std::move(descriptor);
    }
    const std::string& getMBundleID() const { return mBundleID; }
    void setMBundleID(std::string bundleID) { mBundleID = std::move(bundleID); }
    // The chosen strategy's cache folder, where the custom data is kept.
    const std::string& getMBundleCachePath() const { return mBundleCachePath; }
    void setMBundleCachePath(std::string path) { mBundleCachePath = std::move(path); }

private:
    std::shared_ptr<ZQRBundleManifest> mBundleManifest;
    std::shared_ptr<ZQRMapDescriptor> mMapDescriptor;
    std::string mBundleID;
    std::string mBundleCachePath;
};
