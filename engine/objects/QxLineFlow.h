#pragma once

#include "foundation/QxVector.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Words (boxes of a width and a height) flowed left to right into the lines of a rectangle, top line
// first, with a gap between the words of a line. A plain value; two flows are equal when every size and
// index is exactly equal, which tells the marker layout that a new flow would move nothing.
class QxLineFlow
{
public:
    struct Item
    {
        float mWidth = 0.0f;
        float mHeight = 0.0f;
        // The word's position in the list that was flowed.
        std::int32_t mIndex = 0;
        friend bool operator==(const Item&, const Item&) = default;
    };
    struct Line
    {
        // Its words and the gaps between them.
        float mWidth = 0.0f;
        // Its tallest word.
        float mHeight = 0.0f;
        std::vector<Item> mItems;
        friend bool operator==(const Line&, const Line&) = default;
    };

    // Replaces the flow by the words (width, height), each scaled by `scale`, flowed into a rectangle of
    // `width` x `height` with `gap` x `scale` between neighbours. A word too wide for the rectangle ends the
    // flow even when later words would fit; so does the first word that no longer finds room below the
    // last line. Returns the number of words placed: the index of the first word left out.
    std::size_t flow(const std::vector<QxVec2f>& words, float scale, float width, float height, float gap);

    // The widest line.
    float getUsedWidth() const { return mUsedWidth; }
    // The heights of the lines added up.
    float getUsedHeight() const { return mUsedHeight; }
    const std::vector<Line>& getLines() const { return mLines; }

    friend bool operator==(const QxLineFlow&, const QxLineFlow&) = default;

private:
    float mUsedWidth = 0.0f;
    float mUsedHeight = 0.0f;
    std::vector<Line> mLines;
};
