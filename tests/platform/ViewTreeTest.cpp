/*
 * Small view trees are built, changed step by step and compared with the expected structure and
 * callbacks. RecordingView overrides two callbacks and appends a line to a log shared by the views
 * of a test, so one comparison checks who was told, in which order and what was already true at
 * that moment. The step tables run from top to bottom on the same tree, and each step starts from
 * the state the one before it left. The appearance is shared by the whole process, so the test
 * that changes it ends with the light style again.
 */
#include "platform/views/Appearance.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::Appearance;
using platform::Rect;
using platform::View;
using platform::Window;

namespace {

// Records what it hears in a shared log, by its name.
class RecordingView : public View
{
public:
    // The log is kept by reference and must outlive the view, since a window's destruction still
    // causes entries.
    RecordingView(std::string name, std::vector<std::string>& log)
        : View(Rect{{0, 0}, {10, 10}}), mName(std::move(name)), mLog(log)
    {}
    void didMoveToWindow() override
    {
        // The suffix "(child late)" appears when the first subview does not yet have the same
        // window as this view. The expected logs never contain it, so the whole subtree must have
        // its new window before the first callback runs. For example, "map in" requires that
        // overlay already reports the window.
        mLog.push_back(
            mName + (getWindow() ? " in" : " out") +
            (getSubviews().empty() || getSubviews()[0]->getWindow() == getWindow() ? "" : " (child late)"));
    }
    void appearanceDidChange(Appearance::Style previous) override
    {
        // The new style is read from Appearance::current(), so it must be in force before the
        // views are told.
        mLog.push_back(mName + " appearance from " + (previous == Appearance::eLight ? "light" : "dark") + " to " +
                       (Appearance::current() == Appearance::eLight ? "light" : "dark"));
    }

private:
    std::string mName;
    std::vector<std::string>& mLog;
};

} // namespace

TEST(ViewTree, MovesIntoAndOutOfAWindowAreToldToTheWholeSubtreeParentFirst)
{
    std::vector<std::string> log;
    // Held by pointer so that the last step can destroy the window while the views live on.
    auto window = std::make_unique<Window>(Rect{{0, 0}, {320, 480}});
    auto map = std::make_shared<RecordingView>("map", log);
    auto overlay = std::make_shared<RecordingView>("overlay", log);
    auto marker = std::make_shared<RecordingView>("marker", log);
    ASSERT_TRUE(map->addSubview(overlay));
    ASSERT_TRUE(overlay->addSubview(marker));
    // Putting a tree together outside a window tells nobody.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(window->getWindow(), window.get());

    struct Step
    {
        std::string what;
        std::function<void()> action;
        std::vector<std::string> log;
    };
    // Adding a view again to the parent it already has only restacks it, so that step expects an
    // empty log. Destroying the window counts as leaving it and reaches the full depth of the
    // tree.
    const Step steps[] = {
        {"into the window", [&] { window->addSubview(map); }, {"map in", "overlay in", "marker in"}},
        {"to the top again", [&] { window->addSubview(map); }, {}},
        {"a subtree out", [&] { overlay->removeFromSuperview(); }, {"overlay out", "marker out"}},
        {"back in, from its own parent", [&] { map->addSubview(overlay); }, {"overlay in", "marker in"}},
        {"the window goes", [&] { window.reset(); }, {"map out", "overlay out", "marker out"}},
    };
    for (const Step& step : steps) {
        // Cleared before each step, so a step answers only for its own callbacks.
        log.clear();
        step.action();
        EXPECT_EQ(log, step.log) << step.what;
    }
    EXPECT_EQ(map->getSuperview(), nullptr);
    // Losing the window detaches only its direct subview; the tree below map stays whole.
    EXPECT_EQ(overlay->getSuperview(), map.get());
    EXPECT_EQ(marker->getWindow(), nullptr);
}

TEST(ViewTree, RefusesCyclesAndLeavesSubviewsOfADestroyedViewDetached)
{
    std::vector<std::string> log;
    auto root = std::make_shared<RecordingView>("root", log);
    auto child = std::make_shared<RecordingView>("child", log);
    auto grandchild = std::make_shared<View>(Rect{});
    ASSERT_TRUE(root->addSubview(child));
    ASSERT_TRUE(child->addSubview(grandchild));
    // A view may not be placed under its own descendant, under itself, or be null. Each refusal
    // returns false and must leave the tree as it was, which the count of one subview below
    // confirms.
    EXPECT_FALSE(child->addSubview(root));
    EXPECT_FALSE(grandchild->addSubview(child));
    EXPECT_FALSE(child->addSubview(child));
    EXPECT_FALSE(child->addSubview(nullptr));
    EXPECT_EQ(child->getSubviews().size(), 1u);

    // Moving a view to another parent takes it from the first.
    auto other = std::make_shared<View>(Rect{});
    ASSERT_TRUE(other->addSubview(grandchild));
    EXPECT_TRUE(child->getSubviews().empty());
    EXPECT_EQ(grandchild->getSuperview(), other.get());

    // The last reference is the parent's: removing it destroys the view safely.
    std::weak_ptr<View> watch = child;
    // From here the entry in root's list is the owner of the child; the weak pointer watches
    // without keeping it alive.
    child.reset();
    root->getSubviews()[0]->removeFromSuperview();
    EXPECT_TRUE(watch.expired());

    other.reset();
    // The test still owns the grandchild, so its superview must become null and not point to the
    // destroyed parent.
    EXPECT_EQ(grandchild->getSuperview(), nullptr);
}

TEST(ViewTree, AppearanceChangesReachOnlyViewsInAWindow)
{
    // Declared before the window so that it is destroyed after it: the views report leaving when
    // the window goes.
    std::vector<std::string> log;
    Window window(Rect{{0, 0}, {320, 480}});
    auto inside = std::make_shared<RecordingView>("inside", log);
    auto nested = std::make_shared<RecordingView>("nested", log);
    auto outside = std::make_shared<RecordingView>("outside", log);
    window.addSubview(inside);
    inside->addSubview(nested);
    // Drops the "in" lines that adding the views has just logged.
    log.clear();

    Appearance::setCurrent(Appearance::eDark);
    EXPECT_EQ(log, (std::vector<std::string>{"inside appearance from light to dark",
                                             "nested appearance from light to dark"}));
    log.clear();
    // Setting the style already in force is no change, so nobody is told.
    Appearance::setCurrent(Appearance::eDark);
    EXPECT_TRUE(log.empty());
    Appearance::setCurrent(Appearance::eLight);
    // One line each for inside and nested; outside belongs to no window and stays silent.
    EXPECT_EQ(log.size(), 2u);
}

TEST(ViewTree, SubviewsStackInTheOrderGivenAndAreFoundByTag)
{
    View root(Rect{});
    std::vector<std::shared_ptr<View>> views;
    for (int tag = 1; tag <= 5; ++tag) {
        views.push_back(std::make_shared<View>(Rect{}));
        views.back()->setTag(tag);
    }
    // Joins the tags in list order, back to front: the last digit is the frontmost view. Each tag
    // here is a single digit, so the string can be read in one way only.
    const auto order = [&root] {
        std::string tags;
        for (const std::shared_ptr<View>& view : root.getSubviews())
            tags += std::to_string(view->getTag());
        return tags;
    };
    auto nested = std::make_shared<View>(Rect{});
    nested->setTag(6);
    views[4]->addSubview(nested);

    struct Step
    {
        std::function<void()> action;
        std::string order;
    };
    // An index counts after the view has been taken out of its old place, and one past the end
    // means the front: with "1423", inserting tag 4 at 100 leaves "123" and then gives "1234".
    // Bringing nested to the front changes nothing, as it is not a direct subview of root at that
    // point. Inserting it moves it there from views[4].
    const Step steps[] = {
        {[&] { root.addSubview(views[0]), root.addSubview(views[1]), root.addSubview(views[2]); }, "123"},
        {[&] { root.insertSubview(views[3], 1); }, "1423"},
        {[&] { root.insertSubview(views[3], 100); }, "1234"},
        {[&] { root.insertSubview(views[3], 0); }, "4123"},
        {[&] { root.bringSubviewToFront(views[0].get()); }, "4231"},
        {[&] { root.sendSubviewToBack(views[1].get()); }, "2431"},
        {[&] { root.bringSubviewToFront(nested.get()); }, "2431"},
        {[&] { root.insertSubview(views[4], 2); }, "24531"},
        {[&] { root.insertSubview(nested, 0); }, "624531"},
    };
    for (const Step& step : steps) {
        step.action();
        EXPECT_EQ(order(), step.order);
    }
    EXPECT_TRUE(views[4]->getSubviews().empty()) << "taken from its former parent";

    // Nested goes one level down again, so the lookups below must search deeper than root's direct
    // subviews.
    views[4]->addSubview(nested);
    EXPECT_EQ(root.viewWithTag(6), nested.get());
    // The search includes the view it starts from: root was given no tag and answers to 0.
    EXPECT_EQ(root.viewWithTag(0), &root);
    EXPECT_EQ(root.viewWithTag(7), nullptr);
    nested->setAccessibilityIdentifier("nested");
    EXPECT_EQ(root.viewWithAccessibilityIdentifier("nested"), nested.get());
    EXPECT_EQ(root.viewWithAccessibilityIdentifier(""), nullptr) << "unnamed views are not found by no name";
    EXPECT_EQ(root.viewWithAccessibilityIdentifier("other"), nullptr);
}
