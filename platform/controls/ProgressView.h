#pragma once

#include "platform/views/View.h"

namespace platform {

// A bar that fills from its leading edge as a task advances: the track over the whole bounds, the filled part
// (progress × width) over it in the progress tint, both with rounded ends. In a right-to-left layout it fills
// from the right. Main thread only.
class ProgressView : public View
{
public:
    static constexpr double scHeight = 4.0;

    explicit ProgressView(const Rect& frame = {});

    const char* getClassName() const override { return "ProgressView"; }
    // "40%", rounded to whole per cents.
    std::string getDumpText() const override;

    float getProgress() const { return mProgress; }
    // Kept within 0 … 1; a value that is not a number counts as 0.
    void setProgress(float progress);

    // Blue by default.
    const Color& getProgressTintColor() const { return mProgressTint; }
    void setProgressTintColor(const Color& color) { mProgressTint = color; }
    // Light grey by default.
    const Color& getTrackTintColor() const { return mTrackTint; }
    void setTrackTintColor(const Color& color) { mTrackTint = color; }

    // No width of its own, scHeight high.
    Size intrinsicContentSize() const override { return {kNoIntrinsicMetric, scHeight}; }
    void drawContent(Painter& painter) const override;

private:
    float mProgress = 0.0f;
    Color mProgressTint{0.0, 0.48, 1.0, 1.0};
    Color mTrackTint{0.89, 0.89, 0.9, 1.0};
};

} // namespace platform
