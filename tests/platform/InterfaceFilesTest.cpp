// Interface files: a name stands for code that builds views and connects them to their owner's outlets and
// actions by name; a file or a name the owner lacks fails the load and leaves the owner as it was.
#include "platform/views/InterfaceFiles.h"
#include "platform/controls/Button.h"
#include "platform/views/Label.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::Button;
using platform::InterfaceBuilder;
using platform::InterfaceFiles;
using platform::InterfaceOwner;
using platform::Label;
using platform::View;

namespace {

// A cell the way a screen would have one: a title label and a close button, plus what the test varies.
struct InterfaceCellOwner
{
    InterfaceCellOwner()
    {
        mOwner.addOutlet("titleLabel", mTitle);
        mOwner.addOutlet("closeButton", mClose);
        mOwner.addAction("closeTapped:", [this](View& sender) { mTapped.push_back(&sender); });
    }

    InterfaceOwner mOwner;
    std::shared_ptr<Label> mTitle;
    std::shared_ptr<Button> mClose;
    std::vector<View*> mTapped;
};

// Registers a cell file whose builder connects `outlet` to a label and `action` to a button.
void registerInterfaceCell(const std::string& file, const std::string& titleOutlet, const std::string& action,
                           bool titleIsButton = false)
{
    InterfaceFiles::shared().registerFile(file, [=](InterfaceBuilder& builder) {
        auto root = std::make_shared<View>(platform::Rect{{0, 0}, {200, 44}});
        std::shared_ptr<View> title = titleIsButton ? std::shared_ptr<View>(std::make_shared<Button>())
                                                    : std::shared_ptr<View>(std::make_shared<Label>());
        auto close = std::make_shared<Button>(platform::Rect{{150, 0}, {44, 44}});
        root->addSubview(title);
        root->addSubview(close);
        builder.connectOutlet(titleOutlet, title);
        builder.connectOutlet("closeButton", close);
        builder.connectAction(action, close);
        return std::vector<std::shared_ptr<View>>{root};
    });
}

} // namespace

TEST(InterfaceFiles, FillsTheOwnersOutletsAndBindsItsActionsByName)
{
    registerInterfaceCell("test_interface_cell", "titleLabel", "closeTapped:");
    InterfaceCellOwner cell;
    std::string error = "stale";
    const auto views = InterfaceFiles::shared().load("test_interface_cell", cell.mOwner, error);
    ASSERT_TRUE(views.has_value()) << error;
    EXPECT_TRUE(error.empty());
    ASSERT_EQ(views->size(), 1u);
    ASSERT_TRUE(cell.mTitle && cell.mClose);
    EXPECT_EQ(cell.mTitle->getSuperview(), views->front().get());
    EXPECT_EQ(cell.mClose->getSuperview(), views->front().get());

    // The action runs on a real tap of the button.
    platform::Window window(platform::Rect{{0, 0}, {200, 44}});
    window.addSubview(views->front());
    window.sendTouch(platform::Window::TouchPhase::eBegan, {170, 20});
    window.sendTouch(platform::Window::TouchPhase::eEnded, {170, 20});
    EXPECT_EQ(cell.mTapped, std::vector<View*>{cell.mClose.get()});

    // Each load makes views of its own.
    InterfaceCellOwner second;
    ASSERT_TRUE(InterfaceFiles::shared().load("test_interface_cell", second.mOwner, error).has_value());
    EXPECT_NE(second.mTitle, cell.mTitle);
}

TEST(InterfaceFiles, AnUnknownFileOrANameTheOwnerLacksFailsAndLeavesTheOwnerAsItWas)
{
    registerInterfaceCell("test_interface_bad_outlet", "subtitleLabel", "closeTapped:");
    registerInterfaceCell("test_interface_bad_action", "titleLabel", "openTapped:");
    registerInterfaceCell("test_interface_bad_class", "titleLabel", "closeTapped:", true);
    struct Case
    {
        const char* mFile;
        const char* mNamed;
    };
    const Case cases[] = {
        {"test_interface_missing", "test_interface_missing"},
        {"test_interface_bad_outlet", "subtitleLabel"},
        {"test_interface_bad_action", "openTapped:"},
        {"test_interface_bad_class", "titleLabel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mFile);
        InterfaceCellOwner cell;
        std::string error;
        EXPECT_FALSE(InterfaceFiles::shared().load(c.mFile, cell.mOwner, error).has_value());
        EXPECT_NE(error.find(c.mNamed), std::string::npos) << error;
        EXPECT_FALSE(cell.mTitle);
        EXPECT_FALSE(cell.mClose);
    }
    EXPECT_FALSE(InterfaceFiles::shared().hasFile("test_interface_missing"));
    EXPECT_TRUE(InterfaceFiles::shared().hasFile("test_interface_bad_class"));
}
