#pragma once
#include "sdk/bundles/ZQRBundleFactory.h"
#include "sdk/bundles/ZQRMapDescriptorCallback.h"
#include "sdk/bundles/ZQRMapManifestCallback.h"
#include "sdk/framework/ZQRComponent.h"

#include <memory>
#include <string>
#include <vector>

class ZQRComponentRegistry;
class ZQRStateSignal;

// Picks the copy of the map to load when the state machine enters updateBundle (state 0), and announces it.
//
// A selection: take the factory's new candidate list (cache, shipped, server); have every candidate prepare
// its descriptor (the cache and shipped ones answer at once, the server one later from the main loop); once
// none is pending, choose among those with a valid descriptor the newest by timestamp, the earlier in the
// list on a tie (a cached copy as new as the server's is used without a download); have the chosen one
// prepare its manifest (for the server copy: the prompt, the download and the unpack). A manifest error
// drops that candidate and selects again among the others. It ends with exactly one of
// ZQRLoadCustomDataSignal (the chosen map has custom data), ZQRBundleReadySignal, or a no-map
// ZQRErrorSignal, posted asynchronously with the map view as sender. The no-map text is
// "BundleUpdater.NoHashNoAsset" when no copy was there to use (none cached or shipped, the server out of
// reach or the download refused by the user); when copies were there but unusable, it is
// "BundleUpdater.MapUnusable" followed by each one's refusal (getRefusal), so that a damaged or refused map
// is not reported as one never downloaded.
//
// The strategies hold the selector weakly: once the state machine releases it (unloadMap), nothing a
// strategy still does reaches it. Answers from strategies of an earlier selection are ignored. Made with
// std::make_shared (the registry does). Main thread.
class ZQRBundleSelector : public ZQRComponent,
                          public ZQRMapDescriptorCallback,
                          public ZQRMapManifestCallback,
                          public std::enable_shared_from_this<ZQRBundleSelector>
{
public:
    static constexpr std::string_view mscClassName = "ZQRBundleSelector";
    static constexpr const char* mscFactoryID = "bundleFactory";

    ZQRBundleSelector(ZQRMapView* mapView, const nlohmann::json& element);
    // Empties the candidate list it refers to.
    ~ZQRBundleSelector() override;
    std::string_view getClassName() const override { return mscClassName; }
    // Registers the class and its handlers.
    static void registerClass(ZQRComponentRegistry& registry);

    void handleState(const ZQRStateSignal& signal);
    void mapDescriptorBundle(ZQRBundleStrategyInterface& bundle, const std::optional<ZQRError>& error) override;
    void mapManifestBundle(ZQRBundleStrategyInterface& bundle, const std::optional<ZQRError>& error) override;

    // The candidate chosen by the last selection, or null.
    std::shared_ptr<ZQRBundleStrategyInterface> getMLatestBundle() const { return mLatestBundle.lock(); }

private:
    void prepareMapDescriptors();
    bool areAllAvailableBundlePrepared() const;
    void mapDescriptorFetchFinished();
    void getLatestMapDescriptorAndUpdateLatestBundle();
    void prepareMapAndNotifyWhenReady();
    size_t getNumberOfValidAvailableBundles() const;
    void updateOnlineBundleIfNecessary();
    void postError(const std::string& message);
    // The no-map error with the refusals heard in this selection.
    void postNoMap();
    bool isCandidate(const ZQRBundleStrategyInterface& bundle) const;

    std::shared_ptr<ZQRBundleFactory> mBundleFactory;
    std::shared_ptr<ZQRBundleFactory::BundleList> mAvailableBundles;
    std::weak_ptr<ZQRBundleStrategyInterface> mLatestBundle;
    // The refusals of candidates dropped in this selection, in order.
    std::vector<std::string> mRefusals;
};
