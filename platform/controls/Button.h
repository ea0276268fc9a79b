#pragma once

#include "platform/drawing/Image.h"
#include "platform/drawing/Painter.h"
#include "platform/views/View.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// A button of the custom type: per state an image, a background image, a title and a title colour, each
// falling back to the normal state's when the state has none. The background image fills the bounds; the
// image and the title sit side by side in the middle. A touch that begins on an enabled button highlights
// it while the finger is inside; lifting the finger inside fires the actions in the order they were added.
// A touch that ends outside, or is cancelled, fires nothing.
class Button : public View
{
public:
    enum class State
    {
        eNormal,
        eHighlighted,
        eDisabled,
        eSelected
    };
    using Action = std::function<void(Button&)>;

    explicit Button(const Rect& frame = {});

    void setImage(const Image& image, State state);
    void setBackgroundImage(const Image& image, State state);
    void setTitle(const std::string& title, State state);
    // White in the normal state until set.
    void setTitleColor(const Color& color, State state);
    // The title's font, the system font of the size in points; 15 points, regular by default.
    void setTitleFont(double size, bool bold);

    // The state shown: disabled before highlighted before selected before normal.
    State getState() const;
    // What the state shown uses, after the fallback to the normal state.
    const Image& getCurrentImage() const;
    const Image& getCurrentBackgroundImage() const;
    const std::string& getCurrentTitle() const;
    const Color& getCurrentTitleColor() const;

    bool isEnabled() const { return mEnabled; }
    // A disabled button ends a touch in progress without firing.
    void setEnabled(bool enabled);
    bool isSelected() const { return mSelected; }
    void setSelected(bool selected) { mSelected = selected; }
    bool isHighlighted() const { return mHighlighted; }
    void setHighlighted(bool highlighted) { mHighlighted = highlighted; }

    // Called on touch-up inside, with the button.
    void addAction(Action action);

    // Image and title side by side, at least the background image's size; none without any of them.
    Size intrinsicContentSize() const override;
    void drawContent(Painter& painter) const override;

    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

    const char* getClassName() const override { return "Button"; }
    std::string getDumpText() const override { return getCurrentTitle(); }

private:
    struct StateContent
    {
        Image mImage;
        Image mBackgroundImage;
        std::string mTitle;
        Color mTitleColor;
        bool mHasImage = false;
        bool mHasBackgroundImage = false;
        bool mHasTitle = false;
        bool mHasTitleColor = false;
    };

    const StateContent& content(State state) const { return mContent[static_cast<int>(state)]; }
    StateContent& content(State state) { return mContent[static_cast<int>(state)]; }
    TextStyle titleStyle() const;

    StateContent mContent[4];
    double mTitleFontSize = 15.0;
    bool mTitleBold = false;
    bool mEnabled = true;
    bool mSelected = false;
    bool mHighlighted = false;
    bool mTracking = false;
    std::vector<Action> mActions;
};

} // namespace platform
