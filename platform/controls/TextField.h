#pragma once

#include "platform/drawing/Painter.h"
#include "platform/views/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TextField;

// Hears a text field's focus. Every operation has a default: editing may begin, and nothing is done on
// begin or end.
class TextFieldDelegate
{
public:
    virtual ~TextFieldDelegate() = default;

    // Asked before the field takes the focus; false keeps it without.
    virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
    // The field has taken the focus (the keyboard is up).
    virtual void textFieldDidBeginEditing(TextField&) {}
    // The field has given the focus up (the keyboard is down).
    virtual void textFieldDidEndEditing(TextField&) {}
};

// One line of editable text in the system font, with a placeholder shown while the text is empty, an
// optional clear button at the trailing edge and the keyboard's return key kind.
//
// Focus: at most one field in the process is the first responder (it has the keyboard). becomeFirstResponder
// asks the delegate whether editing may begin; when it may, the field that had the focus gives it up first,
// and the delegate then hears textFieldDidBeginEditing. resignFirstResponder ends editing and the delegate
// hears textFieldDidEndEditing. Both answer whether the field now is (or is no longer) the first responder;
// calls made again from inside the delegate's begin or end find the change already done and do nothing more.
//
// Text: setText changes it silently. Editing (synthetic keyboard input on the first responder, or the clear
// button) calls the editing-changed actions, once per change, in the order they were added. A tap inside the
// field makes it the first responder; a tap on the clear button, shown while the text is not empty, also
// empties the text.
//
// The delegate is held weakly. Main thread only.
class TextField : public View
{
public:
    enum class ClearButtonMode
    {
        eNever,
        eWhileEditing,
        eAlways
    };
    enum class ReturnKeyType
    {
        eDefault,
        eSearch
    };
    using Action = std::function<void(TextField&)>;

    // The clear button's square side and the text's inset from the leading edge, in points.
    static constexpr double mscClearButtonSize = 28.0;
    static constexpr double mscTextInset = 4.0;

    explicit TextField(const Rect& frame = {});
    ~TextField() override;

    const std::string& getText() const { return mText; }
    // Sends no editing-changed action.
    void setText(const std::string& text);
    const std::string& getPlaceholder() const { return mPlaceholder; }
    // A placeholder without a colour of its own is drawn in a light grey.
    void setPlaceholder(const std::string& placeholder);
    void setPlaceholder(const std::string& placeholder, const Color& color);
    // The placeholder's own colour; none for a plain placeholder.
    const std::optional<Color>& getPlaceholderColor() const { return mPlaceholderColor; }
    const Color& getTextColor() const { return mStyle.mColor; }
    void setTextColor(const Color& color) { mStyle.mColor = color; }
    double getFontSize() const { return mStyle.mFontSize; }
    // Sizes that are not positive and finite are ignored.
    void setFontSize(double size);
    ClearButtonMode getClearButtonMode() const { return mClearButtonMode; }
    void setClearButtonMode(ClearButtonMode mode) { mClearButtonMode = mode; }
    ReturnKeyType getReturnKeyType() const { return mReturnKeyType; }
    void setReturnKeyType(ReturnKeyType type) { mReturnKeyType = type; }

    std::shared_ptr<TextFieldDelegate> getDelegate() const { return mDelegate.lock(); }
    void setDelegate(const std::shared_ptr<TextFieldDelegate>& delegate) { mDelegate = delegate; }
    // Called after each change of the text by editing, with the field.
    void addEditingChangedAction(Action action);

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return sFirstResponder == this; }
    // The field that has the keyboard, or null: where a host's typing goes.
    static TextField* getFirstResponder() { return sFirstResponder; }

    // Synthetic keyboard input, as the user types on the first responder (false, and nothing done, on a
    // field without the focus): text appended at the end, or the last character (code point) deleted. A
    // change calls the editing-changed actions; deleting from an empty text changes nothing.
    bool insertText(const std::string& text);
    bool deleteBackward();

    // Whether the clear button shows now, and where (in the bounds).
    bool isClearButtonShown() const;
    Rect clearButtonRect() const;

    // One line's height.
    Size intrinsicContentSize() const override;
    void drawContent(Painter& painter) const override;

    void touchesBegan(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

    const char* getClassName() const override { return "TextField"; }
    std::string getDumpText() const override { return mText.empty() ? mPlaceholder : mText; }

private:
    void sendEditingChanged();
    Rect textRect() const;

    static TextField* sFirstResponder;

    std::string mText;
    std::string mPlaceholder;
    std::optional<Color> mPlaceholderColor;
    TextStyle mStyle;
    ClearButtonMode mClearButtonMode = ClearButtonMode::eNever;
    ReturnKeyType mReturnKeyType = ReturnKeyType::eDefault;
    std::weak_ptr<TextFieldDelegate> mDelegate;
    std::vector<Action> mEditingChangedActions;
    // A touch under way and whether it began on the clear button.
    bool mTracking = false;
    bool mTrackingClear = false;
};

} // namespace platform
