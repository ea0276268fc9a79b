#pragma once

#include "scene/QxSpatialContext.h"

#include <cstdint>

class QxQuadtreeLayout;

// Which quadtree tile a node stands for. Paged levels of detail carry one that refers to their layout;
// the tile groups of a layout carry one without layout. Shares its base's type record: recognised through
// asTileContext().
//
// x and y are the tile's column and row at its level, the row counted from the top (children 0 and 1 of
// a tile are its upper row). The context is immutable once attached, so load threads may read a context
// that a request captured on the main thread.
class QxTileContext : public QxSpatialContext
{
public:
    // `layout` may be null.
    QxTileContext(QxQuadtreeLayout* layout, int32_t index, int32_t x, int32_t y, int32_t level);
    ~QxTileContext() override;

    QxQuadtreeLayout* getLayout() const { return mLayout.get(); }
    int32_t getIndex() const { return mIndex; }
    int32_t getX() const { return mX; }
    int32_t getY() const { return mY; }
    int32_t getLevel() const { return mLevel; }

    // The context of quadrant k (0 to 3) of this tile: index 4i + k + 1, column 2x + (k mod 2), row
    // 2y + (k div 2), one level deeper, referring to `layout`.
    QxTileContext* createChild(int k, QxQuadtreeLayout* layout) const;

    std::uint32_t getNumber() const override { return static_cast<std::uint32_t>(mIndex); }

    QxSpatialContext* clone() const override;
    void install(QxSpatial* spatial, const QxSpatialTag& tag) override;
    void uninstall(QxSpatial* spatial) override;
    QxTileContext* asTileContext() override { return this; }
    const QxTileContext* asTileContext() const override { return this; }

private:
    QxRefPtr<QxQuadtreeLayout> mLayout;
    int32_t mIndex;
    int32_t mX;
    int32_t mY;
    int32_t mLevel;
};
