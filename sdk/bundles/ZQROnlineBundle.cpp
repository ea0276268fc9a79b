/*
 * Fetches a map's descriptor and then its archive from a map server, and unpacks the archive into
 * the map's cache folder. It works in two steps, each started by a prepare call and answered
 * through a weakly held receiver: the descriptor step fills mMapDescriptor and mDescriptorBody,
 * and the manifest step uses both, so it has to come second. Transport completions work on local
 * values and captured copies, then post to the main loop, where the two fire methods store the
 * result before they call the receiver.
 */
#include "sdk/bundles/ZQROnlineBundle.h"

#include "framework/ZQRMapDescriptor.h"
#include "framework/ZQRMapView.h"
#include "platform/network/HttpTransport.h"
#include "platform/runtime/RunLoop.h"
#include "platform/storage/Paths.h"
#include "platform/views/Alert.h"
#include "sdk/bundles/ZQRBundleCheck.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRCacheBundle.h"
#include "sdk/bundles/ZQRMapDescriptorCallback.h"
#include "sdk/bundles/ZQRMapDescriptorList.h"
#include "sdk/bundles/ZQRMapManifestCallback.h"
#include "sdk/utilities/ZQRCryptography.h"
#include "sdk/utilities/ZQRFiles.h"
#include "sdk/utilities/ZQRHttpLimits.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using State = ZQRBundleFetchMapDescriptorStateObject;

std::string trimSeparators(const std::string& text, bool front, bool back)
{
    // Moves two bounds inward and cuts once. The bounds cannot cross, so a text of slashes alone
    // gives "" and slashes inside the text stay.
    size_t first = 0;
    size_t last = text.size();
    while (front && first < last && text[first] == '/')
        ++first;
    while (back && last > first && text[last - 1] == '/')
        --last;
    return text.substr(first, last - first);
}

} // namespace

ZQROnlineBundle::ZQROnlineBundle(std::string mapHash, std::string mapServerURL, bool promptUserToDownloadMap)
    : mMapHash(std::move(mapHash)), mMapServerURL(std::move(mapServerURL)),
      mPromptUserToDownloadMap(promptUserToDownloadMap)
{
    // The folder name is derived from the hash alone, so objects made for the same hash share one
    // cache folder, whatever their server.
    mCacheIdentifier = ZQRCryptography::encrypt(mMapHash);
    mCachePath = platform::appendPathComponent(ZQRFiles::persistentDirectory(), mCacheIdentifier);
}

std::string ZQROnlineBundle::percentEncodeQuery(const std::string& text)
{
    static const char* const allowed = "-._~!$&'()*+,;=:@/?";
    static const char* const hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: a negative char would give a wrong index into the hex digits
    // below.
    for (unsigned char c : text) {
        // Zero is ruled out first because strchr also finds the terminator of `allowed`, which
        // would let a zero byte through unescaped.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            (c != 0 && std::strchr(allowed, c))) {
            out += static_cast<char>(c);
        } else {
            // The high four bits give the first digit and the low four the second: a space, 0x20,
            // becomes "%20". The percent sign is itself not allowed, so text that is already
            // encoded is encoded again: "%20" becomes "%2520".
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string ZQROnlineBundle::makeRequestURL(const std::string& serverURL, const std::string& mapHash,
                                            const std::string& file)
{
    const double seconds =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    char time[64];
    std::snprintf(time, sizeof time, "%.6f", seconds);
    // The server loses slashes only at its end and the file only at its front, while the hash
    // loses them on both sides. "s/", "/h/" and "/a.zip" give "s/h/a.zip?t=" and the time.
    const std::string url = trimSeparators(serverURL, false, true) + "/" + trimSeparators(mapHash, true, true) +
                            "/" + trimSeparators(file, true, false) + "?t=" + time;
    return percentEncodeQuery(url);
}

void ZQROnlineBundle::prepareMapDescriptor(std::weak_ptr<ZQRMapDescriptorCallback> receiver)
{
    mMapDescriptorCallbackObj = std::move(receiver);
    requestOnlineDescriptor();
}

void ZQROnlineBundle::requestOnlineDescriptor()
{
    // Captured by the closures below, so the object lives until the answer is delivered, even if
    // its owner lets go of it meanwhile.
    std::shared_ptr<ZQROnlineBundle> self = shared_from_this();
    if (mMapHash.empty() || mMapServerURL.empty()) {
        // Nothing to ask; the receiver still hears once, from the main loop like every answer of this class.
        platform::RunLoop::main().post([self] {
            self->fireDescriptorCallbackOnMainThread(nullptr, {}, ZQRError::sdk(2, "Network problem"), "");
        });
        return;
    }
    platform::HttpRequest request;
    request.mUrl = makeRequestURL(mMapServerURL, mMapHash, "descriptor.json");
    request.mMaxBodyBytes = mscMaxDescriptorBytes;
    ZQRHttpLimits::apply(ZQRHttpLimits::eDescriptor, request);
    platform::HttpTransport::shared().send(std::move(request), [self](const platform::HttpResponse& response) {
        // The transport's thread: parse here, change state on the main loop.
        std::shared_ptr<ZQRMapDescriptor> descriptor;
        std::optional<ZQRError> error;
        std::string refusal;
        // Three kinds of failure stay apart by code: 2 when the transfer failed, 5 for a status
        // other than 200 (a 404 is named in the text), and 7 when the reply arrived but holds no
        // valid descriptor. Only the last also gives a refusal text.
        if (!response.succeeded()) {
            error = ZQRError::sdk(2, "Network problem");
        } else if (response.mStatus == 200) {
            std::string why;
            descriptor = ZQRMapDescriptorList::initWithData(response.mBody).getFirstValidDescriptor(&why);
            if (!descriptor) {
                error = ZQRError::sdk(7, "No valid descriptor");
                refusal = "the map server's descriptor is not usable: " + why;
            }
        } else {
            error =
                ZQRError::sdk(5, "Bad response from server, HTTP response: " + std::to_string(response.mStatus));
        }
        platform::RunLoop::main().post([self, descriptor, body = response.mBody, error, refusal] {
            self->fireDescriptorCallbackOnMainThread(descriptor, body, error, refusal);
        });
    });
}

void ZQROnlineBundle::fireDescriptorCallbackOnMainThread(std::shared_ptr<ZQRMapDescriptor> descriptor,
                                                         platform::Bytes descriptorBody,
                                                         std::optional<ZQRError> error, std::string refusal)
{
    mMapDescriptor = std::move(descriptor);
    // Tests the member assigned just above, so the order matters. The body is kept only together
    // with a valid descriptor, because cacheOnline writes it beside the unpacked files.
    mDescriptorBody = mMapDescriptor ? std::move(descriptorBody) : platform::Bytes();
    // Assigned even when empty, so a new descriptor answer clears the refusal left by an earlier
    // attempt.
    mRefusal = std::move(refusal);
    mFetchMapDescriptorState = State(mMapDescriptor ? State::eFetched : State::eFailed);
    // Comes last, since the receiver may read the descriptor and the state from inside the call.
    if (const auto callback = mMapDescriptorCallbackObj.lock())
        callback->mapDescriptorBundle(*this, error);
}

void ZQROnlineBundle::prepareMapManifest(std::weak_ptr<ZQRMapManifestCallback> receiver)
{
    mMapManifestCallbackObj = std::move(receiver);
    if (mPromptUserToDownloadMap)
        requestCacheOnline();
    else
        cacheOnline();
}

void ZQROnlineBundle::requestCacheOnline()
{
    std::shared_ptr<ZQROnlineBundle> self = shared_from_this();
    platform::Alert alert;
    alert.mTitle = ZQRMapView::localizedString("BundleUpdater.DownloadMap", "");
    alert.mMessage = ZQRMapView::localizedString(
        mOnlyBundleValid ? "BundleUpdater.DownloadConfirm" : "BundleUpdater.UpdateConfirm", "");
    alert.mActions.push_back(
        {ZQRMapView::localizedString("Alert.Ok", ""), platform::AlertAction::eDefault, [self] {
             // Nobody would hear of the download any more (the map was unloaded).
             if (!self->mMapManifestCallbackObj.expired())
                 self->cacheOnline();
         }});
    alert.mActions.push_back(
        {ZQRMapView::localizedString("Alert.Cancel", ""), platform::AlertAction::eCancel, [self] {
             // The descriptor had been fetched, but a refusal by the user marks the whole copy as
             // failed. This is set before the receiver is called, so that it sees the new state.
             self->mFetchMapDescriptorState = State(State::eFailed);
             if (const auto callback = self->mMapManifestCallbackObj.lock())
                 callback->mapManifestBundle(*self, ZQRError::sdk(3, "User refused to download bundle"));
         }});
    platform::showAlert(alert);
}

void ZQROnlineBundle::cacheOnline()
{
    std::shared_ptr<ZQROnlineBundle> self = shared_from_this();
    // Taken once and captured, so that a descriptor step finishing during the download cannot
    // change the secret code or file name used for this archive.
    const std::shared_ptr<ZQRMapDescriptor> descriptor = mMapDescriptor;
    // The folder is made only when there is a descriptor to download for. An empty path means it
    // could not be made, and the branch below tells the two cases apart by the descriptor.
    const std::string folder = descriptor ? ZQRFiles::makeDownloadFolder() : std::string();
    if (!descriptor || folder.empty()) {
        platform::RunLoop::main().post([self, descriptor] {
            self->fireManifestCallbackOnMainThread(
                nullptr,
                descriptor ? ZQRError::sdk(2, "Unzip problem: no download folder can be made")
                           : ZQRError::sdk(7, "No valid descriptor"),
                "");
        });
        return;
    }
    const std::string archive = platform::appendPathComponent(folder, mscArchiveFileName);
    platform::HttpRequest request;
    request.mUrl = makeRequestURL(mMapServerURL, mMapHash, descriptor->getZipFile());
    // Written beside and renamed into place once whole.
    request.mDestinationPath = archive;
    ZQRHttpLimits::apply(ZQRHttpLimits::eArchive, request);
    // The cache path, the limits and the descriptor body are copied on this thread, so the worker
    // does not read members that the main loop may change, such as through setUnzipLimits.
    const std::string cachePath = mCachePath;
    const ZQRUnzipLimits limits = mUnzipLimits;
    const platform::Bytes offered = mDescriptorBody;
    platform::HttpTransport::shared().send(
        std::move(request),
        [self, descriptor, folder, archive, cachePath, limits, offered](const platform::HttpResponse& response) {
            // The transport's thread: unpack here, hand the result to the main loop.
            std::shared_ptr<ZQRBundleManifest> manifest;
            std::optional<ZQRError> error;
            std::string refusal;
            if (!response.succeeded()) {
                // The transport's own error is passed on here, whereas the descriptor step
                // replaces it with a general network error.
                error = ZQRError{response.mError.mDomain, response.mError.mCode, response.mError.mReason};
            } else if (response.mStatus == 200) {
                ZQRError unzipError;
                // The version goes in with the files it describes: another map view unpacking the same map
                // at once never leaves one copy's files with the other's version, or with none.
                bool recorded = true;
                // Handed to safeUnzip to run on the staged files. The bundle check comes first, so
                // the descriptor is written only into a bundle that passed, and a false result
                // with its reason turns the bundle down.
                const auto checkAndRecord = [&](const std::string& staged, std::string& reason) {
                    if (!ZQRBundleCheck::check(staged, reason))
                        return false;
                    platform::Error recordError;
                    recorded = ZQRFiles::writeData(
                        offered, platform::appendPathComponent(staged, ZQRCacheBundle::mscOfferedDescriptorFile),
                        &recordError);
                    if (!recorded)
                        reason = "the version of the unpacked map cannot be kept: " + recordError.mReason;
                    return recorded;
                };
                if (ZQRFiles::safeUnzip(archive, cachePath, &unzipError, limits, checkAndRecord)) {
                    manifest = std::make_shared<ZQRBundleManifest>(cachePath, descriptor->getSecretCode());
                } else {
                    error = unzipError;
                    // `recorded` is false only when writing the descriptor failed. That is a local
                    // storage problem and not the archive's, so the error is reported but no
                    // refusal is held against the server.
                    if (recorded)
                        refusal = "the map server's archive " + descriptor->getZipFile() +
                                  " was refused: " + unzipError.mReason.substr(unzipError.mReason.find(": ") + 2);
                }
            } else {
                error = ZQRError::sdk(6, "No valid manifest, HTTP response: " + std::to_string(response.mStatus));
            }
            // Unpacked or refused, the archive has served.
            ZQRFiles::deletePath(folder);
            platform::RunLoop::main().post([self, manifest, error, refusal] {
                self->fireManifestCallbackOnMainThread(manifest, error, refusal);
            });
        });
}

void ZQROnlineBundle::fireManifestCallbackOnMainThread(std::shared_ptr<ZQRBundleManifest> manifest,
                                                       std::optional<ZQRError> error, std::string refusal)
{
    // An empty refusal leaves the earlier text alone, unlike in the descriptor step.
    if (!refusal.empty())
        mRefusal = std::move(refusal);
    // A failed attempt keeps the manifest of an earlier successful one, so a receiver has to go by
    // the error and not by getBundleManifest being set.
    if (manifest)
        mBundleManifest = std::move(manifest);
    if (const auto callback = mMapManifestCallbackObj.lock())
        callback->mapManifestBundle(*this, error);
}
