/*
 * Edits a line of text at its end only: insertText appends, deleteBackward removes the last code
 * point, and both refuse unless the field has the focus. The focus is one static pointer shared by
 * all fields, so taking it makes the previous holder resign first. A tap that ends inside the
 * field asks for the focus and, if it began and ended on the clear button, empties the text. Edits
 * by these routes run the editing-changed actions, while setText does not.
 */
#include "platform/controls/TextField.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A plain placeholder's colour, and the clear button's disc.
const Color kPlaceholderGrey{0.0, 0.0, 0.1, 0.22};
const Color kClearDisc{0.55, 0.55, 0.58, 1.0};
const Color kClearCross{1.0, 1.0, 1.0, 1.0};
const Color kCaret{0.0, 0.48, 1.0, 1.0};
constexpr double kClearDiscRadius = 8.0;
constexpr double kClearCrossHalf = 3.5;
constexpr double kCaretWidth = 2.0;

// The right and bottom edges count as outside.
bool inside(const Rect& rect, const Point& point)
{
    return point.x >= rect.origin.x && point.y >= rect.origin.y && point.x < rect.origin.x + rect.size.width &&
           point.y < rect.origin.y + rect.size.height;
}

} // namespace

// A plain pointer that owns nothing, so the destructor has to clear it when the focused field goes
// away.
TextField* TextField::sFirstResponder = nullptr;

TextField::TextField(const Rect& frame) : View(frame)
{
    mStyle.mLines = 1;
}

TextField::~TextField()
{
    // The owner is going away: no delegate is told.
    if (sFirstResponder == this)
        sFirstResponder = nullptr;
}

void TextField::setText(const std::string& text)
{
    mText = text;
}

void TextField::setPlaceholder(const std::string& placeholder)
{
    mPlaceholder = placeholder;
    // Drops a colour given earlier with the other overload, so that the plain grey is used again.
    mPlaceholderColor.reset();
}

void TextField::setPlaceholder(const std::string& placeholder, const Color& color)
{
    mPlaceholder = placeholder;
    mPlaceholderColor = color;
}

void TextField::setFontSize(double size)
{
    // An unchanged size returns early too, which spares a needless layout.
    if (!std::isfinite(size) || size <= 0.0 || size == mStyle.mFontSize)
        return;
    mStyle.mFontSize = size;
    invalidateIntrinsicContentSize();
}

void TextField::addEditingChangedAction(Action action)
{
    if (action)
        mEditingChangedActions.push_back(std::move(action));
}

bool TextField::becomeFirstResponder()
{
    if (isFirstResponder())
        return true;
    // Asked before anything changes, so that a refusal leaves the focus with the field that has
    // it.
    if (const std::shared_ptr<TextFieldDelegate> delegate = getDelegate();
        delegate && !delegate->textFieldShouldBeginEditing(*this))
        return false;
    // The previous field's delegate hears of the end of editing before this field's delegate hears
    // of the beginning.
    if (sFirstResponder)
        sFirstResponder->resignFirstResponder();
    sFirstResponder = this;
    // The delegate may give the focus up again from here; the field did take it.
    if (const std::shared_ptr<TextFieldDelegate> delegate = getDelegate())
        delegate->textFieldDidBeginEditing(*this);
    return true;
}

bool TextField::resignFirstResponder()
{
    if (!isFirstResponder())
        return true;
    // Cleared before the delegate hears it, so that a resign from inside the delegate does nothing.
    sFirstResponder = nullptr;
    if (const std::shared_ptr<TextFieldDelegate> delegate = getDelegate())
        delegate->textFieldDidEndEditing(*this);
    return true;
}

bool TextField::insertText(const std::string& text)
{
    if (!isFirstResponder())
        return false;
    // Nothing to insert counts as success, but the actions do not run as the text has not changed.
    if (text.empty())
        return true;
    mText += text;
    sendEditingChanged();
    return true;
}

bool TextField::deleteBackward()
{
    if (!isFirstResponder())
        return false;
    if (mText.empty())
        return true;
    // Back over the continuation bytes of UTF-8 to the start of the last code point.
    size_t start = mText.size() - 1;
    // Continuation bytes have the form 10xxxxxx. For a text ending in the bytes C3 A9, start first
    // points at A9, steps back to C3 and stops, and the erase removes both. Erasing A9 alone would
    // leave broken UTF-8.
    while (start > 0 && (static_cast<unsigned char>(mText[start]) & 0xC0) == 0x80)
        --start;
    mText.erase(start);
    sendEditingChanged();
    return true;
}

void TextField::sendEditingChanged()
{
    // A copy: an action may add actions, or drop the last reference to the field's owner.
    const std::vector<Action> actions = mEditingChangedActions;
    for (const Action& action : actions)
        action(*this);
}

bool TextField::isClearButtonShown() const
{
    if (mText.empty())
        return false;
    switch (mClearButtonMode) {
    case ClearButtonMode::eNever:
        return false;
    case ClearButtonMode::eWhileEditing:
        return isFirstResponder();
    case ClearButtonMode::eAlways:
        return true;
    }
    return false;
}

Rect TextField::clearButtonRect() const
{
    const Rect& bounds = getBounds();
    // The button is a square that shrinks with a field lower than its usual size, so it never
    // sticks out above or below.
    const double side = std::min(mscClearButtonSize, bounds.size.height);
    return {{bounds.origin.x + bounds.size.width - side, bounds.origin.y + (bounds.size.height - side) / 2},
            {side, side}};
}

Rect TextField::textRect() const
{
    const Rect& bounds = getBounds();
    double width = bounds.size.width - mscTextInset;
    if (isClearButtonShown())
        width -= clearButtonRect().size.width;
    // A field narrower than the inset and the button gets an empty area rather than a negative
    // width.
    return {{bounds.origin.x + mscTextInset, bounds.origin.y}, {std::max(0.0, width), bounds.size.height}};
}

Size TextField::intrinsicContentSize() const
{
    // Measures an empty string, so the height depends on the font and not on what is typed.
    const Size line = Painter::measureText("", mStyle);
    return {kNoIntrinsicMetric, std::ceil(line.height)};
}

void TextField::drawContent(Painter& painter) const
{
    const Rect area = textRect();
    if (mText.empty()) {
        TextStyle placeholder = mStyle;
        placeholder.mColor = mPlaceholderColor.value_or(kPlaceholderGrey);
        if (!mPlaceholder.empty())
            painter.drawText(mPlaceholder, area, placeholder);
    } else {
        painter.drawText(mText, area, mStyle);
    }
    if (isFirstResponder()) {
        const double textWidth = mText.empty() ? 0.0 : Painter::measureText(mText, mStyle).width;
        // The caret follows the text, but stops at the area's right edge when the text is wider.
        // With text 30 wide in an area 100 wide its centre lies 31 from the area's left; with text
        // 140 wide, 101.
        const double x = area.origin.x + std::min(textWidth, area.size.width) + kCaretWidth / 2;
        const double lineHeight = Painter::measureText("", mStyle).height;
        const double middle = area.origin.y + area.size.height / 2;
        painter.strokeLine({x, middle - lineHeight / 2}, {x, middle + lineHeight / 2}, kCaret, kCaretWidth);
    }
    if (isClearButtonShown()) {
        const Rect button = clearButtonRect();
        const Point centre{button.origin.x + button.size.width / 2, button.origin.y + button.size.height / 2};
        painter.fillRoundedRect({{centre.x - kClearDiscRadius, centre.y - kClearDiscRadius},
                                 {2 * kClearDiscRadius, 2 * kClearDiscRadius}},
                                kClearDiscRadius, kClearDisc);
        painter.strokeLine({centre.x - kClearCrossHalf, centre.y - kClearCrossHalf},
                           {centre.x + kClearCrossHalf, centre.y + kClearCrossHalf}, kClearCross, 1.5);
        painter.strokeLine({centre.x - kClearCrossHalf, centre.y + kClearCrossHalf},
                           {centre.x + kClearCrossHalf, centre.y - kClearCrossHalf}, kClearCross, 1.5);
    }
}

void TextField::touchesBegan(const TouchList& touches)
{
    if (touches.empty())
        return;
    mTracking = true;
    // Noted at the start, because a touch that begins elsewhere and slides onto the button must
    // not clear the text.
    mTrackingClear = isClearButtonShown() && inside(clearButtonRect(), touches.front());
}

void TextField::touchesEnded(const TouchList& touches)
{
    if (!mTracking)
        return;
    mTracking = false;
    // A finger lifted outside the field neither takes the focus nor clears.
    if (touches.empty() || !pointInside(touches.front()))
        return;
    // The button is looked up again since the text or the focus may have changed during the touch.
    // This comes before the focus is taken, which could itself make the button appear in the
    // eWhileEditing mode.
    const bool clear = mTrackingClear && isClearButtonShown() && inside(clearButtonRect(), touches.front());
    // The order matters: becomeFirstResponder runs for every tap that gets here, whether or not it
    // clears. The focus is checked once more because the delegate may have given it up while the
    // call still returned true.
    if (!becomeFirstResponder() || !clear || !isFirstResponder())
        return;
    mText.clear();
    sendEditingChanged();
}

void TextField::touchesCancelled(const TouchList&)
{
    mTracking = false;
    mTrackingClear = false;
}

} // namespace platform
