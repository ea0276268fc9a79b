// The place card on a real view tree inside a map view, driven by synthetic pans and taps on the run loop's
// virtual clock: what it shows for a place, its description page (composed, or fetched when it is an
// address) and the spinner that every end of the load stops, the long card's availability, the positions a
// drag or a tap leaves it in, the camera framing each move asks for, and rotation.
#include "camera/ZQRCameraTarget.h"
#include "camera/ZQRCameraUpdate.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPlace.h"
#include "platform/controls/ActivityIndicatorView.h"
#include "platform/controls/Button.h"
#include "platform/gestures/PanGestureRecognizer.h"
#include "platform/gestures/TapGestureRecognizer.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/WebView.h"
#include "platform/views/Window.h"
#include "routes/ZQRRouteRequest.h"
#include "routes/ZQRRouteResult.h"
#include "routing/QxINavigation.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/cameracontrol/ZQRLocationTrackingModeRequestSignal.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/interaction/ZQRDeviceOrientationSignal.h"
#include "sdk/loading/ZQRMapLoadedSignal.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/parameters/ZQRThemeUpdatedSignal.h"
#include "sdk/placecard/ZQRPlaceInfoView.h"
#include "sdk/places/ZQRDidSelectPlaceSignal.h"
#include "sdk/places/ZQRPlaceDao.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPlaceInfoSignal.h"
#include "sdk/routes/ZQRRouteRequestSignal.h"
#include "sdk/routesetup/ZQRRouteSetupFinishSignal.h"
#include "sdk/routesetup/ZQRRouteSetupRequestSignal.h"
#include "sdk/utilities/ZQRColor.h"

#include "support/LocalHttpServer.h"
#include "support/LoopbackSocket.h"
#include "support/SignalLog.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <any>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using platform::Point;
using platform::Rect;
using platform::RunLoop;
using platform::Window;
using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

namespace {

class TablePlaceDao : public ZQRPlaceDao
{
public:
    std::shared_ptr<ZQRPlace> get(const std::string& placeId) const override
    {
        const auto found = mPlaces.find(placeId);
        return found == mPlaces.end() ? nullptr : found->second;
    }
    void add(std::shared_ptr<ZQRPlace> place) override { mPlaces[place->getID()] = std::move(place); }
    void remove(const std::string& placeId) override { mPlaces.erase(placeId); }
    bool contains(const std::string& placeId) const override { return mPlaces.count(placeId) > 0; }
    std::vector<std::string> getActiveIDs() const override { return {}; }
    std::vector<std::string> getAllIDs() const override { return {}; }

    void put(const std::string& id, const std::string& name, const std::string& description)
    {
        add(std::make_shared<ZQRPlace>(id, name, "", std::nullopt, description));
    }

private:
    std::map<std::string, std::shared_ptr<ZQRPlace>> mPlaces;
};

std::string describeFraming(const ZQRSignal& signal)
{
    if (const auto* s = dynamic_cast<const ZQRLocationTrackingModeRequestSignal*>(&signal))
        return std::to_string(s->getMLocationTrackingMode());
    const auto* s = dynamic_cast<const ZQRExploreRequestSignal*>(&signal);
    if (!s || !s->getMCameraUpdate())
        return "";
    const ZQRCameraUpdate& update = *s->getMCameraUpdate();
    std::ostringstream text;
    for (const ZQRCameraTarget& target : update.getTargets())
        if (const std::string* id = std::get_if<std::string>(&target))
            text << *id << " ";
    text << update.getPaddingTop() << "/" << update.getPaddingLeft() << "/" << update.getPaddingRight()
         << " bottom " << update.getPaddingBottom();
    return text.str();
}

// A map view without a map in a 320 x 480 window, its card laid out as the choreographer does in the place
// information state: along the bottom, 0.6 of the map's height.
class CardFixture
{
public:
    CardFixture()
        : mWindow(Rect{{0, 0}, {320, 480}}), mMapView(std::make_shared<ZQRMapView>(Rect{{0, 0}, {320, 480}})),
          mDao(std::make_shared<TablePlaceDao>())
    {
        mWindow.addSubview(mMapView);
        ZQRStateMachine* machine = mMapView->getMStateMachine();
        const auto choreographer = machine ? machine->getComponent("uiChoreographer") : nullptr;
        mCard = choreographer
                    ? std::dynamic_pointer_cast<ZQRPlaceInfoView>(choreographer->getComponent("placeInfoView"))
                    : nullptr;
        if (!mCard) {
            ADD_FAILURE() << "no place card in the shipped description";
            return;
        }
        mCard->handlePlaceDataLoaded(ZQRPlaceDataLoadedSignal(mDao, nullptr, nullptr));
    }

    // Themes the map view from a bundle holding only a theme file.
    void theme()
    {
        std::filesystem::create_directories(mDir.file("bundle/config"));
        std::filesystem::copy_file(testDataPath("theme/v2-accent-red.json"),
                                   mDir.file("bundle/config/qx_app_theme.json"));
        mThemeLoader =
            std::dynamic_pointer_cast<ZQRThemeLoader>(mMapView->getMStateMachine()->getComponent("themeLoader"));
        ASSERT_TRUE(mThemeLoader);
        mThemeLoader->handleBundleReady(
            ZQRBundleReadySignal(std::make_shared<ZQRBundleManifest>(mDir.file("bundle"), 0), nullptr, "bundle"));
        RunLoop::main().runUntilIdle();
        mCard->handleThemeUpdated(ZQRThemeUpdatedSignal());
    }

    void show()
    {
        mCard->addView(mMapView.get(), [this] {
            platform::View& card = *mCard->getView();
            platform::View& map = *mMapView;
            platform::LayoutConstraint::activate({
                card.leadingAnchor().constraintEqualTo(map.getSafeAreaLayoutGuide().leadingAnchor()),
                card.trailingAnchor().constraintEqualTo(map.getSafeAreaLayoutGuide().trailingAnchor()),
                card.heightAnchor().constraintEqualTo(map.heightAnchor(), 0.6, 0.0),
                card.bottomAnchor().constraintEqualTo(map.bottomAnchor()),
            });
        });
        advance(1.0);
    }
    void showPlace(const std::string& id) { mCard->handlePlaceInfo(ZQRPlaceInfoSignal(id, std::nullopt)); }
    void advance(double seconds)
    {
        mWindow.layoutIfNeeded();
        RunLoop::main().runUntilIdle();
        RunLoop::main().advance(
            std::chrono::duration_cast<RunLoop::Clock::duration>(std::chrono::duration<double>(seconds)));
        RunLoop::main().runUntilIdle();
        mWindow.layoutIfNeeded();
    }
    double top() const { return mCard->getMPlaceInfoViewTopConstraint()->getConstant(); }
    bool longAvailable() const
    {
        return !mCard->getMDragIndicator()->isHidden() && mCard->getMPanRecognizer()->isEnabled() &&
               mCard->getMTapGesture()->isEnabled();
    }
    // The middle of the card's title, in the window.
    Point title() const
    {
        const platform::View& title = *mCard->getMCenterView();
        return title.convertPointToView({title.getBounds().size.width / 2, 35}, nullptr);
    }
    void tap(const Point& point)
    {
        mWindow.sendTouch(Window::TouchPhase::eBegan, point);
        mWindow.sendTouch(Window::TouchPhase::eEnded, point);
    }
    // A finger down at `from`, moved by `dy` in steps of a frame; then held for `rest` seconds and lifted.
    void drag(const Point& from, double dy, double rest)
    {
        mWindow.sendTouch(Window::TouchPhase::eBegan, from);
        const int steps = 10;
        for (int i = 1; i <= steps; ++i) {
            RunLoop::main().advance(16ms);
            mWindow.sendTouch(Window::TouchPhase::eMoved, {from.x, from.y + dy * i / steps});
        }
        if (rest > 0)
            RunLoop::main().advance(
                std::chrono::duration_cast<RunLoop::Clock::duration>(std::chrono::duration<double>(rest)));
        mWindow.sendTouch(Window::TouchPhase::eEnded, {from.x, from.y + dy});
    }

    platform::VirtualClock mClock;
    TempDir mDir;
    Window mWindow;
    std::shared_ptr<ZQRMapView> mMapView;
    std::shared_ptr<TablePlaceDao> mDao;
    std::shared_ptr<ZQRPlaceInfoView> mCard;
    std::shared_ptr<ZQRThemeLoader> mThemeLoader;
};

// A listening port that takes each connection and hangs up at once, read from the main loop (no thread).
class HangingUpPort
{
public:
    HangingUpPort()
    {
        mSocket = listenOnLoopback(4, mPort);
        fcntl(mSocket, F_SETFL, O_NONBLOCK);
    }
    ~HangingUpPort() { close(mSocket); }
    HangingUpPort(const HangingUpPort&) = delete;
    HangingUpPort& operator=(const HangingUpPort&) = delete;

    void hangUp()
    {
        for (int connection; (connection = accept(mSocket, nullptr, nullptr)) >= 0;)
            close(connection);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(mPort) + "/about.html"; }

private:
    int mSocket = -1;
    int mPort = 0;
};

} // namespace

// The page a description becomes, exactly, and the text colour it carries into the web view: the theme's
// primary text colour, or the default without a theme. The long card becomes available only when the page
// has finished loading; until then the spinner runs and neither a drag nor a tap moves the card.
TEST(PlaceInfoView, TheDescriptionPageCarriesTheThemesTextColourAndUnlocksTheLongCardOnceLoaded)
{
    EXPECT_EQ(ZQRPlaceInfoView::composePage("<p>Open</p>", "#11223344"),
              "<html><head><link rel='stylesheet' type='text/css' href='tolvane.css'><style "
              "type=\"text/css\">body{color:#11223344;}</style></head><body dir='auto'><p>Open</p></body></html>");

    for (const bool themed : {true, false}) {
        SCOPED_TRACE(themed ? "themed" : "without a theme");
        CardFixture f;
        ASSERT_TRUE(f.mCard);
        if (themed)
            f.theme();
        f.mDao->put("shop", "Book Corner", "<p>Books &amp; maps</p><script>x()</script>");
        f.show();
        f.showPlace("shop");
        EXPECT_TRUE(f.mCard->getMLoadingView()->isAnimating());
        EXPECT_FALSE(f.longAvailable());
        const double shortTop = f.top();
        f.tap(f.title());
        EXPECT_EQ(f.top(), shortTop) << "a tap while loading does nothing";

        RunLoop::main().runUntilIdle();
        EXPECT_FALSE(f.mCard->getMLoadingView()->isAnimating());
        EXPECT_TRUE(f.longAvailable());
        const platform::WebView& web = *f.mCard->getMWebView();
        EXPECT_EQ(web.getPageText(), "Books & maps");
        const platform::Color expected = themed ? f.mThemeLoader->textColorPrimary().value()
                                                : ZQRColor::colorFromHexColorCode("#3b3f43").value();
        EXPECT_EQ(ZQRColor::hexColorCode(web.getPageTextColor()), ZQRColor::hexColorCode(expected));
        if (themed) {
            EXPECT_EQ(f.mCard->getMContainerView()->getBackgroundColor(), f.mThemeLoader->colorPrimaryLight());
            EXPECT_EQ(f.mCard->getMDragIndicator()->getBackgroundColor(), f.mThemeLoader->buttonColorDisabled());
            EXPECT_EQ(f.mCard->getMPlaceName()->getTextColor(), f.mThemeLoader->textColorPrimary());
        }
    }
}

// The place's icon is shown at 50 x 50 points once it arrives; an icon that arrives after another place has
// been shown is not put on that place's card.
TEST(PlaceInfoView, AnIconLandsOnlyOnTheCardOfThePlaceItWasAskedFor)
{
    CardFixture f;
    ASSERT_TRUE(f.mCard);
    f.mCard->handleMapLoaded(ZQRMapLoadedSignal(nullptr));
    f.mDao->add(std::make_shared<ZQRPlace>("iconic", "Iconic", "icon_compass", std::nullopt, ""));
    f.mDao->put("plain", "Plain", "");
    f.show();

    f.showPlace("iconic");
    EXPECT_TRUE(f.mCard->getMPlaceImage()->isHidden()) << "cleared until the icon comes";
    RunLoop::main().runUntilIdle();
    ASSERT_FALSE(f.mCard->getMPlaceImage()->isHidden());
    const platform::Image& icon = f.mCard->getMPlaceImage()->getImage();
    EXPECT_EQ(icon.mWidth / icon.mScale, 50.0);
    EXPECT_EQ(icon.mHeight / icon.mScale, 50.0);

    f.showPlace("iconic");
    f.showPlace("plain");
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(f.mCard->getMPlaceImage()->isHidden());
    EXPECT_TRUE(f.mCard->getMPlaceImage()->getImage().isEmpty());
}

// What the short card shows: the name, or the identifier when the name is empty; no route button without a
// route computer; no spinner, drag indicator, pan or tap for a place without a description. A new place
// takes the long card away again until its own page has loaded, and an unknown place changes nothing.
TEST(PlaceInfoView, TheShortCardShowsTheNameOrTheIdAndLocksTheLongCardPerPlace)
{
    CardFixture f;
    ASSERT_TRUE(f.mCard);
    f.mDao->put("named", "Shoe Box", "<p>Shoes</p>");
    f.mDao->put("unnamed", "", "");
    f.show();

    f.showPlace("named");
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(f.mCard->getMPlaceName()->getText(), "Shoe Box");
    EXPECT_TRUE(f.mCard->getMRouteButton()->isHidden());
    EXPECT_TRUE(f.longAvailable());

    f.showPlace("unnamed");
    EXPECT_EQ(f.mCard->getMPlaceName()->getText(), "unnamed");
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(f.mCard->getMLoadingView()->isAnimating());
    EXPECT_FALSE(f.longAvailable());
    EXPECT_EQ(f.mCard->getMWebView()->getPageText(), "") << "the former description is cleared";
    const double shortTop = f.top();
    f.tap(f.title());
    f.drag(f.title(), -150, 0);
    f.advance(1);
    EXPECT_EQ(f.top(), shortTop);

    // A place without a description shown while the former one's page still loads: the blank page that
    // replaces it opens nothing.
    f.showPlace("named");
    f.showPlace("unnamed");
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(f.mCard->getMLoadingView()->isAnimating());
    EXPECT_FALSE(f.longAvailable());

    f.showPlace("nowhere");
    EXPECT_EQ(f.mCard->getMPlaceName()->getText(), "unnamed");
    EXPECT_EQ(f.mCard->getMPlaceID(), std::optional<std::string>("nowhere"));
}

// A drag moves the card with the finger, clamped between the long end (0) and the short end; the release
// decides by the vertical velocity: moving up goes long, resting or moving down goes short.
TEST(PlaceInfoView, ADragFollowsTheFingerClampedAndTheReleaseVelocityChoosesTheEnd)
{
    const struct
    {
        const char* mName;
        bool mStartLong;
        double mDy;
        double mRest;
        // Where the card is just before the release: an offset from the start, or clamped at an end.
        enum
        {
            eFollows,
            eAtLong,
            eAtShort
        } mDuring;
        bool mEndsLong;
    } cases[] = {
        {"up, released moving up", false, -100, 0, decltype(cases[0].mDuring)::eFollows, true},
        {"up, held still, released", false, -100, 0.3, decltype(cases[0].mDuring)::eFollows, false},
        {"far up clamps at the long end", false, -600, 0, decltype(cases[0].mDuring)::eAtLong, true},
        {"down from long, released moving down", true, 60, 0, decltype(cases[0].mDuring)::eFollows, false},
        {"far down from long clamps at the short end", true, 600, 0, decltype(cases[0].mDuring)::eAtShort, false},
        {"down from long, held still, released", true, 40, 0.3, decltype(cases[0].mDuring)::eFollows, false},
        {"down at the short end stays clamped", false, 100, 0, decltype(cases[0].mDuring)::eAtShort, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        CardFixture f;
        ASSERT_TRUE(f.mCard);
        f.mDao->put("shop", "Shop", "<p>Hours</p>");
        f.show();
        f.showPlace("shop");
        f.advance(0.1);
        const double shortTop = f.top();
        EXPECT_EQ(shortTop, 288.0 - 70.0) << "the long card's height, no safe area";
        if (c.mStartLong) {
            f.mCard->displayLongPlaceInfoView(true, false);
            EXPECT_EQ(f.top(), 0.0);
        }
        const double start = f.top();
        // Everything but the release: the card follows, then the position is read.
        const Point from = f.title();
        f.mWindow.sendTouch(Window::TouchPhase::eBegan, from);
        for (int i = 1; i <= 10; ++i) {
            RunLoop::main().advance(16ms);
            f.mWindow.sendTouch(Window::TouchPhase::eMoved, {from.x, from.y + c.mDy * i / 10});
        }
        const double followed = start + c.mDy;
        switch (c.mDuring) {
        case decltype(c.mDuring)::eFollows:
            EXPECT_NEAR(f.top(), followed, 0.001);
            break;
        case decltype(c.mDuring)::eAtLong:
            EXPECT_EQ(f.top(), 0.0);
            EXPECT_TRUE(f.mCard->getIsLongPlaceInfoViewDisplayed());
            break;
        case decltype(c.mDuring)::eAtShort:
            EXPECT_EQ(f.top(), shortTop);
            EXPECT_FALSE(f.mCard->getIsLongPlaceInfoViewDisplayed());
            break;
        }
        if (c.mRest > 0)
            RunLoop::main().advance(
                std::chrono::duration_cast<RunLoop::Clock::duration>(std::chrono::duration<double>(c.mRest)));
        f.mWindow.sendTouch(Window::TouchPhase::eEnded, {from.x, from.y + c.mDy});
        f.advance(1);
        EXPECT_EQ(f.mCard->getIsLongPlaceInfoViewDisplayed(), c.mEndsLong);
        EXPECT_EQ(f.top(), c.mEndsLong ? 0.0 : shortTop);
        EXPECT_EQ(f.mCard->getMLongInfoContainerView()->getAlpha(), c.mEndsLong ? 1.0 : 0.0);
    }
}

// A new place arriving mid-drag locks the long card and cancels the drag: the card settles at its short end
// instead of staying between the ends, where nothing could move it.
TEST(PlaceInfoView, ADragCutShortByANewPlaceSettlesTheCard)
{
    CardFixture f;
    ASSERT_TRUE(f.mCard);
    f.mDao->put("shop", "Shop", "<p>Hours</p>");
    f.mDao->put("kiosk", "Kiosk", "");
    f.show();
    f.showPlace("shop");
    f.advance(0.1);
    const double shortTop = f.top();
    const Point from = f.title();
    f.mWindow.sendTouch(Window::TouchPhase::eBegan, from);
    for (int i = 1; i <= 5; ++i) {
        RunLoop::main().advance(16ms);
        f.mWindow.sendTouch(Window::TouchPhase::eMoved, {from.x, from.y - 20.0 * i});
    }
    EXPECT_EQ(f.top(), shortTop - 100);
    f.showPlace("kiosk");
    f.mWindow.sendTouch(Window::TouchPhase::eEnded, {from.x, from.y - 100});
    f.advance(1);
    EXPECT_EQ(f.top(), shortTop);
    EXPECT_FALSE(f.mCard->getIsLongPlaceInfoViewDisplayed());
}

// Every move frames the camera twice, at its start and at its end, each time first stopping location
// tracking synchronously and then asking for an explore of the place whose bottom padding is the card's
// visible height plus 5. A tap at the long end goes short, anywhere else long; the close button asks for
// the map.
TEST(PlaceInfoView, EachMoveFramesThePlaceAboveTheVisibleCardAtItsStartAndEnd)
{
    CardFixture f;
    ASSERT_TRUE(f.mCard);
    f.mDao->put("shop", "Shop", "<p>Hours</p>");
    RunLoop::main().runUntilIdle();
    SignalLog log(f.mMapView.get(), {"LocationTrackingModeRequest", "ExploreRequest", "MapRequest"},
                  describeFraming);
    f.show();
    EXPECT_EQ(log.take(), (Strings{"LocationTrackingModeRequest 0", "LocationTrackingModeRequest 0"}))
        << "no place yet: tracking stops, nothing is framed";
    f.showPlace("shop");
    f.advance(0.1);
    ASSERT_TRUE(f.longAvailable());

    f.tap(f.title());
    EXPECT_EQ(log.take(), Strings{"LocationTrackingModeRequest 0"}) << "synchronous, the explore comes later";
    f.advance(1);
    EXPECT_EQ(f.top(), 0.0);
    EXPECT_EQ(log.take(), (Strings{"ExploreRequest shop 5/5/5 bottom 75", "LocationTrackingModeRequest 0",
                                   "ExploreRequest shop 5/5/5 bottom 293"}));

    f.tap(f.title());
    f.advance(1);
    EXPECT_EQ(f.top(), 218.0);
    EXPECT_EQ(log.take(), (Strings{"LocationTrackingModeRequest 0", "ExploreRequest shop 5/5/5 bottom 293",
                                   "LocationTrackingModeRequest 0", "ExploreRequest shop 5/5/5 bottom 75"}));

    // Mid-way (after a drag held still), a tap goes long.
    f.mCard->getMPlaceInfoViewTopConstraint()->setConstant(100);
    f.mWindow.layoutIfNeeded();
    f.tap(f.title());
    f.advance(1);
    EXPECT_EQ(f.top(), 0.0);
    log.take();

    f.tap(f.mCard->getMCloseButton()->convertPointToView({25, 25}, nullptr));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log.take(), Strings{"MapRequest"});
}

// Turning the device keeps the card where it was: long stays at 0, short takes the new geometry's short end.
TEST(PlaceInfoView, RotationKeepsTheLongOrShortPosition)
{
    for (const bool isLong : {true, false}) {
        SCOPED_TRACE(isLong ? "long" : "short");
        CardFixture f;
        ASSERT_TRUE(f.mCard);
        f.mDao->put("shop", "Shop", "<p>Hours</p>");
        f.show();
        f.showPlace("shop");
        f.advance(0.1);
        f.mCard->displayLongPlaceInfoView(isLong, false);
        f.mWindow.setFrame(Rect{{0, 0}, {480, 320}});
        f.mMapView->setFrame(Rect{{0, 0}, {480, 320}});
        f.mCard->handleDeviceOrientation(ZQRDeviceOrientationSignal(platform::Notification{}));
        f.advance(0.1);
        EXPECT_EQ(f.top(), isLong ? 0.0 : 192.0 - 70.0);
        EXPECT_EQ(f.mCard->getMContainerView()->getFrame().origin.y, f.top());
    }
}

// A description that is an address (in any case) is fetched, and its page's links are not followed; a
// server that hangs up, or an address the web view refuses before loading, is a failure that stops the
// spinner and leaves the long card locked.
TEST(PlaceCardOverHttpTransport, AnAddressIsFetchedAndEveryFailureStopsTheSpinner)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("site"));
    dir.write("site/about.html", "<html><style>body{color:#102030}</style><body><p>Opening hours</p>"
                                 "<a href='/elsewhere.html'>more</a><img src='/logo.png'></body></html>");
    LocalHttpServer server(dir.file("site"), {dir.file("requests.log"), ""});
    HangingUpPort hangingUp;

    CardFixture f;
    ASSERT_TRUE(f.mCard);
    std::string address = server.url("about.html");
    address.replace(0, 4, "HtTP");
    f.mDao->put("fetched", "Fetched", address);
    f.mDao->put("dropped", "Dropped", hangingUp.url());
    f.mDao->put("refused", "Refused", "http//not an address");
    f.show();

    f.showPlace("fetched");
    EXPECT_TRUE(f.mCard->getMLoadingView()->isAnimating());
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !f.mCard->getMLoadingView()->isAnimating(); }, 30s));
    RunLoop::main().runUntilIdle();
    EXPECT_TRUE(f.longAvailable());
    EXPECT_EQ(f.mCard->getMWebView()->getPageText(), "Opening hours\nmore");
    std::ifstream requests(dir.file("requests.log"));
    std::string logged((std::istreambuf_iterator<char>(requests)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged, "GET /about.html\n");

    for (const char* id : {"dropped", "refused"}) {
        SCOPED_TRACE(id);
        f.showPlace(id);
        EXPECT_TRUE(f.mCard->getMLoadingView()->isAnimating());
        // The port hangs up as soon as the connection comes; the loop wakes often enough to let it.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (f.mCard->getMLoadingView()->isAnimating() && std::chrono::steady_clock::now() < deadline) {
            hangingUp.hangUp();
            RunLoop::main().runUntil([] { return false; }, 10ms);
        }
        EXPECT_FALSE(f.mCard->getMLoadingView()->isAnimating());
        EXPECT_FALSE(f.longAvailable());
    }
}

// The route button asks the route set-up for the fastest route to the shown place, in order, without an
// origin, under the card's own id. Of the answers only the card's own count: with a route it is shown (the
// reply's request, result, navigation and kept destinations), without one the place is selected again.
TEST(PlaceInfoView, TheRouteButtonAsksTheRouteSetupAndOnlyTheCardsOwnAnswerCounts)
{
    CardFixture f;
    ASSERT_TRUE(f.mCard);
    f.mDao->put("shop", "Shop", "");
    f.show();
    f.showPlace("shop");
    RunLoop::main().runUntilIdle();
    const std::string id = f.mCard->getID();
    ASSERT_FALSE(id.empty());

    SignalLog log(f.mMapView.get(), {"RouteSetupRequest", "RouteRequest", "DidSelectPlace"},
                  [&](const ZQRSignal& signal) -> std::string {
                      if (const auto* s = dynamic_cast<const ZQRRouteSetupRequestSignal*>(&signal)) {
                          const ZQRRouteRequest& r = *s->getMRouteRequest();
                          std::string text = (s->getMReceiverID() == id ? "card" : "other");
                          text += " type " + std::to_string(r.getRequestType()) + " order " +
                                  std::to_string(r.getDestinationsOrder()) + (r.getOrigin() ? " origin" : "");
                          for (const ZQRRouteRequest::Stop& stop : r.getDestinations())
                              text += " to " + ZQRRouteRequest::describeStop(stop);
                          return text;
                      }
                      if (const auto* s = dynamic_cast<const ZQRRouteRequestSignal*>(&signal))
                          return std::to_string(s->getMRouteResult()->getLength()) + " m, kept " +
                                 std::to_string(s->getMKeptDestinations().size()) + ", origin " +
                                 (s->getMRouteRequest() && s->getMRouteRequest()->getOrigin()
                                      ? ZQRRouteRequest::describeStop(*s->getMRouteRequest()->getOrigin())
                                      : "none");
                      if (const auto* s = dynamic_cast<const ZQRDidSelectPlaceSignal*>(&signal))
                          return s->getPlaceID() + (s->getPosition() ? " with a position" : "");
                      return "";
                  });
    f.mCard->startNavigation();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(log.take(), Strings{"RouteSetupRequest card type 1 order 0 to shop"});

    ZQRRouteRequest request(ZQRRouteRequestTypeFastest, ZQRRouteDestinationsOrderInOrder);
    request.setOrigin(std::any(std::string("entrance")));
    request.addDestination(std::any(std::string("shop")));
    const auto result = std::make_shared<ZQRRouteResult>(request.getDestinations(), 60.0, 42.0);
    const struct
    {
        const char* mName;
        std::string mReceiver;
        bool mWithRoute;
        Strings mHeard;
    } cases[] = {
        {"another component's route", "someone-else", true, {}},
        {"no receiver", "", false, {}},
        {"the card's route", id, true, {"RouteRequest 42.000000 m, kept 1, origin entrance"}},
        {"the card's set-up left without a route", id, false, {"DidSelectPlace shop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        f.mCard->handleRouteSetupFinish(
            ZQRRouteSetupFinishSignal(c.mReceiver, &request, c.mWithRoute ? result : nullptr, nullptr));
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(log.take(), c.mHeard);
    }
}
