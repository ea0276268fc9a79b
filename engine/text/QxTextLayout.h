#pragma once

#include "foundation/QxRefCounted.h"

#include <cstdint>
#include <string>

struct hb_buffer_t;
struct hb_glyph_info_t;
struct hb_glyph_position_t;

// One line of text shaped and measured by the text label manager (QxTextLabelManager::layoutText): the
// positioned glyphs, the ink bounds and the power-of-two texture that holds them.
//
// Units: bounds in pixels relative to the pen origin, y upwards; glyph advances and offsets in 26.6 fixed
// point, as shaping gives them. getRight() includes the right margin, so getWidth() is the drawn width.
//
// Threads: a layout is never changed once layoutText has returned it. The main thread keeps it on a label
// and hands it to the load job that renders the label's texture; both only read it, and the glyph data is
// only read under the manager's mutex. It is counted like any QxRefCounted, so either side may drop it
// last (its destructor frees the shaping buffer on that thread).
class QxTextLayout : public QxRefCounted
{
public:
    QxTextLayout(const std::string& text, bool outline);
    QxTextLayout(const QxTextLayout&) = delete;
    QxTextLayout& operator=(const QxTextLayout&) = delete;
    ~QxTextLayout() override;

    // The text as given to layoutText, byte for byte: what a label compares a new text with.
    const std::string& getText() const { return mText; }
    // The text that was shaped: getText() with every invalid UTF-8 sequence replaced by U+FFFD and, when
    // the line would be wider than a texture may be, cut at a cluster boundary and ended with "…".
    const std::string& getShapedText() const { return mShapedText; }
    bool isCut() const { return mCut; }
    bool isOutline() const { return mOutline; }
    // False for a layout made while no font was loaded: it has no glyphs and no size.
    bool hasShaping() const { return mBuffer != nullptr; }
    // Which load of the manager's font shaped the layout; a glyph index means nothing to another font.
    std::uint32_t getFontSerial() const { return mFontSerial; }

    unsigned getGlyphCount() const { return mGlyphCount; }
    // Glyph index, cluster (byte offset into getShapedText()), advances and offsets of glyph i < count.
    std::uint32_t getGlyphId(unsigned i) const;
    std::uint32_t getCluster(unsigned i) const;
    int getXAdvance(unsigned i) const;
    int getYAdvance(unsigned i) const;
    int getXOffset(unsigned i) const;
    int getYOffset(unsigned i) const;

    float getLeft() const { return mLeft; }
    float getRight() const { return mRight; }
    float getBottom() const { return mBottom; }
    float getTop() const { return mTop; }
    int getWidth() const { return mWidth; }
    // The font's ascender minus descender at the current size, in whole pixels.
    int getLineHeight() const { return mLineHeight; }
    unsigned getTextureWidth() const { return mTextureWidth; }
    unsigned getTextureHeight() const { return mTextureHeight; }

private:
    friend class QxTextLabelManager;

    hb_buffer_t* mBuffer = nullptr;
    unsigned mGlyphCount = 0;
    const hb_glyph_info_t* mGlyphInfos = nullptr;
    const hb_glyph_position_t* mGlyphPositions = nullptr;
    bool mOutline;
    bool mCut = false;
    std::string mText;
    std::string mShapedText;
    std::uint32_t mFontSerial = 0;
    unsigned mTextureWidth = 0;
    unsigned mTextureHeight = 0;
    float mRight = 0.0f;
    float mLeft = 0.0f;
    float mTop = 0.0f;
    float mBottom = 0.0f;
    int mWidth = 0;
    int mLineHeight = 0;
};
