#pragma once
#include "foundation/QxReferenced.h"
#include "platform/tables/TableViewDataSource.h"
#include "platform/tables/TableViewDelegate.h"
#include "routes/ZQRRouteRequest.h"
#include "sdk/framework/ZQRContainerViewComponent.h"
#include "sdk/search/ZQRLocatePlaceStyler.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZQRComponentRegistry;
class ZQRComputeRouteFinishSignal;
class ZQRLocatePlaceFinishSignal;
class ZQRLocatePlaceRequestSignal;
class ZQRMapLoadedSignal;
class ZQRMapRequestSignal;
class ZQRParametersLoadedSignal;
class ZQRPlaceDao;
class ZQRPlaceDataLoadedSignal;
class ZQRPoiDao;
class ZQRResourceManager;
class ZQRRouteComputer;
class ZQRRouteResult;
class ZQRRouteSetupViewCell;
class ZQRRouteSetupViewRequestSignal;
class ZQRSceneContext;
class ZQRStateSignal;
class ZQRThemeLoader;
class ZQRThemeUpdatedSignal;
class ZQRVenueLayout;

namespace QxNavigationModule {
class QxINavigation;
}

namespace platform {
class Button;
class Label;
class LayoutConstraint;
class TableView;
class TableViewCell;
class View;
} // namespace platform

// The route editor ("routeSetupView"), alone over the map view in the route set-up state: a list of the
// start and the destinations of the request it edits (with an add row while one can be added), toggles to
// optimise the order and to ask for an accessible route, the computed route's duration and length, start and
// back. It serves one ZQRRouteSetupViewRequestSignal at a time and answers it with one
// ZQRRouteSetupViewFinishSignal; every change of the list or of a toggle computes the route again at once.
// Picking a stop opens the search screen for that row and styles its rows: places the route computer cannot
// route to are greyed and take no touches.
//
// A request served is given up (no answer) when the user interface leaves the editor any other way than
// through its own search (the host's map request, another requester taking the search screen): otherwise
// every later request would be ignored. Main thread only.
class ZQRRouteSetupView : public ZQRContainerViewComponent,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate,
                          public ZQRLocatePlaceStyler
{
public:
    static constexpr std::string_view mscClassName = "ZQRRouteSetupView";
    static constexpr const char* mscInterfaceFile = "zqr_route_setup_view";

    // Calls load().
    ZQRRouteSetupView(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRRouteSetupView() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);
    void handleThemeUpdated(const ZQRThemeUpdatedSignal& signal);
    void handleRouteSetupViewRequest(const ZQRRouteSetupViewRequestSignal& signal);
    void handleComputeRouteFinish(const ZQRComputeRouteFinishSignal& signal);
    void handleLocatePlaceFinish(const ZQRLocatePlaceFinishSignal& signal);
    void handleLocatePlaceRequest(const ZQRLocatePlaceRequestSignal& signal);
    void handleMapRequest(const ZQRMapRequestSignal& signal);
    void handleState(const ZQRStateSignal& signal);

    // Computes the route when the request has a start and a destination; otherwise lists it as it is.
    void requestRouteIfPossible();
    // Opens the search screen for the row (0: the start; the add row: a new destination; another: replaces).
    void requestLocatePlaceView(uint64_t row);
    // The buttons' actions.
    void optimizeRoute();
    void accessiblizeRoute();
    void setAccessible(bool accessible);
    void startRoute();
    void dismissRouteSetupView();
    void loadTheme();

    // The list. Rows: the start, the destinations in order, then the add row while adding is available.
    bool isAddDestinationAvailable() const;
    // Stops: the destinations, and the start when there is one.
    uint64_t getCount() const;
    // The start for row 0, destination row - 1 for a destination row; none otherwise.
    std::optional<ZQRRouteRequest::Stop> getItem(uint64_t row) const;
    // Removes the stop of the button's row (its tag) with the rows' animations; a row without a stop is
    // ignored.
    void removeItem(const platform::Button& sender);
    void reloadTableView();
    void updateTheme();

    // The table's.
    int64_t numberOfRowsInSection(platform::TableView& table, int64_t section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                   const platform::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& table,
                                                  const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell,
                         const platform::IndexPath& indexPath) override;

    // The search screen's rows while it searches for this editor.
    void styleView(platform::View& rowView, const ZQRLocatePlaceItem& item) override;

    const std::optional<std::string>& getMReceiverID() const { return mReceiverID; }
    const std::optional<ZQRRouteRequest>& getMRouteRequest() const { return mRouteRequest; }
    const std::optional<ZQRRouteRequest>& getMOriginalRouteRequest() const { return mOriginalRouteRequest; }
    const std::shared_ptr<const ZQRRouteResult>& getMRouteResult() const { return mRouteResult; }
    uint64_t getMLocatePlaceViewRowIndex() const { return mLocatePlaceViewRowIndex; }
    const std::shared_ptr<platform::View>& getMNibContainerView() const { return mNibContainerView; }
    const std::shared_ptr<platform::TableView>& getMTableView() const { return mTableView; }
    const std::shared_ptr<platform::LayoutConstraint>& getMTableViewHeightConstraint() const
    {
        return mTableViewHeightConstraint;
    }
    const std::shared_ptr<platform::Label>& getMTitle() const { return mTitle; }
    const std::shared_ptr<platform::Label>& getMRouteDescription() const { return mRouteDescription; }
    const std::shared_ptr<platform::Button>& getMOptimize() const { return mOptimize; }
    const std::shared_ptr<platform::Button>& getMAccessible() const { return mAccessible; }
    const std::shared_ptr<platform::Button>& getMStart() const { return mStart; }
    const std::shared_ptr<platform::Button>& getMBackButton() const { return mBackButton; }
    const std::shared_ptr<platform::View>& getMBusyView() const { return mBusyView; }

private:
    void load();
    void updateOptimizeButton();
    void showBusy(bool busy);
    void postViewFinish(std::shared_ptr<class ZQRRouteSetupViewFinishSignal> finish);
    // Row filling.
    void setupRouteViewContent(ZQRRouteSetupViewCell& cell, uint64_t row);
    void setupRouteCellContent(ZQRRouteSetupViewCell& cell, const std::string& placeID);
    void setupRouteCellContent(ZQRRouteSetupViewCell& cell, const ZQRPosition& position);
    void setupRouteCellContent(ZQRRouteSetupViewCell& cell, const std::shared_ptr<const ZQRSceneContext>& scene);
    void setupRouteViewIcon(const std::shared_ptr<ZQRRouteSetupViewCell>& cell, uint64_t row);
    void setupRouteViewClear(ZQRRouteSetupViewCell& cell, uint64_t row);
    // The remove buttons of the rows in view name their rows again (after rows moved).
    void refreshRemoveTags();

    std::optional<std::string> mReceiverID;
    std::optional<ZQRRouteRequest> mRouteRequest;
    std::optional<ZQRRouteRequest> mOriginalRouteRequest;
    std::shared_ptr<const ZQRRouteResult> mRouteResult;
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> mQxNavigation;
    std::vector<ZQRRouteRequest::Stop> mKeptDestinations;
    uint64_t mLocatePlaceViewRowIndex = 0;
    // A search this editor asked for is open: leaving the editor for it keeps the request served.
    bool mSearchOpen = false;
    // A reload asked for while rows slid: it comes when they settle.
    bool mReloadWhenSettled = false;

    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::weak_ptr<ZQRPlaceDao> mPlaceDao;
    std::weak_ptr<ZQRPoiDao> mPoiDao;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
    std::shared_ptr<ZQRRouteComputer> mRouteComputer;

    std::shared_ptr<platform::View> mNibContainerView;
    std::shared_ptr<platform::View> mHeader;
    std::shared_ptr<platform::View> mHeaderBorder;
    std::shared_ptr<platform::Label> mTitle;
    std::shared_ptr<platform::Label> mRouteDescription;
    std::shared_ptr<platform::TableView> mTableView;
    std::shared_ptr<platform::View> mTableBorder;
    std::shared_ptr<platform::LayoutConstraint> mTableViewHeightConstraint;
    std::shared_ptr<platform::View> mContainerView;
    std::shared_ptr<platform::Button> mOptimize;
    std::shared_ptr<platform::Button> mAccessible;
    std::shared_ptr<platform::Button> mStart;
    std::shared_ptr<platform::Button> mBackButton;
    std::shared_ptr<platform::View> mBusyView;
    // What the table, the buttons and the image callbacks reach the component through, weakly.
    std::shared_ptr<ZQRRouteSetupView*> mSelf;
};
