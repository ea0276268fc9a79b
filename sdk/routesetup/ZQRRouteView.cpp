/*
 * Puts up the header of the route screen and keeps the shown route while the user edits it.
 * handleRouteRequest stores the route, openRouteSetupView sends its request out under this
 * component's identifier, and handleRouteSetupViewFinish answers by posting a route signal with
 * either the new route or the stored one. The stored fields are not touched at that point: they
 * change when a route signal is handled and are emptied by a map request. Parameters and themes
 * arrive through signals of their own and change only how the bar looks. A non-null
 * mNibContainerView is the mark that the views were loaded.
 */
#include "sdk/routesetup/ZQRRouteView.h"

#include "framework/ZQRMapView.h"
#include "platform/controls/Button.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/views/InterfaceFiles.h"
#include "platform/views/Label.h"
#include "routes/ZQRRouteResult.h"
// The route signals hold the navigation: their destructors need the whole type.
#include "routing/QxINavigation.h"
#include "sdk/framework/ZQRComponentRegistry.h"
#include "sdk/framework/ZQRMapRequestSignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/parameters/ZQRAppParams.h"
#include "sdk/parameters/ZQRNavigationParams.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"
#include "sdk/routesetup/ZQRRouteSetupViewFinishSignal.h"
#include "sdk/routesetup/ZQRRouteSetupViewRequestSignal.h"
#include "sdk/views/ZQRElevation.h"

#include <iostream>
#include <mutex>

using platform::InterfaceBuilder;
using platform::InterfaceFiles;
using platform::InterfaceOwner;
using platform::LayoutConstraint;
using platform::Rect;
using platform::View;

namespace {

constexpr const char* mscRouteViewTitleKey = "RouteView.Title";
constexpr const char* mscRouteViewOptionsKey = "RouteView.Options";
constexpr double mscRouteViewButtonSize = 44.0;
constexpr double mscRouteViewMargin = 8.0;
constexpr double mscRouteViewBorderWidth = 1.0;

// Hands back the same view with its concrete type, so that a part can be created and prepared for
// constraints in one expression and still offer its own setters.
template <class Kind> std::shared_ptr<Kind> routeViewPlaced(std::shared_ptr<Kind> view)
{
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

// The header: the close button on the leading side, the options button on the trailing side, the title
// between them, a border line along the bottom; the container fills the header behind them.
std::vector<std::shared_ptr<View>> buildRouteView(InterfaceBuilder& builder)
{
    // The root does not go through routeViewPlaced, unlike its parts; its width of 320 is a
    // starting value, and its height is also fixed by a constraint below.
    auto root = std::make_shared<View>(Rect{{0, 0}, {320, ZQRRouteView::mscHeaderHeight}});
    root->setAccessibilityIdentifier("zqr.route");
    auto container = routeViewPlaced(std::make_shared<View>(Rect{}));
    auto close = routeViewPlaced(std::make_shared<platform::Button>());
    close->setAccessibilityIdentifier("zqr.route.close");
    auto options = routeViewPlaced(std::make_shared<platform::Button>());
    options->setAccessibilityIdentifier("zqr.route.options");
    options->setTitleFont(15.0, true);
    auto title = routeViewPlaced(std::make_shared<platform::Label>());
    title->setAccessibilityIdentifier("zqr.route.title");
    title->setFontSize(17.0);
    title->setBold(true);
    title->setTextAlignment(platform::TextStyle::Alignment::eCenter);
    auto border = routeViewPlaced(std::make_shared<View>(Rect{}));
    // The order matters: the container covers the whole header, so it is added first to lie behind
    // the title and the buttons. The border comes last and stays visible on the bottom edge.
    for (const std::shared_ptr<View>& view :
         std::vector<std::shared_ptr<View>>{container, title, close, options, border})
        root->addSubview(view);

    // At a width of 320 the close button spans 8 to 52, the options button, twice as wide, 224 to
    // 312, and the title the 156 points from 60 to 216. Both buttons are 44 high and centred in
    // 56, which leaves 6 points above and below. The title is pinned between the buttons, so it is
    // centred in that gap and not in the header.
    LayoutConstraint::activate({
        root->heightAnchor().constraintEqualToConstant(ZQRRouteView::mscHeaderHeight),
        container->topAnchor().constraintEqualTo(root->topAnchor()),
        container->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        container->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        container->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        close->leadingAnchor().constraintEqualTo(root->leadingAnchor(), mscRouteViewMargin),
        close->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        close->widthAnchor().constraintEqualToConstant(mscRouteViewButtonSize),
        close->heightAnchor().constraintEqualToConstant(mscRouteViewButtonSize),
        options->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -mscRouteViewMargin),
        options->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        options->heightAnchor().constraintEqualToConstant(mscRouteViewButtonSize),
        options->widthAnchor().constraintEqualToConstant(mscRouteViewButtonSize * 2),
        title->leadingAnchor().constraintEqualTo(close->trailingAnchor(), mscRouteViewMargin),
        title->trailingAnchor().constraintEqualTo(options->leadingAnchor(), -mscRouteViewMargin),
        title->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        border->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        border->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        border->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        border->heightAnchor().constraintEqualToConstant(mscRouteViewBorderWidth),
    });

    // These names have to match the ones load gives to its owner, and so do the two action names.
    // The root itself goes out as mNibContainerView, the outlet that load tests to see whether it
    // succeeded.
    builder.connectOutlet("mNibContainerView", root);
    builder.connectOutlet("mContainerView", container);
    builder.connectOutlet("mTitle", title);
    builder.connectOutlet("mCloseButton", close);
    builder.connectOutlet("mOptionsButton", options);
    builder.connectOutlet("mHeaderBorder", border);
    builder.connectAction("closePlaceInfoView:", close);
    builder.connectAction("openRouteSetupView:", options);
    return {root};
}

// Called both when the class is registered and from load, so a component constructed without going
// through the registry still finds its file. The flag keeps the second call from registering it
// again.
void registerRouteViewFile()
{
    static std::once_flag once;
    std::call_once(once,
                   [] { InterfaceFiles::shared().registerFile(ZQRRouteView::mscInterfaceFile, buildRouteView); });
}

} // namespace

ZQRRouteView::ZQRRouteView(ZQRMapView* mapView, const nlohmann::json& element)
    : ZQRContainerViewComponent(mapView, element)
{
    load();
}

// Destroying mSelf makes the weak pointers held by the button actions expire, so a button that
// someone else still holds does nothing when tapped afterwards.
ZQRRouteView::~ZQRRouteView() = default;

void ZQRRouteView::registerClass(ZQRComponentRegistry& registry)
{
    registerRouteViewFile();
    // Each handler's parameter type names the signal it takes. A handler added to the class needs
    // an entry here as well.
    registry.add<ZQRRouteView>()
        .handles(&ZQRRouteView::handleRouteRequest)
        .handles(&ZQRRouteView::handleRouteSetupViewFinish)
        .handles(&ZQRRouteView::handleMapRequest)
        .handles(&ZQRRouteView::handleParametersLoaded)
        .handles(&ZQRRouteView::handleThemeUpdated);
}

void ZQRRouteView::load()
{
    // The shared object is only a cell holding the raw pointer; it does not own the component and
    // cannot prolong its life. The actions keep weak references to the cell, and a successful lock
    // tells them that the component is still there.
    mSelf = std::make_shared<ZQRRouteView*>(this);
    const std::weak_ptr<ZQRRouteView*> self = mSelf;
    registerRouteViewFile();

    // The outlets are the members themselves, so a successful load leaves them filled and nothing
    // has to be moved over afterwards.
    InterfaceOwner owner;
    owner.addOutlet("mNibContainerView", mNibContainerView);
    owner.addOutlet("mContainerView", mContainerView);
    owner.addOutlet("mTitle", mTitle);
    owner.addOutlet("mCloseButton", mCloseButton);
    owner.addOutlet("mOptionsButton", mOptionsButton);
    owner.addOutlet("mHeaderBorder", mHeaderBorder);
    owner.addAction("closePlaceInfoView:", [self](View&) {
        if (const std::shared_ptr<ZQRRouteView*> component = self.lock())
            (*component)->closePlaceInfoView();
    });
    owner.addAction("openRouteSetupView:", [self](View&) {
        if (const std::shared_ptr<ZQRRouteView*> component = self.lock())
            (*component)->openRouteSetupView();
    });
    std::string error;
    const auto views = InterfaceFiles::shared().load(mscInterfaceFile, owner, error);
    if (!views || !mNibContainerView) {
        // Without its file the component stays an empty container; the handlers check for the views.
        std::cerr << "ZQRRouteView: cannot load " << mscInterfaceFile << ": " << error << std::endl;
        // A load can fail after it has filled some outlets. Clearing this one gives the handlers a
        // single pointer to test, whatever state the others are in.
        mNibContainerView.reset();
        return;
    }
    setContainerView(mNibContainerView);
    for (const std::shared_ptr<View>& view : mNibContainerView->getSubviews())
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The title and the buttons are used without a check from here on, here and in the handlers.
    // That holds because buildRouteView connects every outlet that load asks for; dropping one
    // there would leave a null pointer here.
    mTitle->setText(ZQRMapView::localizedString(mscRouteViewTitleKey, ""));
    mOptionsButton->setTitle(ZQRMapView::localizedString(mscRouteViewOptionsKey, ""),
                             platform::Button::State::eNormal);
}

void ZQRRouteView::handleRouteRequest(const ZQRRouteRequestSignal& signal)
{
    // The request is copied, so later changes to the signal's request do not reach the stored one,
    // while the result and the navigation are shared. All four fields are replaced together, nulls
    // included, so parts of two routes are never mixed.
    mRouteRequest =
        signal.getMRouteRequest() ? std::make_shared<ZQRRouteRequest>(*signal.getMRouteRequest()) : nullptr;
    mRouteResult = signal.getMRouteResult();
    mQxNavigation = signal.getMQxNavigation();
    // If the request had stops A, B and C and B was dropped, this list is A and C. That cannot be
    // worked out from the request alone, so it is stored beside it.
    mKeptDestinations = signal.getMKeptDestinations();
}

void ZQRRouteView::handleRouteSetupViewFinish(const ZQRRouteSetupViewFinishSignal& signal)
{
    // An empty receiver is turned away first, since it would otherwise match a component whose own
    // identifier is empty.
    if (signal.getMReceiverID().empty() || !signal.isFor(getID()))
        return;
    std::shared_ptr<const ZQRRouteRequestSignal> route;
    // The result alone decides the case: a signal that carries one replaces the route, and a
    // signal without one means the editor was left.
    if (signal.getMRouteResult()) {
        const std::shared_ptr<const ZQRRouteRequest>& request = signal.getMRouteRequest();
        // The new signal gets its own copy of the request, here and in the other branch, so its
        // receivers do not share an object with the finish signal or with this component.
        route = std::make_shared<ZQRRouteRequestSignal>(
            request ? std::make_shared<ZQRRouteRequest>(*request) : nullptr, signal.getMRouteResult(),
            signal.getMQxNavigation(), signal.getMKeptDestinations());
    } else {
        // The route shown before comes back as it was.
        route = std::make_shared<ZQRRouteRequestSignal>(
            mRouteRequest ? std::make_shared<ZQRRouteRequest>(*mRouteRequest) : nullptr, mRouteResult,
            mQxNavigation, mKeptDestinations);
    }
    // The members still hold the earlier route at this point. The posted signal is of the type
    // that handleRouteRequest takes, and that is where the new route is stored.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(route, getMapView());
}

// The arrival of the signal is enough, its content is not read. Once the fields are empty, a
// set-up view left without a route can no longer bring the old one back, and openRouteSetupView
// sends no request.
void ZQRRouteView::handleMapRequest(const ZQRMapRequestSignal&)
{
    mRouteResult.reset();
    mRouteRequest.reset();
    mQxNavigation = nullptr;
    mKeptDestinations.clear();
}

void ZQRRouteView::handleParametersLoaded(const ZQRParametersLoadedSignal& signal)
{
    // Stored before the check for views, so the parameters are kept even when the header could not
    // be loaded.
    mAppParams = signal.getMAppParams();
    if (!mNibContainerView)
        return;
    // Missing parameters or a missing navigation section count as both settings being off: the
    // header gets its shadow and the options button is hidden. The two settings are otherwise
    // independent, so a header with a shadow can still show the button.
    const std::shared_ptr<ZQRNavigationParams> navigationParams =
        mAppParams ? mAppParams->getMNavigationParams() : nullptr;
    // Alone, the header casts its own shadow on the map; above the navigation view it casts none.
    if (!navigationParams || !navigationParams->getMNavigationViewAvailable())
        ZQRElevation::setElevation(*mNibContainerView, mscElevation);
    else
        mNibContainerView->setShadowOpacity(0.0f);
    // Set on each load of the parameters, in both directions, so a button hidden by an earlier
    // load can come back. The same goes for the shadow, whose opacity is set to zero explicitly to
    // undo an elevation given before.
    mOptionsButton->setHidden(!navigationParams || !navigationParams->getMOptionsButtonAvailable());
}

void ZQRRouteView::handleThemeUpdated(const ZQRThemeUpdatedSignal&)
{
    // Both components are looked up again at each theme signal and held weakly, so the header does
    // not keep them alive. The cast gives null when the identifier belongs to a component of
    // another class, and loadTheme then skips what depends on it.
    mThemeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(getTopLevelComponent("themeLoader"));
    mResourceManager = std::dynamic_pointer_cast<ZQRResourceManager>(getTopLevelComponent("resourceManager"));
    if (mNibContainerView)
        loadTheme();
}

void ZQRRouteView::closePlaceInfoView()
{
    // Only asks for the map; the stored route is dropped when the signal comes back to
    // handleMapRequest.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(std::make_shared<ZQRMapRequestSignal>(), getMapView());
}

void ZQRRouteView::openRouteSetupView()
{
    // The identifier sent here is the one handleRouteSetupViewFinish compares with the answer. The
    // raw pointer is needed only during construction, since the signal takes its own copy, and it
    // is null when no route is stored.
    ZQRNotificationCenter::postAsyncNotificationWithSignal(
        std::make_shared<ZQRRouteSetupViewRequestSignal>(getID(), mRouteRequest.get()), getMapView());
}

// Needs the loaded views: handleThemeUpdated checks for them before calling, and any other caller
// has to do the same. Each colour is optional, and one that the theme lacks leaves the colour set
// earlier in place.
void ZQRRouteView::loadTheme()
{
    const std::shared_ptr<ZQRThemeLoader> theme = mThemeLoader.lock();
    if (!theme)
        return;
    if (const auto colour = theme->colorPrimaryLight()) {
        mNibContainerView->setBackgroundColor(*colour);
        mOptionsButton->setBackgroundColor(*colour);
    }
    mNibContainerView->setAlpha(mscAlpha);
    mOptionsButton->setAlpha(mscAlpha);
    if (const auto colour = theme->colorPrimaryDark())
        mHeaderBorder->setBackgroundColor(*colour);
    if (const auto colour = theme->textColorPrimary()) {
        mTitle->setTextColor(*colour);
        mOptionsButton->setTitleColor(*colour, platform::Button::State::eNormal);
    }
    const std::shared_ptr<ZQRResourceManager> resources = mResourceManager.lock();
    const auto accent = theme->colorAccent();
    const auto accentInverse = theme->colorAccentInverse();
    const auto secondary = theme->textColorSecondary();
    // All three colours are dereferenced in the image request, so one missing colour means no
    // request and the close button keeps the image it has. The test comes after the plain colours
    // are applied, so the rest of the header is themed even then.
    if (!resources || !accent || !accentInverse || !secondary)
        return;
    // The button, not the component: the image may come after the component has gone.
    resources->getImage(
        mscCloseImageName, *accentInverse, *accent, *secondary,
        [weak = std::weak_ptr<platform::Button>(mCloseButton)](const ZQRResourceManager::ImagePtr& image) {
            // The lock keeps the button alive while its image is set. A null image is ignored,
            // which leaves the earlier background standing.
            if (const std::shared_ptr<platform::Button> button = weak.lock(); button && image)
                button->setBackgroundImage(*image, platform::Button::State::eNormal);
        });
}
