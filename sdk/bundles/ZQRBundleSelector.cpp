/*
 * Runs the choice of a map copy as a chain of callbacks. Entering state 0 fetches a candidate list
 * and asks each candidate for its descriptor; the answer that leaves none pending triggers the
 * choice, and the chosen candidate is asked for its manifest. A manifest error removes that
 * candidate and re-enters the chain with the rest, until a signal is posted or the list is empty.
 * Callbacks may arrive inside the calls that request them, so the shared list can change while a
 * method is still running.
 */
#include "sdk/bundles/ZQRBundleSelector.h"

#include "framework/ZQRMapDescriptor.h"
#include "framework/ZQRMapView.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/bundles/ZQRLoadCustomDataSignal.h"
#include "sdk/bundles/ZQROnlineBundle.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRErrorSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"

#include <algorithm>

namespace {

using State = ZQRBundleFetchMapDescriptorStateObject;

bool isFetched(const ZQRBundleStrategyInterface& bundle)
{
    return bundle.getFetchMapDescriptorState().bundleFetchMapDescriptorState() == State::eFetched;
}

} // namespace

ZQRBundleSelector::ZQRBundleSelector(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRComponent(mapView, element)
{}

ZQRBundleSelector::~ZQRBundleSelector()
{
    // Clears the list itself and not just this pointer to it, so the strategies are released even
    // if the factory still holds the same list.
    if (mAvailableBundles)
        mAvailableBundles->clear();
}

void ZQRBundleSelector::handleState(const ZQRStateSignal& signal)
{
    if (signal.getNewState() != 0)
        return;
    // Looked up once and then kept; a lookup that gives null is tried again at the next entry into
    // state 0.
    if (!mBundleFactory)
        mBundleFactory = std::dynamic_pointer_cast<ZQRBundleFactory>(getTopLevelComponent(mscFactoryID));
    // Results of an earlier selection are dropped only here. A retry after a manifest error enters
    // at prepareMapDescriptors instead, so the refusals gathered so far survive it.
    mLatestBundle.reset();
    mRefusals.clear();
    // Without a factory there is no map source: no candidate, the no-map error.
    mAvailableBundles =
        mBundleFactory ? mBundleFactory->getAvailableBundles() : std::make_shared<ZQRBundleFactory::BundleList>();
    prepareMapDescriptors();
}

void ZQRBundleSelector::prepareMapDescriptors()
{
    if (mAvailableBundles->empty()) {
        postNoMap();
        return;
    }
    // Normally the case on a retry: the remaining candidates have already answered, so the choice
    // is repeated from their stored descriptors without preparing them again.
    if (areAllAvailableBundlePrepared()) {
        mLatestBundle.reset();
        mapDescriptorFetchFinished();
        return;
    }
    // The cache and shipped copies answer inside the call, and the last answer may run the whole selection:
    // work on the candidates present now.
    const ZQRBundleFactory::BundleList candidates = *mAvailableBundles;
    // shared_from_this needs the selector to be owned by a shared_ptr already, so this cannot run
    // from the constructor.
    const std::weak_ptr<ZQRMapDescriptorCallback> receiver =
        std::static_pointer_cast<ZQRMapDescriptorCallback>(shared_from_this());
    for (const auto& candidate : candidates)
        candidate->prepareMapDescriptor(receiver);
}

// A failed candidate counts as prepared, so one bad source does not hold up the selection. An
// empty list also gives true.
bool ZQRBundleSelector::areAllAvailableBundlePrepared() const
{
    return std::none_of(mAvailableBundles->begin(), mAvailableBundles->end(), [](const auto& bundle) {
        return bundle->getFetchMapDescriptorState().bundleFetchMapDescriptorState() == State::ePending;
    });
}

// Compares addresses, so a new strategy for the same map is not mistaken for the old one. The null
// test covers calls before the first selection has set a list.
bool ZQRBundleSelector::isCandidate(const ZQRBundleStrategyInterface& bundle) const
{
    return mAvailableBundles && std::any_of(mAvailableBundles->begin(), mAvailableBundles->end(),
                                            [&](const auto& candidate) { return candidate.get() == &bundle; });
}

// The error is not needed: the strategy has set its fetch state before calling, and the choice
// goes by that state.
void ZQRBundleSelector::mapDescriptorBundle(ZQRBundleStrategyInterface& bundle, const std::optional<ZQRError>&)
{
    // A candidate of an earlier selection (a second updateBundle while the server was still answering) has no
    // say in this one.
    if (!isCandidate(bundle))
        return;
    // With cache, shipped and server candidates, the first two answers find the server still
    // pending and do nothing; the server's answer then starts the choice.
    if (areAllAvailableBundlePrepared())
        mapDescriptorFetchFinished();
}

void ZQRBundleSelector::mapDescriptorFetchFinished()
{
    getLatestMapDescriptorAndUpdateLatestBundle();
    prepareMapAndNotifyWhenReady();
}

// Goes through the list in order and keeps the newest fetched candidate. With timestamps 100, 100
// and 120 the first is taken, the second skipped as a tie, and the third replaces it; had the
// third been 100, the first would stay.
void ZQRBundleSelector::getLatestMapDescriptorAndUpdateLatestBundle()
{
    mLatestBundle.reset();
    int64_t best = 0;
    for (const auto& candidate : *mAvailableBundles) {
        if (!isFetched(*candidate))
            continue;
        const std::shared_ptr<ZQRMapDescriptor> descriptor = candidate->getMapDescriptor();
        const int64_t timestamp = descriptor ? descriptor->getTimestamp() : 0;
        // 0 means none is chosen yet: the next valid candidate replaces one stamped 0.
        if (best != 0 && timestamp <= best)
            continue;
        mLatestBundle = candidate;
        best = timestamp;
    }
}

size_t ZQRBundleSelector::getNumberOfValidAvailableBundles() const
{
    return static_cast<size_t>(std::count_if(mAvailableBundles->begin(), mAvailableBundles->end(),
                                             [](const auto& bundle) { return isFetched(*bundle); }));
}

// Marks the server copy when it is the chosen one and no other candidate is fetched. The count is
// taken anew for each choice, so it can drop to 1 after other copies were removed.
void ZQRBundleSelector::updateOnlineBundleIfNecessary()
{
    const auto online = std::dynamic_pointer_cast<ZQROnlineBundle>(mLatestBundle.lock());
    if (online && getNumberOfValidAvailableBundles() == 1)
        online->setOnlyBundleValid(true);
}

void ZQRBundleSelector::prepareMapAndNotifyWhenReady()
{
    // This strong reference must last through prepareMapManifest: a strategy may answer inside
    // that call, and an error then erases it from the list while its own method is still running.
    const std::shared_ptr<ZQRBundleStrategyInterface> latest = mLatestBundle.lock();
    if (!latest || !latest->getMapDescriptor()) {
        postNoMap();
        return;
    }
    // Done before the manifest is requested, so that the strategy already has the flag when it
    // starts that work.
    updateOnlineBundleIfNecessary();
    latest->prepareMapManifest(std::static_pointer_cast<ZQRMapManifestCallback>(shared_from_this()));
}

void ZQRBundleSelector::mapManifestBundle(ZQRBundleStrategyInterface& bundle, const std::optional<ZQRError>& error)
{
    if (!isCandidate(bundle))
        return;
    if (error) {
        // Refused, failed or unusable: fall back to the other copies.
        if (!bundle.getRefusal().empty())
            mRefusals.push_back(bundle.getRefusal());
        // The refusal is copied before this because postNoMap asks only the candidates still
        // listed. Each error shortens the list, so the retries come to an end: three candidates
        // allow at most three failed manifests before the no-map error.
        mAvailableBundles->erase(std::remove_if(mAvailableBundles->begin(), mAvailableBundles->end(),
                                                [&](const auto& candidate) { return candidate.get() == &bundle; }),
                                 mAvailableBundles->end());
        prepareMapDescriptors();
        return;
    }
    ZQRMapView* mapView = getMapView();
    if (!mapView)
        return;
    const std::shared_ptr<ZQRMapDescriptor> descriptor = bundle.getMapDescriptor();
    // A non-empty custom-data hash takes the detour through the custom-data signal, which also
    // carries the cache path. A missing descriptor counts as having no custom data.
    if (descriptor && !descriptor->getCustomDataHash().empty())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRLoadCustomDataSignal>(bundle.getBundleManifest(), descriptor, bundle.getBundleID(),
                                                      bundle.getCachePath()),
            mapView);
    else
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRBundleReadySignal>(bundle.getBundleManifest(), descriptor, bundle.getBundleID()),
            mapView);
}

void ZQRBundleSelector::postNoMap()
{
    // Works on a copy, then adds the refusals of candidates still listed, such as those whose
    // descriptor was damaged and which were never chosen. A text already present is not added
    // again.
    std::vector<std::string> refusals = mRefusals;
    for (const auto& candidate : *mAvailableBundles) {
        if (!candidate->getRefusal().empty() &&
            std::find(refusals.begin(), refusals.end(), candidate->getRefusal()) == refusals.end())
            refusals.push_back(candidate->getRefusal());
    }
    if (refusals.empty()) {
        postError(ZQRMapView::localizedString("BundleUpdater.NoHashNoAsset", ""));
        return;
    }
    std::string message = ZQRMapView::localizedString("BundleUpdater.MapUnusable", "");
    // Two refusals "a" and "b" give the localized text followed by " a; b", and the full stop is
    // added at the end.
    for (size_t i = 0; i < refusals.size(); ++i)
        message += (i == 0 ? " " : "; ") + refusals[i];
    postError(message + ".");
}

void ZQRBundleSelector::postError(const std::string& message)
{
    // Without a map view there is no sender to post with, so the error is not announced.
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRErrorSignal>(message), mapView);
}

void ZQRBundleSelector::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRBundleSelector>().handles(&ZQRBundleSelector::handleState);
}
