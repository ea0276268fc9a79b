#include "text/QxTextSpans.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A target of `columns` x `rows` pixels of `bpp` bytes inside a larger block whose other bytes are a
// guard pattern, with a baton over the target and its origin at (originX, originY).
struct Target
{
    static constexpr unsigned char mscGuard = 0xA5;
    static constexpr size_t mscMargin = 64;

    Target(int columns, int rows, int bpp, int originX, int originY)
        : mColumns(columns), mRows(rows), mBpp(bpp), mBlock(mscMargin * 2 + size_t(columns * rows * bpp), mscGuard)
    {
        std::fill(target(), target() + columns * rows * bpp, 0);
        mBaton.first_pixel = target();
        mBaton.last_pixel = target() + columns * rows * bpp;
        mBaton.pitch = uint32_t(columns * bpp);
        mBaton.bpp = bpp;
        mBaton.origin_x = originX;
        mBaton.origin_y = originY;
    }

    unsigned char* target() { return mBlock.data() + mscMargin; }
    bool guardsIntact() const
    {
        for (size_t i = 0; i < mscMargin; ++i)
            if (mBlock[i] != mscGuard || mBlock[mBlock.size() - 1 - i] != mscGuard)
                return false;
        return true;
    }
    // Row by row, one character a pixel: '.' untouched, '#' written (the first byte of the pixel).
    std::vector<std::string> picture()
    {
        std::vector<std::string> rows;
        for (int y = 0; y < mRows; ++y) {
            std::string row;
            for (int x = 0; x < mColumns; ++x)
                row += target()[(y * mColumns + x) * mBpp] ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    int mColumns;
    int mRows;
    int mBpp;
    std::vector<unsigned char> mBlock;
    spanner_baton_t mBaton;
};

} // namespace

// Glyphs reach outside their texture (marks stacked above the line, a line cut to the texture's bound,
// negative bearings): the writers must clip every span to the target, row and columns, and never wrap a
// span into the neighbouring row.
TEST(TextSpans, WritersClipEverySpanToTheTarget)
{
    struct Case
    {
        const char* what;
        int y;
        FT_Span span;
        std::vector<std::string> expected;
    };
    // A 6 x 3 target whose origin is at column 2, row 1: span x covers column 2 + x - 1.
    const Case cases[] = {
        {"inside, on the origin's row", 0, {1, 3, 255}, {"......", "..###.", "......"}},
        {"one row up", 1, {0, 2, 255}, {".##...", "......", "......"}},
        {"one row down", -1, {3, 1, 255}, {"......", "......", "....#."}},
        {"above the first row", 2, {0, 3, 255}, {"......", "......", "......"}},
        {"far above", 1000, {0, 3, 255}, {"......", "......", "......"}},
        {"below the last row", -2, {0, 3, 255}, {"......", "......", "......"}},
        {"left of the row", 0, {-4, 5, 255}, {"......", "##....", "......"}},
        {"right of the row, not into the next", 1, {3, 10, 255}, {"....##", "......", "......"}},
        {"wholly right of the row", 0, {20, 4, 255}, {"......", "......", "......"}},
        {"wider than the row", -1, {-10, 40, 255}, {"......", "......", "######"}},
    };
    for (int bpp : {1, 4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (bpp == 1 ? ", alpha" : ", RGBA"));
            Target fill(6, 3, bpp, 2, 1);
            QxTextSpans::fill(c.y, 1, &c.span, &fill.mBaton);
            EXPECT_EQ(fill.picture(), c.expected);
            EXPECT_TRUE(fill.guardsIntact());

            Target border(6, 3, bpp, 2, 1);
            // The border writer darkens RGBA pixels; an alpha target is left alone.
            if (bpp == 4)
                std::fill(border.target(), border.target() + 6 * 3 * 4, 0xFF);
            QxTextSpans::border(c.y, 1, &c.span, &border.mBaton);
            EXPECT_TRUE(border.guardsIntact());
            if (bpp == 4) {
                std::vector<std::string> dark;
                for (int y = 0; y < 3; ++y) {
                    std::string row;
                    for (int x = 0; x < 6; ++x)
                        row += border.target()[(y * 6 + x) * 4] == 0 ? '#' : '.';
                    dark.push_back(row);
                }
                EXPECT_EQ(dark, c.expected);
            } else {
                EXPECT_EQ(border.picture(), (std::vector<std::string>{"......", "......", "......"}));
            }
        }
    }

    // An origin far outside the buffer (no address is formed from it) writes nothing.
    for (const auto& origin : {std::pair{INT32_MAX - 1, 1}, std::pair{INT32_MIN + 1, 1},
                               std::pair{2, INT32_MIN + 1}, std::pair{2, INT32_MAX - 1}}) {
        Target far(6, 3, 4, origin.first, origin.second);
        const FT_Span spans[] = {{0, 3, 255}, {INT16_MAX, UINT16_MAX, 255}, {INT16_MIN, UINT16_MAX, 255}};
        for (int y : {0, 1, -1})
            QxTextSpans::fill(y, 3, spans, &far.mBaton);
        EXPECT_TRUE(far.guardsIntact());
    }
}

TEST(TextSpans, FillOrsCoverageIntoEveryByteAndBorderDarkensOnlyTheColour)
{
    Target rgba(4, 1, 4, 0, 0);
    const FT_Span first = {1, 2, 0x30};
    const FT_Span second = {2, 2, 0x0C};
    QxTextSpans::fill(0, 1, &first, &rgba.mBaton);
    QxTextSpans::fill(0, 1, &second, &rgba.mBaton);
    const std::vector<unsigned char> filled(rgba.target(), rgba.target() + 16);
    EXPECT_EQ(filled, (std::vector<unsigned char>{0x30, 0x30, 0x30, 0x30, 0x3C, 0x3C, 0x3C, 0x3C, 0x0C, 0x0C, 0x0C,
                                                  0x0C, 0, 0, 0, 0}));
    const FT_Span edge = {1, 1, 0x41};
    QxTextSpans::border(0, 1, &edge, &rgba.mBaton);
    EXPECT_EQ(std::vector<unsigned char>(rgba.target(), rgba.target() + 4),
              (std::vector<unsigned char>{0, 0, 0, 0x71}));

    // Measuring only records the extent, in span coordinates.
    spanner_baton_t measure;
    EXPECT_FALSE(measure.hasExtent());
    const FT_Span row[] = {{-3, 2, 255}, {5, 4, 255}};
    QxTextSpans::measure(7, 2, row, &measure);
    QxTextSpans::measure(-2, 1, row, &measure);
    EXPECT_EQ(measure.min_span_x, -3);
    EXPECT_EQ(measure.max_span_x, 9);
    EXPECT_EQ(measure.min_y, -2);
    EXPECT_EQ(measure.max_y, 7);
}
