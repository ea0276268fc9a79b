// The text field: the focus passed between fields and told to the delegate (also when the delegate changes it
// from inside), synthetic typing and the clear button calling the editing-changed actions while setText stays
// silent, taps in a window.
#include "platform/controls/TextField.h"
#include "platform/views/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::Point;
using platform::Rect;
using platform::TextField;
using platform::Window;
using Strings = std::vector<std::string>;

namespace {

// Records what a field's delegate hears under a name; may refuse the focus, or give it up again at once.
class RecordingDelegate : public platform::TextFieldDelegate
{
public:
    RecordingDelegate(std::string name, Strings& lines) : mName(std::move(name)), mLines(lines) {}

    bool textFieldShouldBeginEditing(TextField&) override
    {
        mLines.push_back(mName + " may begin?");
        return mAllowBegin;
    }
    void textFieldDidBeginEditing(TextField& field) override
    {
        mLines.push_back(mName + " began");
        if (mResignAtOnce)
            field.resignFirstResponder();
    }
    void textFieldDidEndEditing(TextField& field) override
    {
        mLines.push_back(mName + " ended");
        // Asked again from inside: nothing more happens.
        field.resignFirstResponder();
    }

    bool mAllowBegin = true;
    bool mResignAtOnce = false;

private:
    std::string mName;
    Strings& mLines;
};

void recordChanges(TextField& field, Strings& lines)
{
    field.addEditingChangedAction(
        [&lines](TextField& changed) { lines.push_back("changed " + changed.getText()); });
}

} // namespace

TEST(TextField, TheFocusPassesBetweenFieldsAndTheDelegateHearsItOnce)
{
    Strings lines;
    TextField a, b;
    const auto delegateA = std::make_shared<RecordingDelegate>("a", lines);
    const auto delegateB = std::make_shared<RecordingDelegate>("b", lines);
    a.setDelegate(delegateA);
    b.setDelegate(delegateB);

    // Refused: no focus, and nothing begins.
    delegateA->mAllowBegin = false;
    EXPECT_FALSE(a.becomeFirstResponder());
    EXPECT_FALSE(a.isFirstResponder());
    EXPECT_EQ(TextField::getFirstResponder(), nullptr);
    EXPECT_EQ(lines, (Strings{"a may begin?"}));
    lines.clear();

    delegateA->mAllowBegin = true;
    EXPECT_TRUE(a.becomeFirstResponder());
    EXPECT_TRUE(a.becomeFirstResponder()) << "again: already the first responder, the delegate is not asked";
    EXPECT_EQ(TextField::getFirstResponder(), &a);
    // The second field takes the focus from the first.
    EXPECT_TRUE(b.becomeFirstResponder());
    EXPECT_FALSE(a.isFirstResponder());
    EXPECT_TRUE(b.isFirstResponder());
    EXPECT_TRUE(b.resignFirstResponder());
    EXPECT_TRUE(b.resignFirstResponder()) << "without the focus, resigning is done already";
    EXPECT_EQ(lines, (Strings{"a may begin?", "a began", "b may begin?", "a ended", "b began", "b ended"}));
    lines.clear();

    // A delegate that gives the focus up as soon as editing began: the field did take it, and ends once.
    delegateA->mResignAtOnce = true;
    EXPECT_TRUE(a.becomeFirstResponder());
    EXPECT_FALSE(a.isFirstResponder());
    EXPECT_EQ(lines, (Strings{"a may begin?", "a began", "a ended"}));

    // A field destroyed with the focus leaves none behind.
    {
        TextField gone;
        ASSERT_TRUE(gone.becomeFirstResponder());
    }
    EXPECT_EQ(TextField::getFirstResponder(), nullptr);
}

TEST(TextField, TypingAndTheClearButtonAreEditsWhileSetTextIsSilent)
{
    Strings lines;
    TextField field(Rect{{0, 0}, {200, 30}});
    recordChanges(field, lines);
    field.setText("Ca");
    EXPECT_FALSE(field.insertText("x")) << "typing needs the focus";
    ASSERT_TRUE(field.becomeFirstResponder());
    EXPECT_TRUE(field.insertText("f"));
    EXPECT_TRUE(field.insertText("\xC3\xA9"));
    EXPECT_TRUE(field.insertText(""));
    EXPECT_TRUE(field.deleteBackward());
    field.setText("");
    EXPECT_TRUE(field.deleteBackward()) << "nothing to delete: no change";
    EXPECT_EQ(lines, (Strings{"changed Caf", "changed Caf\xC3\xA9", "changed Caf"}));
    lines.clear();

    // The clear button shows only with text, and as its mode says.
    const struct
    {
        TextField::ClearButtonMode mMode;
        bool mFocused;
        bool mShown;
    } modes[] = {
        {TextField::ClearButtonMode::eNever, true, false},
        {TextField::ClearButtonMode::eWhileEditing, true, true},
        {TextField::ClearButtonMode::eWhileEditing, false, false},
        {TextField::ClearButtonMode::eAlways, false, true},
    };
    for (const auto& mode : modes) {
        field.setClearButtonMode(mode.mMode);
        mode.mFocused ? field.becomeFirstResponder() : field.resignFirstResponder();
        field.setText("");
        EXPECT_FALSE(field.isClearButtonShown());
        field.setText("abc");
        EXPECT_EQ(field.isClearButtonShown(), mode.mShown) << int(mode.mMode) << " " << mode.mFocused;
    }
    field.resignFirstResponder();
    EXPECT_TRUE(lines.empty());
}

TEST(TextField, ATapFocusesTheFieldAndATapOnTheClearButtonEmptiesIt)
{
    Strings lines;
    Window window(Rect{{0, 0}, {320, 100}});
    auto field = std::make_shared<TextField>(Rect{{20, 20}, {200, 40}});
    window.addSubview(field);
    recordChanges(*field, lines);
    const auto tap = [&window](Point point) {
        window.sendTouch(Window::TouchPhase::eBegan, point);
        window.sendTouch(Window::TouchPhase::eEnded, point);
    };
    field->setClearButtonMode(TextField::ClearButtonMode::eAlways);
    field->setText("abc");
    const Rect clear = field->clearButtonRect();
    const Point onClear = field->convertPointToView(
        {clear.origin.x + clear.size.width / 2, clear.origin.y + clear.size.height / 2}, nullptr);

    tap({60, 40});
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->getText(), "abc");
    field->resignFirstResponder();

    // The clear button takes the focus as well, and the emptying is an edit.
    tap(onClear);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->getText(), "");
    EXPECT_EQ(lines, (Strings{"changed "}));
    // A field that refuses the focus is not cleared.
    Strings heard;
    const auto refusing = std::make_shared<RecordingDelegate>("f", heard);
    refusing->mAllowBegin = false;
    field->resignFirstResponder();
    field->setDelegate(refusing);
    field->setText("xyz");
    tap(onClear);
    EXPECT_EQ(field->getText(), "xyz");
    EXPECT_FALSE(field->isFirstResponder());
    // A finger that leaves the field before it lifts does nothing.
    field->setDelegate(nullptr);
    window.sendTouch(Window::TouchPhase::eBegan, onClear);
    window.sendTouch(Window::TouchPhase::eEnded, {300, 90});
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(lines, (Strings{"changed "}));
}
