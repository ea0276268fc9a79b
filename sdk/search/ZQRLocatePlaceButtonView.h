#pragma once
#include "sdk/framework/ZQRContainerViewComponent.h"
#include "sdk/search/ZQRSearchBarDelegate.h"

#include <memory>

class ZQRComponentRegistry;
class ZQRLocatePlaceFinishSignal;
class ZQRResourceManager;
class ZQRSearchBar;
class ZQRThemeLoader;
class ZQRThemeUpdatedSignal;

// The search button over the map ("locatePlaceButtonView"): its view is a search bar that opens the search
// screen instead of taking text. A tap on its text area gives the keyboard up at once and asks for the
// search (ZQRLocatePlaceRequestSignal under this component's id); so does a tap on its icon. The answer
// addressed to this component selects the chosen place (ZQRDidSelectPlaceSignal), or, when the user went
// back, returns to the map (ZQRMapRequestSignal); any place id present, even an empty one, is a choice.
// Colours and the icon ("icon_search") come with each ThemeUpdated; without the "themeLoader" or the
// "resourceManager" component the bar keeps its colours and icon, and still gets its placeholder, shadow and
// alpha. The choreographer places it in the map and place-information states when the locate-place
// parameters offer it. Main thread only.
class ZQRLocatePlaceButtonView : public ZQRContainerViewComponent, public ZQRSearchBarDelegate
{
public:
    static constexpr std::string_view mscClassName = "ZQRLocatePlaceButtonView";
    static constexpr const char* mscImageName = "icon_search";
    static constexpr float mscElevation = 2.0f;
    static constexpr double mscAlpha = 0.95;

    // Calls load().
    ZQRLocatePlaceButtonView(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRLocatePlaceButtonView() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Makes the search bar, the component's view, with this component as its delegate.
    void load();
    void loadTheme();
    // Posts the request for the search screen under this component's id.
    void requestLocatePlace();

    std::optional<bool> searchBarShouldBeginEditing(ZQRSearchBar& bar) override;
    void searchBarMainButtonClicked(ZQRSearchBar& bar) override;

    void handleLocatePlaceFinish(const ZQRLocatePlaceFinishSignal& signal);
    void handleThemeUpdated(const ZQRThemeUpdatedSignal& signal);

    const std::shared_ptr<ZQRSearchBar>& getMSearchBar() const { return mSearchBar; }

private:
    std::shared_ptr<ZQRSearchBar> mSearchBar;
    // What the bar's weak delegate reference shares: it ends with the component.
    std::shared_ptr<ZQRLocatePlaceButtonView*> mSelf;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
};
