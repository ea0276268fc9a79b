/*
 * Breaks words into lines greedily: a line takes words until the next one no longer fits, then the
 * height left decides whether another line opens. Sizes are scaled before they are compared with
 * the rectangle.
 */
#include "objects/QxLineFlow.h"

#include <algorithm>

std::size_t QxLineFlow::flow(const std::vector<QxVec2f>& words, float scale, float width, float height, float gap)
{
    mUsedWidth = 0.0f;
    mUsedHeight = 0.0f;
    const std::size_t count = words.size();
    if (count == 0 || height < words[0][1] * scale) {
        // With the used sizes zeroed above, the result equals a fresh, empty flow.
        mLines.clear();
        return 0;
    }

    const float scaledGap = gap * scale;
    float remainingHeight = height;
    std::size_t next = 0;
    // The lines of the last flow are reused with their storage: a layout flows again at every camera move.
    std::size_t used = 0;
    // Every line takes at least its first word, so the loop ends.
    while (next < count && !(words[next][0] * scale > width)) {
        if (used == mLines.size())
            mLines.emplace_back();
        Line& line = mLines[used++];
        line.mWidth = 0.0f;
        line.mHeight = 0.0f;
        line.mItems.clear();
        float remainingWidth = width;
        while (next < count) {
            const float wordWidth = words[next][0] * scale;
            const float needed = line.mItems.empty() ? wordWidth : scaledGap + wordWidth;
            // With scale 1, width 10, gap 1 and three words of width 4, the first leaves 6, the
            // second needs 5 and leaves 1, and the third opens a new line; the first line's width
            // is 9.
            if (remainingWidth < needed)
                break;
            const float wordHeight = words[next][1] * scale;
            line.mItems.push_back(Item{wordWidth, wordHeight, static_cast<std::int32_t>(next)});
            remainingWidth -= needed;
            line.mWidth += needed;
            line.mHeight = std::max(line.mHeight, wordHeight);
            ++next;
        }
        mUsedWidth = std::max(mUsedWidth, width - remainingWidth);
        remainingHeight -= line.mHeight;
        if (next < count && !(remainingHeight >= words[next][1] * scale))
            break;
    }
    // Lines left over from a longer flow would otherwise count in the equality test.
    mLines.resize(used);
    mUsedHeight = height - remainingHeight;
    return next;
}
