/*
 * Shows a selected place as a card resting at one of two heights: short, with name, icon and
 * buttons, or long, with the description page below. The card's position is one top constraint
 * inside the root view, present only while the view is shown; taps, drags, rotation and animations
 * change its constant. A place signal fills the card and locks the long form until the web view
 * reports the description finished. Switching height also asks the camera to frame the place above
 * the card. Callbacks reach the component through a weak handle, since they may outlive it.
 */
#include "sdk/placecard/ZQRPlaceInfoView.h"

#include "camera/ZQRCameraTarget.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRCameraUpdateBuilder.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPlace.h"
#include "platform/animation/ComposedAnimation.h"
#include "platform/controls/ActivityIndicatorView.h"
#include "platform/controls/Button.h"
#include "platform/gestures/PanGestureRecognizer.h"
#include "platform/gestures/TapGestureRecognizer.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/Error.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/WebView.h"
#include "routes/ZQRRouteRequest.h"
#include "routing/QxINavigation.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/cameracontrol/ZQRLocationTrackingModeRequestSignal.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateClass.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/interaction/ZQRDeviceOrientationSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/navigation/ZQRRouteComputer.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/places/ZQRDidSelectPlaceSignal.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPlaceInfoSignal.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"
#include "sdk/routesetup/ZQRRouteSetupFinishSignal.h"
#include "sdk/routesetup/ZQRRouteSetupRequestSignal.h"
#include "sdk/utilities/ZQRColor.h"
#include "sdk/utilities/ZQRImage.h"
#include "sdk/views/ZQRDragIndicatorView.h"
#include "sdk/views/ZQRElevation.h"
#include "sdk/views/ZQRPassThroughView.h"

#include <any>
#include <strings.h>

using platform::LayoutConstraint;

namespace {

// Hands the web view's reports to the component while it lives.
class PlaceInfoWebDelegate : public platform::WebViewDelegate
{
public:
    // The handle is a shared pointer to a raw pointer, owned by the component's mSelf. Once the
    // component is destroyed, lock() gives null and a late report from the web view does nothing.
    explicit PlaceInfoWebDelegate(std::weak_ptr<ZQRPlaceInfoView*> owner) : mOwner(std::move(owner)) {}

    void webViewDidFinish(platform::WebView&) override
    {
        if (const std::shared_ptr<ZQRPlaceInfoView*> owner = mOwner.lock())
            (*owner)->webViewDidFinishNavigation();
    }
    // Every failure, whether before the load started or during it: the spinner never runs on.
    void webViewDidFail(platform::WebView&, const platform::Error&) override
    {
        if (const std::shared_ptr<ZQRPlaceInfoView*> owner = mOwner.lock())
            (*owner)->webViewDidFailNavigation();
    }

private:
    std::weak_ptr<ZQRPlaceInfoView*> mOwner;
};

std::shared_ptr<platform::View> makeConstrainedView()
{
    // The zero frame does not matter, because constraints place the view; the autoresizing mask
    // has to be off so that it adds none of its own.
    auto view = std::make_shared<platform::View>(platform::Rect{});
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

// Returns the concrete type it was given, so a button or label can be created and prepared in one
// expression.
template <class View> std::shared_ptr<View> constrained(std::shared_ptr<View> view)
{
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

bool beginsWithHttp(const std::string& text)
{
    return text.size() >= 4 && strncasecmp(text.c_str(), "http", 4) == 0;
}

} // namespace

ZQRPlaceInfoView::ZQRPlaceInfoView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{
    load();
}

ZQRPlaceInfoView::~ZQRPlaceInfoView()
{
    // The web view is shared with the view tree and may outlive the component, so loading is
    // stopped and the delegate detached first.
    if (mWebView) {
        mWebView->stopLoading();
        mWebView->setDelegate(nullptr);
    }
}

void ZQRPlaceInfoView::registerClass(ZQRComponentRegistry& registry)
{
    registry.add<ZQRPlaceInfoView>()
        .handles(&ZQRPlaceInfoView::handlePlaceInfo)
        .handles(&ZQRPlaceInfoView::handleState)
        .handles(&ZQRPlaceInfoView::handlePlaceDataLoaded)
        .handles(&ZQRPlaceInfoView::handleMapLoaded)
        .handles(&ZQRPlaceInfoView::handleThemeUpdated)
        .handles(&ZQRPlaceInfoView::handleDeviceOrientation)
        .handles(&ZQRPlaceInfoView::handleRouteSetupFinish);
}

void ZQRPlaceInfoView::load()
{
    // Has to come before any callback is made: the weak handle they capture is taken from mSelf,
    // and one taken earlier would be empty for good.
    mSelf = std::make_shared<ZQRPlaceInfoView*>(this);
    const std::weak_ptr<ZQRPlaceInfoView*> self = mSelf;

    setContainerView(std::make_shared<ZQRPassThroughView>(platform::Rect{}));
    platform::View& root = *getView();
    // The card is as tall as the root and pushed down inside it, so its lower part lies beyond the
    // root's edge; its shadow spreads outside too.
    root.setClipsToBounds(false);

    mContainerView = makeConstrainedView();
    mContainerView->setAccessibilityIdentifier("zqr.placeInfo.card");
    mShortInfoContainerView = makeConstrainedView();
    mLongInfoContainerView = makeConstrainedView();
    mCenterView = makeConstrainedView();
    mCenterView->setAccessibilityIdentifier("zqr.placeInfo.title");

    mCloseButton = constrained(std::make_shared<platform::Button>());
    mCloseButton->setAccessibilityIdentifier("zqr.placeInfo.close");
    mCloseButton->addAction([self](platform::Button&) {
        if (const std::shared_ptr<ZQRPlaceInfoView*> owner = self.lock())
            (*owner)->closePlaceInfoView();
    });
    mRouteButton = constrained(std::make_shared<platform::Button>());
    mRouteButton->setAccessibilityIdentifier("zqr.placeInfo.route");
    mRouteButton->addAction([self](platform::Button&) {
        if (const std::shared_ptr<ZQRPlaceInfoView*> owner = self.lock())
            (*owner)->startNavigation();
    });
    mDragIndicator = constrained(std::make_shared<ZQRDragIndicatorView>());
    mPlaceImage = constrained(std::make_shared<platform::ImageView>());
    mPlaceImage->setContentMode(platform::ImageView::ContentMode::eScaleAspectFit);
    mPlaceName = constrained(std::make_shared<platform::Label>());
    mPlaceName->setAccessibilityIdentifier("zqr.placeInfo.name");
    // A long name gives way before the buttons do.
    mPlaceName->setContentCompressionResistancePriority(platform::LayoutPriority::kDefaultLow,
                                                        platform::LayoutAxis::eHorizontal);

    mWebView = constrained(std::make_shared<platform::WebView>());
    mWebView->setAccessibilityIdentifier("zqr.placeInfo.description");
    mWebDelegate = std::make_shared<PlaceInfoWebDelegate>(self);
    mWebView->setDelegate(mWebDelegate);
    mLoadingView = constrained(std::make_shared<platform::ActivityIndicatorView>());

    mPanRecognizer = std::make_shared<platform::PanGestureRecognizer>();
    // The drag needs every state, because the card follows the finger and then settles at the end.
    // The tap below acts on the ended state alone.
    mPanRecognizer->addTarget(this, [self](platform::GestureRecognizer& recognizer) {
        if (const std::shared_ptr<ZQRPlaceInfoView*> owner = self.lock())
            (*owner)->handlePanOnShortPlaceInfoView(static_cast<platform::PanGestureRecognizer&>(recognizer));
    });
    root.addGestureRecognizer(mPanRecognizer);
    mTapGesture = std::make_shared<platform::TapGestureRecognizer>();
    mTapGesture->addTarget(this, [self](platform::GestureRecognizer& recognizer) {
        const std::shared_ptr<ZQRPlaceInfoView*> owner = self.lock();
        if (owner && recognizer.getState() == platform::GestureRecognizer::State::eEnded)
            (*owner)->handleTapGesture();
    });
    // The tap belongs to the title area, while the drag works on the whole root view.
    mCenterView->addGestureRecognizer(mTapGesture);

    // The views are nested before the constraints are activated, since a constraint between two
    // views needs them to share an ancestor.
    mCenterView->addSubview(mPlaceImage);
    mCenterView->addSubview(mPlaceName);
    mShortInfoContainerView->addSubview(mCloseButton);
    mShortInfoContainerView->addSubview(mRouteButton);
    mShortInfoContainerView->addSubview(mDragIndicator);
    mShortInfoContainerView->addSubview(mCenterView);
    mLongInfoContainerView->addSubview(mWebView);
    mLongInfoContainerView->addSubview(mLoadingView);
    mContainerView->addSubview(mShortInfoContainerView);
    mContainerView->addSubview(mLongInfoContainerView);
    // The layout inside the container is made once: showing the card again adds no second set.
    shortInfoContainerViewConstraints();
    longInfoContainerViewConstraints();

    // Starts in the state of a card without a place: no icon, no route button and the long form
    // locked. handlePlaceInfo and the web view's finish lift these one by one.
    mPlaceImage->setHidden(true);
    mRouteButton->setHidden(true);
    enableLongPlaceInfoView(false);
}

void ZQRPlaceInfoView::didAddView(platform::View& mapView)
{
    // The order makes the card slide in. The constraints first put it just below the root, the
    // layout pass fixes that as the starting position, and the animation then moves it to the
    // short height.
    applyLocalConstraints();
    mapView.layoutIfNeeded();
    displayLongPlaceInfoView(false, true);
}

void ZQRPlaceInfoView::removeView(platform::View* mapView)
{
    ZQRContainerViewComponent::removeView(mapView);
    // A null constraint is how the other methods know that the card is not shown: drag, tap and
    // rotation return early, and a move still running skips its constant.
    if (mPlaceInfoViewTopConstraint) {
        mPlaceInfoViewTopConstraint->setActive(false);
        mPlaceInfoViewTopConstraint.reset();
    }
}

void ZQRPlaceInfoView::applyLocalConstraints()
{
    platform::View& root = *getView();
    root.addSubview(mContainerView);
    // Showing the card again makes a new top constraint. The former one must be inactive by then,
    // or two of them would compete for the card's position.
    if (mPlaceInfoViewTopConstraint)
        mPlaceInfoViewTopConstraint->setActive(false);
    mPlaceInfoViewTopConstraint = mContainerView->topAnchor().constraintEqualTo(root.topAnchor(), 0.0);
    // The constant is the root's height, so the card's top edge starts exactly at the root's
    // bottom edge.
    mPlaceInfoViewTopConstraint->setConstant(getOffscreenConstant());
    mPlaceInfoViewTopConstraint->setActive(true);
    containerViewConstraints();
}

void ZQRPlaceInfoView::containerViewConstraints()
{
    platform::View& root = *getView();
    LayoutConstraint::activate({
        mContainerView->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        mContainerView->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        mContainerView->heightAnchor().constraintEqualTo(root.heightAnchor()),
    });
    mContainerView->setCornerRadius(mscCornerRadius);
    mContainerView->setAlpha(mscAlpha);
    ZQRElevation::setElevation(*mContainerView, mscElevation);
}

void ZQRPlaceInfoView::shortInfoContainerViewConstraints()
{
    platform::View& card = *mShortInfoContainerView;
    platform::View& container = *mContainerView;
    card.setCornerRadius(mscCornerRadius);
    // The title area is centred in the card and bounded by the two buttons through inequalities,
    // so a short name sits in the middle and a long one stops at the buttons. The icon keeps its
    // fixed width even while hidden, so the name does not jump sideways when the icon arrives.
    LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(container.topAnchor()),
        card.leadingAnchor().constraintEqualTo(container.leadingAnchor()),
        card.trailingAnchor().constraintEqualTo(container.trailingAnchor()),
        card.heightAnchor().constraintEqualToConstant(mscShortCardHeight),
        mCloseButton->topAnchor().constraintEqualTo(card.topAnchor(), mscButtonMargin),
        mCloseButton->leadingAnchor().constraintEqualTo(card.leadingAnchor(), mscButtonMargin),
        mCloseButton->widthAnchor().constraintEqualToConstant(mscButtonWidth),
        mCloseButton->heightAnchor().constraintEqualToConstant(mscButtonWidth),
        mRouteButton->topAnchor().constraintEqualTo(card.topAnchor(), mscButtonMargin),
        mRouteButton->trailingAnchor().constraintEqualTo(card.trailingAnchor(), -mscButtonMargin),
        mRouteButton->widthAnchor().constraintEqualToConstant(mscButtonWidth),
        mRouteButton->heightAnchor().constraintEqualToConstant(mscButtonWidth),
        mDragIndicator->topAnchor().constraintEqualTo(card.topAnchor(), 5.0),
        mDragIndicator->centerXAnchor().constraintEqualTo(card.centerXAnchor()),
        mCenterView->topAnchor().constraintEqualTo(card.topAnchor()),
        mCenterView->bottomAnchor().constraintEqualTo(card.bottomAnchor()),
        mCenterView->centerXAnchor().constraintEqualTo(card.centerXAnchor()),
        mCenterView->leadingAnchor().constraintGreaterThanOrEqualTo(mCloseButton->trailingAnchor()),
        mCenterView->trailingAnchor().constraintLessThanOrEqualTo(mRouteButton->leadingAnchor()),
        mPlaceImage->leadingAnchor().constraintEqualTo(mCenterView->leadingAnchor()),
        mPlaceImage->centerYAnchor().constraintEqualTo(mCenterView->centerYAnchor()),
        mPlaceImage->widthAnchor().constraintEqualToConstant(mscImageSide),
        mPlaceImage->heightAnchor().constraintEqualToConstant(mscImageSide),
        mPlaceName->leadingAnchor().constraintEqualTo(mPlaceImage->trailingAnchor()),
        mPlaceName->trailingAnchor().constraintEqualTo(mCenterView->trailingAnchor()),
        mPlaceName->centerYAnchor().constraintEqualTo(mCenterView->centerYAnchor()),
    });
}

void ZQRPlaceInfoView::longInfoContainerViewConstraints()
{
    platform::View& card = *mLongInfoContainerView;
    platform::View& container = *mContainerView;
    // The long part takes what the short part leaves of the container. Its height is therefore the
    // container's minus the short card's, which getShortPlaceInfoConstant relies on.
    LayoutConstraint::activate({
        card.topAnchor().constraintEqualTo(mShortInfoContainerView->bottomAnchor()),
        card.leadingAnchor().constraintEqualTo(container.leadingAnchor()),
        card.trailingAnchor().constraintEqualTo(container.trailingAnchor()),
        card.bottomAnchor().constraintEqualTo(container.bottomAnchor()),
        mWebView->topAnchor().constraintEqualTo(card.topAnchor()),
        mWebView->leadingAnchor().constraintEqualTo(card.leadingAnchor()),
        mWebView->trailingAnchor().constraintEqualTo(card.trailingAnchor()),
        mWebView->bottomAnchor().constraintEqualTo(card.bottomAnchor(), -10.0),
        mLoadingView->centerXAnchor().constraintEqualTo(card.centerXAnchor()),
        mLoadingView->centerYAnchor().constraintEqualTo(card.centerYAnchor()),
    });
}

// Top offset at which just the short card shows above the bottom inset. With a root of 800, a
// short card of 90 and an inset of 34, the long part is 710 high and the offset is 676; the short
// card then ends at 766, which is 34 above the bottom. The long part must have been laid out, or
// its height is out of date.
double ZQRPlaceInfoView::getShortPlaceInfoConstant() const
{
    // The root's bottom inset is the one the container has wherever it rests (short or long); the container's
    // own would read 0 while it still lies below the map, and the short card would end under the home bar.
    return mLongInfoContainerView->getBounds().size.height - getView()->getSafeAreaInsets().bottom;
}

double ZQRPlaceInfoView::getOffscreenConstant() const
{
    // The parent is laid out first because the root's bounds may not yet reflect its constraints
    // when the card has just been added.
    if (platform::View* parent = getView()->getSuperview())
        parent->layoutIfNeeded();
    return getView()->getBounds().size.height;
}

void ZQRPlaceInfoView::layoutMapView()
{
    platform::View* mapView = getMapView();
    // Without a map view, the root's own parent is laid out, so the change of the constant still
    // takes effect.
    if (!mapView)
        mapView = getView()->getSuperview();
    if (mapView)
        mapView->layoutIfNeeded();
}

void ZQRPlaceInfoView::displayLongPlaceInfoView(bool isLong, bool animated)
{
    // The target is worked out before the animation starts, and the flag changes at once. A
    // rotation during the move therefore already settles on the new height.
    const double target = isLong ? getLongPlaceInfoConstant() : getShortPlaceInfoConstant();
    isLongPlaceInfoViewDisplayed = isLong;
    const std::weak_ptr<ZQRPlaceInfoView*> self = mSelf;
    // The description fades together with the move, so that in the short position nothing of it
    // shows in the strip of the bottom inset.
    auto fade = platform::AnimationStep::make(mscFadeSeconds, [self, isLong] {
        if (const std::shared_ptr<ZQRPlaceInfoView*> owner = self.lock()) {
            (*owner)->mLongInfoContainerView->setAlpha(isLong ? 1.0 : 0.0);
            (*owner)->layoutMapView();
        }
    });
    auto move =
        platform::AnimationStep::make(isLong ? mscMoveToLongSeconds : mscMoveToShortSeconds, [self, target] {
            const std::shared_ptr<ZQRPlaceInfoView*> owner = self.lock();
            if (!owner)
                return;
            // The view may have been removed between the start of the animation and this step,
            // which leaves no constraint to change.
            if ((*owner)->mPlaceInfoViewTopConstraint)
                (*owner)->mPlaceInfoViewTopConstraint->setConstant(target);
            (*owner)->layoutMapView();
        });
    // The camera is asked again when the animation has finished, because the padding is computed
    // from the constraint's constant at the time of the request.
    platform::AnimationGroup::make({fade, move})->run(animated, [self] {
        if (const std::shared_ptr<ZQRPlaceInfoView*> owner = self.lock()) {
            (*owner)->postExploreRequest();
            (*owner)->layoutMapView();
        }
    });
    postExploreRequest();
}

void ZQRPlaceInfoView::enableLongPlaceInfoView(bool enabled)
{
    // The drag indicator and both gestures are switched together, so the indicator shows exactly
    // when the card can be moved.
    mDragIndicator->setHidden(!enabled);
    mPanRecognizer->setEnabled(enabled);
    mTapGesture->setEnabled(enabled);
}

void ZQRPlaceInfoView::postExploreRequest()
{
    // Tracking is switched off synchronously, before the explore request is queued, so that
    // following the user's location does not compete with framing the place. This happens even
    // when no place is set.
    ZQRNotificationCenter::postSyncNotificationWithSignal(
        std::make_shared<ZQRLocationTrackingModeRequestSignal>(ZQRLocationTrackingModeNone), getMapView());
    // Before any place there is nothing to frame.
    if (!mPlaceID)
        return;
    // Without a constraint the card is not shown. The root's full height then stands for its top,
    // which leaves a bottom padding of mscCameraPadding alone.
    const double top = mPlaceInfoViewTopConstraint ? mPlaceInfoViewTopConstraint->getConstant()
                                                   : getView()->getBounds().size.height;
    // The height of the visible card plus the usual margin: with a root of 800 and the top at 676,
    // the place is framed 124 plus mscCameraPadding above the bottom.
    const double bottom = getView()->getBounds().size.height - top + mscCameraPadding;
    const std::string placeID = *mPlaceID;
    std::shared_ptr<const ZQRCameraUpdate> update =
        ZQRCameraUpdate::cameraUpdateWithBuilderBlock([&](ZQRCameraUpdateBuilder& builder) {
            builder.setTargets({ZQRCameraTarget(placeID)});
            builder.setPaddingTop(mscCameraPadding);
            builder.setPaddingLeft(mscCameraPadding);
            builder.setPaddingRight(mscCameraPadding);
            builder.setPaddingBottom(bottom);
        });
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRExploreRequestSignal>(update),
                                                           getMapView());
}

void ZQRPlaceInfoView::didRotate()
{
    if (!mPlaceInfoViewTopConstraint)
        return;
    // Both constants depend on measured bounds, so the new size has to be laid out before they are
    // computed. The second pass then applies the result without an animation.
    layoutMapView();
    mPlaceInfoViewTopConstraint->setConstant(isLongPlaceInfoViewDisplayed ? getLongPlaceInfoConstant()
                                                                          : getShortPlaceInfoConstant());
    layoutMapView();
}

void ZQRPlaceInfoView::handlePanOnShortPlaceInfoView(platform::PanGestureRecognizer& recognizer)
{
    if (!mPlaceInfoViewTopConstraint)
        return;
    const platform::View* parent = getView()->getSuperview();
    // Adds the movement since the last report to the current offset; downward is positive. With a
    // short offset of 676, a drag of -100 gives 576, and a following +200 gives 776, which is held
    // at 676.
    double constant = mPlaceInfoViewTopConstraint->getConstant() + recognizer.translationInView(parent).y;
    const double shortConstant = getShortPlaceInfoConstant();
    // The flag changes only when the drag passes an end. In between it keeps the end last reached,
    // which is where a cancelled drag settles.
    if (constant < getLongPlaceInfoConstant()) {
        constant = getLongPlaceInfoConstant();
        isLongPlaceInfoViewDisplayed = true;
    } else if (constant > shortConstant) {
        constant = shortConstant;
        isLongPlaceInfoViewDisplayed = false;
    }
    mPlaceInfoViewTopConstraint->setConstant(constant);
    // Resetting the translation makes the next report relative to this one; otherwise the whole
    // distance would be added again on every call.
    recognizer.setTranslation({0.0, 0.0}, parent);
    layoutMapView();
    // The direction at release decides, not the position: an upward speed opens the long card even
    // from near the bottom, while a downward or zero speed gives the short one.
    if (recognizer.getState() == platform::GestureRecognizer::State::eEnded)
        displayLongPlaceInfoView(recognizer.velocityInView(parent).y < 0.0, true);
    // A drag cut short (a new place locks the long card mid-way) would leave the card between its ends,
    // where nothing could move it any more: it settles where it last counted as being.
    else if (recognizer.getState() == platform::GestureRecognizer::State::eCancelled)
        displayLongPlaceInfoView(isLongPlaceInfoViewDisplayed, true);
}

void ZQRPlaceInfoView::handleTapGesture()
{
    if (!mPlaceInfoViewTopConstraint)
        return;
    // Anything but the exact long position opens the card, so a tap while it stands between its
    // ends opens it rather than closing it.
    displayLongPlaceInfoView(mPlaceInfoViewTopConstraint->getConstant() != getLongPlaceInfoConstant(), true);
}

void ZQRPlaceInfoView::closePlaceInfoView()
{
    // Just posts the request; the card's contents and position are left as they are here.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapRequestSignal>(), getMapView());
}

void ZQRPlaceInfoView::startNavigation()
{
    if (!mPlaceID)
        return;
    ZQRRouteRequest request(ZQRRouteRequestTypeFastest, ZQRRouteDestinationsOrderInOrder);
    request.addDestination(std::any(*mPlaceID));
    // The component's own ID goes along as the receiver, and handleRouteSetupFinish uses it to
    // recognise the answer to this request.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRRouteSetupRequestSignal>(getID(), &request), getMapView());
}

void ZQRPlaceInfoView::handleRouteSetupFinish(const ZQRRouteSetupFinishSignal& signal)
{
    // An answer with an empty receiver is refused before the comparison, so it cannot count as
    // this component's even if its own ID were empty.
    if (signal.getMReceiverID().empty() || !signal.isFor(getID()))
        return;
    if (signal.getMRouteResult()) {
        // The request is copied into a shared object because the new signal is delivered later,
        // when the incoming signal may be gone. A result without a request is passed on with null.
        const std::shared_ptr<ZQRRouteRequest> request =
            signal.getMRouteRequest() ? std::make_shared<ZQRRouteRequest>(*signal.getMRouteRequest()) : nullptr;
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRRouteRequestSignal>(request, signal.getMRouteResult(), signal.getMQxNavigation(),
                                                    signal.getMKeptDestinations()),
            getMapView());
        return;
    }
    // The setup ended without a route, so the place is selected again, provided one was shown
    // before.
    if (mPlaceID)
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRDidSelectPlaceSignal>(*mPlaceID, std::nullopt), getMapView());
}

void ZQRPlaceInfoView::webViewDidFinishNavigation()
{
    // handlePlaceInfo loads a blank page with the spinner stopped. A finish without a running
    // spinner is therefore not a description and must not unlock the long card.
    if (!mLoadingView->isAnimating())
        return;
    mLoadingView->stopAnimating();
    enableLongPlaceInfoView(true);
}

void ZQRPlaceInfoView::webViewDidFailNavigation()
{
    // The long card stays locked after a failure, so the user keeps the short card and cannot open
    // an empty page.
    mLoadingView->stopAnimating();
}

// Wraps the description, which is HTML and goes in unchanged, in a page that sets the text colour.
// "<p>Hi</p>" with "#3b3f43" gives body{color:#3b3f43;} and a body holding that paragraph. The
// stylesheet link is relative and resolves against the base passed to loadHtmlString; dir='auto'
// lets the text itself decide its direction.
std::string ZQRPlaceInfoView::composePage(const std::string& description, const std::string& textColor)
{
    const std::string head = "<head><link rel='stylesheet' type='text/css' href='tolvane.css'><style "
                             "type=\"text/css\">body{color:" +
                             textColor + ";}</style></head>";
    const std::string body = "<body dir='auto'>" + description + "</body>";
    return "<html>" + head + body + "</html>";
}

std::string ZQRPlaceInfoView::textColorCode() const
{
    // The default code serves three cases: no theme loader found yet, one that is gone, and a
    // theme that gave the key no colour.
    if (const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock()) {
        if (const std::optional<platform::Color> color = theme->textColorPrimary())
            return ZQRColor::hexColorCode(*color);
    }
    return mscDefaultTextColor;
}

void ZQRPlaceInfoView::handlePlaceInfo(const ZQRPlaceInfoSignal& signal)
{
    const std::shared_ptr<ZQRPlaceDao> placeDao = mPlaceDao.lock();
    if (!placeDao)
        return;
    const std::string& placeID = signal.getMPlaceID();
    mPlaceID = placeID;
    const std::shared_ptr<ZQRPlace> place = placeDao->get(placeID);
    if (!place)
        return;
    // Without a route computer the button stays hidden, just as for a place that cannot be routed
    // to.
    mRouteButton->setHidden(!mRouteComputer || !mRouteComputer->routablePlace(placeID));
    // The spinner of a page still loading for the former place would take the blank page's finish for this
    // place's description and open the long card on nothing.
    mLoadingView->stopAnimating();
    mWebView->loadUrl("about:blank");
    mPlaceImage->setImage(platform::Image());
    mPlaceImage->setHidden(true);
    // A place without a name is shown by its ID, so the title is not left blank.
    mPlaceName->setText(place->getName().empty() ? placeID : place->getName());
    if (const std::shared_ptr<ZQRResourceManager> resources = mResourceManager.lock();
        resources && !place->getIcon().empty()) {
        const std::weak_ptr<ZQRPlaceInfoView*> self = mSelf;
        // The image may arrive at any later time, so the callback carries the ID of the place it
        // was requested for and compares it with the one shown by then.
        resources->getImage(place->getIcon(), [self, placeID](const ZQRResourceManager::ImagePtr& image) {
            const std::shared_ptr<ZQRPlaceInfoView*> owner = self.lock();
            // An icon that comes after another place has been shown is not that place's.
            if (!owner || !image || (*owner)->mPlaceID != placeID)
                return;
            ZQRPlaceInfoView& view = **owner;
            view.mPlaceImage->setImage(ZQRImage::imageScaledToFitToSize(*image, {mscImageSide, mscImageSide}));
            view.mPlaceImage->setContentMode(platform::ImageView::ContentMode::eScaleAspectFit);
            view.mPlaceImage->setHidden(false);
        });
    }
    // Locks the long card before the new description is requested; webViewDidFinishNavigation
    // unlocks it again. With no description the method ends below and the card stays short.
    enableLongPlaceInfoView(false);
    const std::string& description = place->getHtmlDescription();
    if (description.empty())
        return;
    // The spinner has to run before the load starts, since the finish report is accepted only
    // while it is animating.
    mLoadingView->startAnimating();
    // An address is loaded as a page of its own, without the theme's text colour; other text is
    // wrapped by composePage, with the bundle as the base for relative links.
    if (beginsWithHttp(description))
        mWebView->loadUrl(description);
    else
        mWebView->loadHtmlString(composePage(description, textColorCode()), ZQRMapView::getBundle());
}

void ZQRPlaceInfoView::handleState(const ZQRStateSignal& signal)
{
    // Entering this state frames the place again, using the card's offset at that moment.
    if (signal.getNewState() == ZQRStateClass::ePlaceInfo)
        postExploreRequest();
}

void ZQRPlaceInfoView::handlePlaceDataLoaded(const ZQRPlaceDataLoadedSignal& signal)
{
    // The member is locked before use rather than owning the data. Until this signal has come,
    // handlePlaceInfo returns without changing the card.
    mPlaceDao = signal.getMPlaceDao();
}

void ZQRPlaceInfoView::handleMapLoaded(const ZQRMapLoadedSignal&)
{
    // A component that is missing or of another type gives null here. The card still works then,
    // without icons and button images or without the route button.
    mResourceManager = std::dynamic_pointer_cast<ZQRResourceManager>(getTopLevelComponent("resourceManager"));
    mRouteComputer = std::dynamic_pointer_cast<ZQRRouteComputer>(getTopLevelComponent("routeComputer"));
    // The theme may have arrived before the resource manager was known, in which case the button
    // images were skipped; this second pass requests them.
    loadTheme();
}

void ZQRPlaceInfoView::handleThemeUpdated(const ZQRThemeUpdatedSignal&)
{
    // The theme loader is looked up on every theme signal, so the colours come from the component
    // registered at that time.
    mThemeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(getTopLevelComponent("themeLoader"));
    loadTheme();
}

void ZQRPlaceInfoView::handleDeviceOrientation(const ZQRDeviceOrientationSignal&)
{
    didRotate();
}

void ZQRPlaceInfoView::loadTheme()
{
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    const std::shared_ptr<ZQRResourceManager> resources = mResourceManager.lock();
    // Takes the getter as a member pointer and answers none without a theme, so "no theme" and "no
    // colour for this key" are handled by the same checks below.
    const auto colour = [&](std::optional<platform::Color> (ZQRThemeLoader::*getter)() const) {
        return theme ? (theme.get()->*getter)() : std::nullopt;
    };
    if (const auto c = colour(&ZQRThemeLoader::colorPrimaryLight))
        mContainerView->setBackgroundColor(*c);
    mPlaceName->setBackgroundColor({0.0, 0.0, 0.0, 0.0});
    if (const auto c = colour(&ZQRThemeLoader::textColorPrimary))
        mPlaceName->setTextColor(*c);
    if (const auto c = colour(&ZQRThemeLoader::buttonColorDisabled))
        mDragIndicator->setBackgroundColor(*c);
    const auto accent = colour(&ZQRThemeLoader::colorAccent);
    const auto accentInverse = colour(&ZQRThemeLoader::colorAccentInverse);
    const auto secondary = colour(&ZQRThemeLoader::textColorSecondary);
    // The buttons, not the component: the images may come after the component has gone.
    const auto setImage = [](const std::shared_ptr<platform::Button>& button) {
        // The inner callback holds the button weakly and ignores a null image, so a failed request
        // leaves the button with the picture it had.
        return [weak = std::weak_ptr<platform::Button>(button)](const ZQRResourceManager::ImagePtr& image) {
            if (const std::shared_ptr<platform::Button> shown = weak.lock(); shown && image)
                shown->setImage(*image, platform::Button::State::eNormal);
        };
    };
    // The close image needs three colours and the route image below only two, so a theme without
    // textColorSecondary still renews the route image.
    if (resources && accent && accentInverse && secondary)
        resources->getImage(mscCloseImageName, *accentInverse, *accent, *secondary, setImage(mCloseButton));
    // The web view is made transparent so that the card's own colour shows behind the description,
    // whose page sets just the text colour.
    mWebView->setOpaque(false);
    mWebView->setBackgroundColor({0.0, 0.0, 0.0, 0.0});
    if (const auto c = colour(&ZQRThemeLoader::colorPrimaryLight)) {
        mShortInfoContainerView->setBackgroundColor(*c);
        mLongInfoContainerView->setBackgroundColor(*c);
    }
    if (resources && accent && accentInverse)
        resources->getImage(mscRouteImageName, *accentInverse, *accent, *accent, setImage(mRouteButton));
    getView()->setClipsToBounds(false);
    ZQRElevation::setElevation(*mContainerView, mscElevation);
    mContainerView->setAlpha(mscAlpha);
}
