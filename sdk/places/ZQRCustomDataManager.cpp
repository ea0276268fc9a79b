/*
 * Downloads a map's custom data file, stores it with its version, and serves it to callers as
 * JSON. A load signal sets the current map and starts a fetch: the descriptor is requested first,
 * its timestamp is compared with the stored version, and the data file is downloaded only if
 * needed. Replies are passed to the main run loop, where the rest of the work is done. The flag
 * mNewData links the two halves: a map change or a finished download sets it, and the next read of
 * the data then goes to the file.
 */
#include "sdk/places/ZQRCustomDataManager.h"

#include "framework/ZQRError.h"
#include "framework/ZQRMapDescriptor.h"
#include "framework/ZQRMapView.h"
#include "platform/network/HttpTransport.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/KeyedArchive.h"
#include "platform/storage/Paths.h"
#include "platform/storage/UserDefaults.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/bundles/ZQRLoadCustomDataSignal.h"
#include "sdk/bundles/ZQRMapDescriptorList.h"
#include "sdk/bundles/ZQROnlineBundle.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/utilities/ZQRCryptography.h"
#include "sdk/utilities/ZQRFiles.h"
#include "sdk/utilities/ZQRHttpLimits.h"
#include "sdk/utilities/ZQRJson.h"

#include <nlohmann/json.hpp>

namespace {

// The keyed archive's tag and key of a stored version.
const std::string mscVersionTag = "ZQRCustomDataVersion";
const std::string mscTimestampKey = "timestamp";

} // namespace

// What one fetch needs from start to end, copied when it starts: a later map or a second fetch changes
// nothing of it. The manager is reached only to record what it hands out (descriptor, new data), and may be
// gone by then.
struct ZQRCustomDataManager::Fetch
{
    std::weak_ptr<ZQRCustomDataManager> mManager;
    std::string mServerURL;
    std::string mHash;
    std::string mBundleID;
    // Null until the descriptor reply has been read; the download steps rely on it being set.
    std::shared_ptr<ZQRMapDescriptor> mDescriptor;
    SuccessBlock mSuccess;
    ErrorBlock mFailure;

    void succeed() const
    {
        if (mSuccess)
            mSuccess();
    }
    void fail(const ZQRError& error) const
    {
        if (mFailure)
            mFailure(error);
    }
};

ZQRCustomDataManager::ZQRCustomDataManager(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

void ZQRCustomDataManager::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRCustomDataManager>().handles(&ZQRCustomDataManager::handleLoadCustomData);
}

// Starts with an empty JSON object and the new-data flag set, so the first read looks for a file
// instead of returning the empty object.
void ZQRCustomDataManager::load()
{
    mMapServerURL = ZQRMapView::defaultMapServerURL();
    mCustomData = std::make_shared<const nlohmann::json>(nlohmann::json::object());
    mNewData = true;
}

// An empty bundle ID gives an empty path, which customDataPath passes on and getCustomDataObject
// treats as having no data.
std::string ZQRCustomDataManager::customDataFolder(const std::string& bundleID)
{
    if (bundleID.empty())
        return std::string();
    return platform::appendPathComponent(ZQRFiles::persistentDirectory(), ZQRCryptography::encrypt(bundleID));
}

std::string ZQRCustomDataManager::customDataPath(const std::string& bundleID)
{
    const std::string folder = customDataFolder(bundleID);
    return folder.empty() ? folder : platform::appendPathComponent(folder, mscFileName);
}

std::string ZQRCustomDataManager::versionKey(const std::string& bundleID)
{
    return ZQRCryptography::encrypt(bundleID) + "custom";
}

// Gives no version when the entry is missing, is not bytes, does not decode, or lacks the expected
// tag or key. descriptorReplied treats all of these alike and downloads the file.
std::optional<int64_t> ZQRCustomDataManager::storedVersion(const std::string& bundleID)
{
    const std::optional<platform::UserDefaults::Value> value =
        platform::UserDefaults::standard().get(versionKey(bundleID));
    const platform::Bytes* bytes = value ? std::get_if<platform::Bytes>(&*value) : nullptr;
    if (!bytes)
        return std::nullopt;
    const std::optional<platform::KeyedArchive> archive = platform::KeyedArchive::fromData(*bytes);
    if (!archive || archive->getTag() != mscVersionTag || !archive->containsValue(mscTimestampKey))
        return std::nullopt;
    return archive->decodeInt64(mscTimestampKey);
}

std::optional<std::string> ZQRCustomDataManager::getCustomData()
{
    const std::shared_ptr<const nlohmann::json> data = getCustomDataObject();
    if (!data)
        return std::nullopt;
    return data->dump();
}

// Reads the file once and then returns the kept document until mNewData is set again. The flag is
// cleared only after a file was found and read, so calls made before the download finishes return
// null and try again later.
std::shared_ptr<const nlohmann::json> ZQRCustomDataManager::getCustomDataObject()
{
    if (!mNewData)
        return mCustomData;
    const std::string path = customDataPath(mBundleID);
    // No map with custom data yet, or nothing downloaded: look again at the next call.
    if (path.empty() || !ZQRFiles::pathExists(path))
        return nullptr;
    // A new document replaces the pointer and the old one is not modified, so callers still
    // holding the earlier document can go on reading it.
    mCustomData = std::make_shared<const nlohmann::json>(ZQRJson::initWithJsonFile(path));
    mNewData = false;
    return mCustomData;
}

// Removes the stored version and leaves the file in place. The next fetch for this bundle finds no
// version and downloads the file again.
void ZQRCustomDataManager::deleteCustomDataWithIdentifier(const std::string& bundleID)
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.remove(versionKey(bundleID));
    defaults.synchronize();
}

void ZQRCustomDataManager::handleLoadCustomData(const ZQRLoadCustomDataSignal& signal)
{
    // This comparison must come before mBundleID is overwritten below, or a change of map would go
    // unnoticed and the previous map's document would still be served.
    if (signal.getMBundleID() != mBundleID)
        // Another map's file: what was read belongs to the previous one.
        mNewData = true;
    mMapDescriptor = signal.getMMapDescriptor();
    mBundleManifest = signal.getMBundleManifest();
    mBundleID = signal.getMBundleID();
    // Loading waits for exactly one BundleReady, made with this signal's values even when another map's
    // signal comes before the fetch ends.
    const std::weak_ptr<ZQRCustomDataManager> weak = weak_from_this();
    // Used for success and failure alike, so a failed download does not stop the map from loading.
    // If the manager or its map view has gone by the time it runs, nothing is posted.
    const auto ready = [weak, manifest = mBundleManifest, descriptor = mMapDescriptor, bundleID = mBundleID] {
        const std::shared_ptr<ZQRCustomDataManager> self = weak.lock();
        ZQRMapView* mapView = self ? self->getMapView() : nullptr;
        if (mapView)
            ZQRNotificationCenter::postAsyncNotificationWithSignal(
                std::make_shared<ZQRBundleReadySignal>(manifest, descriptor, bundleID), mapView);
    };
    // A fetch that cannot start (no server address) would otherwise leave loading waiting for ever.
    if (!startFetch(ready, [ready](const ZQRError&) { ready(); }))
        ready();
}

void ZQRCustomDataManager::fetchCustomDataWithSuccessBlock(SuccessBlock success, ErrorBlock failure)
{
    startFetch(std::move(success), std::move(failure));
}

// Returns false without calling either block when there is no hash or no server address. When it
// returns true the request has been sent, and the outcome arrives later through one of the blocks.
// handleLoadCustomData relies on this split to post its signal once: it calls `ready` itself only
// on false.
bool ZQRCustomDataManager::startFetch(SuccessBlock success, ErrorBlock failure)
{
    const std::string hash = mMapDescriptor ? mMapDescriptor->getCustomDataHash() : std::string();
    if (hash.empty() || mMapServerURL.empty())
        return false;
    mCustomDataHash = hash;
    auto fetch = std::make_shared<Fetch>();
    fetch->mManager = weak_from_this();
    fetch->mServerURL = mMapServerURL;
    fetch->mHash = hash;
    fetch->mBundleID = mBundleID;
    fetch->mSuccess = std::move(success);
    fetch->mFailure = std::move(failure);

    platform::HttpRequest request;
    request.mUrl = ZQROnlineBundle::makeRequestURL(fetch->mServerURL, fetch->mHash, "descriptor.json");
    request.mMaxBodyBytes = mscMaxDescriptorBytes;
    ZQRHttpLimits::apply(ZQRHttpLimits::eDescriptor, request);
    platform::HttpTransport::shared().send(std::move(request), [fetch](platform::HttpResponse response) {
        // The transport's worker: only hand the reply over.
        platform::RunLoop::main().post(
            [fetch, status = response.mStatus, failed = !response.succeeded(), body = std::move(response.mBody)] {
                descriptorReplied(fetch, status, failed, body);
            });
    });
    return true;
}

// Decides whether the data file is needed. Each way out either calls one of the fetch's blocks or
// hands over to download, which keeps the caller from waiting without an answer.
void ZQRCustomDataManager::descriptorReplied(const std::shared_ptr<Fetch>& fetch, long status,
                                             bool transportFailed, const platform::Bytes& body)
{
    // Checked before the status, since a failed transport has no meaningful HTTP status to report.
    if (transportFailed) {
        fetch->fail(ZQRError::sdk(2, "Network problem downloading descriptor"));
        return;
    }
    if (status != 200) {
        fetch->fail(ZQRError::sdk(5, "Bad response from server downloading descriptor, HTTP response: " +
                                         std::to_string(status)));
        return;
    }
    fetch->mDescriptor = ZQRMapDescriptorList::initWithData(body).getFirstDescriptor();
    // Recorded even when null, so a reply without a valid descriptor also clears the one from an
    // earlier fetch.
    if (const std::shared_ptr<ZQRCustomDataManager> manager = fetch->mManager.lock())
        manager->mCustomDataDescriptor = fetch->mDescriptor;
    if (!fetch->mDescriptor) {
        fetch->fail(ZQRError::sdk(7, "No valid descriptor"));
        return;
    }
    // The download is skipped only if both the version and the file are there and the version is
    // not older. With 200 stored, a descriptor timestamp of 200 succeeds at once and 201
    // downloads; a version whose file has disappeared downloads as well.
    const std::optional<int64_t> stored = storedVersion(fetch->mBundleID);
    if (stored && ZQRFiles::pathExists(customDataPath(fetch->mBundleID)) &&
        *stored >= fetch->mDescriptor->getTimestamp()) {
        fetch->succeed();
        return;
    }
    download(fetch);
}

// Needs a descriptor in the fetch, because its path names the file to request; descriptorReplied
// has already ended the fetch if there was none.
void ZQRCustomDataManager::download(const std::shared_ptr<Fetch>& fetch)
{
    platform::HttpRequest request;
    request.mUrl = ZQROnlineBundle::makeRequestURL(fetch->mServerURL, fetch->mHash, fetch->mDescriptor->getPath());
    request.mMaxBodyBytes = mscMaxCustomDataBytes;
    ZQRHttpLimits::apply(ZQRHttpLimits::eCustomData, request);
    platform::HttpTransport::shared().send(std::move(request), [fetch](platform::HttpResponse response) {
        // The body is moved, not copied: it may weigh tens of megabytes.
        platform::RunLoop::main().post(
            [fetch, status = response.mStatus, failed = !response.succeeded(), body = std::move(response.mBody)] {
                dataReplied(fetch, status, failed, body);
            });
    });
}

// Writes the file first, then marks it as new, then stores the version, and reports success last.
void ZQRCustomDataManager::dataReplied(const std::shared_ptr<Fetch>& fetch, long status, bool transportFailed,
                                       const platform::Bytes& body)
{
    if (transportFailed) {
        fetch->fail(ZQRError::sdk(11, "Network problem downloading json"));
        return;
    }
    if (status != 200) {
        fetch->fail(ZQRError::sdk(9, "Bad response from server downloading json, HTTP response: " +
                                         std::to_string(status)));
        return;
    }
    // Stored exactly as received: the host reads the document, the SDK does not.
    const std::string folder = customDataFolder(fetch->mBundleID);
    platform::Error failure;
    // A folder that cannot be made fails the write below with the file system's error.
    ZQRFiles::createPath(folder);
    if (!ZQRFiles::writeData(body, customDataPath(fetch->mBundleID), &failure)) {
        // The file error as it stands, and no version: the next fetch downloads again.
        fetch->fail(failure.mDomain.empty() ? ZQRError::sdk(12, "Could not write the custom data file")
                                            : ZQRError{failure.mDomain, failure.mCode, failure.mReason});
        return;
    }
    // If the manager has moved on to another map, its flag is left alone. Nothing is lost, because
    // switching back to this map sets the flag in handleLoadCustomData.
    if (const std::shared_ptr<ZQRCustomDataManager> manager = fetch->mManager.lock())
        if (manager->mBundleID == fetch->mBundleID)
            manager->mNewData = true;
    // The version is stored only after the file has been written. If the process stops in between,
    // the old version or none remains, and the next fetch downloads again instead of taking the
    // file as up to date.
    platform::KeyedArchive version(mscVersionTag);
    version.encodeInt64(mscTimestampKey, fetch->mDescriptor->getTimestamp());
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    defaults.set(versionKey(fetch->mBundleID), version.toData());
    defaults.synchronize();
    // Called last, so a success block that reads the custom data already finds the flag set and
    // gets the new file.
    fetch->succeed();
}
