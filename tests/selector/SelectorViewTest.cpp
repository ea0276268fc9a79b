// The building and floor selector of a map view built from the shipped description, in a window: the pill's
// text, floor picks and what they ask for, the pages of the open panel in both layout directions, the floor
// lists' sizes and scrolling, removal in the middle of a transition, and the open panel as drawn.
#include "camera/ZQRCameraHeading.h"
#include "camera/ZQRCameraUpdate.h"
#include "camera/ZQRSceneContext.h"
#include "framework/ZQRMapView.h"
#include "platform/controls/Button.h"
#include "platform/controls/PageControl.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/Snapshot.h"
#include "platform/gestures/TapGestureRecognizer.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/tables/TableView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/camera/ZQRExploreRequestSignal.h"
#include "sdk/camera/ZQRExploreSignal.h"
#include "sdk/camera/ZQRSceneUpdateVenue.h"
#include "sdk/cameracontrol/ZQRLocationTrackingModeRequestSignal.h"
#include "sdk/framework/ZQRStateMachine.h"
#include "sdk/framework/ZQRStateSignal.h"
#include "sdk/interaction/ZQRDeviceOrientationSignal.h"
#include "sdk/interaction/ZQRMapTapGestureSignal.h"
#include "sdk/loading/ZQRParametersLoadedSignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/parameters/ZQRParametersFiles.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/selector/ZQRFloorAdapter.h"
#include "sdk/selector/ZQRSelectorTableDataSource.h"
#include "sdk/selector/ZQRSelectorView.h"
#include "sdk/selector/ZQRSelectorViewVenueLayout.h"

#include "support/ImageCompare.h"
#include "support/SignalLog.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using nlohmann::json;
using platform::Rect;
using platform::RunLoop;
using Strings = std::vector<std::string>;
using Direction = platform::Application::LayoutDirection;

namespace {

// "tower" has six floors (more than 0.3 of the map's height), "hall" two, "kiosk" one; "site" is the global
// layer, named "Old Town".
const json kTownLayout = json::parse(R"({
    "layer": "site", "defaultBuilding": "tower",
    "buildings": {
        "tower": {"displayIndex": 0, "floors": {
            "t0": {"layer": "t0", "levelIndex": 0}, "t1": {"layer": "t1", "levelIndex": 1},
            "t2": {"layer": "t2", "levelIndex": 2}, "t3": {"layer": "t3", "levelIndex": 3},
            "t4": {"layer": "t4", "levelIndex": 4}, "t5": {"layer": "t5", "levelIndex": 5}}},
        "hall": {"displayIndex": 1, "floors": {
            "h0": {"layer": "h0", "levelIndex": 0}, "h1": {"layer": "h1", "levelIndex": 1}}},
        "kiosk": {"displayIndex": 2, "floors": {"k0": {"layer": "k0", "levelIndex": 0}}}
    }
})");
const json kTownNames = json::parse(R"({
    "site": {"name": "Old Town"},
    "tower": {"name": "Tower"}, "t0": {"name": "Lobby", "description": "Entrance"}, "t1": {"name": "One"},
    "t2": {"name": "Two"}, "t3": {"name": "Three"}, "t4": {"name": "Four"}, "t5": {"name": "Roof"},
    "hall": {"name": "Hall"}, "h0": {"name": "Ground"}, "h1": {"name": "Gallery"},
    "kiosk": {"name": "Kiosk"}, "k0": {"name": "Counter"}
})");

void writeIcon(const std::string& path)
{
    platform::Image icon(12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            std::uint8_t* p = icon.pixel(x, y);
            p[0] = 0, p[1] = 255, p[2] = 0, p[3] = 255;
        }
    ASSERT_TRUE(platform::writePng(icon, path));
}

// A map view built from the shipped description in a 320 x 480 window, its theme and pictures from a bundle
// of its own (or none), and the selector given the venue.
struct Selector
{
    explicit Selector(const std::shared_ptr<ZQRVenueLayout>& layout, const std::string& bundle = {})
        : venue(layout)
    {
        std::string root = bundle;
        if (root.empty()) {
            root = dir.file("bundle");
            std::filesystem::create_directories(root + "/config/resources");
            for (const char* name : {"icon_building_mode_normal", "icon_arrow_left", "icon_arrow_right"})
                writeIcon(root + "/config/resources/" + name + ".png");
        }
        mapView = std::make_shared<ZQRMapView>(Rect{{0, 0}, {320, 480}});
        window.addSubview(mapView);
        ZQRStateMachine* machine = mapView->getMStateMachine();
        themeLoader = std::dynamic_pointer_cast<ZQRThemeLoader>(machine->getComponent("themeLoader"));
        resourceManager = std::dynamic_pointer_cast<ZQRResourceManager>(machine->getComponent("resourceManager"));
        selector = std::dynamic_pointer_cast<ZQRSelectorView>(
            machine->getComponent("uiChoreographer")->getComponent("selectorView"));
        const auto manifest = std::make_shared<ZQRBundleManifest>(root, 0);
        resourceManager->handleBundleReady(ZQRBundleReadySignal(manifest, nullptr, "bundle"));
        themeLoader->handleBundleReady(ZQRBundleReadySignal(manifest, nullptr, "bundle"));
        RunLoop::main().runUntilIdle();
        selector->handleParametersLoaded(ZQRParametersLoadedSignal(nullptr, venue));
        RunLoop::main().runUntilIdle();
    }

    void show()
    {
        selector->addView(mapView.get(), {});
        window.layoutIfNeeded();
    }
    void explore(ZQRViewMode mode, std::shared_ptr<const ZQRSceneContext> scene)
    {
        selector->handleExplore(ZQRExploreSignal(mode, std::move(scene), nullptr, false, false, nullptr, 0.0f));
        RunLoop::main().runUntilIdle();
    }
    void open()
    {
        selector->openSelectorViewAnimated(false);
        window.layoutIfNeeded();
    }
    void advance(double seconds)
    {
        RunLoop::main().advance(
            std::chrono::duration_cast<RunLoop::Clock::duration>(std::chrono::duration<double>(seconds)));
        RunLoop::main().runUntilIdle();
        window.layoutIfNeeded();
    }
    std::shared_ptr<platform::TableView> list(int64_t index) const
    {
        return selector->getFloorAdapter()->getViewAtIndex(index);
    }

    platform::VirtualClock clock;
    TempDir dir;
    std::shared_ptr<ZQRVenueLayout> venue;
    platform::Window window{Rect{{0, 0}, {320, 480}}};
    std::shared_ptr<ZQRMapView> mapView;
    std::shared_ptr<ZQRThemeLoader> themeLoader;
    std::shared_ptr<ZQRResourceManager> resourceManager;
    std::shared_ptr<ZQRSelectorView> selector;
};

// Puts the layout direction back for every other test.
struct LayoutDirection
{
    explicit LayoutDirection(Direction direction)
    {
        platform::Application::sharedApplication().setUserInterfaceLayoutDirection(direction);
    }
    ~LayoutDirection()
    {
        platform::Application::sharedApplication().setUserInterfaceLayoutDirection(Direction::eLeftToRight);
    }
};

std::shared_ptr<ZQRVenueLayout> venueOf(const json& layout, const json& localization)
{
    return std::make_shared<ZQRVenueLayout>(layout, localization);
}

// The offset that puts the last row's bottom on the list's bottom (the footer below it out of view).
double bottomOfLastRow(const platform::TableView& table)
{
    const Rect last = table.rectForRowAtIndexPath({0, table.numberOfRowsInSection(0) - 1});
    return last.origin.y + last.size.height - table.getFrame().size.height;
}

bool isOnScreen(const platform::View& view)
{
    return view.getWindow() != nullptr;
}

} // namespace

// The pill names the building and floor in the floor view, the venue in the global view, and shows the
// building-mode picture (as an attachment of an empty text) where there is nothing to name.
TEST(SelectorView, ThePillNamesTheBuildingAndFloorOrTheVenueOrShowsThePicture)
{
    json unnamedVenue = kTownNames;
    unnamedVenue.erase("site");
    json emptyBuilding = kTownNames;
    emptyBuilding["tower"]["name"] = "";
    json noGlobalLayer = kTownLayout;
    noGlobalLayer.erase("layer");
    const struct
    {
        const char* what;
        json layout;
        json localization;
        ZQRViewMode mode;
        std::shared_ptr<const ZQRSceneContext> scene;
        // Empty: the picture.
        std::string text;
    } cases[] = {
        {"building and floor", kTownLayout, kTownNames, ZQRViewMode::eFloor,
         ZQRSceneContext::initWithBuildingID("hall", "h1"), "Hall, Gallery"},
        {"a floor the building lacks", kTownLayout, kTownNames, ZQRViewMode::eFloor,
         ZQRSceneContext::initWithBuildingID("hall", "t3"), "Hall"},
        {"an empty building name", kTownLayout, emptyBuilding, ZQRViewMode::eFloor,
         ZQRSceneContext::initWithBuildingID("tower", "t5"), ", Roof"},
        {"a building the venue lacks", kTownLayout, kTownNames, ZQRViewMode::eFloor,
         ZQRSceneContext::initWithBuildingID("depot", "d0"), ""},
        {"the global view", kTownLayout, kTownNames, ZQRViewMode::eGlobal, ZQRSceneContext::initOutside(),
         "Old Town"},
        {"the global view of a venue without a name", kTownLayout, unnamedVenue, ZQRViewMode::eGlobal,
         ZQRSceneContext::initOutside(), ""},
        {"a venue without a global view", noGlobalLayer, kTownNames, ZQRViewMode::eGlobal,
         ZQRSceneContext::initOutside(), ""},
    };
    for (const auto& c : cases) {
        Selector s(venueOf(c.layout, c.localization));
        s.show();
        s.explore(c.mode, c.scene);
        const platform::Label& label = *s.selector->getSelectorLabel();
        EXPECT_EQ(label.getText(), c.text) << c.what;
        EXPECT_EQ(label.getAttributedText().hasAttachment(), c.text.empty()) << c.what;
        // The pill is 20 points wider than its label on each side, and 44 high.
        const Rect pill = s.selector->getView()->getFrame();
        EXPECT_DOUBLE_EQ(pill.size.width, label.getFrame().size.width + 40.0) << c.what;
        EXPECT_DOUBLE_EQ(pill.size.height, 44.0) << c.what;
        EXPECT_DOUBLE_EQ(pill.origin.y + pill.size.height, 480.0 - 30.0) << c.what;
        EXPECT_DOUBLE_EQ(pill.origin.x + pill.size.width / 2, 160.0) << c.what;
    }
}

// The theme's colours: the closed pill in the light primary colour with corner radius 22, the open panel in
// the primary colour with radius 15, both at alpha 0.95; the label, strip and page dots in theirs; the page
// buttons with their recoloured arrows.
TEST(SelectorView, ThePillAndThePanelWearTheThemesColours)
{
    Selector s(venueOf(kTownLayout, kTownNames));
    s.show();
    s.explore(ZQRViewMode::eFloor, ZQRSceneContext::initWithBuildingID("tower", "t0"));
    const ZQRThemeLoader& theme = *s.themeLoader;
    const platform::View& container = *s.selector->getView();
    EXPECT_EQ(container.getBackgroundColor(), theme.colorPrimaryLight().value());
    EXPECT_EQ(container.getCornerRadius(), 22.0);
    EXPECT_EQ(container.getAlpha(), 0.95);
    EXPECT_EQ(s.selector->getSelectorLabel()->getTextColor(), theme.textColorPrimary().value());
    EXPECT_EQ(s.selector->getBuildingScrollView()->getBackgroundColor(), theme.colorPrimaryLight().value());
    EXPECT_EQ(s.selector->getPageControl()->getPageIndicatorTintColor(), theme.colorPrimaryDark().value());
    EXPECT_EQ(s.selector->getPageControl()->getCurrentPageIndicatorTintColor(), theme.colorAccent().value());

    s.open();
    EXPECT_EQ(container.getBackgroundColor(), theme.colorPrimary().value());
    EXPECT_EQ(container.getCornerRadius(), 15.0);
    EXPECT_EQ(container.getAlpha(), 0.95);
    EXPECT_EQ(container.getFrame().size.width, 320.0);
    EXPECT_DOUBLE_EQ(container.getFrame().origin.y + container.getFrame().size.height, 480.0 + 15.0);
    EXPECT_FALSE(s.selector->getForwardButton()->getCurrentImage().isEmpty());
    EXPECT_FALSE(s.selector->getBackButton()->getCurrentImage().isEmpty());
}

// A picked floor closes the open panel, sets the tracking mode to none at once and then asks for the explore:
// a scene update within the building on show, a camera update turned to the floor's building from the global
// view or for another building.
TEST(SelectorView, APickedFloorClosesThePanelAndAsksForTheSceneOrTheCamera)
{
    const struct
    {
        const char* what;
        ZQRViewMode mode;
        std::shared_ptr<const ZQRSceneContext> scene;
        int64_t list;
        int64_t row;
        std::string request;
    } cases[] = {
        {"a floor of the building on show", ZQRViewMode::eFloor,
         ZQRSceneContext::initWithBuildingID("tower", "t0"), 0, 1, "scene t4 animated"},
        {"a floor of another building", ZQRViewMode::eFloor, ZQRSceneContext::initWithBuildingID("tower", "t0"), 1,
         0, "camera t=h1 mode 1 heading of hall"},
        {"a floor of the building on show from the global view", ZQRViewMode::eGlobal,
         ZQRSceneContext::initWithBuildingID("tower", "t0"), 0, 5, "camera t=t0 mode 1 heading of tower"},
    };
    for (const auto& c : cases) {
        Selector s(venueOf(kTownLayout, kTownNames));
        s.show();
        s.explore(c.mode, c.scene);
        s.open();
        ASSERT_FALSE(s.selector->getMIsClosed()) << c.what;
        SignalLog log(
            s.mapView.get(), {"LocationTrackingModeRequest", "ExploreRequest"}, [&](const ZQRSignal& signal) {
                if (const auto* mode = dynamic_cast<const ZQRLocationTrackingModeRequestSignal*>(&signal))
                    return "mode " + std::to_string(mode->getMLocationTrackingMode()) +
                           (s.selector->getMSelectorViewAnimating() ? " while closing" : " while not closing");
                const auto& request = static_cast<const ZQRExploreRequestSignal&>(signal);
                if (const auto& camera = request.getMCameraUpdate()) {
                    std::string line = "camera";
                    for (const ZQRCameraTarget& target : camera->getTargets())
                        line += " t=" + std::get<std::string>(target);
                    line += " mode " + std::to_string(int(camera->getViewMode()));
                    for (const char* building : {"tower", "hall"})
                        if (camera->getHeading() && camera->getHeading()->isEqualToHeading(
                                                        ZQRCameraHeading::cameraHeadingForPlaceID(building).get()))
                            line += std::string(" heading of ") + building;
                    return line;
                }
                const auto* scene = dynamic_cast<const ZQRSceneUpdateVenue*>(request.getMSceneUpdate().get());
                return "scene " + (scene ? scene->getFloorID().value_or("?") : std::string("?")) +
                       (request.getMAnimated() ? " animated" : "");
            });
        const auto table = s.list(c.list);
        s.selector->getFloorAdapter()->getDataSources()[size_t(c.list)]->didSelectRowAtIndexPath(*table,
                                                                                                 {0, c.row});
        EXPECT_EQ(log.lines(), (Strings{"LocationTrackingModeRequest mode 0 while closing"})) << c.what;
        RunLoop::main().runUntilIdle();
        ASSERT_EQ(log.lines().size(), 2u) << c.what;
        EXPECT_EQ(log.lines()[1], "ExploreRequest " + c.request) << c.what;
        s.advance(1.0);
        EXPECT_TRUE(s.selector->getMIsClosed()) << c.what;
    }
}

// The back and forward buttons with the page dots come with the open panel only when there is more than
// one building, and go when it closes; a venue without buildings does not open on a tap.
TEST(SelectorView, PageControlsShowOnlyForMoreThanOneBuilding)
{
    json oneBuilding = kTownLayout;
    oneBuilding["buildings"].erase("tower");
    oneBuilding["buildings"].erase("kiosk");
    for (const bool several : {true, false}) {
        Selector s(venueOf(several ? kTownLayout : oneBuilding, kTownNames));
        s.show();
        s.explore(ZQRViewMode::eGlobal, ZQRSceneContext::initOutside());
        s.selector->selectClosedSelectorView();
        s.advance(1.0);
        ASSERT_FALSE(s.selector->getMIsClosed());
        for (const platform::View* control :
             {static_cast<const platform::View*>(s.selector->getPageControl().get()),
              static_cast<const platform::View*>(s.selector->getBackButton().get()),
              static_cast<const platform::View*>(s.selector->getForwardButton().get())})
            EXPECT_EQ(isOnScreen(*control), several) << (several ? "three buildings" : "one building");
        if (several) {
            EXPECT_EQ(s.selector->getPageControl()->getNumberOfPages(), 3);
            EXPECT_TRUE(s.selector->getBackButton()->isHidden()) << "page 0";
            EXPECT_FALSE(s.selector->getForwardButton()->isHidden());
        }
        s.selector->selectClosedSelectorView();
        s.advance(1.0);
        EXPECT_TRUE(s.selector->getMIsClosed());
        EXPECT_FALSE(isOnScreen(*s.selector->getPageControl()));
    }

    json noBuildings = kTownLayout;
    noBuildings.erase("buildings");
    Selector empty(venueOf(noBuildings, kTownNames));
    empty.show();
    empty.selector->selectClosedSelectorView();
    empty.advance(1.0);
    EXPECT_TRUE(empty.selector->getMIsClosed());
}

// The page on show follows the strip's offset, from the left in left-to-right layouts and from the right in
// right-to-left ones, and is 0 before the strip has a width; the buttons and the scene put the strip on
// the page's offset.
TEST(SelectorView, PagesFollowTheStripInBothDirections)
{
    const struct
    {
        Direction direction;
        double x;
        int32_t page;
    } cases[] = {
        {Direction::eLeftToRight, 0.0, 0},   {Direction::eLeftToRight, 319.0, 0},
        {Direction::eLeftToRight, 320.0, 1}, {Direction::eLeftToRight, 700.0, 2},
        {Direction::eLeftToRight, -50.0, 0}, {Direction::eRightToLeft, 640.0, 0},
        {Direction::eRightToLeft, 330.0, 0}, {Direction::eRightToLeft, 320.0, 1},
        {Direction::eRightToLeft, 0.0, 2},
    };
    for (const auto& c : cases) {
        LayoutDirection direction(c.direction);
        Selector s(venueOf(kTownLayout, kTownNames));
        s.show();
        s.explore(ZQRViewMode::eFloor, ZQRSceneContext::initWithBuildingID("tower", "t0"));
        s.open();
        s.selector->getBuildingScrollView()->setContentOffset({c.x, 0.0});
        EXPECT_EQ(s.selector->getPageFromScrollView(), c.page) << c.x;
        EXPECT_EQ(s.selector->getPage(), c.page) << c.x;
        EXPECT_EQ(s.selector->getFloorTableScrollView()->getContentOffset().x, c.x) << "the rows move together";
    }

    for (const Direction d : {Direction::eLeftToRight, Direction::eRightToLeft}) {
        LayoutDirection direction(d);
        const bool rtl = d == Direction::eRightToLeft;
        Selector s(venueOf(kTownLayout, kTownNames));
        s.show();
        s.explore(ZQRViewMode::eFloor, ZQRSceneContext::initWithBuildingID("hall", "h0"));
        s.open();
        EXPECT_EQ(s.selector->getPage(), 1);
        EXPECT_EQ(s.selector->getBuildingScrollView()->getContentOffset().x, 320.0);
        s.selector->nextBuilding();
        s.advance(1.0);
        EXPECT_EQ(s.selector->getPage(), 2);
        EXPECT_EQ(s.selector->getBuildingScrollView()->getContentOffset().x, rtl ? 0.0 : 640.0);
        EXPECT_TRUE(s.selector->getForwardButton()->isHidden());
        s.selector->nextBuilding();
        EXPECT_EQ(s.selector->getPage(), 2) << "no page after the last";
        s.selector->previousBuilding();
        s.selector->previousBuilding();
        s.advance(1.0);
        EXPECT_EQ(s.selector->getPage(), 0);
        EXPECT_EQ(s.selector->getBuildingScrollView()->getContentOffset().x, rtl ? 640.0 : 0.0);
        EXPECT_TRUE(s.selector->getBackButton()->isHidden());
        EXPECT_EQ(s.selector->getPageControl()->getCurrentPage(), 0);
        // The first label sits on page 0: leftmost, or rightmost from right to left.
        const auto first = s.selector->getBuildingAdapter()->getViewAtIndex(0);
        EXPECT_EQ(first->getFrame().origin.x, rtl ? 640.0 : 0.0);
    }

    // Before the selector has been laid out the strip has no width: page 0, not a division by zero.
    Selector s(venueOf(kTownLayout, kTownNames));
    s.selector->getBuildingScrollView()->setContentOffset({100.0, 0.0});
    EXPECT_EQ(s.selector->getPageFromScrollView(), 0);
}

// Lists lower than 0.3 of the map's height are as high as their content and do not scroll; the floor row is
// as high as the list on show, and moves linearly between two lists' heights during a swipe, landing on the
// new list's height.
TEST(SelectorView, TheFloorRowTakesEachListsHeightAndMovesBetweenThem)
{
    Selector s(venueOf(kTownLayout, kTownNames));
    s.show();
    s.explore(ZQRViewMode::eFloor, ZQRSceneContext::initWithBuildingID("tower", "t0"));
    s.open();
    const auto& heights = s.selector->getMFloorTableHeightConstraint();
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_EQ(heights[0]->getConstant(), 0.3 * 480.0) << "six floors fill more";
    EXPECT_EQ(s.selector->getMFloorTableScrollEnabled(), (std::vector<bool>{true, false, false}));
    for (int64_t index : {1, 2}) {
        const auto table = s.list(index);
        EXPECT_GT(table->getContentSize().height, 0.0);
        EXPECT_EQ(heights[size_t(index)]->getConstant(), table->getContentSize().height) << index;
        EXPECT_EQ(table->getFrame().size.height, table->getContentSize().height) << index;
    }
    const double h0 = heights[0]->getConstant();
    const double h1 = heights[1]->getConstant();
    ASSERT_NE(h0, h1);
    const auto& row = *s.selector->getFloorScrollViewHeightConstraint();
    EXPECT_EQ(row.getConstant(), h0);
    EXPECT_EQ(s.selector->getFloorTableScrollView()->getFrame().size.height, h0);

    platform::ScrollView& floors = *s.selector->getFloorTableScrollView();
    for (const double fraction : {0.25, 0.5, 0.75}) {
        floors.setContentOffset({320.0 * fraction, 0.0});
        EXPECT_DOUBLE_EQ(row.getConstant(), h0 + fraction * (h1 - h0)) << fraction;
    }
    floors.setContentOffset({320.0, 0.0});
    EXPECT_EQ(s.selector->getPage(), 1);
    EXPECT_EQ(row.getConstant(), h1) << "landed on page 1";
    floors.setContentOffset({0.0, 0.0});
    EXPECT_EQ(row.getConstant(), h0);
    floors.setContentOffset({-40.0, 0.0});
    EXPECT_EQ(row.getConstant(), h0) << "dragged past page 0";
}

// A list that scrolls opens on the floor on show in its middle when it is the building on show's, and on its
// lowest floors otherwise.
TEST(SelectorView, ListsOpenOnTheFloorOnShowOrOnTheirLowestFloors)
{
    json twoTowers = kTownLayout;
    json localization = kTownNames;
    twoTowers["buildings"]["spire"] = kTownLayout["buildings"]["tower"];
    twoTowers["buildings"]["spire"]["displayIndex"] = 3;
    localization["spire"] = {{"name", "Spire"}};
    const struct
    {
        const char* what;
        std::shared_ptr<const ZQRSceneContext> scene;
    } cases[] = {
        {"tower's third floor", ZQRSceneContext::initWithBuildingID("tower", "t3")},
        {"outside", ZQRSceneContext::initOutside()},
    };
    for (const auto& c : cases) {
        Selector s(venueOf(twoTowers, localization));
        s.show();
        s.explore(ZQRViewMode::eFloor, c.scene);
        s.open();
        // The spire shares the tower's floor objects but is not the building on show: its bottom.
        const auto spire = s.list(3);
        ASSERT_TRUE(s.selector->getMFloorTableScrollEnabled()[3]);
        EXPECT_DOUBLE_EQ(spire->getContentOffset().y, bottomOfLastRow(*spire)) << c.what;
        const auto tower = s.list(0);
        if (c.scene->getBuildingID()) {
            // t3 is the third row from the top (t5, t4, t3 ...): its middle in the list's middle.
            const Rect rowRect = tower->rectForRowAtIndexPath({0, 2});
            const double middle = rowRect.origin.y + rowRect.size.height / 2 - tower->getFrame().size.height / 2;
            const double highest = tower->getContentSize().height - tower->getFrame().size.height;
            EXPECT_DOUBLE_EQ(tower->getContentOffset().y, std::min(std::max(middle, 0.0), highest)) << c.what;
            EXPECT_GT(tower->getContentOffset().y, 0.0) << c.what;
        } else {
            EXPECT_DOUBLE_EQ(tower->getContentOffset().y, bottomOfLastRow(*tower)) << c.what;
        }
    }
}

// An open panel closes, animated, on a tap on the map and on any state change, and takes the tap that opens
// it again; a closed one stays as it is. A turn of the device moves the strip, animated, onto the page on
// show at the new width.
TEST(SelectorView, MapTapsAndStateChangesCloseItATurnKeepsThePage)
{
    const struct
    {
        const char* what;
        std::function<void(ZQRSelectorView&)> signal;
    } closers[] = {
        {"a map tap", [](ZQRSelectorView& s) { s.handleMapTapGesture(ZQRMapTapGestureSignal(std::nullopt)); }},
        {"a state change", [](ZQRSelectorView& s) { s.handleState(ZQRStateSignal(5, 6)); }},
    };
    for (const auto& c : closers) {
        Selector s(venueOf(kTownLayout, kTownNames));
        s.show();
        s.explore(ZQRViewMode::eFloor, ZQRSceneContext::initWithBuildingID("tower", "t0"));
        c.signal(*s.selector);
        EXPECT_FALSE(s.selector->getMSelectorViewAnimating()) << c.what << " leaves the closed pill alone";
        s.open();
        EXPECT_TRUE(s.selector->getView()->getGestureRecognizers().empty()) << "no tap while open";
        c.signal(*s.selector);
        EXPECT_TRUE(s.selector->getMSelectorViewAnimating()) << c.what;
        s.advance(1.0);
        EXPECT_TRUE(s.selector->getMIsClosed()) << c.what;
        const auto& recognizers = s.selector->getView()->getGestureRecognizers();
        ASSERT_EQ(recognizers.size(), 1u) << c.what;
        EXPECT_EQ(recognizers[0], s.selector->getTapRecognizer()) << c.what;
        EXPECT_DOUBLE_EQ(s.selector->getView()->getFrame().size.height, 44.0) << c.what;
    }

    Selector s(venueOf(kTownLayout, kTownNames));
    s.show();
    s.explore(ZQRViewMode::eFloor, ZQRSceneContext::initWithBuildingID("hall", "h0"));
    s.open();
    ASSERT_EQ(s.selector->getBuildingScrollView()->getContentOffset().x, 320.0);
    s.window.setFrame(Rect{{0, 0}, {480, 320}});
    s.mapView->setFrame(Rect{{0, 0}, {480, 320}});
    s.window.layoutIfNeeded();
    s.selector->handleDeviceOrientation(ZQRDeviceOrientationSignal(platform::Notification{}));
    s.advance(0.1);
    const double midway = s.selector->getBuildingScrollView()->getContentOffset().x;
    EXPECT_TRUE(midway > 320.0 && midway < 480.0) << midway << ": animated";
    s.advance(1.0);
    EXPECT_EQ(s.selector->getBuildingScrollView()->getContentOffset().x, 480.0);
    EXPECT_EQ(s.selector->getFloorTableScrollView()->getContentOffset().x, 480.0);
    EXPECT_EQ(s.selector->getPage(), 1);
}

// Removing the selector while it opens or closes (the choreographer does so on the state change that also
// closes it) ends the transition at once and takes it off screen; shown again, it is the closed pill.
TEST(SelectorView, RemovedDuringATransitionNothingStaysOnScreen)
{
    for (const bool opening : {true, false}) {
        Selector s(venueOf(kTownLayout, kTownNames));
        s.show();
        s.explore(ZQRViewMode::eFloor, ZQRSceneContext::initWithBuildingID("tower", "t0"));
        if (!opening)
            s.open();
        s.selector->selectClosedSelectorView();
        s.advance(0.05);
        ASSERT_TRUE(s.selector->getMSelectorViewAnimating());
        s.selector->removeView(s.mapView.get());
        EXPECT_FALSE(isOnScreen(*s.selector->getView())) << (opening ? "opening" : "closing");
        EXPECT_FALSE(s.selector->getMSelectorViewAnimating());
        EXPECT_TRUE(s.selector->getMIsClosed());
        s.advance(1.0);
        EXPECT_FALSE(isOnScreen(*s.selector->getView())) << "nothing brings it back";

        s.show();
        EXPECT_TRUE(isOnScreen(*s.selector->getView()));
        EXPECT_DOUBLE_EQ(s.selector->getView()->getFrame().size.height, 44.0);
        EXPECT_EQ(s.selector->getSelectorLabel()->getAlpha(), 1.0);
        EXPECT_EQ(s.selector->getBuildingScrollView()->getAlpha(), 0.0);
        s.selector->selectClosedSelectorView();
        s.advance(1.0);
        EXPECT_FALSE(s.selector->getMIsClosed()) << "opens again after being shown again";
    }
}

// The open selector on the sample venue, drawn from left to right and from right to left.
TEST(SelectorView, TheOpenSelectorOnTheSampleVenueMatchesItsPictures)
{
    const std::string bundle = std::filesystem::path(QX_SAMPLE_BUNDLE_DIR).parent_path().string();
    const std::shared_ptr<ZQRVenueLayout> venue =
        ZQRParametersFiles::loadVenueLayout(ZQRBundleManifest(bundle, 0));
    ASSERT_TRUE(venue);
    for (const Direction d : {Direction::eLeftToRight, Direction::eRightToLeft}) {
        LayoutDirection direction(d);
        const std::string name = d == Direction::eLeftToRight ? "selector-open-ltr" : "selector-open-rtl";
        Selector s(venue, bundle);
        s.window.setBackgroundColor({0.85, 0.85, 0.85, 1.0});
        s.mapView->setBackgroundColor({0.85, 0.85, 0.85, 1.0});
        s.show();
        // The global view: no row is focused, so the picture holds no checkmark, whose artwork may change.
        s.explore(ZQRViewMode::eGlobal, ZQRSceneContext::initOutside());
        s.selector->selectClosedSelectorView();
        s.advance(1.0);
        ASSERT_FALSE(s.selector->getMIsClosed());
        const platform::Image picture = platform::Snapshot::capture(s.window);
        platform::Image expected;
        platform::Error error;
        EXPECT_TRUE(platform::readPng(testDataPath("selector/" + name + ".png"), expected, &error))
            << error.mReason;
        EXPECT_TRUE(matchesPicture(picture, expected, 8, 0.003, name));
    }
}
