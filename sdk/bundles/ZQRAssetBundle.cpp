/*
 * Serves a map folder that already lies on disk, so both preparations finish within the call. The
 * constructor derives the cache name and cache folder from the map path. Each prepare method then
 * keeps its receiver weakly, refreshes the descriptor or the manifest from the root path, and
 * passes the outcome on through the matching answer function.
 */
#include "sdk/bundles/ZQRAssetBundle.h"

#include "framework/ZQRMapDescriptor.h"
#include "platform/storage/Paths.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRMapDescriptorCallback.h"
#include "sdk/bundles/ZQRMapDescriptorList.h"
#include "sdk/bundles/ZQRMapManifestCallback.h"
#include "sdk/utilities/ZQRCryptography.h"
#include "sdk/utilities/ZQRFiles.h"

#include <cstdlib>

ZQRAssetBundle::ZQRAssetBundle(std::string mapPath, int32_t mapSecretCode)
    : mMapPath(std::move(mapPath)), mMapSecretCode(mapSecretCode)
{
    load();
}

std::string ZQRAssetBundle::applicationResourceFolder()
{
    const char* configured = std::getenv("QX_APP_RESOURCE_DIR");
    if (configured && *configured)
        return configured;
    return platform::executableDirectory();
}

void ZQRAssetBundle::load()
{
    mCacheIdentifier = ZQRCryptography::encrypt(mMapPath);
    mCachePath = platform::appendPathComponent(ZQRFiles::persistentDirectory(), mCacheIdentifier);
    mFetchMapDescriptorState = ZQRBundleFetchMapDescriptorStateObject();
}

std::string ZQRAssetBundle::getRootPath() const
{
    if (mMapPath.empty())
        return std::string();
    if (mMapPath.front() == '/')
        return mMapPath;
    // With the resource folder "/opt/app", "maps/a" becomes "/opt/app/maps/a", while "/srv/a" has
    // already been returned as it is.
    return applicationResourceFolder() + "/" + mMapPath;
}

void ZQRAssetBundle::updateMapDescriptor()
{
    std::string why;
    mMapDescriptor = readDescriptorBelow(getRootPath(), mMapDescriptor, &why);
    mRefusal = why.empty() ? why : "the map shipped with the application cannot be used: " + why;
}

void ZQRAssetBundle::prepareMapDescriptor(std::weak_ptr<ZQRMapDescriptorCallback> receiver)
{
    mMapDescriptorCallbackObj = std::move(receiver);
    updateMapDescriptor();
    // Success is judged by the descriptor held, which may date from an earlier call when this one
    // found no root or file.
    answerDescriptor(mMapDescriptor != nullptr, mFetchMapDescriptorState, mMapDescriptorCallbackObj);
}

void ZQRAssetBundle::cacheAssets()
{
    const std::string root = getRootPath();
    // An empty map path makes no manifest and leaves mBundleManifest as it was.
    if (!root.empty())
        mBundleManifest = std::make_shared<ZQRBundleManifest>(root, mMapSecretCode);
}

void ZQRAssetBundle::prepareMapManifest(std::weak_ptr<ZQRMapManifestCallback> receiver)
{
    mMapManifestCallbackObj = std::move(receiver);
    cacheAssets();
    answerManifest(mMapManifestCallbackObj);
}
