#pragma once
#include "sdk/bundles/ZQRBundleStrategyInterface.h"

#include <cstdint>
#include <memory>
#include <string>

// The copy of a map that the server strategy unpacked earlier into the map's cache folder (persistent
// folder + encrypt of the map hash), found by the map hash. Answers its receivers before returning. Main
// thread.
class ZQRCacheBundle : public ZQRBundleStrategyInterface
{
public:
    // `secretCode`: the code of the manifest stored for this map, 0 when none.
    ZQRCacheBundle(std::string mapHash, int32_t secretCode);

    std::string getCachePath() const override { return mCachePath; }
    std::string getBundleID() const override { return mMapHash; }
    void prepareMapDescriptor(std::weak_ptr<ZQRMapDescriptorCallback> receiver) override;
    void prepareMapManifest(std::weak_ptr<ZQRMapManifestCallback> receiver) override;
    // While the fetch state is pending, reads the descriptor first (without changing the state).
    std::shared_ptr<ZQRMapDescriptor> getMapDescriptor() override;
    std::shared_ptr<ZQRBundleManifest> getBundleManifest() const override { return mBundleManifest; }
    ZQRBundleFetchMapDescriptorStateObject getFetchMapDescriptorState() const override
    {
        return mFetchMapDescriptorState;
    }

    // The first valid descriptor of the first descriptor.json below the cache folder; left as it was when
    // the folder or the file is missing.
    void updateMapDescriptor();

    int32_t getMSecretCode() const { return mSecretCode; }
    const std::string& getMCacheIdentifier() const { return mCacheIdentifier; }

private:
    void load();

    std::string mMapHash;
    int32_t mSecretCode = 0;
    std::string mCacheIdentifier;
    std::string mCachePath;
    std::shared_ptr<ZQRMapDescriptor> mMapDescriptor;
    std::shared_ptr<ZQRBundleManifest> mBundleManifest;
    ZQRBundleFetchMapDescriptorStateObject mFetchMapDescriptorState;
    std::weak_ptr<ZQRMapDescriptorCallback> mMapDescriptorCallbackObj;
    std::weak_ptr<ZQRMapManifestCallback> mMapManifestCallbackObj;
};
