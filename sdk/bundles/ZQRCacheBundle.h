#pragma once
#include "sdk/bundles/ZQRBundleStrategyInterface.h"

#include <cstdint>
#include <memory>
#include <string>

// The copy of a map that the server strategy unpacked earlier into the map's cache folder (persistent
// folder + encrypt of the map hash), found by the map hash. Answers its receivers before returning. Main
// thread.
//
// Its descriptor, and so its version, is the one the map server offered for the archive (kept by the
// server strategy in the folder's mscOfferedDescriptorFile), not what the archive says of itself: an
// archive stamped with a far future would otherwise win over every later copy on the server. Copies
// unpacked before that record existed are read by their own descriptor.json.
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

    // The server's descriptor for the copy, as it was served, directly in the cache folder.
    static constexpr const char* mscOfferedDescriptorFile = ".offered-descriptor.json";

    // The first valid descriptor of the offered descriptor, or else of the first descriptor.json below the
    // cache folder; left as it was when the folder or the file is missing.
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
