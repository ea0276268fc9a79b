#pragma once

#include "scene/QxSpatialTag.h"

#include <cstdint>
#include <string>
#include <tuple>

class QxSpatialTagMap;

// One shape of a place: the render batch of a map layer that draws it (layer tag, part, element within the
// part; the fourth number is always 0xFFFFFFFF here) and the range of its vertices (index positions when the
// geometry is indexed) in that batch's geometry, first to last inclusive; -1 means the start or the end.
//
// Ordered by layer tag, part, element, first and last vertex, all as unsigned numbers; the fourth number
// takes no part.
struct QxMapShapeRef
{
    QxSpatialTag mLayerTag;
    uint32_t mPart = 0xFFFFFFFFu;
    uint32_t mElement = 0xFFFFFFFFu;
    uint32_t mExtra = 0xFFFFFFFFu;
    int32_t mFirstVertex = -1;
    int32_t mLastVertex = -1;

    // Reads the text of `mapShapes.spatialReference`, "<layer>/<part>/<element>/<first>-<last>": the tag of
    // "layer::" + layer (created in the map when new), the numbers as the engine reads integers (leading
    // digits, 0 without any), 0xFFFFFFFF for a missing one. Without a fourth piece of exactly two numbers
    // joined by "-", the shape is the whole geometry (-1 to -1). Pieces are the non-empty texts between the
    // separators. The range is not checked here: the geometry it applies to clamps it.
    static QxMapShapeRef parse(const std::string& text, QxSpatialTagMap& tagMap);

    friend bool operator<(const QxMapShapeRef& a, const QxMapShapeRef& b)
    {
        return std::make_tuple(a.mLayerTag.getValue(), a.mPart, a.mElement, uint32_t(a.mFirstVertex),
                               uint32_t(a.mLastVertex)) < std::make_tuple(b.mLayerTag.getValue(), b.mPart,
                                                                          b.mElement, uint32_t(b.mFirstVertex),
                                                                          uint32_t(b.mLastVertex));
    }
    friend bool operator==(const QxMapShapeRef& a, const QxMapShapeRef& b) { return !(a < b) && !(b < a); }
};
