/*
 * Keeps one set of contents per state and picks from it at the moment of asking: getState derives
 * the state from the enabled, highlighted and selected flags, and the getCurrent methods look it
 * up, falling back to the normal state. Measuring and painting both go through those getters. The
 * touch methods drive the highlighted flag, with mTracking carrying a touch from its beginning to
 * its end, and the actions run last, when the flags are already cleared.
 */
#include "platform/controls/Button.h"

#include <algorithm>
#include <cmath>

namespace platform {

Button::Button(const Rect& frame) : View(frame)
{
    // The normal state is where every fallback ends, so it needs a title colour from the start.
    StateContent& normal = content(State::eNormal);
    normal.mTitleColor = Color{1.0, 1.0, 1.0, 1.0};
    normal.mHasTitleColor = true;
}

void Button::setImage(const Image& image, State state)
{
    content(state).mImage = image;
    // An empty image clears the flag, so setting one gives the state back to the normal state's
    // image.
    content(state).mHasImage = !image.isEmpty();
    invalidateIntrinsicContentSize();
}

void Button::setBackgroundImage(const Image& image, State state)
{
    content(state).mBackgroundImage = image;
    content(state).mHasBackgroundImage = !image.isEmpty();
    invalidateIntrinsicContentSize();
}

void Button::setTitle(const std::string& title, State state)
{
    content(state).mTitle = title;
    content(state).mHasTitle = !title.empty();
    invalidateIntrinsicContentSize();
}

void Button::setTitleColor(const Color& color, State state)
{
    content(state).mTitleColor = color;
    // Unlike images and titles, a colour once set for a state stays set, as no value counts as
    // empty. The size does not depend on it, so layout is left alone.
    content(state).mHasTitleColor = true;
}

void Button::setTitleFont(double size, bool bold)
{
    // A size that is not finite or not positive keeps the previous one, while the weight below
    // still applies.
    if (std::isfinite(size) && size > 0.0)
        mTitleFontSize = size;
    mTitleBold = bold;
    invalidateIntrinsicContentSize();
}

Button::State Button::getState() const
{
    if (!mEnabled)
        return State::eDisabled;
    if (mHighlighted)
        return State::eHighlighted;
    if (mSelected)
        return State::eSelected;
    return State::eNormal;
}

const Image& Button::getCurrentImage() const
{
    const StateContent& current = content(getState());
    return current.mHasImage ? current.mImage : content(State::eNormal).mImage;
}

const Image& Button::getCurrentBackgroundImage() const
{
    const StateContent& current = content(getState());
    return current.mHasBackgroundImage ? current.mBackgroundImage : content(State::eNormal).mBackgroundImage;
}

const std::string& Button::getCurrentTitle() const
{
    const StateContent& current = content(getState());
    return current.mHasTitle ? current.mTitle : content(State::eNormal).mTitle;
}

const Color& Button::getCurrentTitleColor() const
{
    const StateContent& current = content(getState());
    return current.mHasTitleColor ? current.mTitleColor : content(State::eNormal).mTitleColor;
}

void Button::setEnabled(bool enabled)
{
    mEnabled = enabled;
    if (!enabled) {
        // With tracking off, the touch's later moves and its end are ignored, even if the button
        // is enabled again before the finger lifts.
        mTracking = false;
        mHighlighted = false;
    }
}

void Button::addAction(Action action)
{
    // An empty function is dropped here, since calling it in touchesEnded would throw.
    if (action)
        mActions.push_back(std::move(action));
}

TextStyle Button::titleStyle() const
{
    TextStyle style;
    style.mFontSize = mTitleFontSize;
    style.mBold = mTitleBold;
    style.mColor = getCurrentTitleColor();
    style.mAlignment = TextStyle::Alignment::eCenter;
    style.mLines = 1;
    return style;
}

Size Button::intrinsicContentSize() const
{
    const Image& image = getCurrentImage();
    const Image& background = getCurrentBackgroundImage();
    const std::string& title = getCurrentTitle();
    if (image.isEmpty() && background.isEmpty() && title.empty())
        return {kNoIntrinsicMetric, kNoIntrinsicMetric};
    Size size;
    if (!image.isEmpty())
        size = {image.widthInPoints(), image.heightInPoints()};
    if (!title.empty()) {
        const Size text = Painter::measureText(title, titleStyle());
        // Widths add up and heights take the larger: a 20 by 20 image with a title of 50.3 by 17.9
        // gives 71 by 20. Rounding up keeps the title from being cut by a fraction of a point.
        size.width += std::ceil(text.width);
        size.height = std::max(size.height, std::ceil(text.height));
    }
    if (!background.isEmpty()) {
        size.width = std::max(size.width, background.widthInPoints());
        size.height = std::max(size.height, background.heightInPoints());
    }
    return size;
}

void Button::drawContent(Painter& painter) const
{
    const Rect& bounds = getBounds();
    const Image& background = getCurrentBackgroundImage();
    if (!background.isEmpty())
        painter.drawImage(background, bounds);

    // The image keeps its size unless the bounds are smaller, then it shrinks to fit, proportions kept.
    const Image& image = getCurrentImage();
    Size imageSize;
    if (!image.isEmpty()) {
        imageSize = {image.widthInPoints(), image.heightInPoints()};
        // The 1.0 stops small images from growing. A 40 by 20 image in bounds of 20 by 20 gets a
        // factor of 0.5 and is drawn 20 by 10.
        const double fit =
            std::min({1.0, bounds.size.width / imageSize.width, bounds.size.height / imageSize.height});
        imageSize = {imageSize.width * fit, imageSize.height * fit};
    }
    const std::string& title = getCurrentTitle();
    const TextStyle style = titleStyle();
    Size textSize;
    if (!title.empty()) {
        textSize = Painter::measureText(title, style);
        // The title gets at most what the image leaves: in bounds 100 wide, beside a 30 wide
        // image, a title of 90.2 is held to 70.
        textSize.width = std::min(std::ceil(textSize.width), std::max(0.0, bounds.size.width - imageSize.width));
    }
    // Image and title are centred as one block: with 100 points of width, an image of 20 and a
    // title of 40, the image starts at 20 and the title at 40.
    double x = bounds.origin.x + (bounds.size.width - imageSize.width - textSize.width) / 2;
    const double middle = bounds.origin.y + bounds.size.height / 2;
    if (!image.isEmpty()) {
        painter.drawImage(image, Rect{{x, middle - imageSize.height / 2}, imageSize});
        x += imageSize.width;
    }
    if (!title.empty())
        painter.drawText(title, Rect{{x, bounds.origin.y}, {textSize.width, bounds.size.height}}, style);
}

void Button::touchesBegan(const TouchList& touches)
{
    if (!mEnabled || touches.empty())
        return;
    mTracking = true;
    mHighlighted = pointInside(touches.front());
}

void Button::touchesMoved(const TouchList& touches)
{
    if (!mTracking || touches.empty())
        return;
    // Tracking goes on while the finger is outside, so sliding back in highlights the button
    // again.
    mHighlighted = pointInside(touches.front());
}

void Button::touchesEnded(const TouchList& touches)
{
    if (!mTracking)
        return;
    // Cleared before any action runs, so that an action asking for the state no longer finds the
    // button highlighted.
    mTracking = false;
    mHighlighted = false;
    if (!mEnabled || touches.empty() || !pointInside(touches.front()))
        return;
    // A copy: an action may add actions, or drop the last reference to the button's owner.
    const std::vector<Action> actions = mActions;
    for (const Action& action : actions)
        action(*this);
}

void Button::touchesCancelled(const TouchList&)
{
    mTracking = false;
    mHighlighted = false;
}

} // namespace platform
