/*
 * Serves a map from the persistent cache, in a folder whose name is derived from the map hash. The
 * descriptor is read from that folder, either on demand while the fetch state is pending or by an
 * explicit prepare call. The manifest depends on the descriptor, so the descriptor has to be
 * obtained first. Results are stored in the bundle and reported through weakly held callbacks.
 */
#include "framework/ZQRCacheBundle.h"

#include "framework/ZQRBundleManifest.h"
#include "framework/ZQRCryptography.h"
#include "framework/ZQRFiles.h"
#include "framework/ZQRMapDescriptor.h"
#include "framework/ZQRMapDescriptorCallback.h"
#include "framework/ZQRMapDescriptorList.h"
#include "framework/ZQRMapManifestCallback.h"
#include "platform/Paths.h"

ZQRCacheBundle::ZQRCacheBundle(std::string mapHash, int32_t secretCode)
    : mMapHash(std::move(mapHash)), mSecretCode(secretCode)
{
    load();
}

// Returns the bundle to its starting point: besides deriving the cache path, it drops the
// descriptor and the manifest, so nothing read earlier outlives the return to the fresh fetch
// state.
void ZQRCacheBundle::load()
{
    mCacheIdentifier = ZQRCryptography::encrypt(mMapHash);
    mCachePath = platform::appendPathComponent(ZQRFiles::persistentDirectory(), mCacheIdentifier);
    mMapDescriptor.reset();
    mBundleManifest.reset();
    mFetchMapDescriptorState = ZQRBundleFetchMapDescriptorStateObject();
}

void ZQRCacheBundle::updateMapDescriptor()
{
    if (mCachePath.empty() || !ZQRFiles::pathExists(mCachePath))
        return;
    const std::optional<std::string> file = ZQRFiles::pathForResource("descriptor.json", mCachePath);
    if (file)
        mMapDescriptor = ZQRMapDescriptorList::initWithPath(*file).getFirstValidDescriptor();
}

// Reading here does not change the fetch state, so each call tries the disk again until
// prepareMapDescriptor() settles it. After that the stored descriptor is returned, which is null
// if the preparation failed.
std::shared_ptr<ZQRMapDescriptor> ZQRCacheBundle::getMapDescriptor()
{
    if (mFetchMapDescriptorState.bundleFetchMapDescriptorState() ==
        ZQRBundleFetchMapDescriptorStateObject::ePending)
        updateMapDescriptor();
    return mMapDescriptor;
}

void ZQRCacheBundle::prepareMapDescriptor(std::weak_ptr<ZQRMapDescriptorCallback> receiver)
{
    mMapDescriptorCallbackObj = std::move(receiver);
    updateMapDescriptor();
    std::optional<ZQRError> error;
    if (mMapDescriptor) {
        mFetchMapDescriptorState =
            ZQRBundleFetchMapDescriptorStateObject(ZQRBundleFetchMapDescriptorStateObject::eFetched);
    } else {
        mFetchMapDescriptorState =
            ZQRBundleFetchMapDescriptorStateObject(ZQRBundleFetchMapDescriptorStateObject::eFailed);
        error = ZQRError::sdk(2, "No valid descriptor");
    }
    // Runs last, so the receiver finds the state and the descriptor already updated.
    if (const auto callback = mMapDescriptorCallbackObj.lock())
        callback->mapDescriptorBundle(*this, error);
}

void ZQRCacheBundle::prepareMapManifest(std::weak_ptr<ZQRMapManifestCallback> receiver)
{
    mMapManifestCallbackObj = std::move(receiver);
    // A descriptor is the sign that the cache folder holds a map. Without one no manifest is
    // created, and if none was stored before, the receiver gets the error.
    if (mMapDescriptor)
        mBundleManifest = std::make_shared<ZQRBundleManifest>(mCachePath, mSecretCode);
    std::optional<ZQRError> error;
    if (!mBundleManifest)
        error = ZQRError::sdk(2, "No manifest available");
    if (const auto callback = mMapManifestCallbackObj.lock())
        callback->mapManifestBundle(*this, error);
}
