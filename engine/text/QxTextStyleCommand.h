#pragma once

#include "text/QxTextCommand.h"

// The text command of the engine's producers: any of colour, position (line start and pen together) and
// alignment, each changed only when set. What is set stays in force for the following entries of the frame;
// every frame starts white, left aligned, at the top-left corner.
class QxTextStyleCommand : public QxTextCommand
{
public:
    QxTextStyleCommand() = default;

    // Red, green, blue, alpha in 0 to 1.
    QxTextStyleCommand& setColor(float red, float green, float blue, float alpha);
    // Normalised device coordinates of the top of the first line: left aligned, where it starts; right
    // aligned, where it ends. Newlines come back to this x.
    QxTextStyleCommand& setPosition(float x, float y);
    QxTextStyleCommand& setLeftAligned(bool leftAligned);
    // Back to a new command's state: nothing set.
    void reset()
    {
        for (float& channel : mColor)
            channel = 1.0f;
        mPosition[0] = -1.0f;
        mPosition[1] = 1.0f;
        mLeftAligned = true;
        mHasColor = mHasPosition = mHasAlignment = false;
    }

    void apply(QxTextLayoutState& state) override;

private:
    float mColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mPosition[2] = {-1.0f, 1.0f};
    bool mLeftAligned = true;
    bool mHasColor = false;
    bool mHasPosition = false;
    bool mHasAlignment = false;
};
