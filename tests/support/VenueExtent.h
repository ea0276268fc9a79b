#pragma once
// How much of a picture of the sample venue the venue takes: the map's own pixels against its sky, between
// rows that leave out the logo badge and the copyright line.
#include "platform/drawing/Image.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

// The sample bundle's sky (its configuration's backgroundClearColor), where no venue is drawn.
inline constexpr int scSky[3] = {0xa9, 0xc8, 0xe8};

inline bool isSky(const std::uint8_t* pixel)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(int(pixel[c]) - scSky[c]) > 3)
            return false;
    return true;
}

// The share of the picture's width and of its height that the drawn venue spans: the columns and rows with a
// few pixels other than sky, between `top` and `bottom` rows, which leave out the map's logo and copyright.
struct Extent
{
    double mWidth = 0.0;
    double mHeight = 0.0;
};

inline Extent venueExtent(const platform::Image& picture, int top, int bottom)
{
    std::vector<int> columns(size_t(picture.mWidth), 0), rows(size_t(picture.mHeight), 0);
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.mWidth; ++x)
            if (!isSky(picture.pixel(x, y))) {
                ++columns[size_t(x)];
                ++rows[size_t(y)];
            }
    const auto span = [](const std::vector<int>& counts) {
        int first = -1, last = -1;
        for (int i = 0; i < int(counts.size()); ++i)
            if (counts[size_t(i)] >= 3) {
                first = first < 0 ? i : first;
                last = i;
            }
        return first < 0 ? 0.0 : double(last - first + 1) / double(counts.size());
    };
    return {span(columns), span(rows)};
}

// The share of the pixels between `top` and `bottom` rows that are not sky. A picture of sky with only the
// building pins stays under a tenth; the sample venue's floor at a phone's size takes about a third.
inline double venueShare(const platform::Image& picture, int top, int bottom)
{
    long drawn = 0, all = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < picture.mWidth; ++x, ++all)
            drawn += isSky(picture.pixel(x, y)) ? 0 : 1;
    return all ? double(drawn) / double(all) : 0.0;
}
