#pragma once
#include "platform/tables/TableViewDataSource.h"
#include "platform/tables/TableViewDelegate.h"
#include "sdk/framework/ZQRContainerViewComponent.h"
#include "sdk/search/ZQRLocatePlaceItem.h"
#include "sdk/search/ZQRSearchBarDelegate.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class ZQRComponentRegistry;
class ZQRLocatePlaceDataSource;
class ZQRLocatePlaceRequestSignal;
class ZQRLocatePlaceViewCategory;
class ZQRParametersLoadedSignal;
class ZQRPlaceDataAddedSignal;
class ZQRPlaceDataLoadedSignal;
class ZQRPlaceDataRemovedSignal;
class ZQRPlaceDataUpdatedSignal;
class ZQRPoiDao;
class ZQRResourceManager;
class ZQRSearchBar;
class ZQRThemeLoader;
class ZQRThemeUpdatedSignal;
class ZQRVenueLayout;
class ZQRCategory;
class ZQRLocatePlaceViewCategoryCell;
class ZQRLocatePlaceViewPlaceCell;
class ZQRPlace;

namespace platform {
class GestureRecognizer;
class LayoutConstraint;
class TableView;
class TableViewCell;
class View;
} // namespace platform

// The search screen ("locatePlaceView"), over the whole map view in the locate-place state: a search bar, an
// area for the chosen category's chip, and a table of categories and places read from the search model.
// It answers the last ZQRLocatePlaceRequestSignal with one ZQRLocatePlaceFinishSignal addressed to the
// requester (the chosen place's id, or none after the back arrow) and then forgets the requester, so a
// second answer before the screen closes is addressed to nobody. The request's title becomes the bar's
// placeholder once a theme loader is known; its styler styles every row shown for it.
//
// Choosing a category lists only its places under a chip whose close button lists everything again;
// closing the screen drops text and category. Icons come later than their rows: each goes to the row still
// showing the item it was asked for, wherever the list has moved that row, and nowhere when none does.
// Dragging the table gives the keyboard up. Main thread only.
class ZQRLocatePlaceView : public ZQRContainerViewComponent,
                           public ZQRSearchBarDelegate,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocatePlaceView";
    // Heights of the groups area without and with a chip, and how long the change takes.
    static constexpr double mscGroupsHeight = 3.0;
    static constexpr double mscGroupsHeightWithCategory = 43.0;
    static constexpr double mscGroupsAnimationDuration = 0.25;
    static constexpr double mscMargin = 10.0;
    static constexpr double mscBarHeight = 44.0;

    // Calls load().
    ZQRLocatePlaceView(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRLocatePlaceView() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Nothing when the screen is not inside `mapView`.
    void removeView(platform::View* mapView) override;

    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);
    void handlePlaceDataAdded(const ZQRPlaceDataAddedSignal& signal);
    void handlePlaceDataRemoved(const ZQRPlaceDataRemovedSignal& signal);
    void handlePlaceDataUpdated(const ZQRPlaceDataUpdatedSignal& signal);
    void handleLocatePlaceRequest(const ZQRLocatePlaceRequestSignal& signal);
    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handleThemeUpdated(const ZQRThemeUpdatedSignal& signal);

    // Filters for the bar's text and the chosen category; the table reloads and scrolls to the top after.
    void performFilteringWithSearchBarAndCategory();
    // Shows the chip of the category (the list is filtered by the caller).
    void setCategory(const ZQRCategory& category);
    // Drops the chip (when shown), the category and the text, and lists again.
    void removeCategory();
    // The back arrow: the requester hears that nothing was chosen.
    void dismissLocatePlaceView();
    void loadTheme();

    // The search bar's.
    void searchBarMainButtonClicked(ZQRSearchBar& bar) override;
    void searchBarTextDidChange(ZQRSearchBar& bar, const std::string& text) override;

    // The table's.
    int64_t numberOfRowsInSection(platform::TableView& table, int64_t section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                   const platform::IndexPath& indexPath) override;
    void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell,
                         const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& table,
                                                  const platform::IndexPath& indexPath) override;

    const std::shared_ptr<ZQRSearchBar>& getMSearchBar() const { return mSearchBar; }
    const std::shared_ptr<platform::TableView>& getMTableView() const { return mTableView; }
    const std::shared_ptr<platform::View>& getMGroupsView() const { return mGroupsView; }
    const std::shared_ptr<platform::LayoutConstraint>& getMGroupsViewHeightConstraint() const
    {
        return mGroupsViewHeightConstraint;
    }
    const std::shared_ptr<ZQRLocatePlaceViewCategory>& getMCategoryGroupContainer() const
    {
        return mCategoryGroupContainer;
    }
    const std::string& getMCategoryId() const { return mCategoryId; }
    const std::shared_ptr<ZQRLocatePlaceDataSource>& getMDataSource() const { return mDataSource; }
    const std::optional<std::string>& getMReceiverID() const { return mReceiverID; }
    const std::string& getMPlaceHolderTitle() const { return mPlaceHolderTitle; }

protected:
    void layoutContent(platform::View& mapView) override;
    void didAddView(platform::View& mapView) override;

private:
    void load();
    void postFinish(std::optional<std::string> placeID);
    void fillPlaceRow(ZQRLocatePlaceViewPlaceCell& cell, const ZQRPlace& place);
    void fillCategoryRow(ZQRLocatePlaceViewCategoryCell& cell, const ZQRCategory& category, int64_t row);
    // Asks for the icon of the item the row shows; it goes to whichever row shows that item when it comes.
    void requestRowImage(const std::string& icon, const std::string& itemKey);
    void handleTablePan(platform::GestureRecognizer& recognizer);

    std::shared_ptr<platform::View> mNibContainerView;
    std::shared_ptr<ZQRSearchBar> mSearchBar;
    std::shared_ptr<platform::TableView> mTableView;
    std::shared_ptr<platform::View> mGroupsView;
    std::shared_ptr<platform::LayoutConstraint> mGroupsViewHeightConstraint;
    std::shared_ptr<ZQRLocatePlaceViewCategory> mCategoryGroupContainer;
    std::string mCategoryId;
    std::shared_ptr<ZQRLocatePlaceDataSource> mDataSource;
    std::optional<std::string> mReceiverID;
    std::string mPlaceHolderTitle;
    bool mSearchBarPlaceHolderAdded = false;
    std::weak_ptr<ZQRPoiDao> mPoiDao;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
    // What the bar, the table and the image callbacks reach the component through, weakly: they end with it.
    std::shared_ptr<ZQRLocatePlaceView*> mSelf;
    // The table's offset when a drag of it began.
    double mDragStartOffset = 0.0;
};
