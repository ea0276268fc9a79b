#pragma once
#include "sdk/bundles/ZQRBundleFetchMapDescriptorStateObject.h"

#include <memory>
#include <string>

class ZQRBundleManifest;
class ZQRMapDescriptor;
class ZQRMapDescriptorCallback;
class ZQRMapManifestCallback;

// One place a map can come from (the cache, the application, the map server), as the bundle selector sees
// it. Main thread.
//
// A strategy keeps the receiver it was last given, WEAKLY: the selector owns the factory, which owns the
// candidate list, which owns the strategies; a strong receiver would close that ring and keep an unloaded
// map's selector alive and listening. A receiver that is gone when the answer comes is not called.
class ZQRBundleStrategyInterface
{
public:
    virtual ~ZQRBundleStrategyInterface() = default;

    // The strategy's folder under the persistent folder: persistentDirectory joined with encrypt of the
    // bundle ID.
    virtual std::string getCachePath() const = 0;
    // The map hash (cache and server strategies) or the map path (asset strategy).
    virtual std::string getBundleID() const = 0;
    // Finds the descriptor, sets the fetch state to fetched or failed, then calls the receiver exactly once,
    // on the main thread (the cache and asset strategies before returning).
    virtual void prepareMapDescriptor(std::weak_ptr<ZQRMapDescriptorCallback> receiver) = 0;
    // Makes the bundle manifest, then calls the receiver exactly once, on the main thread.
    virtual void prepareMapManifest(std::weak_ptr<ZQRMapManifestCallback> receiver) = 0;
    // The descriptor found by the last preparation, or null.
    virtual std::shared_ptr<ZQRMapDescriptor> getMapDescriptor() = 0;
    // The manifest made by the last preparation, or null.
    virtual std::shared_ptr<ZQRBundleManifest> getBundleManifest() const = 0;
    // Pending from creation until the descriptor preparation ends.
    virtual ZQRBundleFetchMapDescriptorStateObject getFetchMapDescriptorState() const = 0;
    // Why a copy that exists was found unusable by the last preparation (a damaged descriptor, a refused
    // archive), for the message that ends a selection without a map; "" when it was usable, or when there
    // was no such copy to judge (nothing cached or shipped, the server out of reach, the download refused).
    const std::string& getRefusal() const { return mRefusal; }

protected:
    // What the strategies that read an unpacked bundle (cache, application) share.
    // The first valid descriptor of the first descriptor.json found below the folder (a recursive walk);
    // `current` when the folder or the file is missing, null when the file has no valid element.
    // `reason` (when given) gets why a file that is there gives none.
    static std::shared_ptr<ZQRMapDescriptor> readDescriptorBelow(const std::string& folder,
                                                                 std::shared_ptr<ZQRMapDescriptor> current,
                                                                 std::string* reason = nullptr);
    // Ends a descriptor preparation with or without a descriptor: fetched, or failed with code 2 "No valid
    // descriptor"; the receiver, while it exists, hears it before this returns.
    void answerDescriptor(bool found, ZQRBundleFetchMapDescriptorStateObject& state,
                          const std::weak_ptr<ZQRMapDescriptorCallback>& receiver);
    // Ends a manifest preparation: without a manifest the error is code 2 "No manifest available".
    void answerManifest(const std::weak_ptr<ZQRMapManifestCallback>& receiver);

    std::string mRefusal;
};
