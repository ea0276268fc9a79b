#pragma once

#include <cstdint>

class QxVertexCursor;

// Where the overlay font lays the next glyph out and how it colours it, for one frame of screen text. Text
// commands (QxTextCommand) change it between entries; the font's layouts move the pen and fill the buffers.
// Positions are normalised device coordinates: (-1, 1) is the viewport's top-left corner, y grows upwards.
struct QxTextLayoutState
{
    // Red, green, blue, alpha in 0 to 1; written into each vertex as bytes (x 255, truncated).
    float mColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Where a newline takes the pen back to.
    float mLineStartX = -1.0f;
    float mLineStartY = 1.0f;
    // Left aligned: the left edge of the next glyph; right aligned: the right edge of the line's last glyph.
    float mPenX = -1.0f;
    float mPenY = 1.0f;
    bool mLeftAligned = true;
    // Vertices written so far this frame; the next glyph's first vertex.
    int32_t mVertexCount = 0;
    // The vertices the buffer holds: glyphs beyond it are not written.
    int32_t mVertexLimit = 0;
    // The vertex buffer being filled; not owned.
    QxVertexCursor* mCursor = nullptr;
    // The next index to write.
    uint32_t* mIndexOut = nullptr;
};
