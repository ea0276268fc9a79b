#pragma once
#include "framework/ZQRCustomDataInterface.h"
#include "platform/runtime/Bytes.h"
#include "sdk/framework/ZQRComponent.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ZQRBundleManifest;
class ZQRComponentRegistry;
class ZQRLoadCustomDataSignal;
class ZQRMapDescriptor;

// The component "customDataManager": keeps the map's custom data (a JSON document beside the map on the map
// server, named by the map descriptor's custom-data hash) up to date in the map's cache folder as
// customData.json, and hands it to the host (ZQRCustomDataInterface).
//
// While a map with custom data loads it answers ZQRLoadCustomDataSignal by fetching, then posts
// ZQRBundleReadySignal (asynchronously) with the signal's manifest, descriptor and bundle ID, whether the
// fetch succeeded, failed, or could not start (no server address): loading always goes on, with whatever
// custom data file is stored.
//
// A fetch asks the server for the custom data's descriptor list (<server>/<hash>/descriptor.json?t=<time>),
// and when the stored version (user defaults, under encrypt(bundle ID) + "custom": a keyed archive of
// {"timestamp": int64}) is older than the descriptor's timestamp, or the file is missing, downloads the
// document (<server>/<hash>/<descriptor path>?t=<time>) and stores it unchanged, then the version. A file
// that cannot be written is reported to the error callback and no version is stored.
//
// Threads: main thread only. HTTP runs on the transport's workers; every reply step (file, defaults,
// callbacks) runs on the main loop. Each fetch carries its own state, so that overlapping fetches do not mix.
class ZQRCustomDataManager : public ZQRComponent,
                             public ZQRCustomDataInterface,
                             public std::enable_shared_from_this<ZQRCustomDataManager>
{
public:
    static constexpr std::string_view mscClassName = "ZQRCustomDataManager";
    // The file in the map's cache folder.
    static constexpr const char* mscFileName = "customData.json";
    // The most bytes taken from a descriptor reply and from a custom data reply; more fail as a transport
    // error.
    static constexpr std::uint64_t mscMaxDescriptorBytes = 1024 * 1024;
    static constexpr std::uint64_t mscMaxCustomDataBytes = 32 * 1024 * 1024;

    // Calls load().
    ZQRCustomDataManager(ZQRMapView* mapView, const nlohmann::json& element);
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // The default map server, no custom data yet, the file to be read at the next getCustomDataObject.
    void load();

    // An empty address stops fetching: a fetch then calls neither callback.
    void setMapServerURL(const std::string& url) override { mMapServerURL = url; }
    std::optional<std::string> getCustomData() override;
    // The same data as read: read once after each download, then the same object until the next one.
    std::shared_ptr<const nlohmann::json> getCustomDataObject();
    void fetchCustomDataWithSuccessBlock(SuccessBlock success, ErrorBlock failure) override;
    void deleteCustomDataWithIdentifier(const std::string& bundleID) override;

    void handleLoadCustomData(const ZQRLoadCustomDataSignal& signal);

    // The map's cache folder and custom data file; "" for an empty bundle ID.
    static std::string customDataFolder(const std::string& bundleID);
    static std::string customDataPath(const std::string& bundleID);
    // The user-defaults key of the stored version, and the stored version itself (none when absent or not a
    // readable archive with a "timestamp").
    static std::string versionKey(const std::string& bundleID);
    static std::optional<int64_t> storedVersion(const std::string& bundleID);

    const std::string& getMMapServerURL() const { return mMapServerURL; }
    const std::shared_ptr<ZQRMapDescriptor>& getMMapDescriptor() const { return mMapDescriptor; }
    const std::string& getMBundleID() const { return mBundleID; }
    const std::string& getMCustomDataHash() const { return mCustomDataHash; }
    // The first descriptor of the custom data's descriptor list, from the last fetch that got one.
    const std::shared_ptr<ZQRMapDescriptor>& getMCustomDataDescriptor() const { return mCustomDataDescriptor; }

private:
    struct Fetch;

    // False when there is nothing to fetch (no custom-data hash, no server address): neither callback is
    // called then.
    bool startFetch(SuccessBlock success, ErrorBlock failure);
    // Main loop, for each fetch.
    static void descriptorReplied(const std::shared_ptr<Fetch>& fetch, long status, bool transportFailed,
                                  const platform::Bytes& body);
    static void download(const std::shared_ptr<Fetch>& fetch);
    static void dataReplied(const std::shared_ptr<Fetch>& fetch, long status, bool transportFailed,
                            const platform::Bytes& body);

    std::string mMapServerURL;
    std::shared_ptr<ZQRMapDescriptor> mMapDescriptor;
    std::shared_ptr<ZQRBundleManifest> mBundleManifest;
    std::string mBundleID;
    std::string mCustomDataHash;
    std::shared_ptr<ZQRMapDescriptor> mCustomDataDescriptor;
    std::shared_ptr<const nlohmann::json> mCustomData;
    // True while the file may hold data that mCustomData does not have yet.
    bool mNewData = true;
};
