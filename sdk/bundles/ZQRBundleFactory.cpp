/*
 * Turns the host's map settings into an ordered list of bundle strategies and carries access codes
 * from one selection to the next. When a bundle is ready, its manifest is stored under a key made
 * from the bundle ID. A later call for candidates looks the code up under a key made from the map
 * hash, so it is found when ID and hash are the same string. Deleting a cached map removes its
 * folder first and its stored manifest second.
 */
#include "sdk/bundles/ZQRBundleFactory.h"

#include "framework/ZQRError.h"
#include "framework/ZQRMapDescriptor.h"
#include "platform/runtime/Error.h"
#include "platform/storage/FileManager.h"
#include "sdk/bundles/ZQRAssetBundle.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/bundles/ZQRCacheBundle.h"
#include "sdk/bundles/ZQRLoadCustomDataSignal.h"
#include "sdk/bundles/ZQROnlineBundle.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/utilities/ZQRCryptography.h"
#include "sdk/utilities/ZQRFiles.h"

namespace {

// The access code of the manifest stored for the map, 0 when none is.
int32_t storedSecretCode(const std::string& mapHash)
{
    // An object of another class fails the cast and counts as no manifest, which gives code 0.
    const auto stored = std::dynamic_pointer_cast<ZQRBundleManifest>(
        ZQRBundleManifest::loadObjectWithKey(ZQRCryptography::encrypt(mapHash)));
    return stored ? stored->getMSecretCode() : 0;
}

} // namespace

ZQRBundleFactory::ZQRBundleFactory(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{
    load();
}

void ZQRBundleFactory::load()
{
    mAvailableBundles = std::make_shared<BundleList>();
    mPromptUserToDownloadMap = true;
}

std::shared_ptr<ZQRBundleFactory::BundleList> ZQRBundleFactory::getAvailableBundles()
{
    ZQRFiles::removeLeftovers();
    // A fresh list rather than a cleared one, so a caller still holding an earlier list keeps its
    // contents.
    mAvailableBundles = std::make_shared<BundleList>();
    if (!mMapHash.empty())
        mAvailableBundles->push_back(std::make_shared<ZQRCacheBundle>(mMapHash, storedSecretCode(mMapHash)));
    if (!mMapPath.empty())
        mAvailableBundles->push_back(std::make_shared<ZQRAssetBundle>(mMapPath, mMapSecretCode));
    if (!mMapHash.empty() && !mMapServerURL.empty()) {
        auto online = std::make_shared<ZQROnlineBundle>(mMapHash, mMapServerURL, mPromptUserToDownloadMap);
        online->setUnzipLimits(mUnzipLimits);
        mAvailableBundles->push_back(std::move(online));
    }
    return mAvailableBundles;
}

std::shared_ptr<ZQRMapDescriptor>
ZQRBundleFactory::getCachedMapDescriptorWithIdentifier(const std::string& mapHash)
{
    if (mapHash.empty())
        return nullptr;
    // The bundle lives only for this call; the descriptor outlives it through the returned shared
    // pointer.
    ZQRCacheBundle bundle(mapHash, storedSecretCode(mapHash));
    return bundle.getMapDescriptor();
}

bool ZQRBundleFactory::deleteCachedMapWithIdentifier(const std::string& mapHash, ZQRError* error)
{
    if (mapHash.empty()) {
        if (error)
            *error = ZQRError::sdk(1, "Invalid map hash");
        return false;
    }
    // Code 0 will do here, as only the cache path and the bundle ID are asked for.
    const ZQRCacheBundle bundle(mapHash, 0);
    platform::Error failure;
    // A missing folder fails with the file system's error.
    if (!platform::removeTree(bundle.getCachePath(), &failure)) {
        if (error)
            *error = ZQRError{failure.mDomain, failure.mCode, failure.mReason};
        return false;
    }
    // Reached only after the folder was removed, so a failed removal leaves the stored manifest
    // and its access code in place.
    ZQRBundleManifest::deleteObjectWithKey(ZQRCryptography::encrypt(bundle.getBundleID()));
    return true;
}

void ZQRBundleFactory::handleBundleReady(const ZQRBundleReadySignal& signal)
{
    // Without a manifest nothing is written, and one stored earlier under this ID stays.
    if (signal.getMBundleManifest())
        ZQRBundleManifest::saveObject(*signal.getMBundleManifest(),
                                      ZQRCryptography::encrypt(signal.getMBundleID()));
}

void ZQRBundleFactory::handleLoadCustomData(const ZQRLoadCustomDataSignal& signal)
{
    mMapDescriptor = signal.getMMapDescriptor();
    mBundleManifest = signal.getMBundleManifest();
}

void ZQRBundleFactory::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRBundleFactory>()
        .handles(&ZQRBundleFactory::handleBundleReady)
        .handles(&ZQRBundleFactory::handleLoadCustomData);
}
