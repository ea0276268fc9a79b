#pragma once
#include "sdk/framework/ZQRSignal.h"

#include <memory>
#include <string>

class ZQRBundleManifest;
class ZQRMapDescriptor;

// The chosen copy of the map is ready to be loaded: where it lies and with which access code (the
// manifest), what it is (the descriptor), and the bundle ID (the map hash, or the map path of a shipped map).
// Posted by the bundle selector, or by the custom-data manager once the map's custom data is in.
class ZQRBundleReadySignal : public ZQRSignal
{
public:
    static constexpr std::string_view mscClassName = "ZQRBundleReadySignal";

    ZQRBundleReadySignal(std::shared_ptr<ZQRBundleManifest> bundleManifest,
                         std::shared_ptr<ZQRMapDescriptor> bundleDescriptor, std::string bundleID);

    const std::shared_ptr<ZQRBundleManifest>& getMBundleManifest() const { return mBundleManifest; }
    void setMBundleManifest(std::shared_ptr<ZQRBundleManifest> manifest) { mBundleManifest = std::move(manifest); }
    const std::shared_ptr<ZQRMapDescriptor>& getMMapDescriptor() const { return mMapDescriptor; }
    void setMMapDescriptor(std::shared_ptr<ZQRMapDescriptor> descriptor)
    {
        mMapDescriptor = std::move(descriptor);
    }
    const std::string& getMBundleID() const { return mBundleID; }
    void setMBundleID(std::string bundleID) { mBundleID = std::move(bundleID); }

private:
    std::shared_ptr<ZQRBundleManifest> mBundleManifest;
    std::shared_ptr<ZQRMapDescriptor> mMapDescriptor;
    std::string mBundleID;
};
