#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class QxRenderBatch;
class QxVertexBuffer;
class QxVertexCursor;

namespace QxMapModule {
class QxPlaceColorDescriptor;
}

// The lowest and highest z of the vertices first to end - 1 of the cursor's buffer. The range is clamped to
// the vertices the buffer's bytes hold; an empty range, or a buffer without a position of three floats,
// gives (largest float, its negative), whose difference is negative.
std::pair<float, float> getHeightRange(QxVertexCursor& cursor, int first, int end);

// The colour of one coloured shape (a vertex range of one render batch's geometry, see QxMapShapeRef) and
// the vertex colours that the colour replaced, so that a reset can give them back.
//
// A shape is the range first to last, inclusive, of index positions when the geometry has an index buffer
// (of 1- or 2-byte elements; other sizes are left alone) and of vertices when it has none; -1 as first means
// the start and -1 as last the end. Every range is clamped to the elements the buffers' bytes really hold,
// and an index naming a vertex past the last is skipped, so bundle data can never make a write leave the
// vertex buffer. Only geometries whose vertices carry a position of three floats and a colour of four bytes
// are written.
//
// Raised shapes (a height extent above 0) take the ground colour on vertices below the ground altitude and
// the colour elsewhere; flat shapes take the colour alone.
//
// Saved colours are kept as a stack: saving walks the positions from last down to first, restoring from
// first up to last takes them off the top, so each position gets back its own colour, also when the range
// resolves to fewer or more positions than were saved (a restore stops when the stack is empty).
//
// Main thread only, like the scene whose geometries it writes.
class QxAppliedPlaceColor
{
public:
    using Rgba = std::array<uint8_t, 4>;

    QxAppliedPlaceColor() = default;
    QxAppliedPlaceColor(const QxAppliedPlaceColor&) = delete;
    QxAppliedPlaceColor& operator=(const QxAppliedPlaceColor&) = delete;
    QxAppliedPlaceColor(QxAppliedPlaceColor&&) = default;
    QxAppliedPlaceColor& operator=(QxAppliedPlaceColor&&) = default;

    // Each component clamped to 0..1 (NaN counting as 0), times 255, truncated. Saved colours are kept.
    void setColors(const QxMapModule::QxPlaceColorDescriptor& descriptor);
    const Rgba& getColor() const { return mColor; }
    const Rgba& getGroundColor() const { return mGroundColor; }

    // Whether colours replaced by an earlier apply are held, waiting for restore.
    bool hasSavedColors() const { return !mSaved.empty(); }
    // The saved colours, bottom of the stack (the range's last position) first.
    const std::vector<Rgba>& getSavedColors() const { return mSaved; }

    // Writes the colours into the shape first..last of the batch's geometry. With `save`, the colours
    // replaced are saved first, replacing what was saved before (callers save only when nothing is saved,
    // so that a second colouring keeps the colours from before the first). The vertex buffer written, for
    // the caller to hand to the renderer, or null when nothing was written.
    QxVertexBuffer* apply(QxRenderBatch& batch, int first, int last, float groundAltitude, bool save);
    // Writes the saved colours back into the shape first..last and forgets them. The vertex buffer written,
    // or null when nothing was written; the saved colours are forgotten in every case.
    QxVertexBuffer* restore(QxRenderBatch& batch, int first, int last);

private:
    Rgba mColor{};
    Rgba mGroundColor{};
    std::vector<Rgba> mSaved;
};
