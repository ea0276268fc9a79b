/*
 * Serves a map that lies in a local folder, given by a path and a secret code. Construction
 * derives the cache location and sets a fresh fetch state. The two prepare calls then do their
 * work at once on the calling thread, store the result in the bundle and report through a callback
 * that is held weakly.
 */
#include "framework/ZQRAssetBundle.h"

#include "framework/ZQRBundleManifest.h"
#include "framework/ZQRCryptography.h"
#include "framework/ZQRFiles.h"
#include "framework/ZQRMapDescriptor.h"
#include "framework/ZQRMapDescriptorCallback.h"
#include "framework/ZQRMapDescriptorList.h"
#include "framework/ZQRMapManifestCallback.h"
#include "platform/Paths.h"

#include <cstdlib>

ZQRAssetBundle::ZQRAssetBundle(std::string mapPath, int32_t mapSecretCode)
    : mMapPath(std::move(mapPath)), mMapSecretCode(mapSecretCode)
{
    load();
}

std::string ZQRAssetBundle::applicationResourceFolder()
{
    const char* configured = std::getenv("QX_APP_RESOURCE_DIR");
    // A variable that is set but empty counts as unset, so the executable's directory is used.
    if (configured && *configured)
        return configured;
    return platform::executableDirectory();
}

void ZQRAssetBundle::load()
{
    // The identifier comes first because the cache path ends with it.
    mCacheIdentifier = ZQRCryptography::encrypt(mMapPath);
    mCachePath = platform::appendPathComponent(ZQRFiles::persistentDirectory(), mCacheIdentifier);
    mFetchMapDescriptorState = ZQRBundleFetchMapDescriptorStateObject();
}

// Absolute paths pass through and relative ones are placed under the resource folder: with the
// folder "/opt/app", "maps/a" becomes "/opt/app/maps/a", while "/data/a" stays as it is. An empty
// map path gives an empty root, which the callers take as having no folder to read.
std::string ZQRAssetBundle::getRootPath() const
{
    if (mMapPath.empty())
        return std::string();
    if (mMapPath.front() == '/')
        return mMapPath;
    return applicationResourceFolder() + "/" + mMapPath;
}

void ZQRAssetBundle::updateMapDescriptor()
{
    const std::string root = getRootPath();
    if (root.empty() || !ZQRFiles::pathExists(root))
        return;
    // When the file is not found, the descriptor keeps the value it had before the call.
    const std::optional<std::string> file = ZQRFiles::pathForResource("descriptor.json", root);
    if (file)
        mMapDescriptor = ZQRMapDescriptorList::initWithPath(*file).getFirstValidDescriptor();
}

void ZQRAssetBundle::prepareMapDescriptor(std::weak_ptr<ZQRMapDescriptorCallback> receiver)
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
    // State and descriptor are settled before the callback, so a receiver that queries the bundle
    // from inside it sees the final result. If the receiver is gone, the result is still stored
    // and nobody is told.
    if (const auto callback = mMapDescriptorCallbackObj.lock())
        callback->mapDescriptorBundle(*this, error);
}

// Creates a new manifest object on each call with a non-empty root; an empty root leaves the
// manifest member untouched.
void ZQRAssetBundle::cacheAssets()
{
    const std::string root = getRootPath();
    if (!root.empty())
        mBundleManifest = std::make_shared<ZQRBundleManifest>(root, mMapSecretCode);
}

void ZQRAssetBundle::prepareMapManifest(std::weak_ptr<ZQRMapManifestCallback> receiver)
{
    mMapManifestCallbackObj = std::move(receiver);
    cacheAssets();
    std::optional<ZQRError> error;
    if (!mBundleManifest)
        error = ZQRError::sdk(2, "No manifest available");
    if (const auto callback = mMapManifestCallbackObj.lock())
        callback->mapManifestBundle(*this, error);
}
