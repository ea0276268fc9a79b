#include "support/ImageCompare.h"
#include "support/TestFiles.h"

#include "platform/drawing/Image.h"
#include "platform/drawing/ShapeLayer.h"
#include "platform/drawing/Snapshot.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using Kind = ShapePath::Command::Kind;

namespace {

const Color scGrey{0.9, 0.9, 0.9, 1};
const Color scFillBlue{0.1, 0.4, 0.9, 1};
const Color scFillRed{1, 0, 0, 1};

// A box with two rounded right corners and a pointer on its left, as a tag.
ShapePath tagPath(double w, double h)
{
    ShapePath path;
    path.moveTo({0, h / 2});
    path.lineTo({10, 0});
    path.lineTo({w - 8, 0});
    path.addArc({w - 8, 8}, 8, 3 * M_PI / 2, 0, true);
    path.lineTo({w, h - 8});
    path.addArc({w - 8, h - 8}, 8, 0, M_PI / 2, true);
    path.lineTo({10, h});
    path.close();
    return path;
}

const std::uint8_t* at(const Image& picture, double x, double y)
{
    return picture.pixel(int(x * picture.mScale), int(y * picture.mScale));
}

// Records the views told that they are about to be painted, and the window's layout state then.
class Recording : public View
{
public:
    Recording(const Rect& frame, std::vector<std::string>& log, std::string name)
        : View(frame), mLog(log), mName(std::move(name))
    {}
    void willPaint() override { mLog.push_back(mName); }
    void layoutSubviews() override { mLog.push_back(mName + " laid out"); }

private:
    std::vector<std::string>& mLog;
    std::string mName;
};

} // namespace

// The path keeps its commands as built, arcs with their centre, radius, angles and direction.
TEST(ShapeLayer, ThePathKeepsItsCommands)
{
    ShapePath path;
    EXPECT_TRUE(path.isEmpty());
    path.moveTo({1, 2});
    path.lineTo({3, 4});
    path.addArc({5, 6}, 7, M_PI, M_PI / 2, false);
    path.close();

    ASSERT_EQ(path.getCommands().size(), 4u);
    const ShapePath::Command& move = path.getCommands()[0];
    EXPECT_EQ(move.mKind, Kind::eMove);
    EXPECT_EQ(move.mPoint, (Point{1, 2}));
    EXPECT_EQ(path.getCommands()[1].mKind, Kind::eLine);
    EXPECT_EQ(path.getCommands()[1].mPoint, (Point{3, 4}));
    const ShapePath::Command& arc = path.getCommands()[2];
    EXPECT_EQ(arc.mKind, Kind::eArc);
    EXPECT_EQ(arc.mPoint, (Point{5, 6}));
    EXPECT_EQ(arc.mRadius, 7);
    EXPECT_EQ(arc.mStartAngle, M_PI);
    EXPECT_EQ(arc.mEndAngle, M_PI / 2);
    EXPECT_FALSE(arc.mClockwise);
    EXPECT_EQ(path.getCommands()[3].mKind, Kind::eClose);
}

// A layer inserted again moves instead of showing twice; an index past the end puts it on top.
TEST(ShapeLayer, InsertingALayerAgainMovesIt)
{
    View view(Rect{{0, 0}, {10, 10}});
    auto a = std::make_shared<ShapeLayer>(), b = std::make_shared<ShapeLayer>(),
         c = std::make_shared<ShapeLayer>();
    view.insertSublayer(a, 0);
    view.insertSublayer(b, 5);
    view.insertSublayer(c, 1);
    view.insertSublayer(nullptr, 0);
    EXPECT_EQ(view.getSublayers(), (std::vector<std::shared_ptr<ShapeLayer>>{a, c, b}));
    view.insertSublayer(b, 0);
    view.insertSublayer(b, 0);
    EXPECT_EQ(view.getSublayers(), (std::vector<std::shared_ptr<ShapeLayer>>{b, a, c}));
}

// The filled outline lies at its frame over the view's background and under its subviews; the arcs cut the
// corners, the pointer leaves the left corners empty, and the shadow darkens below the shape only.
TEST(ShapeLayer, ALayerIsPaintedAtItsFrameBetweenBackgroundAndSubviews)
{
    Window window(Rect{{0, 0}, {80, 50}});
    window.setContentScaleFactor(2.0);
    auto view = std::make_shared<View>(Rect{{0, 0}, {80, 50}});
    view->setBackgroundColor(scGrey);
    window.addSubview(view);
    auto layer = std::make_shared<ShapeLayer>();
    layer->setPath(tagPath(60, 30));
    layer->setFrame(Rect{{10, 5}, {60, 30}});
    layer->setFillColor(scFillBlue);
    layer->setShadowOpacity(0.5f);
    layer->setShadowRadius(1.0);
    layer->setShadowOffset({0, 4});
    layer->setShadowColor(Color{0, 0, 0, 1});
    view->insertSublayer(layer, 0);
    auto child = std::make_shared<View>(Rect{{40, 15}, {10, 10}});
    child->setBackgroundColor(scFillRed);
    view->addSubview(child);

    const Image picture = Snapshot::capture(window);
    ASSERT_EQ(picture.mWidth, 160);

    struct Probe
    {
        const char* what;
        double x, y;
        int r, g, b;
    };
    const Probe probes[] = {
        {"inside the shape", 30, 20, 26, 102, 230},
        {"the pointer's tip", 12, 20, 26, 102, 230},
        {"left of the pointer's tip", 8, 20, 230, 230, 230},
        {"above the pointer's slope", 12, 7, 230, 230, 230},
        {"the subview over the shape", 45, 20, 255, 0, 0},
        {"the top right corner cut by the arc", 69.5, 5.5, 230, 230, 230},
        {"inside that corner", 66, 9, 26, 102, 230},
        {"right of the frame", 75, 20, 230, 230, 230},
    };
    for (const Probe& probe : probes) {
        const std::uint8_t* p = at(picture, probe.x, probe.y);
        EXPECT_NEAR(p[0], probe.r, 3) << probe.what;
        EXPECT_NEAR(p[1], probe.g, 3) << probe.what;
        EXPECT_NEAR(p[2], probe.b, 3) << probe.what;
    }
    EXPECT_LT(at(picture, 40, 37)[0], 200) << "the shadow below the shape";
    EXPECT_NEAR(at(picture, 40, 3)[0], 230, 1) << "no shadow above it";

    Image expected;
    Error error;
    EXPECT_TRUE(readPng(testDataPath("paint/shape-layer.png"), expected, &error)) << error.mReason;
    EXPECT_TRUE(matchesPicture(picture, expected, 8, 0.003, "shape-layer"));
}

// A snapshot tells the views it will paint, parents first, before the window's layout, and skips hidden
// subtrees.
TEST(ShapeLayer, ViewsHearTheyWillBePaintedBeforeTheLayout)
{
    std::vector<std::string> log;
    Window window(Rect{{0, 0}, {40, 40}});
    auto parent = std::make_shared<Recording>(Rect{{0, 0}, {40, 40}}, log, "parent");
    auto child = std::make_shared<Recording>(Rect{{0, 0}, {10, 10}}, log, "child");
    auto hidden = std::make_shared<Recording>(Rect{{0, 0}, {10, 10}}, log, "hidden");
    auto insideHidden = std::make_shared<Recording>(Rect{{0, 0}, {5, 5}}, log, "inside hidden");
    window.addSubview(parent);
    parent->addSubview(child);
    parent->addSubview(hidden);
    hidden->addSubview(insideHidden);
    hidden->setHidden(true);

    Snapshot::capture(window);
    const std::vector<std::string> painted(log.begin(), log.begin() + 2);
    EXPECT_EQ(painted, (std::vector<std::string>{"parent", "child"}));
    EXPECT_EQ(std::count(log.begin(), log.end(), "hidden"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "inside hidden"), 0);
    EXPECT_NE(std::find(log.begin(), log.end(), "parent laid out"), log.end());
}
