/*
 * Answers questions about single glyphs from the HarfBuzz arrays of a shaped line and releases the
 * shaping buffer at the end.
 */
#include "text/QxTextLayout.h"

#include <hb.h>

#include <cassert>

QxTextLayout::QxTextLayout(const std::string& text, bool outline) : mOutline(outline), mText(text) {}

QxTextLayout::~QxTextLayout()
{
    if (mBuffer)
        hb_buffer_destroy(mBuffer);
}

std::uint32_t QxTextLayout::getGlyphId(unsigned i) const
{
    // The bound is an assertion, absent from builds with NDEBUG, so callers must keep i below
    // getGlyphCount(), which is 0 without shaping.
    assert(i < mGlyphCount);
    // After shaping, HarfBuzz keeps the font's glyph index in this field, no longer a character.
    return mGlyphInfos[i].codepoint;
}

std::uint32_t QxTextLayout::getCluster(unsigned i) const
{
    assert(i < mGlyphCount);
    return mGlyphInfos[i].cluster;
}

int QxTextLayout::getXAdvance(unsigned i) const
{
    assert(i < mGlyphCount);
    return mGlyphPositions[i].x_advance;
}

int QxTextLayout::getYAdvance(unsigned i) const
{
    assert(i < mGlyphCount);
    return mGlyphPositions[i].y_advance;
}

int QxTextLayout::getXOffset(unsigned i) const
{
    assert(i < mGlyphCount);
    return mGlyphPositions[i].x_offset;
}

int QxTextLayout::getYOffset(unsigned i) const
{
    assert(i < mGlyphCount);
    return mGlyphPositions[i].y_offset;
}
