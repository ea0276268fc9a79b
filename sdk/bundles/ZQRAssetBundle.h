#pragma once
#include "sdk/bundles/ZQRBundleStrategyInterface.h"

#include <cstdint>
#include <memory>
#include <string>

// A map folder shipped with the host application, named by the map path and used in place. Its root is the
// map path itself when it begins with "/", otherwise the application's resource folder, "/" and the map
// path. Answers its receivers before returning. Main thread.
class ZQRAssetBundle : public ZQRBundleStrategyInterface
{
public:
    ZQRAssetBundle(std::string mapPath, int32_t mapSecretCode);

    // The application's resource folder: $QX_APP_RESOURCE_DIR when it is set and not empty, else the folder
    // of the running executable (read at each call). Any thread.
    static std::string applicationResourceFolder();

    std::string getCachePath() const override { return mCachePath; }
    std::string getBundleID() const override { return mMapPath; }
    void prepareMapDescriptor(std::weak_ptr<ZQRMapDescriptorCallback> receiver) override;
    void prepareMapManifest(std::weak_ptr<ZQRMapManifestCallback> receiver) override;
    std::shared_ptr<ZQRMapDescriptor> getMapDescriptor() override { return mMapDescriptor; }
    std::shared_ptr<ZQRBundleManifest> getBundleManifest() const override { return mBundleManifest; }
    ZQRBundleFetchMapDescriptorStateObject getFetchMapDescriptorState() const override
    {
        return mFetchMapDescriptorState;
    }

    // The bundle's root as above; "" for an empty map path.
    std::string getRootPath() const;
    // The first valid descriptor of the first descriptor.json below the root; left as it was when the root
    // or the file is missing.
    void updateMapDescriptor();
    // Makes the manifest of the root with the host application's access code.
    void cacheAssets();

    int32_t getMMapSecretCode() const { return mMapSecretCode; }
    const std::string& getMCacheIdentifier() const { return mCacheIdentifier; }

private:
    void load();

    std::string mMapPath;
    int32_t mMapSecretCode = 0;
    std::string mCacheIdentifier;
    // Not the bundle's root: the folder where the map's custom data is kept.
    std::string mCachePath;
    std::shared_ptr<ZQRMapDescriptor> mMapDescriptor;
    std::shared_ptr<ZQRBundleManifest> mBundleManifest;
    ZQRBundleFetchMapDescriptorStateObject mFetchMapDescriptorState;
    std::weak_ptr<ZQRMapDescriptorCallback> mMapDescriptorCallbackObj;
    std::weak_ptr<ZQRMapManifestCallback> mMapManifestCallbackObj;
};
