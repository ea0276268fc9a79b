#include "text/QxOverlayFont.h"

#include "buffers/QxDataBuffer.h"
#include "bytearrays/QxByteArray.h"
#include "renderer/QxGeometry.h"
#include "renderer/QxIndexBuffer.h"
#include "renderer/QxModel.h"
#include "renderer/QxRenderBatch.h"
#include "renderer/QxRenderingTechniqueInstance.h"
#include "renderer/QxVertexBuffer.h"
#include "renderer/QxVertexCursor.h"
#include "renderer/QxVertexFormat.h"
#include "renderstates/QxStateSet.h"
#include "shadervalues/QxShaderParameters.h"
#include "text/QxOverlayGlyphSource.h"
#include "text/QxTextCommand.h"
#include "text/QxTextLayoutState.h"
#include "textures/QxGraphicsTexture.h"
#include "textures/QxTexture2D.h"
#include "textures/QxTextureSampler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

QxOverlayFont::QxOverlayFont() = default;

QxOverlayFont::~QxOverlayFont() = default;

void QxOverlayFont::setTexture(QxGraphicsTexture* texture)
{
    mTexture = texture;
}

void QxOverlayFont::setTextureFile(QxByteArray* file)
{
    mTextureFile = file;
}

void QxOverlayFont::setGlyphCoord(int glyph, int corner, float u, float v)
{
    mGlyphCoords[glyph][corner][0] = u;
    mGlyphCoords[glyph][corner][1] = v;
}

namespace {

// Tab and space move the pen; 0 is skipped; newlines break lines.
bool isVisible(unsigned char c)
{
    return c != 0 && c != '\t' && c != '\n' && c != ' ';
}

// The code point of the UTF-8 sequence at `i`, which moves past it. A byte that does not start a
// well-formed sequence (RFC 3629: no overlong forms, surrogates or values past U+10FFFF) is U+FFFD and
// moves one byte.
uint32_t nextCodePoint(const std::string& text, size_t& i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
        const unsigned char next = byte(i + k);
        valid = next >= (k == 1 ? low : 0x80) && next <= (k == 1 ? high : 0xBF);
        code = (code << 6) | (next & 0x3F);
    }
    if (!valid) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return code;
}

// Truncated toward zero; out-of-range values (and NaN) stop at the ends of the byte.
uint8_t toByte(float value)
{
    return value > 0.0f ? (value < 255.0f ? static_cast<uint8_t>(value) : 255) : 0;
}

// The archive's atlas: 256 pixels a side, 16 cells of 16 pixels a row (tools/overlay-font).
constexpr int scAtlasSide = 256;
constexpr int scCellSide = 16;
constexpr int scCellsARow = scAtlasSide / scCellSide;

// Past this many glyphs in one frame the rest is not drawn: the buffers' bytes must fit 31 bits.
constexpr int64_t scMaxGlyphs = 1 << 22;

} // namespace

void QxOverlayFont::buildText(QxModel* model, std::list<QxOverlayTextEntry>& entries,
                              std::list<QxOverlayTextEntry>* spent)
{
    QxRenderBatch* batch =
        model && !model->getRenderBatches().empty() ? model->getRenderBatches().front().get() : nullptr;
    QxRenderingTechniqueInstance* instance = batch ? batch->getTechnique() : nullptr;
    QxGeometry* geometry = batch ? batch->getGeometry() : nullptr;
    if (!instance || !geometry)
        return;

    // Every code point's cell is known before the layout starts, so that the atlas the layout's texture
    // coordinates refer to is the one drawn.
    int64_t glyphs = 0;
    for (const QxOverlayTextEntry& entry : entries) {
        for (size_t i = 0; i < entry.mText.size();) {
            const uint32_t code = nextCodePoint(entry.mText, i);
            if (code < 256) {
                glyphs += isVisible(static_cast<unsigned char>(code)) ? 1 : 0;
            } else {
                glyphOf(code);
                ++glyphs;
            }
        }
    }
    if (mExtraChanged)
        rebuildExtendedAtlas();
    // Indices are 32-bit: a frame may hold more than the 65,536 vertices a 16-bit index reaches.
    const int count = static_cast<int>(std::min(glyphs, scMaxGlyphs) * 6);
    QxRefPtr<QxIndexBuffer> indices(geometry->getIndexBuffer());
    QxRefPtr<QxVertexBuffer> vertices(geometry->getVertexBuffer());
    bool replaced = false;
    if (!indices || indices->getNbIndices() < count || indices->getElementSize() != sizeof(uint32_t)) {
        indices = new QxIndexBuffer(count, sizeof(uint32_t), QxGraphicsBuffer::eUsageMemory);
        replaced = true;
    }
    if (!mTextFormat)
        mTextFormat = QxVertexFormat::fromString("P3fT02fC4b");
    const QxRefPtr<QxVertexFormat>& format = mTextFormat;
    if (!vertices || vertices->getNbVertices() < count || !vertices->getFormat() ||
        vertices->getFormat()->getStride() != format->getStride()) {
        vertices = new QxVertexBuffer(format.get(), count, QxGraphicsBuffer::eUsageMemory);
        replaced = true;
    }
    if (replaced)
        geometry->set(QxGeometry::eTriangles, vertices.get(), indices.get());
    bindTexture(instance);

    QxVertexCursor cursor(vertices.get());
    QxTextLayoutState state;
    state.mCursor = &cursor;
    state.mIndexOut = reinterpret_cast<uint32_t*>(indices->getData()->getData());
    state.mVertexLimit = count;
    while (!entries.empty()) {
        QxOverlayTextEntry& entry = entries.front();
        if (entry.mCommand) {
            entry.mCommand->apply(state);
            if (!spent)
                entry.mCommand.reset();
        }
        if (state.mLeftAligned)
            layoutLeftAligned(state, entry.mText);
        else
            layoutRightAligned(state, entry.mText);
        if (spent)
            spent->splice(spent->end(), entries, entries.begin());
        else
            entries.pop_front();
    }
    const int total = indices->getNbIndices();
    if (state.mVertexCount < total && state.mIndexOut)
        std::fill(state.mIndexOut, state.mIndexOut + (total - state.mVertexCount), 0u);
}

void QxOverlayFont::bindTexture(QxRenderingTechniqueInstance* instance)
{
    if (!mTexture && mTextureFile && mTextureFile->getNbElements() > 0) {
        // The font keeps the file; the texture only reads it while decoding.
        QxRefPtr<QxDataBuffer> bytes(new QxDataBuffer(
            mTextureFile->getData(), static_cast<unsigned>(mTextureFile->getNbElements()), false, false));
        mTexture = new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0);
        mTexture->loadImage(bytes.get());
    }
    QxStateSet* pass = instance->getPassStateSet(0);
    QxShaderParameters* parameters = pass ? pass->getShaderParameters() : nullptr;
    if (!parameters || parameters->getSamplerCount() == 0)
        return;
    const QxTextureSampler* current = parameters->getSampler(0);
    if (current && current->getTexture() == mTexture.get())
        return;
    if (QxTextureSampler* sampler = parameters->editSampler(0))
        sampler->setTexture(mTexture.get());
}

float QxOverlayFont::advanceOf(int glyph) const
{
    return glyph < mscNbGlyphs ? mGlyphWidths[glyph] : mExtraWidths[static_cast<size_t>(glyph - mscNbGlyphs)];
}

int QxOverlayFont::glyphOf(uint32_t codePoint)
{
    // The cells are Latin-1, which is the first 256 code points.
    if (codePoint < static_cast<uint32_t>(mscNbGlyphs))
        return static_cast<int>(codePoint);
    if (auto found = mExtraGlyphs.find(codePoint); found != mExtraGlyphs.end())
        return mscNbGlyphs + found->second;
    if (!mGlyphSource || mExtraWidths.size() >= static_cast<size_t>(mscNbExtraGlyphs) || !mTextureFile ||
        mTextureFile->getNbElements() <= 0)
        return mscReplacementGlyph;
    if (mBasePixels.empty()) {
        // The archive's atlas, decoded once to be copied into each extended atlas.
        QxRefPtr<QxDataBuffer> bytes(new QxDataBuffer(
            mTextureFile->getData(), static_cast<unsigned>(mTextureFile->getNbElements()), false, false));
        QxRefPtr<QxTexture2D> base(new QxTexture2D(QxGraphicsTexture::eFormatEncoded, 0, 0, 0));
        if (!base->loadImage(bytes.get()) || base->getFormat() != QxGraphicsTexture::eRGBA8888 ||
            base->getLevelWidth(0) != scAtlasSide || base->getLevelHeight(0) != scAtlasSide ||
            !base->getLevelData(0)) {
            // An atlas of another kind is drawn as it is, without extra cells.
            mGlyphSource = nullptr;
            return mscReplacementGlyph;
        }
        const unsigned char* pixels = base->getLevelData(0);
        mBasePixels.assign(pixels, pixels + scAtlasSide * scAtlasSide * 4);
        mExtraCoverage.assign(scAtlasSide * scAtlasSide, 0);
    }
    const int index = static_cast<int>(mExtraWidths.size());
    unsigned char cell[scCellSide * scCellSide] = {};
    int advance = 0;
    if (!mGlyphSource->rasteriseGlyph(codePoint, mscExtraPixelSize, scCellSide, cell, advance))
        return mscReplacementGlyph;
    const int column = index % scCellsARow, row = index / scCellsARow;
    for (int y = 0; y < scCellSide; ++y)
        std::memcpy(
            &mExtraCoverage[static_cast<size_t>((row * scCellSide + y) * scAtlasSide + column * scCellSide)],
            cell + y * scCellSide, scCellSide);
    mExtraWidths.push_back(static_cast<float>(std::clamp(advance, 0, scCellSide)) / scAtlasSide);
    mExtraGlyphs.emplace(codePoint, index);
    mExtraChanged = true;
    return mscNbGlyphs + index;
}

void QxOverlayFont::rebuildExtendedAtlas()
{
    mExtraChanged = false;
    if (mBasePixels.empty())
        return;
    // The archive's atlas in the upper half, the extra cells below it. Rows are stored bottom row first.
    QxRefPtr<QxTexture2D> atlas(new QxTexture2D(QxGraphicsTexture::eRGBA8888, scAtlasSide, 2 * scAtlasSide, 1));
    unsigned char* pixels = atlas->getLevelData(0);
    if (!pixels)
        return;
    const size_t half = static_cast<size_t>(scAtlasSide) * scAtlasSide * 4;
    std::memcpy(pixels + half, mBasePixels.data(), half);
    for (int y = 0; y < scAtlasSide; ++y) {
        // Coverage row y from the top of the extra cells is stored row scAtlasSide - 1 - y.
        unsigned char* out = pixels + static_cast<size_t>(scAtlasSide - 1 - y) * scAtlasSide * 4;
        const unsigned char* in = &mExtraCoverage[static_cast<size_t>(y) * scAtlasSide];
        for (int x = 0; x < scAtlasSide; ++x) {
            // White everywhere, as the archive's atlas: filtering at a glyph's edge fades only its alpha.
            out[x * 4] = out[x * 4 + 1] = out[x * 4 + 2] = 255;
            out[x * 4 + 3] = in[x];
        }
    }
    mTexture = atlas.get();
    mExtended = true;
}

void QxOverlayFont::writeGlyph(QxTextLayoutState& state, int glyph, float x, float y) const
{
    if (state.mVertexCount + 6 > state.mVertexLimit || !state.mCursor->mPosition)
        return;
    // The cell's corners in the atlas drawn: the archive's, moved into the upper half of an extended atlas,
    // or an extra cell's in the lower half.
    float coords[mscNbCorners][2];
    if (glyph < mscNbGlyphs) {
        for (int corner = 0; corner < mscNbCorners; ++corner) {
            coords[corner][0] = mGlyphCoords[glyph][corner][0];
            coords[corner][1] =
                mExtended ? 0.5f + 0.5f * mGlyphCoords[glyph][corner][1] : mGlyphCoords[glyph][corner][1];
        }
    } else {
        const int index = glyph - mscNbGlyphs;
        const float left = static_cast<float>(index % scCellsARow * scCellSide) / scAtlasSide;
        const float right = left + mExtraWidths[static_cast<size_t>(index)];
        const float top = 0.5f - static_cast<float>(index / scCellsARow * scCellSide) / (2 * scAtlasSide);
        const float bottom = top - static_cast<float>(scCellSide) / (2 * scAtlasSide);
        const float corners[mscNbCorners][2] = {{left, top}, {left, bottom}, {right, top}, {right, bottom}};
        std::memcpy(coords, corners, sizeof coords);
    }
    const float w = advanceOf(glyph) * mScaleX;
    const float h = mLineHeight * 0.0625f;
    static const int scCorners[6] = {0, 1, 2, 2, 1, 3};
    const uint8_t colour[4] = {toByte(state.mColor[0] * 255.0f), toByte(state.mColor[1] * 255.0f),
                               toByte(state.mColor[2] * 255.0f), toByte(state.mColor[3] * 255.0f)};
    const QxVertexCursor& cursor = *state.mCursor;
    for (int i = 0; i < 6; ++i) {
        const int corner = scCorners[i];
        // Corners 2 and 3 are on the right, 1 and 3 at the bottom.
        const float position[3] = {corner >= 2 ? x + w : x, (corner & 1) ? y - h : y, 0.0f};
        const size_t offset = static_cast<size_t>(state.mVertexCount + i) * static_cast<size_t>(cursor.mStride);
        std::memcpy(cursor.mPosition + offset, position, sizeof position);
        if (cursor.mTexCoord[0])
            std::memcpy(cursor.mTexCoord[0] + offset, coords[corner], sizeof(float) * 2);
        if (cursor.mColorPtr)
            std::memcpy(cursor.mColorPtr + offset, colour, sizeof colour);
        *state.mIndexOut++ = static_cast<uint32_t>(state.mVertexCount + i);
    }
    state.mVertexCount += 6;
}

float QxOverlayFont::measureLine(const std::string& text)
{
    float width = 0.0f;
    for (size_t i = 0; i < text.size();) {
        const uint32_t code = nextCodePoint(text, i);
        if (code != '\n')
            width += advanceOf(glyphOf(code)) * mScaleX;
    }
    return width;
}

std::vector<std::string> QxOverlayFont::wrapLine(const std::string& text, float maxWidth)
{
    std::vector<std::string> lines;
    wrapLine(text, maxWidth, lines);
    return lines;
}

void QxOverlayFont::wrapLine(const std::string& text, float maxWidth, std::vector<std::string>& lines)
{
    size_t count = 0;
    const auto emit = [&](const std::string& from, size_t length) {
        if (count == lines.size())
            lines.emplace_back();
        lines[count++].assign(from, 0, length);
    };
    std::string& line = mWrapLine;
    line.clear();
    float lineWidth = 0.0f;
    // The line up to its last space, and its width there: where the line breaks when a word overflows it.
    size_t lastSpace = std::string::npos;
    float widthAtSpace = 0.0f;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const uint32_t code = nextCodePoint(text, i);
        if (code == '\n')
            continue;
        const float advance = advanceOf(glyphOf(code)) * mScaleX;
        if (code == ' ') {
            lastSpace = line.size();
            widthAtSpace = lineWidth;
        } else if (lineWidth + advance > maxWidth && !line.empty()) {
            if (lastSpace != std::string::npos && lastSpace > 0) {
                emit(line, lastSpace);
                line.erase(0, lastSpace + 1);
                lineWidth -= widthAtSpace + mGlyphWidths[' '] * mScaleX;
            } else {
                // A word wider than the line breaks between its characters.
                emit(line, std::string::npos);
                line.clear();
                lineWidth = 0.0f;
            }
            lastSpace = std::string::npos;
        }
        if (line.empty() && code == ' ')
            continue;
        line.append(text, start, i - start);
        lineWidth += advance;
    }
    if (!line.empty())
        emit(line, std::string::npos);
    lines.resize(count);
}

void QxOverlayFont::layoutLeftAligned(QxTextLayoutState& state, const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const uint32_t code = nextCodePoint(text, i);
        if (code == 0)
            continue;
        if (code == '\n') {
            state.mPenX = state.mLineStartX;
            state.mPenY -= mLineHeight * 0.0625f;
            continue;
        }
        const int glyph = glyphOf(code);
        if (code != '\t' && code != ' ')
            writeGlyph(state, glyph, state.mPenX, state.mPenY);
        state.mPenX += advanceOf(glyph) * mScaleX;
    }
}

void QxOverlayFont::layoutRightAligned(QxTextLayoutState& state, const std::string& text)
{
    std::vector<uint32_t> codes;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Empty lines (newlines in a row, at the start or at the end) are dropped.
        if (end > start) {
            codes.clear();
            for (size_t i = start; i < end;)
                codes.push_back(nextCodePoint(text, i));
            for (size_t i = codes.size(); i-- > 0;) {
                const uint32_t code = codes[i];
                if (code == 0)
                    continue;
                const int glyph = glyphOf(code);
                const float w = advanceOf(glyph) * mScaleX;
                if (code != '\t' && code != ' ')
                    writeGlyph(state, glyph, state.mPenX - w, state.mPenY);
                state.mPenX -= w;
            }
            state.mPenX = state.mLineStartX;
            state.mPenY -= mLineHeight * 0.0625f;
        }
        start = end + 1;
    }
}
