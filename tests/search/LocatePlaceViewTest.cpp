// The search screen on a map view built from the shipped description, in a window, driven by synthetic
// touches and typing: categories and their chip, the answer to whoever asked, a second opening, dragging
// the list, and icons that arrive after the list has changed.
#include "framework/ZQRCategory.h"
#include "framework/ZQRMapView.h"
#include "framework/ZQRPlace.h"
#include "platform/controls/Button.h"
#include "platform/controls/TextField.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/runtime/WorkerQueue.h"
#include "platform/tables/TableView.h"
#include "platform/text/Localization.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/framework/ZQRNotificationCenter.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/placedata/ZQRCategoryDaoCore.h"
#include "sdk/placedata/ZQRPlaceDaoCore.h"
#include "sdk/places/ZQRPlaceDataLoadedSignal.h"
#include "sdk/places/ZQRPoi.h"
#include "sdk/places/ZQRPoiDao.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/search/ZQRLocatePlaceFinishSignal.h"
#include "sdk/search/ZQRLocatePlaceRequestSignal.h"
#include "sdk/search/ZQRLocatePlaceStyler.h"
#include "sdk/search/ZQRLocatePlaceView.h"
#include "sdk/search/ZQRLocatePlaceViewCategory.h"
#include "sdk/search/ZQRLocatePlaceViewCells.h"
#include "sdk/search/ZQRSearchBar.h"

#include "support/SignalLog.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::Point;
using platform::Rect;
using platform::RunLoop;
using platform::Window;
using Strings = std::vector<std::string>;

namespace {

std::shared_ptr<ZQRPlace> place(const std::string& id, const std::string& name, Strings categories,
                                const std::string& icon = "")
{
    return std::make_shared<ZQRPlace>(id, name, icon, std::optional<Strings>(std::move(categories)), "");
}

// Records every row it is asked to style; a row not yet coloured by the screen is marked.
class RecordingStyler : public ZQRLocatePlaceStyler
{
public:
    void styleView(platform::View& rowView, const ZQRLocatePlaceItem&) override
    {
        const auto* row = dynamic_cast<ZQRLocatePlaceViewCell*>(&rowView);
        mStyled.push_back(
            row ? row->getMShownItem() + (rowView.getBackgroundColor().alpha > 0 ? "" : " (uncoloured)") : "?");
    }
    Strings mStyled;
};

// The shipped map view without a map, themed by a test bundle, its search screen in a 320 x 480 window and
// fed with a small place list; the finish signals it posts are logged with their receiver and place.
class SearchScreen
{
public:
    // `themed` false: the theme comes only with theme().
    explicit SearchScreen(bool themed = true) : mWindow(Rect{{0, 0}, {320, 480}})
    {
        platform::setPreferredLanguages({"en"});
        std::filesystem::create_directories(mDir.file("bundle/config"));
        std::filesystem::copy_file(testDataPath("theme/v2-accent-red.json"),
                                   mDir.file("bundle/config/qx_app_theme.json"));
        mMapView = std::make_shared<ZQRMapView>(Rect{{0, 0}, {320, 480}});
        ZQRStateMachine* machine = mMapView->getMStateMachine();
        mThemeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(machine->getComponent("themeLoader"));
        mView = std::dynamic_pointer_cast<ZQRLocatePlaceView>(
            machine->getComponent("uiChoreographer")->getComponent("locatePlaceView"));
        mLog = std::make_unique<SignalLog>(mMapView.get(), Strings{"LocatePlaceFinish"}, [](const ZQRSignal& s) {
            const auto& finish = static_cast<const ZQRLocatePlaceFinishSignal&>(s);
            return finish.getMReceiverID().value_or("(nobody)") + " " + finish.getMPlaceID().value_or("(none)");
        });
        if (themed)
            theme();

        for (const auto& [id, name, icon] :
             std::vector<std::array<std::string, 3>>{{"food", "Food", "icon_search"}, {"books", "Books", ""}})
            mCategories->add(std::make_shared<ZQRCategory>(id, name, icon));
        mPlaces->add(place("apple", "Apple", {"food"}));
        mPlaces->add(place("bookshop", "Bookshop", {"books"}));
        mPlaces->add(place("cafe", "Cafe", {"food"}));
    }
    ~SearchScreen()
    {
        close();
        mLog.reset();
        mMapView.reset();
        platform::setPreferredLanguages({});
        RunLoop::main().runUntilIdle();
    }

    void theme()
    {
        mThemeLoader->handleBundleReady(
            ZQRBundleReadySignal(std::make_shared<ZQRBundleManifest>(mDir.file("bundle"), 0), nullptr, "bundle"));
        RunLoop::main().runUntilIdle();
    }
    void loadPlaces(std::shared_ptr<ZQRPoiDao> pois = nullptr)
    {
        mView->handlePlaceDataLoaded(ZQRPlaceDataLoadedSignal(mPlaces, mCategories, std::move(pois)));
    }
    void open()
    {
        mView->addView(&mWindow, [this] {
            platform::View& root = *mView->getView();
            platform::LayoutConstraint::activate({
                root.topAnchor().constraintEqualTo(mWindow.topAnchor()),
                root.bottomAnchor().constraintEqualTo(mWindow.bottomAnchor()),
                root.leadingAnchor().constraintEqualTo(mWindow.leadingAnchor()),
                root.trailingAnchor().constraintEqualTo(mWindow.trailingAnchor()),
            });
        });
        settle();
    }
    void close() { mView->removeView(&mWindow); }
    void request(const std::string& receiver, const std::string& title,
                 std::shared_ptr<ZQRLocatePlaceStyler> styler = nullptr)
    {
        ZQRNotificationCenter::postAsyncNotificationWithSignal(
            std::make_shared<ZQRLocatePlaceRequestSignal>(receiver, title, std::move(styler)), mMapView.get());
        settle();
    }

    // Lays out and runs the loop until `done` (or, without one, until nothing is left to do: no filtering
    // under way on the worker queue, and its answer taken), waiting for the filtering thread; time moves only
    // when asked.
    bool settle(const std::function<bool()>& done = {})
    {
        RunLoop& loop = RunLoop::main();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            mWindow.layoutIfNeeded();
            // Read first: a filtering that has ended has posted its answer, which this turn then runs.
            const bool filtered = platform::WorkerQueue::global().isIdle();
            const size_t ran = loop.runUntilIdle();
            mWindow.layoutIfNeeded();
            if (done ? done() : ran == 0 && filtered)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            loop.runUntil([] { return true; }, std::chrono::milliseconds(2));
        }
    }
    void advance(double seconds)
    {
        settle();
        RunLoop::main().advance(
            std::chrono::duration_cast<RunLoop::Clock::duration>(std::chrono::duration<double>(seconds)));
        settle();
    }

    platform::TableView& table() { return *mView->getMTableView(); }
    // The rows the table shows, as "p:<place>" or "c:<category>".
    Strings rows()
    {
        Strings out;
        for (int64_t row = 0; row < table().numberOfRowsInSection(0); ++row) {
            const auto cell =
                std::dynamic_pointer_cast<ZQRLocatePlaceViewCell>(table().cellForRowAtIndexPath({0, row}));
            out.push_back(cell ? cell->getMShownItem() : "(out of view)");
        }
        return out;
    }
    ::testing::AssertionResult showsRows(const Strings& expected)
    {
        settle([&] { return rows() == expected; });
        if (rows() == expected)
            return ::testing::AssertionSuccess();
        std::string shown;
        for (const std::string& row : rows())
            shown += row + " ";
        return ::testing::AssertionFailure() << "the table shows " << shown;
    }
    template <class Cell> std::shared_ptr<Cell> cell(int64_t row)
    {
        return std::dynamic_pointer_cast<Cell>(table().cellForRowAtIndexPath({0, row}));
    }
    Point centreOf(const platform::View& view)
    {
        const Rect bounds = view.getBounds();
        return view.convertPointToView(
            {bounds.origin.x + bounds.size.width / 2, bounds.origin.y + bounds.size.height / 2}, &mWindow);
    }
    void tap(Point point)
    {
        mWindow.sendTouch(Window::TouchPhase::eBegan, point);
        mWindow.sendTouch(Window::TouchPhase::eEnded, point);
        settle();
    }
    void tapRow(int64_t row) { tap(centreOf(*table().cellForRowAtIndexPath({0, row}))); }
    bool hasKeyboard() { return mView->getMSearchBar()->getMSearchField()->isFirstResponder(); }
    // As a user does: a tap on the field brings the keyboard up first.
    void type(const std::string& text)
    {
        tap(centreOf(*mView->getMSearchBar()->getMSearchField()));
        mView->getMSearchBar()->getMSearchField()->insertText(text);
        settle();
    }

    platform::VirtualClock mClock;
    TempDir mDir;
    Window mWindow;
    std::shared_ptr<ZQRMapView> mMapView;
    std::shared_ptr<ZQRThemeLoader> mThemeLoader;
    std::shared_ptr<ZQRLocatePlaceView> mView;
    std::unique_ptr<SignalLog> mLog;
    std::shared_ptr<ZQRPlaceDaoCore> mPlaces = std::make_shared<ZQRPlaceDaoCore>(nullptr);
    std::shared_ptr<ZQRCategoryDaoCore> mCategories = std::make_shared<ZQRCategoryDaoCore>();
};

} // namespace

// Choosing a category from the list shows its chip (the groups area growing from 3 to 43 over 0.25 s) and
// lists only its places; typing narrows them; the chip's close button lists the categories again.
TEST(LocatePlaceView, ACategoryShowsItsChipAndOnlyItsPlacesUntilTheChipIsClosed)
{
    SearchScreen screen;
    ASSERT_TRUE(screen.mView);
    screen.loadPlaces();
    screen.open();
    EXPECT_TRUE(screen.hasKeyboard()) << "the keyboard comes up with the screen";
    ASSERT_TRUE(screen.showsRows({"c:books", "c:food"}));
    const ZQRThemeLoader& theme = *screen.mThemeLoader;
    const auto first = screen.cell<ZQRLocatePlaceViewCategoryCell>(0);
    const auto second = screen.cell<ZQRLocatePlaceViewCategoryCell>(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->getMTextLabel()->getText(), "Food");
    EXPECT_EQ(second->getMDetailedTextLabel()->getText(), "2 places");
    EXPECT_EQ(second->getBackgroundColor(), theme.colorPrimaryLight().value());
    EXPECT_EQ(first->getMTopBorder()->getBackgroundColor(), theme.colorPrimaryDark().value())
        << "only the first row has a top border";
    EXPECT_EQ(second->getMTopBorder()->getBackgroundColor().alpha, 0.0);
    EXPECT_EQ(second->getMBottomBorder()->getBackgroundColor(), theme.colorPrimaryDark().value());
    EXPECT_EQ(screen.mView->getMGroupsView()->getFrame().size.height, 3.0);

    screen.mView->getMSearchBar()->setText("stale");
    screen.tapRow(1);
    EXPECT_EQ(screen.mView->getMCategoryId(), "food");
    EXPECT_EQ(screen.mView->getMSearchBar()->getText(), "");
    EXPECT_FALSE(screen.hasKeyboard());
    EXPECT_TRUE(screen.showsRows({"p:apple", "p:cafe"}));
    const auto chip = screen.mView->getMCategoryGroupContainer();
    ASSERT_TRUE(chip && chip->getMNibContainerView());
    EXPECT_EQ(chip->getMNibContainerView()->getSuperview(), screen.mView->getMGroupsView().get());
    EXPECT_EQ(chip->getMTextLabel()->getText(), "Food");
    EXPECT_EQ(chip->getMNibContainerView()->getCornerRadius(), 20.0);
    EXPECT_EQ(chip->getMNibContainerView()->getBackgroundColor(), theme.colorPrimaryLight().value());
    screen.advance(0.1);
    const double midway = screen.mView->getMGroupsView()->getFrame().size.height;
    EXPECT_GT(midway, 3.0);
    EXPECT_LT(midway, 43.0);
    screen.advance(0.2);
    EXPECT_EQ(screen.mView->getMGroupsView()->getFrame().size.height, 43.0);
    EXPECT_EQ(chip->getMNibContainerView()->getFrame().origin, (Point{0, 0})) << "pinned top and leading";
    EXPECT_FALSE(chip->getMImageView()->getImage().isEmpty()) << "the category's icon";
    EXPECT_FALSE(chip->getMClose()->getCurrentBackgroundImage().isEmpty()) << "the close icon";

    // The category still counts its places whatever is typed.
    screen.type("caf");
    EXPECT_TRUE(screen.showsRows({"p:cafe"}));

    screen.tap(screen.centreOf(*chip->getMClose()));
    EXPECT_EQ(screen.mView->getMCategoryGroupContainer(), nullptr);
    EXPECT_EQ(chip->getMNibContainerView()->getSuperview(), nullptr);
    EXPECT_EQ(screen.mView->getMCategoryId(), "");
    EXPECT_EQ(screen.mView->getMSearchBar()->getText(), "");
    EXPECT_TRUE(screen.showsRows({"c:books", "c:food"}));
    screen.advance(0.3);
    EXPECT_EQ(screen.mView->getMGroupsView()->getFrame().size.height, 3.0);
    EXPECT_EQ(screen.mLog->take(), Strings{}) << "a category is no answer";
}

// The answer goes to the requester of the last request, once: a pick of a place, then a second pick (to
// nobody); the back arrow (no place); a newer request replacing an older one. The request's title is the
// placeholder, and its styler sees every row after the screen coloured it.
TEST(LocatePlaceView, APickFinishesToTheRequesterAndThenToNobody)
{
    SearchScreen screen;
    ASSERT_TRUE(screen.mView);
    screen.loadPlaces();
    const auto styler = std::make_shared<RecordingStyler>();
    screen.request("button-id", "Where to?", styler);
    screen.open();
    EXPECT_EQ(screen.mView->getMSearchBar()->getMSearchField()->getPlaceholder(), "Where to?");
    screen.type("o");
    ASSERT_TRUE(screen.showsRows({"c:books", "c:food", "p:bookshop"}));
    // Each row each time it is shown: the categories at the opening, then the filtered list.
    EXPECT_EQ(styler->mStyled, (Strings{"c:books", "c:food", "c:books", "c:food", "p:bookshop"}));
    screen.mView->getMSearchBar()->setText("a");
    screen.mView->performFilteringWithSearchBarAndCategory();
    ASSERT_TRUE(screen.showsRows({"p:apple", "p:cafe"}));
    const auto apple = screen.cell<ZQRLocatePlaceViewPlaceCell>(0);
    ASSERT_TRUE(apple);
    EXPECT_EQ(apple->getMPlaceLabel()->getText(), "Apple");
    EXPECT_EQ(apple->getBackgroundColor(), screen.mThemeLoader->colorPrimary().value());
    EXPECT_EQ(apple->getMBuildingTextLabel()->getText(), "") << "no POI store: no building";

    screen.tapRow(0);
    EXPECT_FALSE(screen.hasKeyboard());
    EXPECT_EQ(screen.table().indexPathForSelectedRow(), std::nullopt) << "the place's row is deselected";
    EXPECT_EQ(screen.mLog->take(), Strings{"LocatePlaceFinish button-id apple"});
    EXPECT_EQ(screen.mView->getMReceiverID(), std::nullopt);
    screen.tapRow(1);
    EXPECT_EQ(screen.mLog->take(), Strings{"LocatePlaceFinish (nobody) cafe"});

    // The back arrow, for the newer of two requesters.
    screen.request("older", "Older");
    screen.request("newer", "Newer");
    EXPECT_EQ(screen.mView->getMSearchBar()->getMSearchField()->getPlaceholder(), "Newer");
    screen.tap(screen.centreOf(*screen.mView->getMSearchBar()->getMSearchIcon()));
    EXPECT_EQ(screen.mLog->take(), Strings{"LocatePlaceFinish newer (none)"});
}

// A request's title becomes the placeholder once a theme is known; one made before waits for it. Before
// place data nothing is listed and nothing breaks.
TEST(LocatePlaceView, ARequestsTitleWaitsForTheTheme)
{
    SearchScreen screen(false);
    ASSERT_TRUE(screen.mView);
    const platform::TextField& field = *screen.mView->getMSearchBar()->getMSearchField();
    screen.request("early", "Where to?", std::make_shared<RecordingStyler>());
    screen.open();
    EXPECT_EQ(field.getPlaceholder(), "Search");
    screen.type("a");
    EXPECT_EQ(screen.table().numberOfRowsInSection(0), 0);
    screen.theme();
    EXPECT_EQ(field.getPlaceholder(), "Where to?");
    screen.request("later", "Next");
    EXPECT_EQ(field.getPlaceholder(), "Next");
}

// Closing drops the text, the category and its chip; opening again starts from a groups area 3 high with
// one height constraint, with the keyboard up.
TEST(LocatePlaceView, ReopeningStartsAfreshWithoutASecondHeightConstraint)
{
    SearchScreen screen;
    ASSERT_TRUE(screen.mView);
    screen.loadPlaces();
    screen.open();
    ASSERT_TRUE(screen.showsRows({"c:books", "c:food"}));
    screen.tapRow(0);
    screen.advance(0.3);
    EXPECT_EQ(screen.mView->getMGroupsView()->getFrame().size.height, 43.0);
    const auto firstHeight = screen.mView->getMGroupsViewHeightConstraint();

    screen.close();
    EXPECT_EQ(screen.mView->getView()->getSuperview(), nullptr);
    EXPECT_FALSE(firstHeight->isActive());
    screen.close(); // not inside: nothing
    screen.mView->getMSearchBar()->resignFirstResponder();
    screen.open();
    screen.advance(0.3);
    EXPECT_TRUE(screen.hasKeyboard());
    EXPECT_EQ(screen.mView->getMCategoryGroupContainer(), nullptr);
    EXPECT_EQ(screen.mView->getMCategoryId(), "");
    EXPECT_EQ(screen.mView->getMGroupsView()->getFrame().size.height, 3.0);
    size_t heights = 0;
    for (const auto& constraint : screen.mView->getMGroupsView()->getConstraints())
        if (constraint->isActive() && constraint->getFirstAttribute() == platform::LayoutAttribute::eHeight)
            ++heights;
    EXPECT_EQ(heights, 1u);
    EXPECT_TRUE(screen.showsRows({"c:books", "c:food"}));
    // Opening again while open adds nothing.
    const size_t subviews = screen.mWindow.getSubviews().size();
    screen.open();
    EXPECT_EQ(screen.mWindow.getSubviews().size(), subviews);
}

// A drag of the list scrolls it and gives the keyboard up; scrolling by code does not.
TEST(LocatePlaceView, DraggingTheListHidesTheKeyboard)
{
    SearchScreen screen;
    ASSERT_TRUE(screen.mView);
    for (int i = 0; i < 30; ++i)
        screen.mPlaces->add(place("shop." + std::to_string(100 + i), "Shop " + std::to_string(100 + i), {}));
    screen.loadPlaces();
    screen.open();
    screen.type("shop");
    ASSERT_TRUE(screen.settle([&] { return screen.table().numberOfRowsInSection(0) == 31; }));
    screen.table().setContentOffset({0, 40});
    screen.settle();
    EXPECT_TRUE(screen.hasKeyboard());
    screen.table().setContentOffset({0, 0});

    const Point from = screen.centreOf(screen.table());
    screen.mWindow.sendTouch(Window::TouchPhase::eBegan, from);
    for (int step = 1; step <= 10; ++step) {
        RunLoop::main().advance(std::chrono::milliseconds(16));
        screen.mWindow.sendTouch(Window::TouchPhase::eMoved, {from.x, from.y - 12.0 * step});
    }
    screen.mWindow.sendTouch(Window::TouchPhase::eEnded, {from.x, from.y - 120});
    screen.settle();
    EXPECT_FALSE(screen.hasKeyboard());
    EXPECT_GT(screen.table().getContentOffset().y, 50.0);
    EXPECT_EQ(screen.mLog->take(), Strings{}) << "a drag picks nothing";
}

namespace {

// A web server that answers only when told: connections wait in its queue until serveOne() takes the
// oldest, so a picture arrives exactly when the test wants it.
class HeldPictureServer
{
public:
    HeldPictureServer()
    {
        mSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (mSocket < 0 || ::bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(mSocket, 8) != 0 ||
            ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        mPort = ntohs(address.sin_port);
    }
    ~HeldPictureServer()
    {
        if (mSocket >= 0)
            ::close(mSocket);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(mPort) + path; }
    bool isListening() const { return mPort != 0; }

    // Answers the oldest waiting request with the picture; false when none came or the answer failed.
    bool serveOne(const std::string& png)
    {
        const int connection = ::accept(mSocket, nullptr, nullptr);
        if (connection < 0)
            return false;
        std::string request;
        char buffer[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::read(connection, buffer, sizeof buffer);
            if (n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        const std::string answer =
            "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: " + std::to_string(png.size()) +
            "\r\nConnection: close\r\n\r\n" + png;
        // No SIGPIPE should the client have given up.
        const bool written =
            ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL) == ssize_t(answer.size());
        ::close(connection);
        return written;
    }

private:
    int mSocket = -1;
    int mPort = 0;
};

} // namespace

// The row asking for an icon may show another item by the time the icon comes: "Beta Bistro" asks for its
// icon at row 1, the list is filtered again so that "Beta Bistro" moves to row 0 and "Betamax Bistro" takes
// row 1, and only then the icon arrives: it goes to "Beta Bistro", not to whatever stands at row 1.
TEST(LocatePlaceView, ALateIconLandsOnTheRowOfItsOwnPlaceAfterFilteringAgain)
{
    HeldPictureServer server;
    ASSERT_TRUE(server.isListening());
    std::ifstream file(testDataPath("search/search-button.png"), std::ios::binary);
    const std::string png{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(png.empty());

    SearchScreen screen;
    ASSERT_TRUE(screen.mView);
    screen.mPlaces->add(place("alpha", "Alpha Bistro", {}));
    screen.mPlaces->add(place("beta", "Beta Bistro", {}, server.url("/beta.png")));
    screen.mPlaces->add(place("betamax", "Betamax Bistro", {}));
    screen.loadPlaces();
    screen.open();
    screen.type("Bistro");
    ASSERT_TRUE(screen.showsRows({"p:alpha", "p:beta", "p:betamax"}));

    screen.mView->getMSearchBar()->setText("Beta");
    screen.mView->performFilteringWithSearchBarAndCategory();
    ASSERT_TRUE(screen.showsRows({"p:beta", "p:betamax"}));
    ASSERT_TRUE(server.serveOne(png)) << "the icon asked for at row 1";
    const auto beta = screen.cell<ZQRLocatePlaceViewPlaceCell>(0);
    const auto betamax = screen.cell<ZQRLocatePlaceViewPlaceCell>(1);
    ASSERT_TRUE(beta && betamax);
    EXPECT_TRUE(screen.settle([&] { return !beta->getMImageView()->getImage().isEmpty(); }));
    EXPECT_EQ(beta->getMShownItem(), "p:beta");
    EXPECT_FALSE(beta->getMImageView()->getImage().isEmpty());
    EXPECT_TRUE(betamax->getMImageView()->getImage().isEmpty()) << "Betamax Bistro got Beta Bistro's icon";
}

namespace {

// Places on the layers the test names.
class LayerPois : public ZQRPoiDao
{
public:
    std::shared_ptr<ZQRPoi> get(const std::string& placeId) const override
    {
        const auto found = mLayers.find(placeId);
        if (found == mLayers.end())
            return nullptr;
        return std::make_shared<ZQRPoi>(QxMapModule::QxPOIDescriptor{found->second, {}, 0.0, 0.0, {}});
    }
    void remove(const std::string&) override {}

    std::map<std::string, std::string> mLayers;
};

} // namespace

// A place row names the building and floor of the place's layer: the venue's name alone outside, nothing
// for a layer no floor draws or a place the map does not know.
TEST(LocatePlaceView, APlaceRowNamesTheBuildingAndFloorOfItsLayer)
{
    SearchScreen screen;
    ASSERT_TRUE(screen.mView);
    const nlohmann::json layout = {
        {"layer", "site"},
        {"buildings",
         {{"main", {{"displayIndex", 0}, {"floors", {{"main-0", {{"layer", "layer-0"}, {"levelIndex", 0}}}}}}}}}};
    const nlohmann::json names = {
        {"site", {{"name", "Lakeside"}}}, {"main", {{"name", "Main hall"}}}, {"main-0", {{"name", "Ground"}}}};
    const auto venue = std::make_shared<ZQRVenueLayout>(layout, names);
    screen.mView->handleParametersLoaded(ZQRParametersLoadedSignal(nullptr, venue));
    const auto pois = std::make_shared<LayerPois>();
    pois->mLayers = {{"inside", "layer-0"}, {"outside", "site"}, {"lost", "nowhere"}};
    const struct
    {
        const char* mId;
        const char* mBuilding;
        const char* mFloor;
    } cases[] = {
        {"inside", "Main hall", "Ground"},
        {"lost", "", ""},
        {"outside", "Lakeside", ""},
        {"unknown", "", ""},
    };
    for (const auto& c : cases)
        screen.mPlaces->add(place(c.mId, std::string("Spot ") + c.mId, {}));
    screen.loadPlaces(pois);
    screen.open();
    screen.type("spot");
    ASSERT_TRUE(screen.showsRows({"p:inside", "p:lost", "p:outside", "p:unknown"}));
    for (int64_t row = 0; row < 4; ++row) {
        const auto& c = cases[row];
        const auto cell = screen.cell<ZQRLocatePlaceViewPlaceCell>(row);
        ASSERT_TRUE(cell) << c.mId;
        EXPECT_EQ(cell->getMBuildingTextLabel()->getText(), c.mBuilding) << c.mId;
        EXPECT_EQ(cell->getMFloorTextLabel()->getText(), c.mFloor) << c.mId;
        EXPECT_EQ(cell->getMBuildingTextLabel()->getTextColor(),
                  screen.mThemeLoader->textColorSecondary().value());
    }
}
