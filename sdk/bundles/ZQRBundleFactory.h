#pragma once
#include "framework/ZQRBundleInterface.h"
#include "sdk/framework/ZQRComponent.h"
#include "sdk/utilities/ZQRUnzipLimits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ZQRBundleManifest;
class ZQRComponentRegistry;
class ZQRBundleReadySignal;
class ZQRBundleStrategyInterface;
class ZQRLoadCustomDataSignal;
class ZQRMapDescriptor;

// The component "bundleFactory": keeps the map source the host application sets through the map view
// (ZQRBundleInterface), makes the candidate strategies of a bundle selection, and stores the manifest of
// every bundle that became ready in the user defaults, under encrypt of its bundle ID, so that the next
// selection finds a downloaded map's access code. Handles "BundleReady" and "LoadCustomData".
//
// Settings take effect at the next getAvailableBundles. Main thread, except the two cache operations, which
// touch no setting and may run on any thread.
class ZQRBundleFactory : public ZQRComponent, public ZQRBundleInterface
{
public:
    static constexpr std::string_view mscClassName = "ZQRBundleFactory";
    using BundleList = std::vector<std::shared_ptr<ZQRBundleStrategyInterface>>;

    ZQRBundleFactory(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    // Registers the class and its handlers.
    static void registerClass(ZQRComponentRegistry& registry);

    std::string getMapPath() const override { return mMapPath; }
    void setMapPath(const std::string& mapPath) override { mMapPath = mapPath; }
    std::string getMapHash() const override { return mMapHash; }
    void setMapHash(const std::string& mapHash) override { mMapHash = mapHash; }
    int32_t getMapSecretCode() const override { return mMapSecretCode; }
    void setMapSecretCode(int32_t secretCode) override { mMapSecretCode = secretCode; }
    std::string getMapServerURL() const override { return mMapServerURL; }
    void setMapServerURL(const std::string& url) override { mMapServerURL = url; }
    bool getPromptUserToDownloadMap() const override { return mPromptUserToDownloadMap; }
    void setPromptUserToDownloadMap(bool prompt) override { mPromptUserToDownloadMap = prompt; }
    uint64_t getMaxMapBytes() const override { return mUnzipLimits.mMaxBytes; }
    void setMaxMapBytes(uint64_t bytes) override { mUnzipLimits.mMaxBytes = bytes; }
    uint64_t getMaxMapEntries() const override { return mUnzipLimits.mMaxEntries; }
    void setMaxMapEntries(uint64_t entries) override { mUnzipLimits.mMaxEntries = entries; }
    std::shared_ptr<ZQRMapDescriptor> getCachedMapDescriptorWithIdentifier(const std::string& mapHash) override;
    bool deleteCachedMapWithIdentifier(const std::string& mapHash, ZQRError* error) override;

    // A new candidate list, which replaces the one kept: the cache copy when a map hash is set (whether or
    // not anything was downloaded; its access code is the stored manifest's, 0 when none), the shipped copy
    // when a map path is set (with the host's access code), the server copy when a map hash and a server URL
    // are set (with the unzip limits). In that order. First removes what interrupted downloads and unpacks
    // of ended processes left on disk (ZQRFiles::removeLeftovers).
    std::shared_ptr<BundleList> getAvailableBundles();
    const std::shared_ptr<BundleList>& getMAvailableBundles() const { return mAvailableBundles; }

    void handleBundleReady(const ZQRBundleReadySignal& signal);
    void handleLoadCustomData(const ZQRLoadCustomDataSignal& signal);

    // The manifest and descriptor of the last "LoadCustomData" heard.
    const std::shared_ptr<ZQRBundleManifest>& getMBundleManifest() const { return mBundleManifest; }
    const std::shared_ptr<ZQRMapDescriptor>& getMMapDescriptor() const { return mMapDescriptor; }

private:
    void load();

    std::string mMapPath;
    std::string mMapHash;
    int32_t mMapSecretCode = 0;
    std::string mMapServerURL;
    bool mPromptUserToDownloadMap = true;
    ZQRUnzipLimits mUnzipLimits;
    std::shared_ptr<BundleList> mAvailableBundles;
    std::shared_ptr<ZQRBundleManifest> mBundleManifest;
    std::shared_ptr<ZQRMapDescriptor> mMapDescriptor;
};
