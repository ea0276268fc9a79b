#pragma once

#include "platform/runtime/RunLoop.h"
#include "platform/views/View.h"

namespace platform {

// The spinning wheel of twelve grey spokes, 20 points square. While it animates, the bright spoke moves on
// one step a twelfth of a second, read from the run loop's clock (RunLoop::now) when it is painted, so that
// a picture under a virtual clock is exact. Stopped, it hides unless told otherwise.
class ActivityIndicatorView : public View
{
public:
    enum class Style
    {
        eGray = 2
    };
    static constexpr double mscSize = 20.0;
    static constexpr int mscSpokes = 12;
    // One turn of the bright spoke, in seconds.
    static constexpr double mscPeriod = 1.0;

    // Framed at the origin, 20 points square, stopped (and so hidden).
    explicit ActivityIndicatorView(Style style = Style::eGray);

    Style getStyle() const { return mStyle; }
    void setStyle(Style style) { mStyle = style; }

    // Starts the turn at the clock's reading; shows the view. Nothing when it animates already.
    void startAnimating();
    // Hides the view when hidesWhenStopped.
    void stopAnimating();
    bool isAnimating() const { return mAnimating; }
    bool getHidesWhenStopped() const { return mHidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    // The spokes' colour at full strength (the ones behind the bright spoke fade from it); grey by default.
    const Color& getColor() const { return mColor; }
    void setColor(const Color& color) { mColor = color; }

    // The spoke drawn brightest now (0 points up, then clockwise): 0 while stopped.
    int brightSpoke() const;

    Size intrinsicContentSize() const override { return {mscSize, mscSize}; }
    void drawContent(Painter& painter) const override;

    const char* getClassName() const override { return "ActivityIndicatorView"; }

private:
    Style mStyle;
    bool mAnimating = false;
    bool mHidesWhenStopped = true;
    RunLoop::Clock::time_point mStart;
    Color mColor{0.43, 0.43, 0.45, 1.0};
};

} // namespace platform
