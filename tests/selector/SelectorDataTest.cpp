// What the building and floor selector offers and how its floor lists behave, on a small venue whose
// buildings and floors lack names in the ways downloaded data does, through a real table in a window.
#include "support/TempDir.h"

#include "camera/ZQRSceneContext.h"
#include "framework/ZQRMapView.h"
#include "platform/drawing/Image.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/tables/TableView.h"
#include "platform/tables/TableViewHeaderFooterView.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "sdk/bundles/ZQRBundleManifest.h"
#include "sdk/bundles/ZQRBundleReadySignal.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/places/ZQRBuilding.h"
#include "sdk/places/ZQRFloor.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/selector/ZQRBuildingAdapter.h"
#include "sdk/selector/ZQRSelectorTableDataSource.h"
#include "sdk/selector/ZQRSelectorTableViewCell.h"
#include "sdk/selector/ZQRSelectorViewVenueLayout.h"
#include "sdk/utilities/ZQRColor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using nlohmann::json;
using platform::Color;
using platform::Point;
using platform::Rect;
using Phase = platform::Window::TouchPhase;
using Strings = std::vector<std::string>;

namespace {

// "north" has a floor without a name among named ones; "south" has a name but no named floor; "annex" has
// named floors but no name of its own; "east" has one named floor.
const json kLayout = json::parse(R"({
    "layer": "site",
    "buildings": {
        "north": {"displayIndex": 0, "floors": {
            "n0": {"layer": "n0", "levelIndex": 0}, "n1": {"layer": "n1", "levelIndex": 1},
            "n2": {"layer": "n2", "levelIndex": 2}, "n-1": {"layer": "n-1", "levelIndex": -1}}},
        "south": {"displayIndex": 1, "floors": {"s0": {"layer": "s0", "levelIndex": 0}}},
        "annex": {"displayIndex": 2, "floors": {"a0": {"layer": "a0", "levelIndex": 0}}},
        "east": {"displayIndex": 3, "floors": {"e0": {"layer": "e0", "levelIndex": 0}}}
    }
})");
// Two kinds of gap are covered: "n2" has an entry with a description but no name, while "s0" and
// "annex" have no entry at all. A floor or building with either gap counts as unnamed, so "Roof"
// as a description does not get "n2" offered.
const json kLocalization = json::parse(R"({
    "north": {"name": "North"}, "n0": {"name": "Ground", "description": "Shops"}, "n1": {"name": "First"},
    "n-1": {"name": "Basement", "description": "Parking"}, "n2": {"description": "Roof"},
    "south": {"name": "South"}, "a0": {"name": "Annex ground"},
    "east": {"name": "East"}, "e0": {"name": "Hall"}
})");

// Order and duplicates are kept, so comparing the result with a list of ids checks the sequence of
// the floors as well as which ones are there. The pointers are followed unchecked and must not be
// null.
Strings idsOf(const std::vector<std::shared_ptr<ZQRFloor>>& floors)
{
    Strings ids;
    for (const auto& floor : floors)
        ids.push_back(floor->getMId());
    return ids;
}

// An absent colour becomes the word "none" instead of an empty optional being read. A mismatch
// between a view's colour and the theme's then fails with readable text on both sides.
std::string hex(const std::optional<Color>& color)
{
    return color ? ZQRColor::hexColorCode(*color) : "none";
}

std::string hex(const Color& color)
{
    return ZQRColor::hexColorCode(color);
}

} // namespace

// Of the four buildings, "south" drops out for want of a named floor and "annex" for want of its
// own name. Indices count the offered buildings alone, so "east", with displayIndex 3 in the
// layout, is found at index 1.
TEST(SelectorData, OnlyNamedBuildingsWithNamedFloorsAreOfferedWithOnlyThoseFloors)
{
    const auto venue = std::make_shared<ZQRVenueLayout>(kLayout, kLocalization);
    const auto offered = std::make_shared<ZQRSelectorViewVenueLayout>(venue);

    ASSERT_EQ(offered->buildingCount(), 2);
    Strings buildings;
    for (const auto& building : offered->getMBuildingInfo())
        buildings.push_back(building->getMId());
    EXPECT_EQ(buildings, (Strings{"north", "east"}));
    // Valid indices run from 0 to buildingCount() - 1, here 0 and 1. One step beyond either end
    // gives null rather than an error, so callers have to check the result.
    EXPECT_EQ(offered->getBuildingAtIndex(-1), nullptr);
    EXPECT_EQ(offered->getBuildingAtIndex(2), nullptr);

    // The unnamed floor is left out; the others keep their order, highest first.
    const auto north = offered->getBuildingAtIndex(0);
    EXPECT_EQ(idsOf(north->getMFloors()), (Strings{"n1", "n0", "n-1"}));
    // The layout names no default floor for "north". The one at levelIndex 0 is expected, although
    // the list starts with "n1".
    EXPECT_EQ(north->getMDefaultFloorId(), "n0");
    // A copy over the venue's own floor objects; the venue's building keeps all its floors.
    const auto venueNorth = venue->getBuildingWithId("north");
    // These are pointer comparisons: the building must be a different object, while its floors
    // must be the very same ones. Leaving out "n2" moves "n1" from index 1 in the venue's list to
    // index 0 in the offered one.
    EXPECT_NE(north, venueNorth);
    EXPECT_EQ(idsOf(venueNorth->getMFloors()), (Strings{"n2", "n1", "n0", "n-1"}));
    EXPECT_EQ(north->getMFloors()[0], venueNorth->getFloorWithId("n1"));
    // The same filter can be run directly on the venue's full building and gives the same three
    // floors in the same order.
    EXPECT_EQ(idsOf(offered->createFloorInfo(*venueNorth)), (Strings{"n1", "n0", "n-1"}));
    EXPECT_EQ(offered->getMVenueLayout(), venue);
}

TEST(SelectorData, OnlyTheCurrentBuildingsTitleIsBold)
{
    // Declared first, the clock is destroyed last, so it stays in place for the whole life of the
    // view and the theme.
    platform::VirtualClock clock;
    ZQRMapView view{ZQRMapView::WithoutLoad{}};
    const auto theme = std::make_shared<ZQRThemeLoader>(&view, json::object());
    const auto venue = std::make_shared<ZQRVenueLayout>(kLayout, kLocalization);
    const auto offered = std::make_shared<ZQRSelectorViewVenueLayout>(venue);
    ZQRBuildingAdapter adapter(offered);
    adapter.setTheme(theme);

    ASSERT_EQ(adapter.getCount(), 2);
    EXPECT_EQ(adapter.getViewAtIndex(2), nullptr);
    // `bold` has one flag for each offered title in index order: {false, true} means "North" is
    // plain and "East" is bold.
    struct Case
    {
        const char* what;
        std::shared_ptr<const ZQRSceneContext> scene;
        std::vector<bool> bold;
    };
    // The array owns the scenes for the length of the loop, which matters because the adapter does
    // not keep them alive. The floor in a scene plays no part here: "n-1" marks "North" just as
    // another of its floors would. "south" is in the venue but has no title to mark.
    const Case cases[] = {
        {"in east", ZQRSceneContext::initWithBuildingID("east", "e0"), {false, true}},
        {"in north's basement", ZQRSceneContext::initWithBuildingID("north", "n-1"), {true, false}},
        {"in a building not offered", ZQRSceneContext::initWithBuildingID("south", "s0"), {false, false}},
        {"outside", ZQRSceneContext::initOutside(), {false, false}},
        {"no scene", nullptr, {false, false}},
    };
    for (const Case& c : cases) {
        // One adapter serves the cases in turn, so they also check that an earlier mark is
        // cleared: "North" is bold for the second case and must be plain again for the third.
        adapter.setCurrentScene(c.scene);
        for (int64_t index = 0; index < adapter.getCount(); ++index) {
            const auto label = adapter.getViewAtIndex(index);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->isBold(), c.bold[size_t(index)]) << c.what << ", label " << index;
            EXPECT_EQ(hex(label->getTextColor()), hex(theme->textColorPrimary())) << c.what;
        }
    }
    const auto east = adapter.getViewAtIndex(1);
    EXPECT_EQ(east->getText(), "East");
    EXPECT_EQ(east->getNumberOfLines(), 1);
    EXPECT_EQ(east->getTextAlignment(), platform::TextStyle::Alignment::eCenter);
    EXPECT_FALSE(east->getTranslatesAutoresizingMaskIntoConstraints());
    // The scene is held weakly: once its owner lets it go, no title is bold.
    auto scene = ZQRSceneContext::initWithBuildingID("east", "e0");
    adapter.setCurrentScene(scene);
    // This drops the test's own reference. If the adapter held a strong one, the scene would
    // survive and "East" would still be bold below.
    scene.reset();
    EXPECT_FALSE(adapter.getViewAtIndex(1)->isBold());
}

namespace {

// A floor list of the offered "north" in a window, as the selector's floor side makes it: rows of 44 points.
struct FloorList
{
    // The cell class is registered and the focus set before the layout pass that brings the rows
    // in, so the first rows already show "n0" as focused. One object serves as both data source
    // and delegate: it supplies the rows and also receives the picks.
    FloorList()
    {
        window.addSubview(table);
        ZQRSelectorTableViewCell::registerWithTableView(*table);
        table->setDataSource(dataSource);
        table->setDelegate(dataSource);
        dataSource->setMFocusedId("n0");
        window.layoutIfNeeded();
    }
    // Gives null when the table has no cell for the row or the cell is of another type, so a test
    // that may meet either case checks the pointer first.
    std::shared_ptr<ZQRSelectorTableViewCell> row(int64_t index)
    {
        return std::dynamic_pointer_cast<ZQRSelectorTableViewCell>(table->cellForRowAtIndexPath({0, index}));
    }
    // Aims at the middle of a row: index 2 gives 44 * 2 + 22 = 110. The table sits at the window's
    // origin and is not scrolled, so window and table coordinates agree. The result is true when
    // both touches were taken; if the first is refused, the second is not sent.
    bool tap(int64_t index)
    {
        const Point at{30, 44.0 * double(index) + 22};
        return window.sendTouch(Phase::eBegan, at) && window.sendTouch(Phase::eEnded, at);
    }

    // The order of these members matters. Each is built from ones above it (venue, then offered,
    // north, floors and the data source), and they are destroyed in reverse, so the clock and the
    // view outlast what was built on them.
    platform::VirtualClock clock;
    ZQRMapView view{ZQRMapView::WithoutLoad{}};
    std::shared_ptr<ZQRThemeLoader> theme = std::make_shared<ZQRThemeLoader>(&view, json::object());
    std::shared_ptr<ZQRVenueLayout> venue = std::make_shared<ZQRVenueLayout>(kLayout, kLocalization);
    std::shared_ptr<ZQRSelectorViewVenueLayout> offered = std::make_shared<ZQRSelectorViewVenueLayout>(venue);
    std::shared_ptr<ZQRBuilding> north = offered->getBuildingAtIndex(0);
    // The list is the offered building's own: it lives as long as the building.
    std::shared_ptr<const ZQRSelectorTableDataSource::Floors> floors{north, &north->getMFloors()};
    // The data source does not keep the floors alive, so the fixture has to hold `floors` itself
    // for as long as rows are wanted.
    std::shared_ptr<ZQRSelectorTableDataSource> dataSource =
        std::make_shared<ZQRSelectorTableDataSource>(floors, theme, nullptr);
    // The window is 20 points taller than the table. Three rows and the footer take 142 of the
    // table's 300 points, so nothing needs scrolling and there is empty space below to tap.
    platform::Window window{Rect{{0, 0}, {240, 320}}};
    std::shared_ptr<platform::TableView> table = std::make_shared<platform::TableView>(Rect{{0, 0}, {240, 300}});
};

} // namespace

TEST(SelectorData, AFloorListShowsARowPerFloorAndHighlightsTheFocusedOne)
{
    FloorList list;
    ASSERT_EQ(list.table->numberOfRowsInSection(0), 3);
    struct Row
    {
        const char* name;
        const char* description;
        bool focused;
    };
    // "First" has no description in the localization, and its row is expected to show a single
    // space rather than an empty text. "Ground" is focused because the fixture sets the focus to
    // "n0".
    const Row rows[] = {{"First", " ", false}, {"Ground", "Shops", true}, {"Basement", "Parking", false}};
    const ZQRThemeLoader& theme = *list.theme;
    for (int64_t index = 0; index < 3; ++index) {
        const Row& expected = rows[index];
        const auto row = list.row(index);
        ASSERT_NE(row, nullptr) << index;
        EXPECT_EQ(row->getReuseIdentifier(), "ZQRSelectorTableViewCell");
        EXPECT_EQ(row->getMName()->getText(), expected.name);
        EXPECT_EQ(row->getMDescription()->getText(), expected.description);
        EXPECT_EQ(row->getMName()->isBold(), expected.focused) << expected.name;
        EXPECT_EQ(row->getMIcon()->isHidden(), !expected.focused) << expected.name;
        EXPECT_EQ(hex(row->getMBackgroundView()->getBackgroundColor()),
                  hex(expected.focused ? theme.colorPrimaryLight() : theme.colorPrimary()))
            << expected.name;
        EXPECT_EQ(hex(row->getBackgroundColor()), hex(theme.colorPrimary()));
        EXPECT_EQ(hex(row->getMName()->getTextColor()), hex(theme.textColorPrimary()));
        EXPECT_EQ(hex(row->getMDescription()->getTextColor()), hex(theme.textColorSecondary()));
        EXPECT_EQ(row->getMThemeLoader(), list.theme);
        // Laid out inside the row: the highlight 10 points in from each side, rounded to half its height.
        const Rect highlight = row->getMBackgroundView()->getFrame();
        // The list is 240 points wide, so 10 points off each side leave 220. The full row height
        // of 44 gives the radius of 22 checked next.
        EXPECT_EQ(highlight, (Rect{{10, 0}, {220, 44}})) << expected.name;
        EXPECT_EQ(row->getMBackgroundView()->getCornerRadius(), 22.0);
        EXPECT_EQ(row->getMName()->getFrame().origin.y, 2.0);
        EXPECT_EQ(row->getMName()->getFrame().origin.x, row->getMDescription()->getFrame().origin.x);
    }

    // The footer is 10 points high in the list's colour.
    EXPECT_EQ(list.table->getContentHeight(), 3 * 44.0 + 10.0);
    const auto footer =
        std::dynamic_pointer_cast<platform::TableViewHeaderFooterView>(list.table->footerViewForSection(0));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->getFrame().size.height, 10.0);
    EXPECT_EQ(hex(footer->getTintColor()), hex(theme.colorPrimary()));

    // A row picked shows the class's selected background, colorPrimaryDark, under its content.
    ASSERT_TRUE(list.tap(2));
    // The row is fetched again after the tap, so the check is made on the cell the table now shows
    // at that index.
    const auto selected = list.row(2)->getSelectedBackgroundView();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(hex(selected->getBackgroundColor()), hex(theme.colorPrimaryDark()));
    EXPECT_EQ(selected->getSuperview(), list.row(2).get());

    // Moving the focus restyles the rows at the next reload, and reused rows lose the old focus.
    list.dataSource->setMFocusedId("n-1");
    // Setting the focus does not by itself restyle rows already on show. The reload and the layout
    // pass have to come before the rows are read again.
    list.table->reloadData();
    list.window.layoutIfNeeded();
    EXPECT_FALSE(list.row(1)->getMName()->isBold());
    EXPECT_TRUE(list.row(1)->getMIcon()->isHidden());
    EXPECT_TRUE(list.row(2)->getMName()->isBold());
    list.dataSource->setMFocusedId(std::nullopt);
    list.table->reloadData();
    list.window.layoutIfNeeded();
    for (int64_t index = 0; index < 3; ++index)
        EXPECT_FALSE(list.row(index)->getMName()->isBold()) << "outside, no row is focused";
}

TEST(SelectorData, APickedRowReachesTheCallbackWithItsFloor)
{
    FloorList list;
    // Without a callback a pick does nothing but select the row.
    ASSERT_TRUE(list.tap(0));
    EXPECT_EQ(list.table->indexPathForSelectedRow(), (platform::IndexPath{0, 0}));

    Strings picked;
    list.dataSource->setTableViewCellDidSelectedBlock(
        [&picked](const std::shared_ptr<ZQRFloor>& floor) { picked.push_back(floor->getMId()); });
    // Row 1 is tapped twice in a row and must be reported twice, although it is already selected
    // the second time. The earlier tap on row 0 came before the callback was set and is not in the
    // list.
    for (int64_t index : {2, 1, 1})
        ASSERT_TRUE(list.tap(index));
    // The focused floor ("n0", row 1) is picked like any other.
    EXPECT_EQ(picked, (Strings{"n-1", "n0", "n0"}));
    // Below the rows, the footer and the empty part of the list pick nothing.
    for (double y : {137.0, 200.0})
        ASSERT_TRUE(list.window.sendTouch(Phase::eBegan, {30, y}) &&
                    list.window.sendTouch(Phase::eEnded, {30, y}));
    // The rows end at 3 * 44 = 132 and the footer at 142, so y = 137 falls in the footer and y =
    // 200 in the empty part. The window still takes both touches, but the count stays at the three
    // earlier picks.
    EXPECT_EQ(picked.size(), 3u);
}

TEST(SelectorData, AListWhoseFloorsAreGoneShowsNoRows)
{
    FloorList list;
    // Makes sure there were rows to lose, so that the empty list at the end means something.
    ASSERT_EQ(list.table->visibleCells().size(), 3u);
    // The offered buildings are made anew (new parameters): the old list goes with its building.
    list.floors.reset();
    // `floors` shares ownership with `north`, and the old `offered` holds the building too. All
    // three have to let go before the data source's list is gone; keeping one of them would keep
    // the rows.
    list.north.reset();
    list.offered = std::make_shared<ZQRSelectorViewVenueLayout>(list.venue);
    EXPECT_EQ(list.dataSource->getMFloors(), nullptr);
    list.table->reloadData();
    list.window.layoutIfNeeded();
    EXPECT_TRUE(list.table->visibleCells().empty());
    EXPECT_EQ(list.table->numberOfRowsInSection(0), 0);
}

TEST(SelectorData, RowsShowTheCheckmarkRecolouredOnceTheResourceManagerHasIt)
{
    TempDir dir;
    // The picture goes into the "resources" folder of the same "bundle" directory that the
    // manifest is given below.
    const std::string resources = dir.file("bundle/resources");
    std::filesystem::create_directories(resources);
    platform::Image checkmark(6, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // All four channels at 255 make the source opaque white, ready to be recoloured. The
            // uneven size of 6 by 4 lets the checks below recognise the picture and tell its width
            // from its height.
            std::uint8_t* p = checkmark.pixel(x, y);
            p[0] = 255, p[1] = 255, p[2] = 255, p[3] = 255;
        }
    ASSERT_TRUE(platform::writePng(checkmark, resources + "/icon_checkmark.png"));

    FloorList list;
    auto manager = std::make_shared<ZQRResourceManager>(&list.view, json::object());
    manager->handleBundleReady(
        ZQRBundleReadySignal(std::make_shared<ZQRBundleManifest>(dir.file("bundle"), 0), nullptr, "bundle"));
    // The list was made without a resource manager, so the theme is set again together with one.
    // The reload and layout that follow hand the manager on to the rows.
    list.dataSource->setTheme(list.theme, manager);
    list.table->reloadData();
    list.window.layoutIfNeeded();
    EXPECT_EQ(list.row(1)->getMResourceManager(), manager);
    // The rows have the manager as soon as they are laid out, but their pictures are checked after
    // the run loop has worked off what is queued.
    platform::RunLoop::main().runUntilIdle();
    // The icon is set on each of the three rows, including the two that are not focused and keep
    // it hidden.
    for (int64_t index = 0; index < 3; ++index) {
        const platform::Image& icon = list.row(index)->getMIcon()->getImage();
        EXPECT_EQ(icon.mWidth, 6) << index;
        EXPECT_EQ(icon.mHeight, 4) << index;
    }
    // The test lets go of the manager and runs the loop once more while the list and the directory
    // still exist, so that work still queued does not run after they are gone.
    manager.reset();
    platform::RunLoop::main().runUntilIdle();
}
