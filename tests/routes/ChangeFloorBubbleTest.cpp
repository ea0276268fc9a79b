// The floor-change bubble: its outline in both layout directions, its size, its icon sliding endlessly on the
// virtual clock; and its decorator on the loaded sample venue, handing the bubble to the overlay view manager
// by instruction index, with the anchor mode of the layout direction, whether its icon comes late or never.
#include "NavigationFakes.h"
#include "SampleVenueRoute.h"
#include "support/ImageCompare.h"
#include "support/SampleVenueMap.h"
#include "support/TestFiles.h"

#include "application/QxIApplication.h"
#include "camera/ZQRSceneContext.h"
#include "camera/ZQRSceneUpdate.h"
#include "foundation/QxPosition.h"
#include "platform/drawing/Image.h"
#include "platform/drawing/ShapeLayer.h"
#include "platform/drawing/Snapshot.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/VirtualClock.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"
#include "routing/QxINavigation.h"
#include "routing/QxINavigationInstruction.h"
#include "routing/QxINavigationModule.h"
#include "sdk/loading/ZQRMapLoader.h"
#include "sdk/loading/ZQRResourceManager.h"
#include "sdk/navigationoverlay/ZQRChangeFloorLabelInstructionDecorator.h"
#include "sdk/navigationoverlay/ZQRInstructionOverlayView.h"
#include "sdk/navigationoverlay/ZQRNavigationColors.h"
#include "sdk/overlays/ZQROverlayViewManager.h"
#include "sdk/parameters/ZQRParametersLoader.h"
#include "sdk/parameters/ZQRThemeLoader.h"
#include "sdk/places/ZQRVenueLayout.h"
#include "sdk/positions/ZQRUtilsController.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Kind = platform::ShapePath::Command::Kind;
using Instruction = QxEngine::QxConstRefPtr<QxNavigationModule::QxINavigationInstruction>;

namespace {

// Sets the application's layout direction for a scope.
struct LayoutDirection
{
    explicit LayoutDirection(bool rightToLeft)
    {
        platform::Application::sharedApplication().setUserInterfaceLayoutDirection(
            rightToLeft ? platform::Application::LayoutDirection::eRightToLeft
                        : platform::Application::LayoutDirection::eLeftToRight);
    }
    ~LayoutDirection()
    {
        platform::Application::sharedApplication().setUserInterfaceLayoutDirection(
            platform::Application::LayoutDirection::eLeftToRight);
    }
};

std::shared_ptr<const platform::Image> squareIcon(int points)
{
    auto image = std::make_shared<platform::Image>(points, points, 1.0);
    for (int y = 0; y < points; ++y)
        for (int x = 0; x < points; ++x) {
            std::uint8_t* p = image->pixel(x, y);
            p[0] = 255, p[1] = 255, p[2] = 255, p[3] = 255;
        }
    return image;
}

// A bubble in a window under virtual time.
struct BubbleScene
{
    platform::VirtualClock mClock;
    platform::Window mWindow{platform::Rect{{0, 0}, {300, 200}}};
    std::shared_ptr<ZQRThemeLoader> mTheme = std::make_shared<ZQRThemeLoader>(nullptr, nlohmann::json::object());
    std::shared_ptr<ZQRInstructionOverlayView> mBubble;

    BubbleScene(bool animateUp, std::shared_ptr<const platform::Image> icon)
    {
        mBubble = ZQRInstructionOverlayView::make("Level 2", icon, animateUp, mTheme);
        mWindow.addSubview(mBubble);
        mBubble->setFrame(platform::Rect{{40, 60}, mBubble->getFrame().size});
    }
    ~BubbleScene() { mBubble->removeFromSuperview(); }

    void paint() { platform::Snapshot::capture(mWindow); }
    void advance(int ms)
    {
        platform::RunLoop::main().advance(std::chrono::milliseconds(ms));
        mWindow.layoutIfNeeded();
    }
    double iconTop() const { return mBubble->getImage()->getFrame().origin.y; }
};

// The last position of an instruction's stretch moved by `dx` in its layer's system.
std::vector<QxEngine::QxPosition> movedEnd(const Instruction& instruction, double dx)
{
    QxEngine::QxPosition end = instruction->getPositions().back();
    end.mXOrLongitude += dx;
    return {instruction->getPositions().front(), end};
}

} // namespace

// The outline from the pointer's tip round the box, with the corners' arcs; mirrored right to left.
TEST(InstructionBubble, TheOutlinePointsFromTheLeadingEdge)
{
    const double w = 100, h = 30;
    struct Step
    {
        Kind kind;
        double x, y;
        double start = 0, end = 0;
        bool clockwise = true;
    };
    const double up = 3 * M_PI / 2;
    const struct
    {
        bool rightToLeft;
        std::vector<Step> steps;
    } cases[] = {
        {false,
         {{Kind::eMove, 14, 15},
          {Kind::eLine, 29, 0},
          {Kind::eLine, 97, 0},
          {Kind::eArc, 97, 3, up, 0, true},
          {Kind::eLine, 100, 27},
          {Kind::eArc, 97, 27, 0, M_PI / 2, true},
          {Kind::eLine, 29, 30},
          {Kind::eClose, 0, 0}}},
        {true,
         {{Kind::eMove, 86, 15},
          {Kind::eLine, 71, 0},
          {Kind::eLine, 3, 0},
          {Kind::eArc, 3, 3, up, M_PI, false},
          {Kind::eLine, 0, 27},
          {Kind::eArc, 3, 27, M_PI, M_PI / 2, false},
          {Kind::eLine, 71, 30},
          {Kind::eClose, 0, 0}}},
    };
    for (const auto& c : cases) {
        const platform::ShapePath path = ZQRInstructionOverlayView::createBackgroundPath(w, h, c.rightToLeft);
        ASSERT_EQ(path.getCommands().size(), c.steps.size()) << c.rightToLeft;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const platform::ShapePath::Command& command = path.getCommands()[i];
            const Step& step = c.steps[i];
            EXPECT_EQ(command.mKind, step.kind) << c.rightToLeft << " step " << i;
            if (step.kind == Kind::eClose)
                continue;
            EXPECT_EQ(command.mPoint, (platform::Point{step.x, step.y})) << c.rightToLeft << " step " << i;
            if (step.kind == Kind::eArc) {
                EXPECT_EQ(command.mRadius, 3) << i;
                EXPECT_EQ(command.mStartAngle, step.start) << c.rightToLeft << " step " << i;
                EXPECT_EQ(command.mEndAngle, step.end) << c.rightToLeft << " step " << i;
                EXPECT_EQ(command.mClockwise, step.clockwise) << c.rightToLeft << " step " << i;
            }
        }
    }
}

// Sized to the title and icon; the outline and its themed fill come at the first paint, under the content,
// in the layout direction of that moment, and the content sits 19 points in from the leading edge.
TEST(InstructionBubble, TheFirstPaintMakesTheOutlineInTheLayoutDirection)
{
    for (const bool rightToLeft : {false, true}) {
        LayoutDirection direction(rightToLeft);
        BubbleScene scene(true, squareIcon(20));
        ZQRInstructionOverlayView& bubble = *scene.mBubble;
        const platform::Size title = bubble.getTitle()->intrinsicContentSize();
        EXPECT_EQ(bubble.getFrame().size, (platform::Size{19 + 20 + title.width + 5, title.height + 10}));
        EXPECT_EQ(bubble.getTitle()->getText(), "Level 2");
        EXPECT_EQ(bubble.getTitle()->getTextColor(), *scene.mTheme->colorAccentInverse());
        EXPECT_EQ(bubble.getShape(), nullptr);
        EXPECT_FALSE(bubble.isAnimationInProgress());

        scene.paint();
        ASSERT_NE(bubble.getShape(), nullptr);
        ASSERT_EQ(bubble.getSublayers().size(), 1u);
        EXPECT_EQ(bubble.getSublayers()[0], bubble.getShape());
        const platform::ShapeLayer& shape = *bubble.getShape();
        EXPECT_EQ(shape.getFillColor(), *scene.mTheme->colorAccent());
        EXPECT_EQ(shape.getFrame(), bubble.getBounds());
        EXPECT_EQ(shape.getShadowRadius(), 1.0);
        EXPECT_EQ(shape.getShadowOpacity(), 0.3f);
        EXPECT_EQ(shape.getShadowOffset(), (platform::Size{0, 1}));
        const platform::Size size = bubble.getBounds().size;
        EXPECT_EQ(
            shape.getPath().getCommands(),
            ZQRInstructionOverlayView::createBackgroundPath(size.width, size.height, rightToLeft).getCommands());
        const platform::Rect container = bubble.getViewContainer()->getFrame();
        EXPECT_EQ(container.origin.x, rightToLeft ? 5 : 19) << rightToLeft;
        EXPECT_EQ(container.size.width, size.width - 24);
        EXPECT_EQ(container.origin.y, 5);

        // Painting again neither makes another outline nor stacks it twice.
        scene.paint();
        EXPECT_EQ(bubble.getSublayers().size(), 1u);
    }
}

// The icon slides through the container in two seconds, from below to above when going up and the other
// way going down: fast in, lingering at the middle, fast out, and again from the start, with no end.
TEST(InstructionBubble, TheIconSlidesThroughTheBubbleEndlessly)
{
    for (const bool up : {true, false}) {
        BubbleScene scene(up, squareIcon(20));
        scene.paint();
        ASSERT_TRUE(scene.mBubble->isAnimationInProgress());
        const double height = scene.mBubble->getViewContainer()->getFrame().size.height;
        const double start = up ? height : -20, end = up ? -20 : height;
        const double middle = (start + end) / 2;
        EXPECT_EQ(scene.iconTop(), start) << up;

        struct Moment
        {
            int ms;
            double expected;
            double tolerance;
        };
        // The curve leaps to near the middle within a tenth of the time (38 %), stays within 3 % of it over
        // the middle half, and leaves in the last tenth.
        const Moment moments[] = {
            {200, start + (end - start) * 0.379, 1.0},
            {800, middle, 0.06 * std::abs(end - start)},
            {1000, middle, 0.5},
            {1980, end, 0.3 * std::abs(end - start)},
            {2200, start + (end - start) * 0.379, 1.0},
            {10000 + 1000 - 40, middle, 0.5},
        };
        int now = 0;
        for (const Moment& moment : moments) {
            scene.advance(moment.ms - now);
            now = moment.ms;
            EXPECT_NEAR(scene.iconTop(), moment.expected, moment.tolerance) << up << " at " << moment.ms;
        }
        EXPECT_TRUE(scene.mBubble->isAnimationInProgress());
        // A layout of the window in between (the bubble moved by the overlay manager) leaves the slide alone.
        scene.mBubble->setFrame(platform::Rect{{90, 20}, scene.mBubble->getFrame().size});
        scene.paint();
        EXPECT_NEAR(scene.iconTop(), middle, 0.5) << up;
    }
}

// A bubble made before its icon shows its title alone; the icon arriving later widens it, the outline
// follows at the next paint with its first colour, and the slide starts again fitted to the icon.
TEST(InstructionBubble, AnIconArrivingLateWidensTheBubble)
{
    BubbleScene scene(true, nullptr);
    ZQRInstructionOverlayView& bubble = *scene.mBubble;
    const double narrow = bubble.getFrame().size.width;
    scene.paint();
    scene.advance(500);
    ASSERT_TRUE(bubble.isAnimationInProgress());
    const platform::Color fill = bubble.getShape()->getFillColor();

    bubble.updateImage(squareIcon(24));
    EXPECT_EQ(bubble.getFrame().size.width, narrow + 24);
    scene.paint();
    EXPECT_EQ(bubble.getShape()->getFrame(), bubble.getBounds());
    EXPECT_EQ(bubble.getShape()->getPath().getCommands()[2].mPoint.x, narrow + 24 - 3);
    EXPECT_EQ(bubble.getShape()->getFillColor(), fill);
    EXPECT_TRUE(bubble.isAnimationInProgress());
    const double height = bubble.getViewContainer()->getFrame().size.height;
    EXPECT_EQ(scene.iconTop(), height);
    scene.advance(1000);
    EXPECT_NEAR(scene.iconTop(), (height - 24) / 2, 0.5);
    EXPECT_EQ(bubble.getImage()->getFrame().size, (platform::Size{24, 24}));

    // No icon at all leaves an empty icon and no crash.
    bubble.updateImage(nullptr);
    scene.paint();
    scene.advance(100);
    EXPECT_TRUE(bubble.getImage()->getImage().isEmpty());
}

// As drawn, a second into the slide: the filled outline with its shadow, the title in the theme's inverse
// accent, the icon in the middle of the bubble, its pointer on the leading side.
TEST(InstructionBubble, TheBubbleLooksTheSameInEitherDirection)
{
    for (const bool rightToLeft : {false, true}) {
        LayoutDirection direction(rightToLeft);
        BubbleScene scene(true, squareIcon(16));
        scene.mWindow.setFrame(platform::Rect{{0, 0}, {130, 50}});
        scene.mBubble->setFrame(platform::Rect{{10, 10}, scene.mBubble->getFrame().size});
        scene.mWindow.setContentScaleFactor(2.0);
        scene.mWindow.setBackgroundColor(platform::Color{0.9, 0.9, 0.9, 1});
        scene.paint();
        scene.advance(1000);
        const platform::Image picture = platform::Snapshot::capture(scene.mWindow);
        const std::string name = rightToLeft ? "bubble-rtl" : "bubble-ltr";
        platform::Image expected;
        platform::Error error;
        EXPECT_TRUE(platform::readPng(testDataPath("paint/" + name + ".png"), expected, &error)) << error.mReason;
        EXPECT_TRUE(matchesPicture(picture, expected, 8, 0.003, name));
    }
}

// The decorator on the loaded sample venue, with its real overlay view manager, resource manager and theme.
class ChangeFloorDecorator : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mMap.load());
        mMap.advance(1.0);
        const auto loader = mMap.component<ZQRMapLoader>();
        mApplication = loader ? loader->getMQxApplication() : nullptr;
        ASSERT_TRUE(mApplication);
        mResources = mMap.component<ZQRResourceManager>();
        mOverlays = mMap.component<ZQROverlayViewManager>();
        mPositionUtils = mMap.component<ZQRUtilsController>()->getMPositionUtils();
        mVenueLayout = mMap.component<ZQRParametersLoader>()->getMVenueLayout();
        const auto theme = mMap.component<ZQRThemeLoader>();
        ASSERT_TRUE(mResources && mOverlays && mPositionUtils && mVenueLayout && theme);
        mColors = ZQRNavigationColors::dictionaryFromTheme(*theme);
        mNavigation = sampleVenueNavigation(mMap);
        ASSERT_TRUE(mNavigation);
        for (uint32_t i = 0; i + 1 < mNavigation->getNumberOfInstructions() && !mFloorChange; ++i) {
            const Instruction instruction = mNavigation->getInstruction(i);
            if (instruction->getManeuverType() == eGoUp || instruction->getManeuverType() == eGoDown) {
                mFloorChange = instruction;
                mNext = mNavigation->getInstruction(i + 1);
            }
        }
        ASSERT_TRUE(mFloorChange) << "the route changes floor";
    }

    std::unique_ptr<ZQRChangeFloorLabelInstructionDecorator> decorator(Instruction instruction,
                                                                       std::weak_ptr<ZQRResourceManager> resources)
    {
        return std::make_unique<ZQRChangeFloorLabelInstructionDecorator>(
            resources, mPositionUtils, std::move(instruction), mNext, mApplication,
            mFloorChange->getManeuverType(), 2.0, mOverlays, mVenueLayout, mColors);
    }

    // The view the overlay view manager holds under the id; null when none.
    std::shared_ptr<platform::View> shown(const std::string& id) const
    {
        const auto found = mOverlays->getMViews().find(id);
        return found == mOverlays->getMViews().end() ? nullptr : found->second.mView;
    }
    int64_t shownMode(const std::string& id) const
    {
        return mOverlays->getMViews().at(id).mAnchor->getMAnchorMode();
    }

    SampleVenueMap mMap;
    QxApplication::QxIApplication* mApplication = nullptr;
    std::shared_ptr<ZQRResourceManager> mResources;
    std::shared_ptr<ZQROverlayViewManager> mOverlays;
    std::shared_ptr<ZQRPositionUtils> mPositionUtils;
    std::shared_ptr<ZQRVenueLayout> mVenueLayout;
    ZQRNavigationColorDictionaryPtr mColors;
    QxEngine::QxRefPtr<QxNavigationModule::QxINavigation> mNavigation;
    Instruction mFloorChange;
    Instruction mNext;
};

// The bubble exists at once and is handed over before its icon comes (the icon of a bundle comes a turn
// later), under the id of its instruction's index, anchored by its leading edge, titled with the next
// floor's name, and on the map 1.5 above the end of the stretch; the icon then lands in that same view.
TEST_F(ChangeFloorDecorator, TheBubbleIsShownAtOnceAndItsIconLandsInIt)
{
    for (const bool rightToLeft : {false, true}) {
        LayoutDirection direction(rightToLeft);
        auto floorChange = decorator(mFloorChange, mResources);
        const std::string id =
            "ZQRChangeFloorLabelInstructionDecorator-" + std::to_string(int(mFloorChange->getIndex()));
        EXPECT_EQ(floorChange->viewID(), id);
        const std::shared_ptr<ZQRInstructionOverlayView> bubble = floorChange->getMView();
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->getAnimateUp(), mFloorChange->getManeuverType() == eGoUp);
        EXPECT_EQ(bubble->getTitle()->getText(), mVenueLayout->getDisplayNameForLayerName(mNext->getLayerName()));
        EXPECT_FALSE(bubble->getTitle()->getText().empty());
        ASSERT_TRUE(floorChange->getMPosition());
        EXPECT_EQ(floorChange->getMPosition()->getAltitude(), 1.5);

        floorChange->setVisible(true);
        EXPECT_EQ(shown(id), bubble) << rightToLeft;
        EXPECT_EQ(shownMode(id), rightToLeft ? ZQRAnchorModeRight : ZQRAnchorModeLeft);
        // The first request for the recoloured icon is answered a turn later; the second from the cache.
        EXPECT_EQ(bubble->getImage()->getImage().isEmpty(), !rightToLeft);
        mMap.advance(0.5);
        EXPECT_FALSE(bubble->getImage()->getImage().isEmpty());
        EXPECT_EQ(shown(id), bubble);
        // Drawn with the map on its floor: its outline made and its icon sliding.
        const std::optional<std::string> floor = floorChange->getMPosition()->getScene()->getFloorID();
        ASSERT_TRUE(floor);
        mMap.view().updateScene(ZQRSceneUpdate::sceneUpdateForViewModeAndFloorID(ZQRViewMode::eFloor, *floor));
        mMap.advance(2.0);
        EXPECT_FALSE(bubble->isHidden());
        platform::Snapshot::capture(mMap.window());
        EXPECT_NE(bubble->getShape(), nullptr);
        EXPECT_TRUE(bubble->isAnimationInProgress());

        floorChange->setVisible(false);
        EXPECT_EQ(shown(id), nullptr);
        floorChange->setVisible(true);
        EXPECT_EQ(shown(id), bubble);
        floorChange->dispose();
        EXPECT_EQ(shown(id), nullptr);
        EXPECT_EQ(floorChange->getMView(), nullptr);
        floorChange->setVisible(true);
        EXPECT_TRUE(mOverlays->getMViews().empty());
    }
}

// What must show nothing and crash nothing: an icon that never comes (no resource manager) still shows the
// bubble; an instruction without positions is not settled and has no bubble; an end outside the map is not
// handed over; a decorator destroyed before its icon comes is not reached by it; and two floor changes keep
// two bubbles apart by their index.
TEST_F(ChangeFloorDecorator, NoIconNoPositionsOrNoPlaceOnTheMapShowNothingWrong)
{
    auto iconless = decorator(mFloorChange, std::weak_ptr<ZQRResourceManager>());
    iconless->setVisible(true);
    mMap.advance(0.5);
    const auto bubble = std::dynamic_pointer_cast<ZQRInstructionOverlayView>(shown(iconless->viewID()));
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->getImage()->getImage().isEmpty());
    platform::Snapshot::capture(mMap.window());
    iconless->dispose();

    auto unsettled =
        decorator(Instruction(new ScriptedInstruction(30, mFloorChange->getLayerName(), {})), mResources);
    EXPECT_EQ(unsettled->getMView(), nullptr);
    EXPECT_FALSE(unsettled->getMPosition());
    unsettled->setVisible(true);
    EXPECT_TRUE(mOverlays->getMViews().empty());

    auto outside = decorator(
        Instruction(new ScriptedInstruction(31, mFloorChange->getLayerName(), movedEnd(mFloorChange, 1.0e7))),
        mResources);
    outside->setVisible(true);
    EXPECT_TRUE(mOverlays->getMViews().empty());

    auto gone = decorator(mFloorChange, mResources);
    gone.reset();
    mMap.advance(0.5);

    auto first = decorator(
        Instruction(new ScriptedInstruction(12, mFloorChange->getLayerName(), movedEnd(mFloorChange, 0.0))),
        mResources);
    auto second = decorator(
        Instruction(new ScriptedInstruction(13, mFloorChange->getLayerName(), movedEnd(mFloorChange, 0.0))),
        mResources);
    first->setVisible(true);
    second->setVisible(true);
    EXPECT_EQ(shown("ZQRChangeFloorLabelInstructionDecorator-12"), first->getMView());
    EXPECT_EQ(shown("ZQRChangeFloorLabelInstructionDecorator-13"), second->getMView());
    first.reset();
    EXPECT_EQ(mOverlays->getMViews().size(), 1u);
    second.reset();
    EXPECT_TRUE(mOverlays->getMViews().empty());
}
