#pragma once
#include "sdk/framework/ZQRContainerViewComponent.h"

#include <memory>
#include <optional>
#include <string>

class ZQRComponentRegistry;
class ZQRDeviceOrientationSignal;
class ZQRMapLoadedSignal;
class ZQRPlaceDao;
class ZQRPlaceDataLoadedSignal;
class ZQRPlaceInfoSignal;
class ZQRResourceManager;
class ZQRRouteComputer;
class ZQRRouteSetupFinishSignal;
class ZQRStateSignal;
class ZQRThemeLoader;
class ZQRThemeUpdatedSignal;

namespace platform {
class ActivityIndicatorView;
class Button;
class GestureRecognizer;
class ImageView;
class Label;
class LayoutConstraint;
class PanGestureRecognizer;
class TapGestureRecognizer;
class WebView;
class WebViewDelegate;
} // namespace platform

// The selected place's card ("placeInfoView"), sliding up from the bottom of the map: a short card (close
// button, icon and name, route button) over a long card showing the place's description. One finger drags
// the card between its short and long positions and a tap on its middle toggles them; the long position is
// reachable only once the current place's description page has loaded. While the card is shown the camera
// frames the place in the part of the map the card leaves free: every framing first stops location tracking
// (synchronously), then asks for an explore whose bottom padding is the card's visible height plus 5.
//
// The description is shown by the web view stand-in, which runs nothing, follows no link and reads no file
// but the bundle's style sheet; every failure it reports stops the spinner, so the card never waits on a
// page that will not come. The choreographer places the root along the bottom of the map view; the
// component keeps its content while off screen and slides up again at the next addView. Main thread only.
class ZQRPlaceInfoView : public ZQRContainerViewComponent
{
public:
    static constexpr std::string_view mscClassName = "ZQRPlaceInfoView";
    static constexpr double mscShortCardHeight = 70.0;
    static constexpr double mscCornerRadius = 15.0;
    static constexpr double mscAlpha = 0.95;
    static constexpr float mscElevation = 2.0f;
    static constexpr double mscButtonMargin = 10.0;
    static constexpr double mscButtonWidth = 50.0;
    static constexpr double mscImageSide = 50.0;
    static constexpr double mscCameraPadding = 5.0;
    static constexpr double mscFadeSeconds = 0.1;
    static constexpr double mscMoveToLongSeconds = 0.25;
    static constexpr double mscMoveToShortSeconds = 0.2;
    // The description's text colour when no theme says otherwise.
    static constexpr const char* mscDefaultTextColor = "#3b3f43";
    static constexpr const char* mscCloseImageName = "icon_close";
    static constexpr const char* mscRouteImageName = "icon_navigation";

    // Calls load().
    ZQRPlaceInfoView(ZQRMapView* mapView, const nlohmann::json& element);
    // Stops any loading of the description.
    ~ZQRPlaceInfoView() override;
    std::string_view getClassName() const override { return mscClassName; }
    static void registerClass(ZQRComponentRegistry& registry);

    // Makes every view, button target, recogniser and the web view's delegate link, and the layout inside
    // the container; the container's place in the root comes with each addView.
    void load();
    void removeView(platform::View* mapView) override;

    // The page a description that is no address is shown in: the bundle's style sheet, the body's text
    // colour, and the description as it is, its direction taken from its content.
    static std::string composePage(const std::string& description, const std::string& textColor);

    // The three positions of the card, as the constant of the top constraint.
    double getLongPlaceInfoConstant() const { return 0.0; }
    double getShortPlaceInfoConstant() const;
    double getOffscreenConstant() const;

    void displayLongPlaceInfoView(bool isLong, bool animated);
    void enableLongPlaceInfoView(bool enabled);
    void postExploreRequest();
    void didRotate();
    void loadTheme();

    // Actions.
    void handlePanOnShortPlaceInfoView(platform::PanGestureRecognizer& recognizer);
    void handleTapGesture();
    void closePlaceInfoView();
    void startNavigation();

    // Web view events.
    void webViewDidFinishNavigation();
    void webViewDidFailNavigation();

    void handlePlaceInfo(const ZQRPlaceInfoSignal& signal);
    void handleState(const ZQRStateSignal& signal);
    void handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal);
    void handleMapLoaded(const ZQRMapLoadedSignal& signal);
    void handleThemeUpdated(const ZQRThemeUpdatedSignal& signal);
    void handleDeviceOrientation(const ZQRDeviceOrientationSignal& signal);
    // The route set-up's answer to this card's own request: the route is shown, or the place selected again.
    void handleRouteSetupFinish(const ZQRRouteSetupFinishSignal& signal);

    const std::optional<std::string>& getMPlaceID() const { return mPlaceID; }
    bool getIsLongPlaceInfoViewDisplayed() const { return isLongPlaceInfoViewDisplayed; }
    const std::shared_ptr<platform::LayoutConstraint>& getMPlaceInfoViewTopConstraint() const
    {
        return mPlaceInfoViewTopConstraint;
    }
    const std::shared_ptr<platform::View>& getMContainerView() const { return mContainerView; }
    const std::shared_ptr<platform::View>& getMShortInfoContainerView() const { return mShortInfoContainerView; }
    const std::shared_ptr<platform::View>& getMLongInfoContainerView() const { return mLongInfoContainerView; }
    const std::shared_ptr<platform::View>& getMCenterView() const { return mCenterView; }
    const std::shared_ptr<platform::Button>& getMCloseButton() const { return mCloseButton; }
    const std::shared_ptr<platform::Button>& getMRouteButton() const { return mRouteButton; }
    const std::shared_ptr<platform::View>& getMDragIndicator() const { return mDragIndicator; }
    const std::shared_ptr<platform::ImageView>& getMPlaceImage() const { return mPlaceImage; }
    const std::shared_ptr<platform::Label>& getMPlaceName() const { return mPlaceName; }
    const std::shared_ptr<platform::WebView>& getMWebView() const { return mWebView; }
    const std::shared_ptr<platform::ActivityIndicatorView>& getMLoadingView() const { return mLoadingView; }
    const std::shared_ptr<platform::PanGestureRecognizer>& getMPanRecognizer() const { return mPanRecognizer; }
    const std::shared_ptr<platform::TapGestureRecognizer>& getMTapGesture() const { return mTapGesture; }

protected:
    void didAddView(platform::View& mapView) override;

private:
    // Adds the container to the root, makes the top constraint at the off-screen constant.
    void applyLocalConstraints();
    void containerViewConstraints();
    void shortInfoContainerViewConstraints();
    void longInfoContainerViewConstraints();
    // Lays out the map view (the root's superview when there is no map view).
    void layoutMapView();
    // The description's text colour: the theme's primary text colour, else the default.
    std::string textColorCode() const;

    std::weak_ptr<ZQRPlaceDao> mPlaceDao;
    std::optional<std::string> mPlaceID;
    std::weak_ptr<ZQRThemeLoader> mThemeLoader;
    std::weak_ptr<ZQRResourceManager> mResourceManager;
    std::shared_ptr<ZQRRouteComputer> mRouteComputer;
    bool isLongPlaceInfoViewDisplayed = false;
    std::shared_ptr<platform::LayoutConstraint> mPlaceInfoViewTopConstraint;
    std::shared_ptr<platform::PanGestureRecognizer> mPanRecognizer;
    std::shared_ptr<platform::TapGestureRecognizer> mTapGesture;

    std::shared_ptr<platform::View> mContainerView;
    std::shared_ptr<platform::View> mShortInfoContainerView;
    std::shared_ptr<platform::View> mLongInfoContainerView;
    std::shared_ptr<platform::View> mCenterView;
    std::shared_ptr<platform::Button> mCloseButton;
    std::shared_ptr<platform::Button> mRouteButton;
    std::shared_ptr<platform::View> mDragIndicator;
    std::shared_ptr<platform::ImageView> mPlaceImage;
    std::shared_ptr<platform::Label> mPlaceName;
    std::shared_ptr<platform::WebView> mWebView;
    std::shared_ptr<platform::ActivityIndicatorView> mLoadingView;
    // The web view's delegate: the view holds it weakly, and it reaches the component through mSelf.
    std::shared_ptr<platform::WebViewDelegate> mWebDelegate;
    // What actions, recognisers and late images reach the component through: the window keeps the view a
    // touch began on, and a callback may come after the component has gone.
    std::shared_ptr<ZQRPlaceInfoView*> mSelf;
};
