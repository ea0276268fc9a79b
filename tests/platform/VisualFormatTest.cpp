// Constraints from visual formats, and leading and trailing edges in left-to-right and right-to-left
// layouts.
#include "platform/layout/VisualFormat.h"
#include "platform/layout/LayoutConstraint.h"
#include "platform/runtime/Application.h"
#include "platform/views/ScrollView.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

using Direction = Application::LayoutDirection;

// Restores left to right however the test ends.
struct DirectionScope
{
    explicit DirectionScope(Direction direction)
    {
        Application::sharedApplication().setUserInterfaceLayoutDirection(direction);
    }
    ~DirectionScope()
    {
        Application::sharedApplication().setUserInterfaceLayoutDirection(Direction::eLeftToRight);
    }
};

// A window 400 x 300 holding `parent` (300 x 200 at 50, 50), which holds three placed views that start
// as 10 x 10 squares at (1, 1).
struct FormatScene
{
    FormatScene()
    {
        mWindow.addSubview(mParent);
        for (const char* name : {"a", "b", "c"}) {
            auto view = std::make_shared<View>(Rect{{1, 1}, {10, 10}});
            view->setTranslatesAutoresizingMaskIntoConstraints(false);
            mParent->addSubview(view);
            mViews[name] = view;
            mNames[name] = view.get();
        }
        mNames["parent"] = mParent.get();
    }
    Rect frame(const std::string& name) const { return mViews.at(name)->getFrame(); }

    Window mWindow{Rect{{0, 0}, {400, 300}}};
    std::shared_ptr<View> mParent = std::make_shared<View>(Rect{{50, 50}, {300, 200}});
    std::map<std::string, std::shared_ptr<View>> mViews;
    std::map<std::string, View*> mNames;
};

} // namespace

// Each form, applied in both directions, gives the frames after layout: the horizontal chain starts at the
// leading edge, so the pages of a strip run from the right in a right-to-left layout.
TEST(VisualFormat, FormsGiveTheirFramesInBothDirections)
{
    struct Case
    {
        std::vector<std::string> mFormats;
        std::map<std::string, Rect> mLeftToRight;
        std::map<std::string, Rect> mRightToLeft;
    } const cases[] = {
        {{"H:|[a]|", "V:|[a]|"}, {{"a", {{0, 0}, {300, 200}}}}, {{"a", {{0, 0}, {300, 200}}}}},
        // The chip: top and leading edges pinned, its size its own.
        {{"H:|[a]", "V:|[a]"}, {{"a", {{0, 0}, {10, 10}}}}, {{"a", {{290, 0}, {10, 10}}}}},
    };
    for (const Direction direction : {Direction::eLeftToRight, Direction::eRightToLeft}) {
        const DirectionScope scope(direction);
        for (const Case& test : cases) {
            FormatScene scene;
            for (const std::string& format : test.mFormats) {
                std::string error = "stale";
                const auto constraints = constraintsWithVisualFormat(format, scene.mNames, &error);
                EXPECT_FALSE(constraints.empty()) << format;
                EXPECT_EQ(error, "") << format;
                LayoutConstraint::activate(constraints);
            }
            scene.mWindow.layoutIfNeeded();
            const auto& expected = direction == Direction::eLeftToRight ? test.mLeftToRight : test.mRightToLeft;
            for (const auto& [name, rect] : expected)
                EXPECT_EQ(scene.frame(name), rect)
                    << test.mFormats.back() << " " << name << (direction == Direction::eRightToLeft ? " rtl" : "");
        }
    }
}

// The page strip: in a content view that only its pages size (as a scroll view's content), each page as
// large as `parent`, side by side from the leading edge; in a right-to-left layout page 0 is the rightmost.
TEST(VisualFormat, APageStripRunsFromTheLeadingEdge)
{
    for (const Direction direction : {Direction::eLeftToRight, Direction::eRightToLeft}) {
        const DirectionScope scope(direction);
        FormatScene scene;
        auto content = std::make_shared<View>(Rect{});
        content->setTranslatesAutoresizingMaskIntoConstraints(false);
        scene.mParent->addSubview(content);
        std::map<std::string, View*> names = {{"parent", scene.mParent.get()}, {"content", content.get()}};
        std::string strip = "H:|";
        for (const char* page : {"v0", "v1", "v2"}) {
            content->addSubview(scene.mViews[page] = std::make_shared<View>(Rect{}));
            scene.mViews[page]->setTranslatesAutoresizingMaskIntoConstraints(false);
            names[page] = scene.mViews[page].get();
            LayoutConstraint::activate(
                constraintsWithVisualFormat("V:|[" + std::string(page) + "(==parent)]|", names));
            strip += "[" + std::string(page) + "(==parent)]";
        }
        const auto constraints = constraintsWithVisualFormat(strip + "|", names);
        EXPECT_EQ(constraints.size(), 3u + 2u + 2u) << "sizes, the chain and both edges";
        LayoutConstraint::activate(constraints);
        LayoutConstraint::activate(constraintsWithVisualFormat("H:|[content]", names));
        LayoutConstraint::activate(constraintsWithVisualFormat("V:|[content]", names));
        scene.mWindow.layoutIfNeeded();

        const bool rtl = direction == Direction::eRightToLeft;
        EXPECT_EQ(content->getFrame(), (Rect{{rtl ? -600.0 : 0.0, 0}, {900, 200}}));
        for (int page = 0; page < 3; ++page)
            EXPECT_EQ(scene.frame("v" + std::to_string(page)),
                      (Rect{{300.0 * (rtl ? 2 - page : page), 0}, {300, 200}}))
                << "page " << page << (rtl ? " rtl" : "");
    }
}

// The same strip straight in a scroll view, which is `parent` too: its edges, seen from the pages, are its
// content's, so the pages size the content and scrolling does not move them within it; page 0 is the
// rightmost in a right-to-left layout. A width or height of the scroll view stays its frame's.
TEST(VisualFormat, PagesInAScrollViewSizeItsContent)
{
    for (const Direction direction : {Direction::eLeftToRight, Direction::eRightToLeft}) {
        const DirectionScope scope(direction);
        const bool rtl = direction == Direction::eRightToLeft;
        Window window{Rect{{0, 0}, {400, 300}}};
        auto scroll = std::make_shared<ScrollView>(Rect{{50, 50}, {300, 200}});
        window.addSubview(scroll);
        std::map<std::string, View*> names = {{"parent", scroll.get()}};
        std::vector<std::shared_ptr<View>> pages;
        std::string strip = "H:|";
        for (int index = 0; index < 4; ++index) {
            const std::string name = "v" + std::to_string(index);
            pages.push_back(std::make_shared<View>(Rect{{3, 3}, {5, 5}}));
            pages.back()->setTranslatesAutoresizingMaskIntoConstraints(false);
            scroll->addSubview(pages.back());
            names[name] = pages.back().get();
            LayoutConstraint::activate(constraintsWithVisualFormat("V:|[" + name + "(==parent)]|", names));
            strip += "[" + name + "(==parent)]";
        }
        LayoutConstraint::activate(constraintsWithVisualFormat(strip + "|", names));
        for (const double offset : {0.0, 600.0}) {
            scroll->setContentOffset({offset, 0});
            scroll->setNeedsLayout();
            window.layoutIfNeeded();
            EXPECT_EQ(scroll->getFrame(), (Rect{{50, 50}, {300, 200}}));
            EXPECT_EQ(scroll->getContentSize(), (Size{1200, 200}));
            for (int page = 0; page < 4; ++page)
                EXPECT_EQ(pages[size_t(page)]->getFrame(),
                          (Rect{{300.0 * (rtl ? 3 - page : page), 0}, {300, 200}}))
                    << "page " << page << " at offset " << offset << (rtl ? " rtl" : "");
        }
        // One page fewer: the content shrinks with the strip.
        pages.back()->removeFromSuperview();
        names.erase("v3");
        LayoutConstraint::activate(
            constraintsWithVisualFormat("H:|[v0(==parent)][v1(==parent)][v2(==parent)]|", names));
        window.layoutIfNeeded();
        EXPECT_EQ(scroll->getContentSize(), (Size{900, 200}));
    }
}

// Anything outside the forms gives no constraints and says why.
TEST(VisualFormat, OtherFormsAreRefusedWithAMessage)
{
    FormatScene scene;
    auto loose = std::make_shared<View>(Rect{});
    scene.mNames["loose"] = loose.get();
    for (const char* format : {"",
                               "H:",
                               "|[a]|",
                               "X:|[a]|",
                               "H:|-[a]-|",
                               "H:|-8-[a]|",
                               "H:|[a(==100)]|",
                               "H:|[a(>=parent)]|",
                               "H:|[a(==parent,==b)]|",
                               "H:|[a(==parent@750)]|",
                               "H:|[a]-[b]|",
                               "H:|[a][missing]|",
                               "H:|[a(==missing)]|",
                               "H:|[a]||",
                               "H: |[a]|",
                               "H:|[a",
                               "H:|[]|",
                               "H:[1a]",
                               "H:|[loose]",
                               "V:[loose]|"}) {
        std::string error;
        EXPECT_TRUE(constraintsWithVisualFormat(format, scene.mNames, &error).empty()) << format;
        EXPECT_FALSE(error.empty()) << format;
    }
    std::string error;
    EXPECT_EQ(constraintsWithVisualFormat("H:[loose]", scene.mNames, &error).size(), 0u)
        << "a view with no edge and no neighbour gives nothing to tie";
}

// Leading and trailing constraints and their constants follow the direction; a change of direction lays
// the window out again. Centres and widths stay as they are.
TEST(LayoutDirection, LeadingAndTrailingFlipInRightToLeft)
{
    FormatScene scene;
    View& a = *scene.mViews["a"];
    View& b = *scene.mViews["b"];
    View& c = *scene.mViews["c"];
    View& parent = *scene.mParent;
    LayoutConstraint::activate({
        a.leadingAnchor().constraintEqualTo(parent.leadingAnchor(), 10),
        a.widthAnchor().constraintEqualToConstant(50),
        b.leadingAnchor().constraintEqualTo(a.trailingAnchor(), 5),
        b.trailingAnchor().constraintEqualTo(parent.trailingAnchor(), -20),
        c.centerXAnchor().constraintEqualTo(parent.centerXAnchor(), 30),
        c.widthAnchor().constraintEqualToConstant(40),
        a.topAnchor().constraintEqualTo(parent.topAnchor()),
        b.topAnchor().constraintEqualTo(parent.topAnchor()),
        c.topAnchor().constraintEqualTo(parent.topAnchor()),
    });
    scene.mWindow.layoutIfNeeded();
    EXPECT_EQ(a.getFrame(), (Rect{{10, 0}, {50, 10}}));
    EXPECT_EQ(b.getFrame(), (Rect{{65, 0}, {215, 10}}));
    EXPECT_EQ(c.getFrame(), (Rect{{160, 0}, {40, 10}}));

    const DirectionScope scope(Direction::eRightToLeft);
    EXPECT_TRUE(Application::sharedApplication().isRightToLeft());
    scene.mWindow.layoutIfNeeded();
    EXPECT_EQ(a.getFrame(), (Rect{{240, 0}, {50, 10}}));
    EXPECT_EQ(b.getFrame(), (Rect{{20, 0}, {215, 10}}));
    EXPECT_EQ(c.getFrame(), (Rect{{160, 0}, {40, 10}}));
}
