/*
 * Serves a map from its cache folder, whose path comes from the encrypted map hash. Descriptor
 * reads go through updateMapDescriptor, which also rebuilds the refusal text; a manifest is made
 * only once a descriptor is held. Both preparations answer their receiver before they return.
 */
#include "sdk/bundles/ZQRCacheBundle.h"

#include "framework/ZQRMapDescriptor.h"
#include "platform/storage/Paths.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRMapDescriptorCallback.h"
#include "sdk/bundles/ZQRMapDescriptorList.h"
#include "sdk/bundles/ZQRMapManifestCallback.h"
#include "sdk/utilities/ZQRCryptography.h"
#include "sdk/utilities/ZQRFiles.h"

ZQRCacheBundle::ZQRCacheBundle(std::string mapHash, int32_t secretCode)
    : mMapHash(std::move(mapHash)), mSecretCode(secretCode)
{
    load();
}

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
    std::string why;
    const std::string offered = platform::appendPathComponent(mCachePath, mscOfferedDescriptorFile);
    // When the offered record exists it alone decides: if it is unusable the descriptor becomes
    // null, with no fallback to the archive's own descriptor.json.
    if (!mCachePath.empty() && ZQRFiles::pathExists(offered)) {
        mMapDescriptor = ZQRMapDescriptorList::initWithPath(offered).getFirstValidDescriptor(&why);
        if (!mMapDescriptor)
            why = "its record of the server's descriptor is not usable: " + why;
    } else {
        mMapDescriptor = readDescriptorBelow(mCachePath, mMapDescriptor, &why);
    }
    // Rebuilt at each read, so an empty `why` clears an older refusal. With nothing cached it
    // stays empty, and the copy is not reported as damaged.
    mRefusal = why.empty() ? why : "the cached copy of the map cannot be used: " + why;
}

std::shared_ptr<ZQRMapDescriptor> ZQRCacheBundle::getMapDescriptor()
{
    // The state is not changed here, so each call while pending reads the disk again; after a
    // preparation the stored result is returned.
    if (mFetchMapDescriptorState.bundleFetchMapDescriptorState() ==
        ZQRBundleFetchMapDescriptorStateObject::ePending)
        updateMapDescriptor();
    return mMapDescriptor;
}

void ZQRCacheBundle::prepareMapDescriptor(std::weak_ptr<ZQRMapDescriptorCallback> receiver)
{
    mMapDescriptorCallbackObj = std::move(receiver);
    updateMapDescriptor();
    // Must stay last: the receiver may run the rest of the selection inside this call, including
    // prepareMapManifest on this same object.
    answerDescriptor(mMapDescriptor != nullptr, mFetchMapDescriptorState, mMapDescriptorCallbackObj);
}

void ZQRCacheBundle::prepareMapManifest(std::weak_ptr<ZQRMapManifestCallback> receiver)
{
    mMapManifestCallbackObj = std::move(receiver);
    // Without a descriptor no manifest is made; on a bundle that has none yet, answerManifest then
    // reports the error.
    if (mMapDescriptor)
        mBundleManifest = std::make_shared<ZQRBundleManifest>(mCachePath, mSecretCode);
    answerManifest(mMapManifestCallbackObj);
}
