#pragma once
#include "framework/ZQRError.h"
#include "platform/runtime/Bytes.h"
#include "sdk/bundles/ZQRBundleStrategyInterface.h"
#include "sdk/utilities/ZQRUnzipLimits.h"

#include <memory>
#include <optional>
#include <string>

// A map kept on the map server. The descriptor step GETs "<server>/<hash>/descriptor.json?t=<time>"; when
// the selector chooses this copy, the user is asked (unless the prompt is off), then
// "<server>/<hash>/<zip_file>?t=<time>" is downloaded as "mapbundle.zip" into a download folder of its own
// (ZQRFiles::makeDownloadFolder, so that downloads of several map views never share a file) and unpacked
// safely over the map's cache folder (ZQRFiles::safeUnzip, within the unzip limits, the staged bundle
// checked by ZQRBundleCheck), where the cache strategy finds it next time; the served descriptor goes in
// with the staged files as the copy's version (ZQRCacheBundle::mscOfferedDescriptorFile), so that the files
// and their version replace the earlier copy together. The download folder goes once the unpack ends,
// whatever its outcome.
//
// Requests go through the platform's HTTP transport (certificates verified, redirects bounded, stalled
// transfers ended, the descriptor's body bounded). Their completions run on the transport's threads, which
// parse the descriptor or unpack the archive; every change of this object's state and every receiver call
// then happens on the main loop, so the selector never reads a field a worker is writing. A request under
// way keeps the strategy alive. Made with std::make_shared (the completions hold it). Main thread.
class ZQROnlineBundle : public ZQRBundleStrategyInterface, public std::enable_shared_from_this<ZQROnlineBundle>
{
public:
    // The most bytes a descriptor reply may have.
    static constexpr std::uint64_t mscMaxDescriptorBytes = 1024 * 1024;
    // The archive's file name in its download folder.
    static constexpr const char* mscArchiveFileName = "mapbundle.zip";

    ZQROnlineBundle(std::string mapHash, std::string mapServerURL, bool promptUserToDownloadMap);

    std::string getCachePath() const override { return mCachePath; }
    std::string getBundleID() const override { return mMapHash; }
    void prepareMapDescriptor(std::weak_ptr<ZQRMapDescriptorCallback> receiver) override;
    void prepareMapManifest(std::weak_ptr<ZQRMapManifestCallback> receiver) override;
    std::shared_ptr<ZQRMapDescriptor> getMapDescriptor() override { return mMapDescriptor; }
    std::shared_ptr<ZQRBundleManifest> getBundleManifest() const override { return mBundleManifest; }
    ZQRBundleFetchMapDescriptorStateObject getFetchMapDescriptorState() const override
    {
        return mFetchMapDescriptorState;
    }

    // Set by the selector when no other copy is usable: the prompt then speaks of a first download.
    bool onlyBundleValid() const { return mOnlyBundleValid; }
    void setOnlyBundleValid(bool only) { mOnlyBundleValid = only; }
    bool promptUserToDownloadMap() const { return mPromptUserToDownloadMap; }
    void setPromptUserToDownloadMap(bool prompt) { mPromptUserToDownloadMap = prompt; }
    const ZQRUnzipLimits& getUnzipLimits() const { return mUnzipLimits; }
    void setUnzipLimits(const ZQRUnzipLimits& limits) { mUnzipLimits = limits; }

    // The server URL, the hash and the file joined by exactly one "/" each (the server URL's scheme and host
    // unchanged), then "?t=" and the current time in seconds since 1970 with its fraction, all of it
    // percent-encoded for a URL query. The time is taken at each call.
    static std::string makeRequestURL(const std::string& serverURL, const std::string& mapHash,
                                      const std::string& file);
    // Escapes every byte that may not stand in a URL query as %XX; letters, digits and "-._~!$&'()*+,;=:@/?"
    // stay.
    static std::string percentEncodeQuery(const std::string& text);

private:
    void requestOnlineDescriptor();
    void fireDescriptorCallbackOnMainThread(std::shared_ptr<ZQRMapDescriptor> descriptor,
                                            platform::Bytes descriptorBody, std::optional<ZQRError> error,
                                            std::string refusal);
    // The prompt; its answer runs cacheOnline or refuses.
    void requestCacheOnline();
    void cacheOnline();
    void fireManifestCallbackOnMainThread(std::shared_ptr<ZQRBundleManifest> manifest,
                                          std::optional<ZQRError> error, std::string refusal);

    std::string mMapHash;
    std::string mMapServerURL;
    bool mPromptUserToDownloadMap = true;
    bool mOnlyBundleValid = false;
    std::string mCacheIdentifier;
    std::string mCachePath;
    ZQRUnzipLimits mUnzipLimits;
    std::shared_ptr<ZQRMapDescriptor> mMapDescriptor;
    // The descriptor reply as served, kept with the unpacked copy.
    platform::Bytes mDescriptorBody;
    std::shared_ptr<ZQRBundleManifest> mBundleManifest;
    ZQRBundleFetchMapDescriptorStateObject mFetchMapDescriptorState;
    std::weak_ptr<ZQRMapDescriptorCallback> mMapDescriptorCallbackObj;
    std::weak_ptr<ZQRMapManifestCallback> mMapManifestCallbackObj;
};
