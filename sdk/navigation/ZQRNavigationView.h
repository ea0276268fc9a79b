#pragma once
#include "platform/tables/TableViewDataSource.h"
#include "platform/tables/TableViewDelegate.h"
#include "platform/views/ScrollView.h"
#include "sdk/framework/ZQRContainerViewComponent.h"
#include "sdk/navigation/ZQRInstruction.h"

#include <cstdint>
#include <memory>
#include <vector>

class ZQRComponentRegistry;
class ZQRDeviceOrientationSignal;
class ZQRDragIndicatorView;
class ZQRInstructionSignal;
class ZQRInstructionView;
class ZQRInstructionsGeneratedSignal;
class ZQRMapRequestSignal;
class ZQRNavigationDisplayReadySignal;
class ZQRNavigationDisplayRequestSignal;
class ZQRResourceManager;
class ZQRThemeLoader;
class ZQRThemeUpdatedSignal;

namespace platform {
class ActivityIndicatorView;
class Button;
class LayoutConstraint;
class PanGestureRecognizer;
class ProgressView;
class TableView;
class TapGestureRecognizer;
class TextView;
} // namespace platform

// The instructions of the followed route ("navigationView"), in the route state below the route header: the
// current instruction as one page of a horizontal strip with back and forward buttons and a progress bar,
// and under it a list of every instruction that a drag or a tap on its drag bar pulls down. While a
// navigation is being built a message (preparing, or finding a new route when one was shown before) covers
// both. The view follows ZQRInstructionSignal once the display is ready, and asks the navigation controller
// for another instruction (ZQRInstructionRequestSignal) on a swipe, a button or a row; its page moves only
// when the controller answers.
//
// When the display becomes ready the view takes the controller's current instruction: one set while the
// display was built (by a location passing it) would otherwise leave the view on the first page while the
// map shows another. Its views come from the interface files "zqr_navigation_view" and
// "zqr_instruction_view"; it keeps them while off screen. Main thread only.
class ZQRNavigationView : public ZQRContainerViewComponent,
                          public platform::ScrollViewDelegate,
                          public platform::TableViewDataSource,
                          public platform::TableViewDelegate
{
public:
    static constexpr std::string_view mscClassName = "ZQRNavigationView";
    static constexpr const char* mscInterfaceFile = "zqr_navigation_view";
    static constexpr const char* mscCellIdentifier = "myCell";
    static constexpr double mscRowHeight = 50.0;
    static constexpr double mscAlpha = 0.95;
    static constexpr float mscElevation = 2.0f;
    static constexpr double mscListAnimationSeconds = 0.4;
    static constexpr double mscGeneratingFadeSeconds = 0.5;
    // Sizes the interface file gives the header and the drag bar.
    static constexpr double mscHeaderHeight = 80.0;
    static constexpr double mscDragBarHeight = 24.0;

    // Calls load().
    ZQRNavigationView(ZQRMapView* mapView, const nlohmann::json& element);
    // The table and the scroll view may outlive the component in a host's hands: they reach nothing of it.
    ~ZQRNavigationView() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    void handleNavigationDisplayRequest(const ZQRNavigationDisplayRequestSignal& signal);
    void handleInstructionsGenerated(const ZQRInstructionsGeneratedSignal& signal);
    void handleNavigationDisplayReady(const ZQRNavigationDisplayReadySignal& signal);
    void handleInstruction(const ZQRInstructionSignal& signal);
    void handleMapRequest(const ZQRMapRequestSignal& signal);
    void handleThemeUpdated(const ZQRThemeUpdatedSignal& signal);
    void handleDeviceOrientation(const ZQRDeviceOrientationSignal& signal);

    // The buttons' actions.
    void goBack();
    void goForward();
    // The list's pan and the drag bar's tap.
    void handlePan(platform::PanGestureRecognizer& recognizer);
    void handleSingleTapOnDragBar();

    // hI + hD − hL from the current frames: the list's top constant when collapsed, the header's when
    // expanded.
    double getListLimit() const;
    void displayInstuctionViewList(bool expanded, bool animated);
    void showGeneratingInstructionsView(bool regenerating);
    void hideGeneratingInstructionsView();
    void updateScrollAndListViews();
    void updateBackAndForwardButtons();
    void updateProgressView();
    void updateScrollView(bool animated = true);
    void loadTheme();
    void updateTheme();
    void didRotate();

    // The scroll view's.
    void scrollViewDidEndDecelerating(platform::ScrollView& scrollView) override;
    // The table's.
    int64_t numberOfRowsInSection(platform::TableView& table, int64_t section) override;
    std::shared_ptr<platform::TableViewCell> cellForRowAtIndexPath(platform::TableView& table,
                                                                   const platform::IndexPath& indexPath) override;
    void willDisplayCell(platform::TableView& table, platform::TableViewCell& cell,
                         const platform::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView& table, const platform::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(platform::TableView& table,
                                                  const platform::IndexPath& indexPath) override;

    bool getMIsNavigationReady() const { return mIsNavigationReady; }
    uint64_t getMInstructionIndex() const { return mInstructionIndex; }
    const std::vector<ZQRInstruction>& getMInstructions() const { return mInstructions; }
    const std::vector<std::shared_ptr<ZQRInstructionView>>& getMInstructionViewScrollArray() const
    {
        return mInstructionViewScrollArray;
    }
    const std::vector<std::shared_ptr<ZQRInstructionView>>& getMInstructionViewTableArray() const
    {
        return mInstructionViewTableArray;
    }
    const std::shared_ptr<platform::View>& getMNibContainerView() const { return mNibContainerView; }
    const std::shared_ptr<platform::View>& getMInstructionView() const { return mInstructionView; }
    const std::shared_ptr<platform::ScrollView>& getMScrollView() const { return mScrollView; }
    const std::shared_ptr<platform::Button>& getMBackButton() const { return mBackButton; }
    const std::shared_ptr<platform::Button>& getMForwardButton() const { return mForwardButton; }
    const std::shared_ptr<platform::ProgressView>& getMProgressView() const { return mProgressView; }
    const std::shared_ptr<platform::View>& getMInstructionListView() const { return mInstructionListView; }
    const std::shared_ptr<platform::TableView>& getMTableView() const { return mTableView; }
    const std::shared_ptr<platform::View>& getMDragIndicatorContainerView() const
    {
        return mDragIndicatorContainerView;
    }
    const std::shared_ptr<platform::View>& getMGeneratingRouteView() const { return mGeneratingRouteView; }
    const std::shared_ptr<platform::TextView>& getMGeneratingRouteTextView() const
    {
        return mGeneratingRouteTextView;
    }
    const std::shared_ptr<platform::ActivityIndicatorView>& getMGeneratingRouteActivityIndicatorView() const
    {
        return mGeneratingRouteActivityIndicatorView;
    }
    const std::shared_ptr<platform::LayoutConstraint>& getMInstructionViewTopConstraint() const
    {
        return mInstructionViewTopConstraint;
    }
    const std::shared_ptr<platform::LayoutConstraint>& getMInstructionListViewTopConstraint() const
    {
        return mInstructionListViewTopConstraint;
    }
    const std::shared_ptr<platform::LayoutConstraint>& getMInstructionListViewHeightConstraint() const
    {
        return mInstructionListViewHeightConstraint;
    }
    const std::shared_ptr<platform::PanGestureRecognizer>& getMPanRecognizer() const { return mPanRecognizer; }
    const std::shared_ptr<platform::TapGestureRecognizer>& getMDragBarTap() const { return mDragBarTap; }

private:
    void load();
    void requestInstruction(uint64_t index);
    // Empties the pages and rows and puts the strip back at its start.
    void resetNavigationView();
    // A page or row for the instruction, coloured from the theme, its icon asked for.
    std::shared_ptr<ZQRInstructionView> makeInstructionView(const ZQRInstruction& instruction);
    void requestIcon(const ZQRInstruction& instruction, const std::shared_ptr<ZQRInstructionView>& view);
    // Lays out the map view (the root's superview when there is no map view, the root when neither).
    void layoutMapView();

    bool mIsNavigationReady = false;
    uint64_t mInstructionIndex = 0;
    std::vector<ZQRInstruction> mInstructions;
    std::vector<std::shared_ptr<ZQRInstructionView>> mInstructionViewScrollArray;
    std::vector<std::shared_ptr<ZQRInstructionView>> mInstructionViewTableArray;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
    std::weak_ptr<ZQRResourceManager> mResourceManager;

    std::shared_ptr<platform::View> mNibContainerView;
    std::shared_ptr<platform::View> mInstructionView;
    std::shared_ptr<platform::ScrollView> mScrollView;
    std::shared_ptr<platform::Button> mBackButton;
    std::shared_ptr<platform::Button> mForwardButton;
    std::shared_ptr<platform::ProgressView> mProgressView;
    std::shared_ptr<platform::View> mInstructionListView;
    std::shared_ptr<platform::TableView> mTableView;
    std::shared_ptr<platform::View> mDragIndicatorContainerView;
    std::shared_ptr<ZQRDragIndicatorView> mDragIndicator;
    std::shared_ptr<platform::View> mInstructionViewBorder;
    std::shared_ptr<platform::View> mInstructionListViewBorder;
    std::shared_ptr<platform::View> mGeneratingRouteView;
    std::shared_ptr<platform::TextView> mGeneratingRouteTextView;
    std::shared_ptr<platform::ActivityIndicatorView> mGeneratingRouteActivityIndicatorView;
    std::shared_ptr<platform::View> mGeneratingRouteBorderView;
    std::shared_ptr<platform::LayoutConstraint> mInstructionViewTopConstraint;
    std::shared_ptr<platform::LayoutConstraint> mInstructionListViewTopConstraint;
    std::shared_ptr<platform::LayoutConstraint> mInstructionListViewHeightConstraint;
    std::shared_ptr<platform::PanGestureRecognizer> mPanRecognizer;
    std::shared_ptr<platform::TapGestureRecognizer> mDragBarTap;
    // What actions, recognisers, the table and late images reach the component through: a callback may come
    // after the component has gone.
    std::shared_ptr<ZQRNavigationView*> mSelf;
};
