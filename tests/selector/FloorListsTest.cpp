// The open selector's floor lists: one list per offered building, its rows sized by their own constraints and
// styled for the floor on show, every list following scene and theme changes, through real tables in a window.
#include "support/ImageCompare.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

#include "camera/ZQRSceneContext.h"
#include "framework/ZQRMapView.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/Snapshot.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/tables/TableView.h"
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
#include "sdk/selector/ZQRFloorAdapter.h"
#include "sdk/selector/ZQRSelectorTableDataSource.h"
#include "sdk/selector/ZQRSelectorTableViewCell.h"
#include "sdk/selector/ZQRSelectorViewVenueLayout.h"
#include "sdk/utilities/ZQRColor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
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

// "north" offers three floors (one without a description), "south" none (no floor has a name), "east" one.
const json kFloorListsLayout = json::parse(R"({
    "layer": "site",
    "buildings": {
        "north": {"displayIndex": 0, "floors": {
            "n0": {"layer": "n0", "levelIndex": 0}, "n1": {"layer": "n1", "levelIndex": 1},
            "n-1": {"layer": "n-1", "levelIndex": -1}}},
        "south": {"displayIndex": 1, "floors": {"s0": {"layer": "s0", "levelIndex": 0}}},
        "east": {"displayIndex": 2, "floors": {"e0": {"layer": "e0", "levelIndex": 0}}}
    }
})");
// s0 has no entry here, which is what leaves south without a named floor. n1 has a name but no
// description and so gives the blank second line, and e0's description is long enough to reach the
// width limit of a 300 point row.
const json kFloorListsLocalization = json::parse(R"({
    "north": {"name": "North"}, "n0": {"name": "Ground", "description": "Shops"}, "n1": {"name": "First"},
    "n-1": {"name": "Basement", "description": "Parking"}, "south": {"name": "South"},
    "east": {"name": "East"}, "e0": {"name": "Hall",
        "description": "Arrivals, departures and the lost property office of every line"}
})");

// An absent colour becomes "none", which no hex code equals, so a missing background fails a
// comparison instead of passing as some default. A plain Color picks the overload below as the
// exact match.
std::string colorCode(const std::optional<Color>& color)
{
    return color ? ZQRColor::hexColorCode(*color) : "none";
}

std::string colorCode(const Color& color)
{
    return ZQRColor::hexColorCode(color);
}

// The selector's floor side as it makes its lists, with each list laid out side by side in a window: list i
// at x = 200 i, 200 points wide.
struct FloorListsFixture
{
    explicit FloorListsFixture(std::shared_ptr<ZQRResourceManager> manager = nullptr)
        : resourceManager(std::move(manager))
    {
        // The callback keeps the fixture's address, so a fixture has to stay where it was
        // constructed. The members the adapter takes are ready here, since their initialisers run
        // before the constructor body.
        adapter = std::make_unique<ZQRFloorAdapter>(
            offered, theme, resourceManager,
            [this](const std::shared_ptr<ZQRFloor>& floor) { picked.push_back(floor->getMId()); });
        for (int64_t index = 0; index < adapter->getCount(); ++index) {
            // The adapter hands out the same table for an index each time; row() and the tests
            // rely on that to reach the tables placed in the window here.
            const auto table = adapter->getViewAtIndex(index);
            window.addSubview(table);
            table->setFrame(Rect{{200.0 * double(index), 0}, {200, 300}});
        }
        layout();
    }
    // Call this after each change of scene, theme or frame and before looking at rows: it settles
    // the frames first and then runs what is queued on the main loop.
    void layout()
    {
        window.layoutIfNeeded();
        platform::RunLoop::main().runUntilIdle();
    }
    // Goes through the real table, so the cell is one the table holds at that moment. The result
    // can be null, also when the cell is of another type, and callers check for it.
    std::shared_ptr<ZQRSelectorTableViewCell> row(int64_t list, int64_t index) const
    {
        return std::dynamic_pointer_cast<ZQRSelectorTableViewCell>(
            adapter->getViewAtIndex(list)->cellForRowAtIndexPath({0, index}));
    }
    // The rows of each list whose floor is shown as the one on show (checkmark, bold name, highlight).
    std::vector<Strings> focusedRows() const
    {
        // The bold name decides whether a row counts as focused; checkmark and highlight are then
        // expected to agree with it. With n0 on show, "Ground" must be bold with a visible
        // checkmark on colorPrimaryLight, while "First" must be plain with a hidden one on
        // colorPrimary. A disagreement is reported here under the row's name, and the caller
        // compares only the names.
        std::vector<Strings> lists;
        for (int64_t list = 0; list < adapter->getCount(); ++list) {
            Strings focused;
            const auto table = adapter->getViewAtIndex(list);
            for (int64_t index = 0; index < table->numberOfRowsInSection(0); ++index) {
                const auto cell = row(list, index);
                if (!cell)
                    continue;
                const bool bold = cell->getMName()->isBold();
                EXPECT_EQ(!cell->getMIcon()->isHidden(), bold) << cell->getMName()->getText();
                EXPECT_EQ(colorCode(cell->getMBackgroundView()->getBackgroundColor()),
                          colorCode(bold ? theme->colorPrimaryLight() : theme->colorPrimary()))
                    << cell->getMName()->getText();
                if (bold)
                    focused.push_back(cell->getMName()->getText());
            }
            // A list without a focused row still adds its empty entry, so that positions in the
            // result match list indices: {{}, {"Hall"}} means nothing in north and "Hall" in east.
            lists.push_back(focused);
        }
        return lists;
    }

    // Members are built in this order and destroyed in reverse. The clock therefore exists before
    // the view and outlives everything else, and the window, declared last, goes before the
    // adapter whose tables it shows.
    platform::VirtualClock clock;
    ZQRMapView view{ZQRMapView::WithoutLoad{}};
    // With an empty description and no bundle yet, the theme answers with its built-in colours
    // until handleBundleReady gives it others.
    std::shared_ptr<ZQRThemeLoader> theme = std::make_shared<ZQRThemeLoader>(&view, json::object());
    std::shared_ptr<ZQRResourceManager> resourceManager;
    std::shared_ptr<ZQRVenueLayout> venue =
        std::make_shared<ZQRVenueLayout>(kFloorListsLayout, kFloorListsLocalization);
    // List indices count the buildings offered here, not those of the venue: south drops out, so
    // east is list 1 although its displayIndex is 2.
    std::shared_ptr<ZQRSelectorViewVenueLayout> offered = std::make_shared<ZQRSelectorViewVenueLayout>(venue);
    Strings picked;
    std::unique_ptr<ZQRFloorAdapter> adapter;
    // 400 points hold exactly the two lists, at 0 to 200 and at 200 to 400, so taps can reach
    // both.
    platform::Window window{Rect{{0, 0}, {400, 300}}};
};

} // namespace

TEST(FloorLists, EachOfferedBuildingGetsAListOfItsFloorsWhoseRowsSizeThemselves)
{
    FloorListsFixture lists;
    ASSERT_EQ(lists.adapter->getCount(), 2);
    // One index below and one above the valid range 0 to 1: both answer null instead of failing.
    EXPECT_EQ(lists.adapter->getViewAtIndex(-1), nullptr);
    EXPECT_EQ(lists.adapter->getViewAtIndex(2), nullptr);
    ASSERT_EQ(lists.adapter->getDataSources().size(), 2u);

    // Rows run from the highest levelIndex down: north shows n1, n0, n-1, that is First, Ground,
    // Basement. The row numbers used in the tests below depend on this order.
    const Strings firstRowNames = {"First", "Hall"};
    for (int64_t index = 0; index < 2; ++index) {
        const auto table = lists.adapter->getViewAtIndex(index);
        const auto dataSource = lists.adapter->getDataSources()[size_t(index)];
        EXPECT_EQ(table->getDataSource(), dataSource);
        // Compares addresses, not contents: a data source working on a copy of the floors would
        // fail even if the copy were equal.
        EXPECT_EQ(table->getDelegate(), dataSource);
        // Over the offered building's own floors, in its order.
        EXPECT_EQ(dataSource->getMFloors().get(), &lists.offered->getBuildingAtIndex(index)->getMFloors());
        EXPECT_EQ(table->getRowHeight(), platform::TableView::kAutomaticDimension);
        EXPECT_EQ(table->getEstimatedRowHeight(), 100.0);
        EXPECT_EQ(table->getSectionFooterHeight(), 10.0);
        EXPECT_FALSE(table->getTranslatesAutoresizingMaskIntoConstraints());
        EXPECT_EQ(colorCode(table->getBackgroundColor()), colorCode(lists.theme->colorPrimary()));
        EXPECT_EQ(dataSource->getMThemeLoader(), lists.theme);
        const auto first = lists.row(index, 0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getMName()->getText(), firstRowNames[size_t(index)]);
    }
    EXPECT_EQ(lists.adapter->getViewAtIndex(0)->numberOfRowsInSection(0), 3);
    EXPECT_EQ(lists.adapter->getViewAtIndex(1)->numberOfRowsInSection(0), 1);

    // A row is 2 points, the name line, 1 point, the description line and 2 points high; a floor without a
    // description shows a single blank whose line keeps its height.
    const auto first = lists.row(0, 0);
    const auto ground = lists.row(0, 1);
    ASSERT_TRUE(first && ground);
    EXPECT_EQ(first->getMDescription()->getText(), " ");
    // The line heights are taken from the laid out labels, so the sums below hold for whatever
    // font is in use. With lines of 17 and 14 points, for example, the row would be 2 + 17 + 1 +
    // 14 + 2 = 36 points high.
    const double nameLine = ground->getMName()->getFrame().size.height;
    const double descriptionLine = ground->getMDescription()->getFrame().size.height;
    EXPECT_GT(nameLine, 10.0);
    EXPECT_GT(descriptionLine, 10.0);
    EXPECT_EQ(ground->getFrame().size.height, 2 + nameLine + 1 + descriptionLine + 2);
    EXPECT_EQ(first->getFrame().size.height, ground->getFrame().size.height);
    EXPECT_EQ(first->getMDescription()->getFrame().size.height, descriptionLine);
    // The checkmark sits 10 points into the highlight, centred on it; the texts 10 points after it.
    const Rect highlight = ground->getMBackgroundView()->getFrame();
    const Rect icon = ground->getMIcon()->getFrame();
    // Frames are relative to the row, not the window. The highlight leaves 10 points on either
    // side of the 200 point row, which gives the width of 180, and the checkmark starts at 10 + 10
    // = 20.
    EXPECT_EQ(highlight.origin.x, 10.0);
    EXPECT_EQ(highlight.size.width, 180.0);
    EXPECT_EQ(icon.origin.x, 20.0);
    EXPECT_EQ(icon.origin.y + icon.size.height / 2, highlight.origin.y + highlight.size.height / 2);
    EXPECT_EQ(ground->getMName()->getFrame().origin.x, icon.origin.x + icon.size.width + 10.0);

    // A pick in either list reaches the selector's callback with that list's floor, the focused one too.
    lists.adapter->setCurrentScene(ZQRSceneContext::initWithBuildingID("east", "e0"));
    lists.layout();
    const double rowHeight = ground->getFrame().size.height;
    // x = 250 falls into east's list, where half a row down is its only row, e0, already on show.
    // x = 50 falls into north's list, where 2.5 rows down is the middle of the third row, n-1. The
    // second factor relies on all north rows being equally high.
    for (const Point at : {Point{250, rowHeight / 2}, Point{50, rowHeight * 2.5}})
        ASSERT_TRUE(lists.window.sendTouch(Phase::eBegan, at) && lists.window.sendTouch(Phase::eEnded, at));
    EXPECT_EQ(lists.picked, (Strings{"e0", "n-1"}));
}

// The cases run in order on one fixture, so each starts from the focus the one before it left.
// That makes the empty results meaningful: "a building not offered" has to clear Ground, and "no
// scene" has to clear Hall. Reordering the cases can take that away.
TEST(FloorLists, ASceneChangeRestylesEveryList)
{
    FloorListsFixture lists;
    struct Case
    {
        const char* what;
        std::shared_ptr<const ZQRSceneContext> scene;
        // One entry per list, north first and then east, in the form focusedRows() returns.
        std::vector<Strings> focused;
    };
    const Case cases[] = {
        {"north's basement", ZQRSceneContext::initWithBuildingID("north", "n-1"), {{"Basement"}, {}}},
        {"east", ZQRSceneContext::initWithBuildingID("east", "e0"), {{}, {"Hall"}}},
        {"north's ground floor", ZQRSceneContext::initWithBuildingID("north", "n0"), {{"Ground"}, {}}},
        {"a building not offered", ZQRSceneContext::initWithBuildingID("south", "s0"), {{}, {}}},
        {"outside", ZQRSceneContext::initOutside(), {{}, {}}},
        {"east again", ZQRSceneContext::initWithBuildingID("east", "e0"), {{}, {"Hall"}}},
        {"no scene", nullptr, {{}, {}}},
    };
    for (const Case& c : cases) {
        // No reload of its own: the adapter's reloads alone restyle the rows on show.
        lists.adapter->setCurrentScene(c.scene);
        lists.layout();
        EXPECT_EQ(lists.focusedRows(), c.focused) << c.what;
    }
}

TEST(FloorLists, AThemeChangeRecoloursEveryListAndItsCheckmarks)
{
    // Declared before the fixture and so destroyed after it: the bundle's files stay on disk as
    // long as the theme and the lists exist.
    TempDir dir;
    std::filesystem::create_directories(dir.file("bundle/config"));
    // The stream is a temporary, closed at the end of this statement, so the file is completely
    // written before the theme loader reads it.
    std::ofstream(dir.file("bundle/config/qx_app_theme.json"))
        << R"({"colorPrimary": "#203040", "colorPrimaryLight": "#405060", "textColorPrimary": "#f0e0d0",
              "colorAccent": "#ff0000", "colorAccentInverse": "#ffffff", "textColorSecondary": "#00ff00"})";
    FloorListsFixture lists;
    lists.adapter->setCurrentScene(ZQRSceneContext::initWithBuildingID("north", "n0"));
    lists.layout();

    // The checkmark of the SDK bundle as drawn: its disc is pure blue, the background layer.
    const auto discOf = [](const ZQRSelectorTableViewCell& cell) {
        const platform::Image& image = cell.getMIcon()->getImage();
        EXPECT_GT(image.mWidth, 0);
        // The sample lies left of the middle, at 3/20 of the width and half the height, on the
        // disc. The product is formed before the division; 3 / 20 alone would be 0 in integers.
        // For an image 40 pixels wide, x is 6.
        const std::uint8_t* p = image.pixel(image.mWidth * 3 / 20, image.mHeight / 2);
        return Color{p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, 1.0};
    };
    // The fixture was made without a resource manager, so the checkmark still has the colours of
    // its file. This is the baseline for the recoloured disc below.
    EXPECT_EQ(colorCode(discOf(*lists.row(0, 1))), "#0000FFFF");

    const auto bundle = std::make_shared<ZQRBundleManifest>(dir.file("bundle"), 0);
    // The view loads nothing by itself, so the bundle signal is passed to the theme loader and the
    // resource manager by hand. Both have taken it in before setTheme gives them to the adapter,
    // whose lists then restyle.
    lists.theme->handleBundleReady(ZQRBundleReadySignal(bundle, nullptr, "bundle"));
    auto manager = std::make_shared<ZQRResourceManager>(&lists.view, json::object());
    manager->handleBundleReady(ZQRBundleReadySignal(bundle, nullptr, "bundle"));
    lists.adapter->setTheme(lists.theme, manager);
    lists.layout();

    // Stops here if the theme file was not taken in; otherwise every colour check in the loop
    // would fail for that one reason.
    ASSERT_EQ(colorCode(lists.theme->colorPrimary()), "#203040FF");
    for (int64_t list = 0; list < 2; ++list) {
        EXPECT_EQ(lists.adapter->getDataSources()[size_t(list)]->getMResourceManager(), manager);
        EXPECT_EQ(colorCode(lists.adapter->getViewAtIndex(list)->getBackgroundColor()), "#203040FF") << list;
        // Row 0 is focused in neither list, since n0 is north's second row. It therefore shows
        // colorPrimary, and its checkmark has to be recoloured even though it is hidden.
        const auto row = lists.row(list, 0);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(colorCode(row->getMName()->getTextColor()), "#F0E0D0FF") << list;
        EXPECT_EQ(colorCode(row->getMBackgroundView()->getBackgroundColor()), "#203040FF") << list;
        EXPECT_EQ(colorCode(row->getBackgroundColor()), "#203040FF") << list;
        EXPECT_EQ(row->getMResourceManager(), manager);
        EXPECT_EQ(colorCode(discOf(*row)), "#FF0000FF") << "recoloured with colorAccent, list " << list;
    }
    EXPECT_EQ(colorCode(lists.row(0, 1)->getMBackgroundView()->getBackgroundColor()), "#405060FF");
    // The scene was set before the theme change, so this also shows that setTheme keeps the focus.
    EXPECT_EQ(lists.focusedRows(), (std::vector<Strings>{{"Ground"}, {}}));
    // Gives up the test's own reference and runs what is still queued while the fixture and the
    // bundle directory exist.
    manager.reset();
    platform::RunLoop::main().runUntilIdle();
}

// A row lays out from its leading edge: the checkmark 10 points into the highlight, the texts 10 points after
// it, on the left left to right and on the right right to left; a long description stops at 0.7 of the row.
TEST(FloorLists, RowsLayOutFromTheirLeadingEdge)
{
    using Direction = platform::Application::LayoutDirection;
    platform::Application& application = platform::Application::sharedApplication();
    for (const Direction direction : {Direction::eLeftToRight, Direction::eRightToLeft}) {
        const bool rtl = direction == Direction::eRightToLeft;
        // Set before the fixture is made, so that the window, tables and cells are built and laid
        // out under this direction from the start.
        application.setUserInterfaceLayoutDirection(direction);
        FloorListsFixture lists;
        lists.window.setFrame(Rect{{0, 0}, {500, 300}});
        // List 1 now spans 200 to 500, the right end of the widened window. Its rows are 300
        // points wide, which makes the highlight 300 - 2 * 10 = 280.
        lists.adapter->getViewAtIndex(1)->setFrame(Rect{{200, 0}, {300, 300}});
        lists.adapter->setCurrentScene(ZQRSceneContext::initWithBuildingID("east", "e0"));
        lists.layout();
        const auto hall = lists.row(1, 0);
        ASSERT_NE(hall, nullptr);
        const Rect highlight = hall->getMBackgroundView()->getFrame();
        const Rect icon = hall->getMIcon()->getFrame();
        const Rect name = hall->getMName()->getFrame();
        const Rect description = hall->getMDescription()->getFrame();
        EXPECT_EQ(highlight.origin.x, 10.0);
        EXPECT_EQ(highlight.size.width, 280.0);
        EXPECT_GT(icon.size.width, 0.0);
        if (rtl) {
            // The mirror image of the other branch: the highlight ends at 10 + 280 = 290, so the
            // checkmark's right edge is 10 points before that, at 280. The texts are measured by
            // their right edges, which end 10 points left of the checkmark.
            EXPECT_EQ(icon.origin.x + icon.size.width, 280.0);
            EXPECT_EQ(name.origin.x + name.size.width, icon.origin.x - 10.0);
            EXPECT_EQ(description.origin.x + description.size.width, icon.origin.x - 10.0);
        } else {
            EXPECT_EQ(icon.origin.x, 20.0);
            EXPECT_EQ(name.origin.x, icon.origin.x + icon.size.width + 10.0);
            EXPECT_EQ(description.origin.x, name.origin.x);
        }
        // 0.7 of 300 is 210 points, in both directions. The name has its own width, so the short
        // "Hall" stays narrower than the description.
        EXPECT_EQ(description.size.width, 0.7 * 300.0) << (rtl ? "rtl" : "ltr");
        EXPECT_LT(name.size.width, description.size.width);
    }
    // The direction belongs to the application shared by the whole process. The loop ends on right
    // to left, which would otherwise carry over into later tests.
    application.setUserInterfaceLayoutDirection(Direction::eLeftToRight);
}

// What a list paints: the focused row's rounded highlight and checkmark, bold name and description, the other
// rows on the list's colour, and the footer.
TEST(FloorLists, AFloorListMatchesItsPicture)
{
    FloorListsFixture lists;
    // Without a map bundle the checkmark comes from the SDK bundle, recoloured with the built-in theme.
    const auto manager = std::make_shared<ZQRResourceManager>(&lists.view, json::object());
    // The fixture starts without a manager, which would leave the checkmark in the colours of its
    // file, so it is handed over before anything is captured.
    lists.adapter->setTheme(lists.theme, manager);
    lists.window.setContentScaleFactor(2.0);
    // Ground is the middle one of north's three rows, so the picture has a plain row both above
    // and below the highlight.
    lists.adapter->setCurrentScene(ZQRSceneContext::initWithBuildingID("north", "n0"));
    // East's list would lie outside the window once that is 200 points wide; with it removed, the
    // picture holds north's list alone.
    lists.adapter->getViewAtIndex(1)->removeFromSuperview();
    lists.adapter->getViewAtIndex(0)->setFrame(Rect{{0, 0}, {200, 160}});
    lists.window.setFrame(Rect{{0, 0}, {200, 160}});
    lists.layout();

    const platform::Image picture = platform::Snapshot::capture(lists.window);
    platform::Image expected;
    platform::Error error;
    // A picture that cannot be read is reported with its reason and does not end the test, so the
    // lines after it still run.
    EXPECT_TRUE(platform::readPng(testDataPath("paint/selector-floor-list.png"), expected, &error))
        << error.mReason;
    EXPECT_TRUE(matchesPicture(picture, expected, 8, 0.003, "selector-floor-list"));
    // The local manager is destroyed before the fixture, being declared after it. Passing null
    // first puts the adapter back to having none, as it was constructed.
    lists.adapter->setTheme(lists.theme, nullptr);
}
