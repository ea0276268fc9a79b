/*
 * Collects style changes through chainable setters, each raising a flag, and copies just the
 * flagged parts into the layout state, so that whatever was not set keeps its value from earlier
 * entries.
 */
#include "text/QxTextStyleCommand.h"

#include "text/QxTextLayoutState.h"

QxTextStyleCommand& QxTextStyleCommand::setColor(float red, float green, float blue, float alpha)
{
    mColor[0] = red;
    mColor[1] = green;
    mColor[2] = blue;
    mColor[3] = alpha;
    mHasColor = true;
    return *this;
}

QxTextStyleCommand& QxTextStyleCommand::setPosition(float x, float y)
{
    mPosition[0] = x;
    mPosition[1] = y;
    mHasPosition = true;
    return *this;
}

QxTextStyleCommand& QxTextStyleCommand::setLeftAligned(bool leftAligned)
{
    mLeftAligned = leftAligned;
    mHasAlignment = true;
    return *this;
}

void QxTextStyleCommand::apply(QxTextLayoutState& state)
{
    if (mHasColor) {
        for (int c = 0; c < 4; ++c)
            state.mColor[c] = mColor[c];
    }
    // Line start and pen move together; otherwise the next newline would take the pen back to the
    // previous x.
    if (mHasPosition) {
        state.mLineStartX = state.mPenX = mPosition[0];
        state.mLineStartY = state.mPenY = mPosition[1];
    }
    if (mHasAlignment)
        state.mLeftAligned = mLeftAligned;
}
