/*
 * Puts a search bar on the map that acts as a button. Either kind of tap ends in
 * requestLocatePlace, which sends this component's id, and handleLocatePlaceFinish later picks out
 * the answer carrying that id. The look is applied separately: each theme update looks up the
 * theme loader and the resource manager again and then runs loadTheme.
 */
#include "sdk/search/ZQRLocatePlaceButtonView.h"

#include "framework/ZQRMapView.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/places/ZQRDidSelectPlaceSignal.h"
#include "sdk/search/ZQRLocatePlaceFinishSignal.h"
#include "sdk/search/ZQRLocatePlaceRequestSignal.h"
#include "sdk/search/ZQRSearchBar.h"
#include "sdk/views/ZQRElevation.h"

ZQRLocatePlaceButtonView::ZQRLocatePlaceButtonView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{
    load();
}

ZQRLocatePlaceButtonView::~ZQRLocatePlaceButtonView() = default;

void ZQRLocatePlaceButtonView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRLocatePlaceButtonView>()
        .handles(&ZQRLocatePlaceButtonView::handleLocatePlaceFinish)
        .handles(&ZQRLocatePlaceButtonView::handleThemeUpdated);
}

// mSelf has to exist before setDelegate, because the delegate pointer handed to the bar shares its
// count. No colours are set here; they wait for the first theme update.
void ZQRLocatePlaceButtonView::load()
{
    mSearchBar = std::make_shared<ZQRSearchBar>();
    mSearchBar->setTranslatesAutoresizingMaskIntoConstraints(false);
    mSearchBar->setClipsToBounds(true);
    mSelf = std::make_shared<ZQRLocatePlaceButtonView*>(this);
    // Shares mSelf's count: the bar's weak reference ends when the component does.
    mSearchBar->setDelegate(
        std::shared_ptr<ZQRSearchBarDelegate>(mSelf, static_cast<ZQRSearchBarDelegate*>(this)));
    setContainerView(mSearchBar);
}

void ZQRLocatePlaceButtonView::loadTheme()
{
    const std::shared_ptr<ZQRThemeLoader> themeLoader = mThemeLoader.lock();
    const std::shared_ptr<ZQRResourceManager> resourceManager = mResourceManager.lock();
    if (themeLoader && resourceManager)
        mSearchBar->setTheme(themeLoader, resourceManager, mscImageName);
    mSearchBar->setPlaceholder(ZQRMapView::localizedString("LocatePlaceView.Search", ""));
    ZQRElevation::setElevation(*mSearchBar, mscElevation);
    mSearchBar->setAlpha(mscAlpha);
}

// The title sent is the same text as this bar's own placeholder, so the search screen opens with
// the prompt the user tapped. Without a map view nothing is posted.
void ZQRLocatePlaceButtonView::requestLocatePlace()
{
    if (ZQRMapView* mapView = getMapView())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRLocatePlaceRequestSignal>(
                getID(), ZQRMapView::localizedString("LocatePlaceView.Search", "")),
            mapView);
}

std::optional<bool> ZQRLocatePlaceButtonView::searchBarShouldBeginEditing(ZQRSearchBar& bar)
{
    // Editing on the map ends at once: the search screen takes the typing.
    bar.resignFirstResponder();
    requestLocatePlace();
    return false;
}

void ZQRLocatePlaceButtonView::searchBarMainButtonClicked(ZQRSearchBar& bar)
{
    bar.resignFirstResponder();
    requestLocatePlace();
}

// Answers to other requesters, such as the API bridge, arrive here too and are dropped by the id
// check. The branch tests whether an id is present, not what it holds.
void ZQRLocatePlaceButtonView::handleLocatePlaceFinish(const ZQRLocatePlaceFinishSignal& signal)
{
    ZQRMapView* mapView = getMapView();
    if (!mapView || !signal.isFor(getID()))
        return;
    if (const std::optional<std::string>& placeID = signal.getMPlaceID())
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRDidSelectPlaceSignal>(*placeID),
                                                               mapView);
    else
        ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapRequestSignal>(), mapView);
}

void ZQRLocatePlaceButtonView::handleThemeUpdated(const ZQRThemeUpdatedSignal&)
{
    // A component that is missing or of another type gives a null cast and so an empty weak
    // pointer, which loadTheme then finds when it locks.
    mThemeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(getTopLevelComponent("themeLoader"));
    mResourceManager = std::dynamic_pointer_cast<ZQRResourceManager>(getTopLevelComponent("resourceManager"));
    loadTheme();
}
