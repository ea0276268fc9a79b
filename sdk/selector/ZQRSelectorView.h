#pragma once
#include "platform/views/ScrollView.h"
#include "sdk/framework/ZQRContainerViewComponent.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZQRBuildingAdapter;
class ZQRCameraUpdate;
class ZQRComponentRegistry;
class ZQRDeviceOrientationSignal;
class ZQRExploreSignal;
class ZQRFloor;
class ZQRFloorAdapter;
class ZQRMapTapGestureSignal;
class ZQRParametersLoadedSignal;
class ZQRResourceManager;
class ZQRSceneContext;
class ZQRSceneUpdate;
class ZQRSelectorViewVenueLayout;
class ZQRStateSignal;
class ZQRThemeLoader;
class ZQRThemeUpdatedSignal;
class ZQRVenueLayout;

namespace platform {
class Button;
class ComposedAnimation;
class Label;
class LayoutConstraint;
class PageControl;
class TapGestureRecognizer;
class TableView;
} // namespace platform

// The building and floor selector over the map ("selectorView"). Closed, a pill near the bottom of the map
// names the building and floor on show (or the venue in the global view); a tap opens it into a panel across
// the safe area: a paged strip of building names and above it a paged row of floor lists, one per offered
// building, kept in step. Picking a floor closes the panel, sets the tracking mode to none and asks for an
// explore of that floor: a scene update within the building on show, otherwise a camera update with the
// building's heading. The selector moves the camera in no other way.
//
// The choreographer adds and removes it; it places itself against the map view's safe area. Removing it
// while it opens or closes ends that transition at once before it goes, so that nothing of it stays on
// screen. Main thread only.
class ZQRSelectorView : public ZQRContainerViewComponent, public platform::ScrollViewDelegate
{
public:
    using ConstraintPtr = std::shared_ptr<platform::LayoutConstraint>;
    static constexpr std::string_view mscClassName = "ZQRSelectorView";
    // Points.
    static constexpr double mscClosedCornerSize = 22.0;
    static constexpr double mscOpenCornerSize = 15.0;
    // The part of the map view's height a floor list may take before it scrolls.
    static constexpr double mscFloorTableHeightFraction = 0.3;
    // Seconds of the closing and opening steps.
    static constexpr double mscCloseStepSeconds = 0.1;
    static constexpr double mscOpenStepSeconds = 0.125;

    // Calls load().
    ZQRSelectorView(ZQRMapView* mapView, const nlohmann::json& element);
    ~ZQRSelectorView() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void load();
    void removeView(platform::View* mapView) override;

    void openSelectorViewAnimated(bool animated);
    void closeSelectorViewAnimated(bool animated);
    // The tap on the closed pill: opens (or closes a panel that is not closed) when the venue has buildings.
    void selectClosedSelectorView();
    void ifOpenThenCloseSelectorView();
    void selectorViewHeightClosed(bool closed);
    void selectorViewBottomEdgeClosed(bool closed);
    void selectorViewLeadingTrailingEdgesClosed(bool closed);
    void loadTheme();
    void updateSelectorLabel();

    // What a picked floor asks for: a camera move when the view is global or the floor is another
    // building's; a scene change within the building on show.
    bool shouldMoveCameraForSelectedFloor(const ZQRFloor& floor) const;
    void floorWasPicked(const std::shared_ptr<ZQRFloor>& floor);
    void actionsToPerformBeforeExploreRequest();
    void postExploreRequestWithCameraUpdate(const std::shared_ptr<const ZQRCameraUpdate>& cameraUpdate);
    void postExploreRequestWithSceneUpdate(const std::shared_ptr<const ZQRSceneUpdate>& sceneUpdate);

    void handleParametersLoaded(const ZQRParametersLoadedSignal& signal);
    void handleThemeUpdated(const ZQRThemeUpdatedSignal& signal);
    void handleExplore(const ZQRExploreSignal& signal);
    void handleMapTapGesture(const ZQRMapTapGestureSignal& signal);
    void handleState(const ZQRStateSignal& signal);
    void handleDeviceOrientation(const ZQRDeviceOrientationSignal& signal);

    // The pages: the building strip and the floor row, one page per offered building.
    void layoutBuildingScrollView();
    void removeBuildingsFromScrollView();
    void updatePageControlWithCurrentScene();
    void layoutFloorTableViewScrollView();
    void removeFloorTablesFromScrollView();
    void sizeToFitFloorTableViewHeights();
    void setScrollToRow();
    void updateFloorScrollViewHeightConstraint();
    void updateFloorScrollViewHeightConstraintDynamic();
    void scrollToRowOfTableView(int64_t row, platform::TableView& table);
    void scrollToBottomOfTableView(platform::TableView& table);
    // The offered building of the scene on show; 0 outside or in a building not offered.
    int64_t getPageFromCurrentScene() const;
    // The page the strip shows; 0 while the strip has no width.
    int32_t getPageFromScrollView();
    void updateScrollView(bool animated);
    void previousBuilding();
    void nextBuilding();
    void didRotate();

    void scrollViewDidScroll(platform::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;

    bool getMIsClosed() const { return mIsClosed; }
    bool getMSelectorViewAnimating() const { return mSelectorViewAnimating; }
    int64_t getPage() const { return page; }
    const std::shared_ptr<const ZQRSceneContext>& getMCurrentScene() const { return mCurrentScene; }
    int64_t getMCurrentViewMode() const { return mCurrentViewMode; }
    const std::shared_ptr<ZQRSelectorViewVenueLayout>& getMSelectorViewVenueLayout() const
    {
        return mSelectorViewVenueLayout;
    }
    const std::shared_ptr<ZQRBuildingAdapter>& getBuildingAdapter() const { return buildingAdapter; }
    const std::shared_ptr<ZQRFloorAdapter>& getFloorAdapter() const { return floorAdapter; }
    const std::vector<ConstraintPtr>& getMFloorTableHeightConstraint() const
    {
        return mFloorTableHeightConstraint;
    }
    const ConstraintPtr& getFloorScrollViewHeightConstraint() const { return floorScrollViewHeightConstraint; }
    // Whether each floor list (page order) may scroll: off once it was shrunk to its content.
    const std::vector<bool>& getMFloorTableScrollEnabled() const { return mFloorTableScrollEnabled; }
    const std::shared_ptr<platform::Label>& getSelectorLabel() const { return selectorLabel; }
    const std::shared_ptr<platform::ScrollView>& getBuildingScrollView() const { return buildingScrollView; }
    const std::shared_ptr<platform::ScrollView>& getFloorTableScrollView() const { return floorTableScrollView; }
    const std::shared_ptr<platform::PageControl>& getPageControl() const { return pageControl; }
    const std::shared_ptr<platform::Button>& getBackButton() const { return backButton; }
    const std::shared_ptr<platform::Button>& getForwardButton() const { return forwardButton; }
    const std::shared_ptr<platform::TapGestureRecognizer>& getTapRecognizer() const { return tapRecognizer; }

protected:
    void layoutContent(platform::View& mapView) override;

private:
    void createSelectorContainerViewConstraints(platform::View& superview);
    void createAndActiveSelectorClosedContainerViewConstraints(platform::View& superview);
    void createCloseSelectorViewActions();
    void createOpenSelectorViewActions();
    void addPageControls();
    void removePageControls();
    // Lays out the container's superview (what the transitions animate).
    void layoutSuperview();
    // The content views span every page; the scroll views learn their content sizes from them.
    void updateContentSizes();
    void setElevations(float container, float strip);
    bool isRightToLeft() const;

    bool mIsClosed = true;
    bool mSelectorViewAnimating = false;
    int64_t page = 0;
    std::shared_ptr<const ZQRSceneContext> mCurrentScene;
    int64_t mCurrentViewMode = 0;
    std::weak_ptr<ZQRVenueLayout> mVenueLayout;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
    std::shared_ptr<ZQRSelectorViewVenueLayout> mSelectorViewVenueLayout;
    std::shared_ptr<ZQRBuildingAdapter> buildingAdapter;
    std::shared_ptr<ZQRFloorAdapter> floorAdapter;
    std::vector<ConstraintPtr> mFloorTableHeightConstraint;
    std::vector<bool> mFloorTableScrollEnabled;
    std::shared_ptr<platform::ComposedAnimation> actionCloseSelectorView;
    std::shared_ptr<platform::ComposedAnimation> actionOpenSelectorView;
    // What callbacks (animation steps, buttons, the tap, the floor lists) reach the component through: they
    // may outlive it.
    std::shared_ptr<ZQRSelectorView*> mSelf;

    std::shared_ptr<platform::Label> selectorLabel;
    std::shared_ptr<platform::View> buildingScrollMaskView;
    std::shared_ptr<platform::ScrollView> buildingScrollView;
    std::shared_ptr<platform::View> buildingScrollContentView;
    std::shared_ptr<platform::ScrollView> floorTableScrollView;
    std::shared_ptr<platform::View> floorScrollContentView;
    std::shared_ptr<platform::PageControl> pageControl;
    std::shared_ptr<platform::Button> backButton;
    std::shared_ptr<platform::Button> forwardButton;
    std::shared_ptr<platform::TapGestureRecognizer> tapRecognizer;
    // Whether an elevation was ever applied: until then the container clips.
    bool mElevated = false;

    ConstraintPtr closeLeadingEdgeConstraint;
    ConstraintPtr closeTrailingEdgeConstraint;
    ConstraintPtr openLeadingEdgeConstraint;
    ConstraintPtr openTrailingEdgeConstraint;
    ConstraintPtr closeBottomEdgeConstraint;
    ConstraintPtr openBottomEdgeConstraint;
    ConstraintPtr closeTopEdgeConstraint;
    ConstraintPtr openHeightConstraint;
    ConstraintPtr floorScrollViewHeightConstraint;
    // The inner constraints of the latest showing.
    std::vector<ConstraintPtr> mInnerConstraints;
    // The content views' widths: every page's.
    ConstraintPtr buildingContentWidthConstraint;
    ConstraintPtr floorContentWidthConstraint;
};
